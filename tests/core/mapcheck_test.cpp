// The structural map checker over small fields built in code.
#include "core/mapcheck.h"
#include "core/mapfile.h"
#include "core/sprites.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using core::CellGrid;
using core::MapFinding;
using namespace core::sprites;

namespace {

// The values are tile numbers and must follow the order in which Tiles() registers its names:
// Floor is 1, Wall 2, and so on to Bridge, 7. A new tile has to be added at the same place in both
// lists.
enum Tile : uint16_t { Floor = 1, Wall, Water, Ice, Block1, Glass, Bridge };

std::unique_ptr<core::TileTable> Tiles() {
    auto t = std::make_unique<core::TileTable>();
    // The attributes decide how the checker sees a tile. Wall and water both kill, and it is the
    // layer they are placed on that makes one a wall and the other killing ground. Ice takes away
    // steering and block1 can be pushed.
    const char* names[][2] = {{"floor", ""},     {"wall", "KILL"},    {"water", "KILL"},
                              {"ice", "NOCTRL"}, {"block1", "PUSH1"}, {"glass", ""},
                              {"bridge", ""}};
    for (auto& n : names)
        core::RegisterCachedTile(*t, n[0], n[1]);
    return t;
}

// Replaces a cell's sprite and all three tags, so tags left out of the call go back to 0. The
// Ground, Builds and Cover layers are untouched; cases that need a different tile there change the
// cell directly.
void Set(CellGrid& g, int x, int y, int sprite, int ht = 0, int lt = 0, int st = 0) {
    auto& c = g[size_t(x)][size_t(y)];
    c.Sprite = uint16_t(sprite);
    c.HT = uint16_t(ht);
    c.LT = uint16_t(lt);
    c.ST = uint16_t(st);
}

// Walls round a floor; worm k starts at (10k, 10) heading right, its direction cell behind it.
std::unique_ptr<CellGrid> CleanMap() {
    auto g = std::make_unique<CellGrid>();
    // Columns and rows count from 1, and the outermost ones get a wall on the Builds layer.
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            auto& c = (*g)[size_t(x)][size_t(y)];
            c.Ground = Floor;
            if (x == 1 || y == 1 || x == core::FieldColumns || y == core::FieldRows)
                c.Builds = Wall;
        }
    for (int k = 1; k <= 4; ++k) {
        Set(*g, 10 * k, 10, WormStart(k));
        // A worm's body at the start reaches beyond its direction cell: worm 2 starts at 20,10,
        // has its direction cell at 19,10 and covers 18,10 as well. These cells have to stay free
        // of walls and deadly sprites.
        Set(*g, 10 * k - 1, 10, WormDirection(k));
    }
    Set(*g, 30, 30, CoinPlace(1));         // coin 1's place
    // LT 3 makes this coin cell a trigger instead of coin 2's place, and HT is the sprite that it
    // plays. The next cell belongs to it through the same LT.
    Set(*g, 5, 5, CoinPlace(2), Stop, 3);  // trigger 3 on coin 2: a stop cell
    Set(*g, 6, 5, TriggerParams, 7, 3, 8); // its parameters
    Set(*g, 7, 5, Inert, InertOneShot, 3); // fire once
    // Trailer 2 runs round the square 20..24 x 20..24 clockwise.
    Set(*g, 21, 20, TrailerTrack, TrailerStart, 2, Glass);
    Set(*g, 22, 20, TrailerTrack, TrailerHeading, 2, Stop);
    // ST gives the new direction: 1 up, 2 right, 3 down, 4 left. The track goes right to 24,20,
    // down to 24,24, left to 20,24, up to 20,20 and right again to its start at 21,20. Without one
    // of these corners it would run straight on.
    Set(*g, 24, 20, TrailerTrack, TrailerTurn, 2, 3);
    Set(*g, 24, 24, TrailerTrack, TrailerTurn, 2, 4);
    Set(*g, 20, 24, TrailerTrack, TrailerTurn, 2, 1);
    Set(*g, 20, 20, TrailerTrack, TrailerTurn, 2, 2);
    // The teleport's HT must equal the LT of a target, here 4 in both.
    Set(*g, 40, 30, Teleport, 4, 0, 12); // teleport to link 4, turning twice
    Set(*g, 50, 30, TeleportTarget, 0, 4);
    Set(*g, 12, 30, Key, 0, 8);    // key of kind 8
    // HT 8 ties the lock to the key of kind 8, and LT 1 ties it to the switch and the switched
    // cell that follow. These four cells form one chain, so changing a number in one of them
    // leaves another without its partner.
    Set(*g, 13, 30, Lock, 8, 1);   // its lock
    Set(*g, 14, 30, Switch, 0, 1); // the switch
    Set(*g, 15, 30, SwitchedCell, LayerCover, 1, ToggleDown);
    return g;
}

TEST(MapCheck, CleanMapHasNoFindings) {
    auto tiles = Tiles();
    auto g = CleanMap();
    // The whole list is compared, so any finding at all on the clean map fails here. The fault
    // cases below rely on this: whatever they report must come from their own change.
    EXPECT_EQ(core::CheckMap(*g, *tiles), std::vector<MapFinding>{});
    // The same map through the file format and the game's reader.
    EXPECT_EQ(core::CheckMapText(core::MapText(*g, *tiles, "clean"), *tiles),
              std::vector<MapFinding>{});
}

// Each case spoils the clean map in one way and must produce exactly one finding. A change that
// upsets something else as well has to repair that in the same step, or a second finding would
// appear.
TEST(MapCheck, EachFaultGivesOneFindingAtItsCell) {
    struct Case {
        const char* name;
        std::function<void(CellGrid&)> spoil;
        MapFinding expected;
    };
    // Reaches the layers and single tags that Set does not change or would overwrite together. It
    // returns a reference into the grid, so assignments take effect there. Cases that use it
    // capture it by reference, and it must therefore outlive the table.
    auto cell = [](CellGrid& g, int x, int y) -> core::TCell& { return g[size_t(x)][size_t(y)]; };
    // A finding usually names the changed cell, but not always. If something is missing altogether
    // there is no cell to name, and 0,0 stands for the whole map. If a partner was removed, the
    // cell that depended on it is named. Taking away the corner at 24,20 lets the track run on to
    // 61,20, one column past the field.
    const std::vector<Case> cases = {
        {"no start",
         [](CellGrid& g) { Set(g, 30, 10, Plain); },
         {0, 0, "worm 3 has no start cell (sprite 3)"}},
        {"no direction",
         [](CellGrid& g) { Set(g, 39, 10, Plain); },
         {0, 0, "worm 4 has no direction cell (sprite 8)"}},
        {"second start",
         [](CellGrid& g) { Set(g, 45, 12, WormStart(2)); },
         {45, 12, "another start cell of worm 2; the game uses 20,10"}},
        {"diagonal",
         [](CellGrid& g) {
             // The old direction cell goes first, so that the diagonal one is the only direction
             // cell of worm 1.
             Set(g, 9, 10, Plain);
             Set(g, 9, 11, WormDirection(1));
         },
         {9, 11, "direction cell of worm 1 is not in line with its start at 10,10"}},
        {"body off field",
         [&](CellGrid& g) {
             // Both old cells of worm 1 are cleared before it moves, or its start would exist
             // twice.
             Set(g, 9, 10, Plain);
             Set(g, 10, 10, Plain);
             Set(g, 2, 3, WormStart(1));
             Set(g, 1, 3, WormDirection(1));
             // The body would cover 1,3 and then 0,3. Clearing the border wall at 1,3 lets the
             // check get as far as 0,3, which is off the field.
             cell(g, 1, 3).Builds = 0;
         },
         {2, 3, "no room for worm 1: its body cell 0,3 is outside the field"}},
        {"body on wall",
         [](CellGrid& g) {
             // The same move with the border wall left in place: the body already fails at 1,3,
             // and 0,3 beyond it brings no finding of its own.
             Set(g, 9, 10, Plain);
             Set(g, 10, 10, Plain);
             Set(g, 2, 3, WormStart(1));
             Set(g, 1, 3, WormDirection(1));
         },
         {2, 3, "no room for worm 1: its body cell 1,3 is a wall or kills"}},
        {"body on deadly sprite",
         [](CellGrid& g) { Set(g, 38, 10, Deadly); },
         {40, 10, "no room for worm 4: its body cell 38,10 is a wall or kills"}},
        {"coin under cover",
         [&](CellGrid& g) { cell(g, 30, 30).Cover = Glass; },
         {30, 30, "coin 1's place is under a cover tile"}},
        {"coin on block",
         [&](CellGrid& g) { cell(g, 30, 30).Builds = Block1; },
         {30, 30, "coin 1's place holds a pushable block"}},
        {"coin in wall",
         [&](CellGrid& g) { cell(g, 30, 30).Builds = Wall; },
         {30, 30, "coin 1's place is a wall or kills"}},
        {"coin on water",
         [&](CellGrid& g) { cell(g, 30, 30).Ground = Water; },
         {30, 30, "coin 1's place is on killing ground"}},
        {"coin on ice",
         [&](CellGrid& g) { cell(g, 30, 30).Ground = Ice; },
         {30, 30, "coin 1's place is on ground where worms cannot steer"}},
        {"coin under a worm",
         [](CellGrid& g) {
             // Coin 1's usual place is emptied, since a second place would be a finding by itself.
             // The new one, 18,10, is two cells behind the start of worm 2.
             Set(g, 30, 30, Plain);
             Set(g, 18, 10, CoinPlace(1));
         },
         {18, 10, "coin 1's place lies under worm 2 at its start"}},
        {"two places of coin 9",
         [](CellGrid& g) {
             // Both cells are in column 44, and the one in the lower row, 4, is the place the game
             // uses. The finding therefore belongs to row 7.
             Set(g, 44, 7, CoinPlace(9));
             Set(g, 44, 4, CoinPlace(9));
         },
         {44, 7, "another place of coin 9 that is never used; the game uses 44,4"}},
        {"coin LT beyond triggers",
         [](CellGrid& g) { Set(g, 30, 30, CoinPlace(1), 0, 17); },
         {30, 30,
          "coin 1 cell: LT 17 is no trigger (1..16); the cell is read as the coin's place"}},
        {"trigger effect sprite",
         [](CellGrid& g) { Set(g, 5, 5, CoinPlace(2), 40, 3); },
         {5, 5, "trigger 3's effect sprite: HT 40 is outside 0..39"}},
        {"parameters without trigger",
         [](CellGrid& g) { Set(g, 6, 5, TriggerParams, 7, 4, 8); },
         {6, 5, "trigger parameters for trigger 4, which no coin cell defines"}},
        {"one-shot LT",
         [](CellGrid& g) { Set(g, 7, 5, Inert, InertOneShot, 17); },
         {7, 5, "one-shot mark: LT 17 is outside 1..16"}},
        {"dodging coin",
         [](CellGrid& g) { Set(g, 8, 5, Inert, InertCoinFlees, 0, 10); },
         {8, 5, "dodging coin: ST 10 is outside 1..9"}},
        {"key kind",
         [](CellGrid& g) { Set(g, 11, 30, Key, 0, 9); },
         {11, 30, "key kind: LT 9 is outside 1..8"}},
        {"lock kind",
         [](CellGrid& g) { Set(g, 13, 30, Lock, 0, 1); },
         {13, 30, "lock's key kind: HT 0 is outside 1..8"}},
        {"switched layer",
         [](CellGrid& g) { Set(g, 15, 30, SwitchedCell, 4, 1, ToggleDown); },
         {15, 30, "switched cell's layer (1 Ground, 2 Builds, 3 Cover): HT 4 is outside 1..3"}},
        {"converter parameter",
         [](CellGrid& g) { Set(g, 16, 30, ConverterParams, 0, 1, 5); },
         {16, 30, "converter parameter (1 LT, 2 HT, 3 ST): HT 0 is outside 1..3"}},
        {"converter sprite",
         [](CellGrid& g) { Set(g, 17, 30, ConverterToStop, 99, 1); },
         {17, 30, "converter's new sprite: HT 99 is outside 0..39"}},
        {"controls changer",
         [](CellGrid& g) { Set(g, 18, 30, ControlsChanger, 0, 0, 4); },
         {18, 30, "controls changer: ST 4 is outside 0..3"}},
        {"arrow for worm 5",
         [](CellGrid& g) { Set(g, 19, 30, ArrowRight, 0, 5); },
         {19, 30, "arrow (0 all worms, else the worm): LT 5 is outside 0..4"}},
        {"teleport without target",
         [](CellGrid& g) { Set(g, 50, 30, Plain); },
         {40, 30, "teleport HT 4 finds no target (sprite 18 or 19 with LT 4)"}},
        {"teleport direction",
         [](CellGrid& g) { Set(g, 40, 30, Teleport, 4, 0, 7); },
         {40, 30, "teleport: ST 7 is neither a direction 1..4 nor a turn 11..14"}},
        {"unknown sprite",
         [](CellGrid& g) { Set(g, 25, 35, 40); },
         {25, 35, "sprite 40 has no meaning in the game"}},
        {"trailer number",
         [](CellGrid& g) { Set(g, 30, 35, TrailerTrack, TrailerTurn, 6, 1); },
         {30, 35, "trailer cell: LT 6 is outside 1..5"}},
        {"turning point",
         [](CellGrid& g) { Set(g, 22, 24, TrailerTrack, TrailerTurn, 2, 5); },
         {22, 24, "turning point (1 up, 2 right, 3 down, 4 left): ST 5 is outside 1..4"}},
        {"track leaves the field",
         [](CellGrid& g) { Set(g, 24, 20, Plain); },
         {61, 20, "trailer 2's track leaves the field here, going right"}},
        {"track without start",
         [](CellGrid& g) { Set(g, 21, 20, Plain); },
         {20, 20, "trailer 2 has no start cell (HT 1)"}},
        {"track without direction",
         [](CellGrid& g) { Set(g, 22, 20, Plain); },
         {21, 20, "trailer 2 has no direction cell (HT 2)"}},
        {"diagonal track",
         [](CellGrid& g) {
             // Removes the proper direction cell first, leaving 22,21 as the only one; it is
             // neither in the row nor in the column of the start at 21,20.
             Set(g, 22, 20, Plain);
             Set(g, 22, 21, TrailerTrack, TrailerHeading, 2);
         },
         {22, 21, "direction cell of trailer 2 is not in line with its start at 21,20"}},
        {"switched cell without switch",
         [](CellGrid& g) { Set(g, 16, 31, SwitchedCell, LayerCover, 2, ToggleDown); },
         {16, 31, "switched cell LT 2: no switch uses LT 2"}},
        {"gate without switch",
         [](CellGrid& g) { Set(g, 16, 32, Gate, 0, 2, Wall); },
         {16, 32, "gate LT 2: no switch uses LT 2"}},
        {"lock without switch",
         [](CellGrid& g) { Set(g, 16, 33, Lock, 8, 2); },
         {16, 33, "lock LT 2: no switch uses LT 2"}},
        {"converter parameters without switch",
         [](CellGrid& g) { Set(g, 16, 34, ConverterParams, ParamLT, 2, 5); },
         {16, 34, "converter parameters LT 2: no switch uses LT 2"}},
        {"lock without key",
         [](CellGrid& g) { Set(g, 13, 30, Lock, 7, 1); },
         {13, 30, "lock needs a key of kind 7, which no key gives"}},
        {"switch that opens nothing",
         [](CellGrid& g) { Set(g, 14, 31, Switch, 0, 2); },
         {14, 31, "switch LT 2 opens nothing (no switched cell or gate with LT 2)"}},
        {"converter that opens nothing",
         [](CellGrid& g) { Set(g, 17, 31, ConverterToInert, Stop, 5); },
         {17, 31, "converter LT 5 opens nothing (no switched cell or gate with LT 5)"}},
        {"trigger whose switch opens nothing",
         [](CellGrid& g) { Set(g, 5, 5, CoinPlace(2), Switch, 3, 6); },
         {5, 5, "trigger 3's switch LT 6 opens nothing"}},
        {"teleport target without teleport",
         [](CellGrid& g) { Set(g, 51, 30, TeleportTarget, 0, 6); },
         {51, 30, "teleport target LT 6: no teleport leads here (HT 6)"}},
        {"turning point off the track",
         [](CellGrid& g) { Set(g, 22, 22, TrailerTrack, TrailerTurn, 2, 1); },
         {22, 22, "turning point of trailer 2 lies off its track"}},
        {"tag above 999",
         [](CellGrid& g) {
             // Two cells hold 1000, but one finding is expected. As HT of a stop cell it is a tag
             // above the limit, while ST of a switched cell may be a tile number and is let
             // through.
             Set(g, 25, 36, Stop, 1000);
             Set(g, 15, 30, SwitchedCell, LayerCover, 1, 1000); // a tile number may be
         },
         {25, 36, "HT 1000 is above 999, more than the tag editor can hold"}},
        {"tags without a sprite",
         [&](CellGrid& g) { cell(g, 26, 36).LT = 5; },
         {26, 36, "tags 0 5 0 on a cell without a sprite; a saved map drops them"}},
    };
    auto tiles = Tiles();
    for (const Case& c : cases) {
        // Each case gets its own clean map, so one fault never carries over into the next.
        auto g = CleanMap();
        c.spoil(*g);
        // Comparing with a list of one catches a missing finding, an extra one, and a wrong cell
        // or text alike.
        EXPECT_EQ(core::CheckMap(*g, *tiles), std::vector<MapFinding>{c.expected}) << c.name;
    }
}

// A partner need not be on the map from the start: sprites that a converter or a trigger brings in
// during play satisfy the link checks too.
TEST(MapCheck, LinksMadeByTriggersAndConvertersCount) {
    auto g = CleanMap();
    // The key of kind 8 comes from a converter that turns a gate into a key...
    Set(*g, 12, 30, Plain);
    // HT is the sprite that the converter makes, and LT 2 selects the gate in the next cell.
    Set(*g, 17, 31, ConverterToInert, Key, 2);
    Set(*g, 18, 31, Gate, 0, 2, Wall);
    // Sets the LT of what converter 2 makes to 8. A key's LT is its kind, so the lock at 13,30 has
    // its key again although the one at 12,30 is gone.
    Set(*g, 19, 31, ConverterParams, ParamLT, 2, 8);
    // ...and trigger 3 plays the switch of a gate no cell's switch opens.
    Set(*g, 5, 5, CoinPlace(2), Switch, 3, 4);
    // Its LT 4 matches the ST of trigger 3, which becomes the LT of the switch that the trigger
    // plays. Neither side is left without a partner.
    Set(*g, 20, 31, Gate, 0, 4, Wall);
    auto tiles = Tiles();
    EXPECT_EQ(core::CheckMap(*g, *tiles), std::vector<MapFinding>{});
}

TEST(MapCheck, FindingLinesNameFileAndCell) {
    // A finding with a cell shows it as column,row between the file name and the text; 0,0 means
    // no cell and is left out of the line.
    EXPECT_EQ(core::FindingLine("maps/a.qmf", {3, 41, "bad"}), "maps/a.qmf: 3,41: bad");
    EXPECT_EQ(core::FindingLine("a.qmf", {0, 0, "worm 1 has no start cell (sprite 1)"}),
              "a.qmf: worm 1 has no start cell (sprite 1)");
}

} // namespace
