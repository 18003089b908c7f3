// Rectangle fill, flood fill, straight lines and Cut over small fields drawn as text.
#include "fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace editor::test {
namespace {

// A patch of Ground with its top-left at (10, 10): '.' grass (5), 'w' water (3), 's' sand (4).
using Patch = std::vector<std::string>;
constexpr int Left = 10, Top = 10;

uint16_t GroundOf(char c) {
    return c == 'w' ? 3 : c == 's' ? 4 : 5;
}
char CharOf(uint16_t g) {
    return g == 3 ? 'w' : g == 4 ? 's' : g == 5 ? '.' : '?';
}

void Lay(Editor& e, const Patch& p) {
    for (size_t r = 0; r < p.size(); ++r)
        for (size_t c = 0; c < p[r].size(); ++c)
            e.cell(Left + int(c), Top + int(r)).Ground = GroundOf(p[r][c]);
}

Patch Read(Editor& e, const Patch& shape) {
    Patch out = shape;
    for (size_t r = 0; r < shape.size(); ++r)
        for (size_t c = 0; c < shape[r].size(); ++c)
            out[r][c] = CharOf(e.cell(Left + int(c), Top + int(r)).Ground);
    return out;
}

TEST(Tools, EachFillsTheHeldLayersAsOneUndoStep) {
    struct Case {
        const char* name;
        Patch before;
        std::function<void(Editor&)> act;
        Patch after;
    };
    const Case cases[] = {
        {"flood takes 4-connected cells of the clicked value",
         {".....", ".ww..", ".w.w.", "....."},
         [](Editor& e) {
             e.Point(11, 11);
             FloodFill(*e);
         },
         {".....", ".ss..", ".s.w.", "....."}},
        {"flood stops at other values and the field's wall",
         {"wwwww", "w.w.w", "w.www", "wwwww"},
         [](Editor& e) {
             e.Point(11, 11);
             FloodFill(*e);
         },
         {"wwwww", "wsw.w", "wswww", "wwwww"}},
        {"rectangle fills the selection",
         {".....", ".ww..", ".w.w.", "....."},
         [](Editor& e) {
             KeyChange(*e, false, false, false);
             e.Point(11, 10);
             MouseDown(*e, MouseButton::Left);
             e.Point(13, 11);
             MouseUp(*e);
             KeyChange(*e, true, false, false);
             FillRectangle(*e);
         },
         {".sss.", ".sss.", ".w.w.", "....."}},
        {"line runs from the last painted cell to the pointer",
         {".....", ".....", ".....", "....."},
         [](Editor& e) {
             e.Point(10, 10);
             MouseDown(*e, MouseButton::Left);
             MouseUp(*e); // paints (10, 10)
             e.Point(14, 12);
             PaintLine(*e);
         },
         {"s....", ".ss..", "...ss", "....."}},
    };
    for (const Case& c : cases) {
        Editor e;
        New(*e);
        Lay(e, c.before);
        e->CurrentGround = 4;
        KeyChange(*e, true, false, false); // Ground held
        c.act(e);
        EXPECT_EQ(Read(e, c.before), c.after) << c.name;
        // The tool was one step: undone, the patch is as it was (a line's first dot aside).
        Undo(*e);
        Patch undone = Read(e, c.before);
        if (std::string(c.name).starts_with("line")) undone[0][0] = '.';
        EXPECT_EQ(undone, c.before) << c.name;
        EXPECT_EQ(e.CellPixel(Left + 1, Top + 1), TileColour(GroundOf(c.before[1][1]))) << c.name;
    }
}

TEST(Tools, FloodComparesOnlyTheHeldLayersAndPaintsOnlyThem) {
    Editor e;
    New(*e);
    Lay(e, {".....", ".ww..", "....."});
    e->CurrentBuilds = 6;
    e->CurrentGround = 4;
    KeyChange(*e, false, true, false); // Builds held: every cell without Builds is one area
    e.Point(11, 11);
    FloodFill(*e);
    EXPECT_EQ(e.cell(11, 11).Builds, 6);
    EXPECT_EQ(e.cell(11, 11).Ground, 3); // Ground is not held
    EXPECT_EQ(e.cell(40, 30).Builds, 6);
    EXPECT_EQ(e.cell(1, 1).Builds, 2); // the wall has Builds of its own
    EXPECT_EQ(e.CellPixel(40, 30), TileColour(6));
    // Filling with what is there already, or with no layer held, is no step.
    const size_t steps = e->history.undo.size();
    FloodFill(*e);
    KeyChange(*e, false, false, false);
    FloodFill(*e);
    FillRectangle(*e);
    PaintLine(*e);
    EXPECT_EQ(e->history.undo.size(), steps);
}

TEST(Tools, CutCopiesThenClearsAsOneStep) {
    Editor e;
    New(*e);
    e.cell(20, 20).Sprite = 7;
    e.cell(20, 20).LT = 3;
    e.Click(20, 20);
    e->CurrentGround = 3;
    const size_t steps = e->history.undo.size();
    Cut(*e);
    EXPECT_EQ(e->BufferWidth, 1);
    EXPECT_EQ((*e->CellBuffer)[1][1].LT, 3);
    EXPECT_EQ(e.cell(20, 20).Ground, 3);
    EXPECT_EQ(e.cell(20, 20).LT, 0);
    EXPECT_EQ(e->history.undo.size(), steps + 1);
    Undo(*e);
    EXPECT_EQ(e.cell(20, 20).LT, 3);
}

} // namespace
} // namespace editor::test
