// Undo and redo, and the mark of unsaved changes.
#include "fixture.h"

#include "core/fileio.h"
#include "core/mapfile.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// Runs commands on a fresh map and compares cells, picture, name, file path and the unsaved mark
// before and after Undo and Redo. Snapshot copies the whole grid and SameMap compares two such
// copies, so a test can hold a state while the editor moves on. The tests count steps from the
// first New, which leaves the undo list empty and the map unmodified.
std::unique_ptr<core::CellGrid> Snapshot(const EditorState& s) {
    return std::make_unique<core::CellGrid>(s.EditCells);
}

// Looks only at the 61 x 41 field and at seven values of each cell; cells outside the field and
// Mark do not count as map content.
bool SameMap(const core::CellGrid& a, const core::CellGrid& b) {
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y) {
            const core::TCell &p = a[size_t(x)][size_t(y)], &q = b[size_t(x)][size_t(y)];
            if (p.Ground != q.Ground || p.Builds != q.Builds || p.Cover != q.Cover ||
                p.Sprite != q.Sprite || p.HT != q.HT || p.LT != q.LT || p.ST != q.ST)
                return false;
        }
    return true;
}

// Every command that changes the map is one step: undo gives back the map and the picture
// before it, redo the map after it.
TEST(History, EachCommandIsOneStep) {
    struct Case {
        const char* name;
        std::function<void(Editor&)> run;
        bool marks = true; // New leaves a map with nothing to save
    } cases[] = {
        {"stroke",
         [](Editor& e) {
             KeyChange(*e, true, false, false);
             e.Point(5, 5);
             MouseDown(*e, MouseButton::Left);
             for (int x = 6; x <= 12; ++x)
                 e.Point(x, 5);
             MouseUp(*e);
         }},
        {"s key", [](Editor& e) { e.Point(8, 8), KeyPress(*e, 's'); }},
        {"clear", [](Editor& e) { e.Select(3, 3, 9, 9), Clear(*e); }},
        {"paste", [](Editor& e) { e.Select(1, 1, 4, 4), Copy(*e), e.Click(20, 20), Paste(*e); }},
        {"paste border",
         [](Editor& e) { e.Select(1, 1, 4, 4), Copy(*e), e.Click(20, 20), PasteBorder(*e); }},
        {"border", [](Editor& e) { Border(*e); }},
        {"change", [](Editor& e) { e.Click(20, 20), Change(*e); }},
        {"circle", [](Editor& e) { e.Select(20, 20, 24, 23), Circle(*e); }},
        {"erase unused tags", [](Editor& e) { EraseUnusedTags(*e); }},
        {"set", [](Editor& e) { e.Click(6, 6), SetTagValues(*e, 1, 2, 3), TagSet(*e); }},
        {"mul", [](Editor& e) { e.Select(6, 6, 8, 8), SetTagValues(*e, 1, 2, 3), TagMul(*e); }},
        {"new", [](Editor& e) { New(*e); }, false},
    };
    for (const Case& c : cases) {
        Editor e;
        New(*e);
        e.cell(30, 30).LT = 5; // a stray tag for Erase unused tags
        e.cell(30, 30).Ground = 1;
        // The direct writes above did not touch the picture. Without this redraw pictureBefore
        // would lack them, and the redrawn picture after Undo could not match it.
        RedrawEditField(*e);
        // These differ from what New lays (grass 5, no Builds, no sprite), so the commands that
        // use them have something to change.
        e->CurrentGround = 3;
        e->CurrentBuilds = 4;
        e->CurrentSprite = 7;
        const auto before = Snapshot(*e);
        // Held as a copy, because the picture is drawn on again by the command.
        const std::vector<uint32_t> pictureBefore = e.ground.Pixels();
        c.run(e);
        const auto after = Snapshot(*e);
        // Guards the rest: if the command did nothing, the comparisons after Undo would prove
        // nothing.
        ASSERT_FALSE(SameMap(*before, *after)) << c.name;
        // Selecting, copying and typing tag values on the way to the command must add no steps of
        // their own.
        EXPECT_EQ(e->history.undo.size(), 1u) << c.name;
        EXPECT_EQ(Modified(*e), c.marks) << c.name;

        Undo(*e);
        EXPECT_TRUE(SameMap(e->EditCells, *before)) << c.name;
        // For New the mark is reversed: it makes its own map the unmodified state, so going back
        // to the map before it counts as a change.
        EXPECT_EQ(Modified(*e), !c.marks) << c.name;
        // Compares the centre pixel of each cell, because the cursor frame is drawn along cell
        // edges and may differ. The index assumes the default picture, 800 pixels wide with
        // 13-pixel cells.
        for (int x = 1; x <= 61; ++x)
            for (int y = 1; y <= 41; ++y)
                ASSERT_EQ(
                    e.CellPixel(x, y),
                    pictureBefore[size_t((TopStrip + (y - 1) * 13 + 6) * 800 + (x - 1) * 13 + 6)])
                    << c.name << " " << x << "," << y;
        Redo(*e);
        EXPECT_TRUE(SameMap(e->EditCells, *after)) << c.name;
        EXPECT_EQ(Modified(*e), c.marks) << c.name;
    }
}

TEST(History, AStepKeepsOnlyTheCellsItChangedAndUndoRedrawsOnlyThem) {
    Editor e;
    New(*e);
    e->CurrentSprite = 3;
    e.Point(8, 8);
    KeyPress(*e, 's');
    ASSERT_EQ(e->history.undo.back().cells.size(), 1u);
    // Clears the counts of the earlier drawing, so only what Undo draws is measured.
    e.ground.Reset();
    Undo(*e);
    // One cell is 13 * 13 = 169 pixels and the frame adds 52, so 221 in all; redrawing even one
    // more cell would exceed it.
    EXPECT_EQ(e.ground.pixelsSet,
              169 + 4 * 13); // the cell, then the four lines of the cursor frame
    EXPECT_EQ(e.ground.copies, 0);
}

TEST(History, NameChangesAndOpenAreStepsAndANewEditDropsTheRedo) {
    Editor e;
    New(*e);
    SetMapName(*e, "first");
    SetMapName(*e, "second");
    Undo(*e);
    EXPECT_EQ(e->MapName, "first");
    EXPECT_TRUE(CanRedo(*e));
    // An edit made after an Undo starts a new branch, so "second" can no longer be redone.
    SetMapName(*e, "third");
    EXPECT_FALSE(CanRedo(*e));

    const fs::path file = fs::temp_directory_path() / "quoxedit_history_open.qmf";
    auto sand = std::make_unique<core::CellGrid>();
    for (auto& column : *sand)
        for (core::TCell& c : column)
            c.Ground = 4;
    core::WriteFileAtomic(file.string(), core::MapText(*sand, *e->Tiles, "opened"));
    Open(*e, file.string());
    EXPECT_EQ(e->MapName, "opened");
    EXPECT_EQ(e->MapFile, file.string());
    EXPECT_FALSE(Modified(*e));
    // Takes back everything Open changed at once: cells, name, file path and the unmodified state,
    // since "third" was never saved.
    Undo(*e);
    EXPECT_EQ(e->MapName, "third");
    EXPECT_EQ(e->MapFile, "");
    EXPECT_EQ(e.cell(2, 2).Ground, 5);
    EXPECT_TRUE(Modified(*e));
    fs::remove(file);
}

TEST(History, SavingMarksTheStateAndUndoingBackToItClearsTheMark) {
    Editor e;
    New(*e);
    EXPECT_FALSE(Modified(*e));
    e->CurrentSprite = 2;
    e.Point(4, 4);
    KeyPress(*e, 's');
    const fs::path file = fs::temp_directory_path() / "quoxedit_history_save.qmf";
    Save(*e, file.string());
    EXPECT_FALSE(Modified(*e));
    e.Point(5, 5);
    KeyPress(*e, 's');
    EXPECT_TRUE(Modified(*e));
    // The unsaved mark is the last text drawn on the main picture.
    EXPECT_EQ(e.ground.texts.back().text, "*");
    Undo(*e);
    EXPECT_FALSE(Modified(*e));
    // Save adds no step of its own, so this second Undo removes the first sprite and lands before
    // the saved state.
    Undo(*e);
    EXPECT_TRUE(Modified(*e)); // before the save
    fs::remove(file);
}

TEST(History, CommandsThatChangeNothingLeaveNoStep) {
    Editor e;
    New(*e);
    e.Click(3, 3);
    Copy(*e);
    // Setting the name it already has must not count as a change.
    SetMapName(*e, e->MapName);
    KeyChange(*e, true, false, false);
    e->CurrentGround = 5; // grass on grass
    // A full stroke, pressed and released, but every cell it touches already has this Ground, so
    // it leaves no step.
    e.Click(10, 10);
    EXPECT_FALSE(CanUndo(*e));
    Undo(*e); // harmless
    EXPECT_FALSE(Modified(*e));
}

TEST(History, UndoWhilePaintingEndsTheStrokeFirst) {
    Editor e;
    New(*e);
    e->CurrentGround = 3;
    KeyChange(*e, true, false, false);
    e.Point(5, 5);
    MouseDown(*e, MouseButton::Left);
    e.Point(6, 5);
    // The button is still down. The stroke must first be closed into a step and then undone, so
    // both cells painted so far return to grass together.
    Undo(*e);
    EXPECT_EQ(e.cell(5, 5).Ground, 5);
    EXPECT_EQ(e.cell(6, 5).Ground, 5);
    EXPECT_FALSE(e->Painting);
    // No MouseUp was sent, yet this move must not paint, because the stroke has already ended.
    e.Point(7, 5);
    EXPECT_EQ(e.cell(7, 5).Ground, 5);
}

} // namespace
} // namespace editor::test
