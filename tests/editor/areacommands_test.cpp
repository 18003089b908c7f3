// The Specials menu and the tag editor.
#include "fixture.h"

#include "core/mapcheck.h"
#include "core/sprites.h"

#include <cmath>
#include <set>

namespace editor::test {
namespace {

TEST(Specials, FirstFreeLTCountsOnlyCellsWithASprite) {
    using namespace core::sprites;
    // The answer is the smallest number from 1 up that no cell with a sprite uses: 1, 2 and 4
    // leave 3. In the last case the tags are met as 3, 2, 1, so a single pass that only steps past
    // the number it is looking for would stop too early; the right answer is 4.
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> cells; // x, y, sprite, LT
        int expected;
    } cases[] = {
        {"no sprites", {}, 1},
        {"sprites with LT 0", {{3, 3, Teleport, 0}, {4, 4, Switch, 0}}, 1},
        {"1, 2 and 4 in any order",
         {{9, 9, SwitchedCell, 4}, {3, 3, Switch, 2}, {50, 2, Teleport, 1}},
         3},
        {"LT without a sprite", {{3, 3, Plain, 1}, {4, 4, Switch, 2}}, 1},
        {"a chain found over several scans",
         {{2, 2, Teleport, 3}, {3, 3, Teleport, 2}, {4, 4, Teleport, 1}},
         4},
    };
    // A new editor for each case keeps the tags of one case out of the next.
    for (const Case& c : cases) {
        Editor e;
        New(*e);
        for (auto [x, y, sprite, lt] : c.cells) {
            e.cell(x, y).Sprite = uint16_t(sprite);
            e.cell(x, y).LT = uint16_t(lt);
        }
        EXPECT_EQ(FirstFreeLT(*e), c.expected) << c.what;
    }
    Editor e;
    New(*e);
    EXPECT_EQ(FindFirstFreeLT(*e), "first free LT tagnumber is 1");
}

TEST(Specials, EraseUnusedTagsClearsCellsWithoutALoadedSprite) {
    Editor e(8, 40);
    New(*e);
    // The first four values are HT, LT, ST and the sprite.
    e.cell(2, 2) = {1, 2, 3, 0, 5, 0, 0, 0, 0};  // no sprite
    e.cell(3, 3) = {1, 2, 3, 41, 5, 0, 0, 0, 0}; // beyond the 40 loaded
    // Sprite 40 is the last one loaded, so its tags must stay; together with 41 above this pins
    // the limit.
    e.cell(4, 4) = {1, 2, 3, 40, 5, 0, 0, 0, 0};
    EraseUnusedTags(*e);
    EXPECT_EQ(e.cell(2, 2).HT + e.cell(2, 2).LT + e.cell(2, 2).ST, 0);
    EXPECT_EQ(e.cell(3, 3).HT + e.cell(3, 3).LT + e.cell(3, 3).ST, 0);
    // Only the tags are cleared; the sprite number stays even though no such sprite is loaded.
    EXPECT_EQ(e.cell(3, 3).Sprite, 41);
    EXPECT_EQ(e.cell(4, 4).LT, 2);
}

TEST(Specials, MulSetsEveryTagWhoseValueIsNot999) {
    Editor e;
    New(*e);
    for (int x = 3; x <= 4; ++x)
        for (int y = 3; y <= 4; ++y)
            e.cell(x, y) = {1, 2, 3, 0, 5, 0, 0, 0, 0};
    e.Select(3, 3, 4, 4);
    // 999 means "leave this tag alone" for TagMul, so only HT is written and LT and ST keep 2 and
    // 3.
    SetTagValues(*e, 5, 999, 999);
    TagMul(*e);
    for (int x = 3; x <= 4; ++x)
        for (int y = 3; y <= 4; ++y) {
            EXPECT_EQ(e.cell(x, y).HT, 5);
            EXPECT_EQ(e.cell(x, y).LT, 2);
            EXPECT_EQ(e.cell(x, y).ST, 3);
        }
    // A cell outside the selection is not touched.
    EXPECT_EQ(e.cell(5, 5).HT, 0);
}

TEST(Specials, SetWritesTheCellWhereTheDragBegan) {
    Editor e;
    New(*e);
    // The drag runs up and to the left, so the cell where it began is the bottom right corner.
    // This tells the starting cell apart from the top left one.
    e.Select(9, 9, 4, 4);
    SetTagValues(*e, 11, 1200, -3); // spin edits keep 0..999
    TagSet(*e);
    EXPECT_EQ(e.cell(9, 9).HT, 11);
    // 1200 was held to 999, and TagSet writes that as an ordinary value, unlike TagMul, which
    // skips it.
    EXPECT_EQ(e.cell(9, 9).LT, 999);
    EXPECT_EQ(e.cell(9, 9).ST, 0);
    EXPECT_EQ(e.cell(4, 4).HT, 0);
}

TEST(Specials, TagButtonsNeedASelection) {
    Editor e;
    New(*e);
    SetTagValues(*e, 7, 7, 7);
    TagSet(*e);
    TagMul(*e);
    // Nothing to undo shows that neither button changed the map or left an empty undo step.
    EXPECT_FALSE(CanUndo(*e));
}

TEST(Specials, ChangeReplacesEveryCellThatLooksLikeTheTemplate) {
    Editor e;
    New(*e);
    e.cell(10, 10).Sprite = 3; // differs in its sprite
    e.cell(11, 11).Cover = 4;  // differs in a layer
    e.cell(12, 12).LT = 6;     // same look, tags differ
    e->CurrentGround = 5;
    e->CurrentSprite = core::sprites::Teleport;
    // The clicked cell becomes the template: cells that look the same are replaced wherever they
    // are on the field.
    e.Click(20, 20);
    Change(*e);
    EXPECT_EQ(e.cell(20, 20).Sprite, core::sprites::Teleport);
    EXPECT_EQ(e.cell(2, 2).Sprite, core::sprites::Teleport);
    EXPECT_EQ(e.cell(12, 12).Sprite, core::sprites::Teleport);
    // Tags play no part in the comparison, and the replacement leaves them as they were.
    EXPECT_EQ(e.cell(12, 12).LT, 6);
    EXPECT_EQ(e.cell(10, 10).Sprite, 3);
    EXPECT_EQ(e.cell(11, 11).Sprite, 0);
    EXPECT_EQ(e.cell(1, 1).Sprite, 0);
    // The picture must follow the map, also at a cell far from the click.
    EXPECT_EQ(e.CellPixel(40, 30), SpriteColour(core::sprites::Teleport));
}

TEST(Specials, ChangeAndCircleDoNothingBeforeAnySelection) {
    Editor e;
    New(*e);
    e->CurrentGround = 3;
    Change(*e);
    Circle(*e);
    EXPECT_EQ(e.cell(2, 2).Ground, 5);
    EXPECT_FALSE(CanUndo(*e));
}

TEST(Specials, CircleOfASingleCellSetsOnlyThatCell) {
    Editor e;
    New(*e);
    e->CurrentGround = 3;
    e.Click(30, 20);
    e.Click(30, 20, MouseButton::Right); // the selection goes; its corners stay for Circle
    // Set again after the clicks, so the test does not depend on whether they changed the current
    // ground.
    e->CurrentGround = 3;
    Circle(*e);
    // Counts over the whole field of 61 by 41 cells, so a stray cell anywhere would show. With
    // radius 0 each point of the circle falls on the centre.
    int set = 0;
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y)
            set += e.cell(x, y).Ground == 3;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(e.cell(30, 20).Ground, 3);
}

TEST(Specials, CircleDrawsARingThroughTheOppositeCornerClippedToTheField) {
    Editor e;
    New(*e);
    e->CurrentGround = 3;
    // The corners lie 3 columns and 4 rows apart, which makes the distance exactly 5.
    e.Select(4, 10, 7, 14); // radius 5 around (4, 10): reaches column -1
    Circle(*e);
    std::set<std::pair<int, int>> ring;
    // 628 steps of 0.01 radian go once round the circle. At radius 5 neighbouring points are 0.05
    // of a cell apart, so many round to the same cell and the set keeps each once.
    for (int i = 1; i <= 628; ++i) {
        const int x = int(std::lround(5 * std::cos(i * 0.01) + 4));
        const int y = int(std::lround(5 * std::sin(i * 0.01) + 10));
        if (core::InField(x, y)) ring.insert({x, y});
    }
    // Compares every cell both ways: those on the ring must be drawn and all others must not.
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y)
            EXPECT_EQ(e.cell(x, y).Ground == 3, ring.count({x, y}) == 1) << x << "," << y;
    EXPECT_EQ(e.cell(9, 10).Ground, 3);
    EXPECT_EQ(e.cell(4, 15).Ground, 3);
    EXPECT_EQ(e.CellPixel(4, 5), TileColour(3));
}

TEST(Specials, BorderPutsTheCurrentTilesOnTheEdge) {
    Editor e;
    New(*e);
    // A sprite on the edge, to show that Border changes the tile layers and leaves sprites alone.
    e.cell(1, 5).Sprite = 2;
    e->CurrentGround = 0;
    e->CurrentBuilds = 7;
    e->CurrentCover = 0;
    Border(*e);
    for (auto [x, y] : {std::pair{1, 1}, {61, 41}, {30, 1}, {1, 5}}) {
        EXPECT_EQ(e.cell(x, y).Ground, 0);
        EXPECT_EQ(e.cell(x, y).Builds, 7);
        EXPECT_EQ(e.cell(x, y).Cover, 0);
    }
    EXPECT_EQ(e.cell(1, 5).Sprite, 2);
    EXPECT_EQ(e.cell(2, 2).Builds, 0);
    // By name: the first "grass" is found as the later one of the same name.
    e->CurrentGround = 1;
    Border(*e);
    // Ground 1 was chosen, yet 5 is written, because the tile is looked up by its name and the
    // later match wins.
    EXPECT_EQ(e.cell(1, 1).Ground, 5);
}

TEST(Specials, CheckMapFindsLinksThatGoNowhereAndTagsASaveWouldDrop) {
    Editor e;
    New(*e);
    e.cell(10, 12).Sprite = core::sprites::Gate;
    e.cell(10, 12).LT = 4;
    e.cell(20, 5).ST = 7; // no sprite here: saving drops it
    std::vector<std::string> found;
    // Columns start at 1, so an X of 0 marks a finding that belongs to no cell; those are left out
    // here.
    for (const core::MapFinding& f : CheckFindings(*e))
        if (f.X != 0) found.push_back(core::FindingLine("m", f));
    EXPECT_EQ(found,
              (std::vector<std::string>{
                  "m: 10,12: gate LT 4: no switch uses LT 4",
                  "m: 20,5: tags 0 0 7 on a cell without a sprite; a saved map drops them"}));
}

TEST(Specials, FieldLinksGoFromSwitchesKeysAndTeleportsToWhatTheyActOn) {
    namespace sp = core::sprites;
    Editor e;
    New(*e);
    auto put = [&](int x, int y, int sprite, int ht, int lt) {
        e.cell(x, y).Sprite = uint16_t(sprite);
        e.cell(x, y).HT = uint16_t(ht);
        e.cell(x, y).LT = uint16_t(lt);
    };
    // A switch acts on cells whose LT equals its own, here 2: the switched cell, the gate and the
    // lock. The key's LT 1 is matched with the lock's HT, and the teleport's HT 4 with the
    // target's LT.
    put(5, 5, sp::Switch, 0, 2);
    put(8, 5, sp::SwitchedCell, sp::LayerBuilds, 2);
    put(5, 9, sp::Gate, 0, 2);
    put(6, 6, sp::Lock, 1, 2);
    put(10, 10, sp::Key, 0, 1);
    put(20, 20, sp::Teleport, 4, 0);
    put(25, 20, sp::TeleportTarget, 0, 4);
    put(30, 30, sp::SwitchedCell, sp::LayerBuilds, 9); // nothing switches it
    auto at = [](int x, int y) { return CellPos{int8_t(x), int8_t(y)}; };
    // The order is part of the check: by source, then by target, each column by column and
    // downwards within a column. The lock at (6, 6) appears twice, once for the switch and once
    // for the key.
    EXPECT_EQ(FieldLinks(*e), (std::vector<FieldLink>{{at(5, 5), at(5, 9)},
                                                      {at(5, 5), at(6, 6)},
                                                      {at(5, 5), at(8, 5)},
                                                      {at(10, 10), at(6, 6)},
                                                      {at(20, 20), at(25, 20)}}));
}

} // namespace
} // namespace editor::test
