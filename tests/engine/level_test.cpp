// Reading maps into the play field and the level sequence out of an archive.
#include "engine_fixture.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/mapfile.h"

#include <filesystem>
#include <unistd.h>

using namespace engine;
using enginetest::Game;
using enginetest::InFolder;
namespace fs = std::filesystem;

namespace {

// A map with worm 1's start at (10, 10) heading right, and whatever `extra` adds.
std::string MapBytes(Game& t, const std::string& name, void (*extra)(core::CellGrid&) = nullptr) {
    core::CellGrid cells = t.FloorCells();
    // The direction marker lies on the cell behind the head, so a marker at (9, 10) with the start
    // at (10, 10) gives DX 1.
    cells[10][10].Sprite = sprites::WormStart(1);
    cells[9][10].Sprite = sprites::WormDirection(1);
    // Runs after the start cells are set, so `extra` may overwrite them. It is a plain function
    // pointer, so the lambdas passed in cannot capture anything.
    if (extra) extra(cells);
    return core::MapText(cells, *t.g.Tiles, name);
}

// Cells are indexed x first, then y. Ground and Builds stay as they were, so a sprite put here
// lies on the floor the grid came with.
void Put(core::CellGrid& c, int x, int y, int sprite, int ht, int lt, int st) {
    c[size_t(x)][size_t(y)].Sprite = uint16_t(sprite);
    c[size_t(x)][size_t(y)].HT = uint16_t(ht);
    c[size_t(x)][size_t(y)].LT = uint16_t(lt);
    c[size_t(x)][size_t(y)].ST = uint16_t(st);
}

} // namespace

// Some sprites in a map are data for the game's tables. Reading moves them into Triggers,
// CoinFlees and Trailers and blanks their cells, while an ordinary sprite stays in the field.
TEST(ReadMap, SpecialSpritesBecomeTables) {
    Game t;
    const std::string bytes = MapBytes(t, "Pond", [](core::CellGrid& c) {
        using namespace sprites;
        Put(c, 5, 5, CoinPlace(1), 0, 0, 0);              // place of coin 1
        Put(c, 6, 6, CoinPlace(1), Key, 3, 2);            // trigger 3: coin 1 plays a key with LT 2
        // LT ties the pieces of one trigger together: this cell, the coin place above and the
        // one-shot cell below all carry 3, and all three end up in Triggers[3].
        Put(c, 7, 7, TriggerParams, 0, 3, 0);             // its HT and ST
        Put(c, 8, 8, Inert, InertOneShot, 3, 0);          // fires once
        Put(c, 8, 9, Inert, InertCoinFlees, 0, 4);        // coin 4 dodges
        Put(c, 8, 10, Inert, InertCoinFlees, 0, 12);      // no coin 12: ignored
        Put(c, 20, 10, TrailerTrack, TrailerStart, 2, 0); // trailer 2 starts here
        // Unlike a worm's marker, a trailer's heading cell lies ahead of its start: from (20, 10)
        // towards (20, 15) is down, hence DY 1. The sprite it carries stands in ST.
        Put(c, 20, 15, TrailerTrack, TrailerHeading, 2, Stop); // heading down, carrying a stop
        Put(c, 20, 16, TrailerTrack, TrailerStart, 9, 0);      // no trailer 9: ignored
    });
    // Leftovers of an earlier map: a held key and an active trigger that this map does not define.
    // Reading must clear both, or they would carry over into the new map.
    t.g.KeyRing[1].Count = 4;
    t.g.Triggers[5].Active = 1;
    ReadMapBytes(t.g, bytes);
    EXPECT_EQ(t.g.MapName, "Pond");
    EXPECT_EQ(t.C(5, 5).Sprite, sprites::CoinPlace(1));
    // A trigger's coin place turns inert and loses its LT once it is in the table, while the plain
    // one at (5, 5) keeps its sprite.
    EXPECT_EQ(t.C(6, 6).Sprite, sprites::Inert);
    EXPECT_EQ(t.C(6, 6).LT, 0);
    EXPECT_EQ(t.C(7, 7).Sprite, sprites::Inert);
    EXPECT_EQ(t.C(8, 9).ST, 0);
    const TTrigger& tr = t.g.Triggers[3];
    EXPECT_EQ(tr.Active, 1);
    EXPECT_EQ(tr.OneShot, 1);
    EXPECT_EQ(tr.Coin, 1);
    EXPECT_EQ(tr.Sprite, sprites::Key);
    EXPECT_EQ(tr.LT, 2);
    EXPECT_EQ(t.g.Triggers[5].Active, 0);
    EXPECT_EQ(t.g.KeyRing[1].Count, 0);
    EXPECT_EQ(t.g.CoinFlees[4], 1);
    EXPECT_EQ(t.g.TrailersPresent, 1);
    const TTrailer& trailer = t.g.Trailers[2];
    EXPECT_EQ(trailer.Number, 2);
    EXPECT_EQ(trailer.DY, 1);
    EXPECT_EQ(trailer.Sprite, sprites::Stop);
    EXPECT_EQ(t.g.Trailers[1].Active, 0);

    // Collecting coin 1 now gives a key of kind 2.
    t.Worm(1, 4, 5, 1, 0);
    // The coin lies right ahead of the head at (4, 5), so one step collects it and fires trigger
    // 3, whose LT 2 selects the key ring slot.
    t.g.CoinNumber = 1, t.g.CoinX = 5, t.g.CoinY = 5;
    t.Steps(1);
    EXPECT_EQ(t.g.KeyRing[2].Count, 1);
}

TEST(ReadMap, NameOnlySurvivesAsTheLastSection) {
    Game t;
    std::string bytes = MapBytes(t, "Pond");
    const size_t at = bytes.find("MAP_NAME");
    // Everything from the name section on moves to the front. The bytes are otherwise the same, so
    // the order alone decides whether the name is kept.
    bytes = bytes.substr(at) + bytes.substr(0, at); // name section first
    ReadMapBytes(t.g, bytes);
    EXPECT_EQ(t.g.MapName, "");
}

TEST(ReadMap, ControlsChangedByACellAreRestored) {
    Game t;
    const std::string bytes = MapBytes(t, "Pond");
    // The first read finds the player's own key and saves it. The second finds ControlsChanged
    // set, so it must put the saved key back; saving again first would replace 0x41 with the map's
    // 0x42.
    t.g.Controls[1][CtrlUp] = 0x41;
    ReadMapBytes(t.g, bytes);
    EXPECT_EQ(t.g.ControlsBackup[1][CtrlUp], 0x41u); // the player's own keys are saved
    t.g.Controls[1][CtrlUp] = 0x42;
    t.g.ControlsChanged = 1;
    ReadMapBytes(t.g, bytes);
    EXPECT_EQ(t.g.Controls[1][CtrlUp], 0x41u);
    EXPECT_EQ(t.g.ControlsChanged, 0);
}

TEST(ReadMap, UnreadableFileThrows) {
    Game t;
    EXPECT_THROW(ReadMap(t.g, "no such folder/none.qmf"), core::IoError);
}

// Plays through a two-level archive: the start, the change of level with the score kept, and the
// end of the sequence. The archive and the TEMP files are named relative to the current folder.
TEST_F(InFolder, LevelSequence) {
    Game t;
    const std::string level1 = MapBytes(t, "Pond");
    const std::string level2 = MapBytes(t, "Hill");
    core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive({{"maps\\level01.qmf", level1},
                                                              {"maps\\level02.qmf", level2},
                                                              {"maps\\chksum.dat", "sums"}}));
    // The checksums are put straight into the state. They must match the archived bytes, because a
    // mismatch brings up InfoBadChksum instead of the level.
    t.g.Checksums[1] = core::MapChecksum(level1);
    t.g.Checksums[2] = core::MapChecksum(level2);
    t.g.Passwords[1] = 12345678;
    t.g.Passwords[2] = 23456781;
    t.g.Level = 1;
    StartGame(t.g, t.Setup());
    ASSERT_EQ(t.shell.infos.size(), 1u);
    EXPECT_EQ(t.shell.infos[0].method, "InfoNextLevel");
    EXPECT_EQ(t.shell.infos[0].lines[0].text, "Level number 1");
    EXPECT_EQ(t.shell.infos[0].lines[1].text, "Password: 12345678");
    EXPECT_EQ(t.shell.password, "12345678");
    // The level is loaded and drawn but stands still until its window is closed.
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(t.P(1).Alive, 1);
    EXPECT_EQ(t.P(1).Name, "Ann");
    EXPECT_TRUE(fs::exists("TEMP.QMF"));
    EXPECT_TRUE(fs::exists("TEMP.CHK"));
    bool titled = false;
    for (const auto& call : t.surface.texts)
        titled = titled || call.text == "level 1: Pond";
    EXPECT_TRUE(titled);

    CloseInfo(t.g, t.shell.infos[0]);
    EXPECT_EQ(t.g.Running, 1);
    // The ninth coin loads the next level; the points and coins go along.
    t.g.CoinNumber = 9;
    // Puts the coin on the cell the head enters next, wherever the worm stands.
    t.g.CoinX = int8_t(t.P(1).Segments[1].x + t.P(1).DX);
    t.g.CoinY = int8_t(t.P(1).Segments[1].y + t.P(1).DY);
    t.Steps(1);
    EXPECT_EQ(t.g.Level, 2);
    EXPECT_EQ(t.g.MapName, "Hill");
    // The window for level 2 has come up by now, so the newest entry is the one to look at.
    EXPECT_EQ(t.shell.infos.back().lines[0].text, "Level number 2");
    EXPECT_EQ(t.P(1).Points, PointsFor(3, 9 * 1 * 4));
    EXPECT_EQ(t.P(1).Coins, 1);

    // The worm now stands at level 2's start, so the coin's place is worked out afresh. The level
    // window is still open, but Steps moves the worms whether or not the game is running.
    t.g.CoinNumber = 9;
    t.g.CoinX = int8_t(t.P(1).Segments[1].x + t.P(1).DX);
    t.g.CoinY = int8_t(t.P(1).Segments[1].y + t.P(1).DY);
    t.Steps(1);
    // Level has already gone up to 3 when the archive turns out to have no such map.
    EXPECT_EQ(t.g.Level, 3);
    EXPECT_EQ(t.g.MenuRequest, 1); // no level 3: back to the menu
}

TEST_F(InFolder, MissingBadAndOutOfRangeLevels) {
    Game t;
    const std::string level = MapBytes(t, "Pond");
    core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive({{"maps\\level09.qmf", level},
                                                              {"maps\\level10.qmf", level}}));
    // Both entries hold the same bytes. Level 9 gets the right checksum and level 10 one that is
    // off by one, so the checksum alone makes the difference.
    t.g.Checksums[9] = core::MapChecksum(level);
    t.g.Checksums[10] = core::MapChecksum(level) + 1;
    t.g.LevelSequence = 1;
    t.P(1).Alive = 1;
    // Level 8 is not in the archive, and 100 and 0 are out of range. These go to the menu at once
    // without a window, while a bad checksum shows its window first.
    struct Case {
        int level;
        bool menu;
        const char* info;
    } cases[] = {{9, false, "InfoNextLevel"},
                 {10, false, "InfoBadChksum"},
                 {8, true, ""},
                 {100, true, ""},
                 {0, true, ""}};
    for (const Case& c : cases) {
        // All cases share one game, so the windows and the menu request of the case before are
        // wiped.
        t.shell.infos.clear();
        t.g.MenuRequest = 0;
        t.g.Level = uint16_t(c.level);
        // A leftover sprite on a cell that the map leaves plain, to see whether loading clears the
        // field.
        t.C(30, 30).Sprite = sprites::WormDirection(3);
        LoadLevel(t.g, c.level, true);
        EXPECT_EQ(t.g.MenuRequest, c.menu) << c.level;
        EXPECT_EQ(t.shell.infos.empty() ? "" : t.shell.infos.back().method, std::string(c.info))
            << c.level;
        if (c.level == 10) {
            EXPECT_EQ(t.C(30, 30).Sprite,
                      sprites::Plain); // the field was cleared, nothing was read
            EXPECT_EQ(t.C(10, 10).Ground, 0);
            // For a bad checksum the menu is requested on closing the window, not by the load
            // itself.
            CloseInfo(t.g, t.shell.infos.back());
            EXPECT_EQ(t.g.MenuRequest, 1);
        }
    }
}

TEST(ChosenMap, IsReadIntoAFreshField) {
    Game t;
    // The last map left a wall, a sprite and an occupant where the chosen map says nothing.
    core::TCell& old = t.C(30, 30);
    old.Builds = t.wall;
    old.Sprite = sprites::Switch;
    old.Occupant = 3;
    std::string bytes = MapBytes(t, "Sparse");
    // The cut runs from MAP_DATA up to SPRITE_DATA, so the layers must come before the sprites in
    // the text.
    const size_t from = bytes.find("MAP_DATA"), end = bytes.find("SPRITE_DATA");
    ASSERT_TRUE(from != std::string::npos && end != std::string::npos);
    bytes.erase(from, end - from); // no layers at all: only the sprites
    // The process number keeps test processes running side by side from sharing a file.
    const std::string path = testing::TempDir() + "sparse_" + std::to_string(::getpid()) + ".qmf";
    core::WriteFileAtomic(path, bytes);
    StartChosenMap(t.g, t.Setup(), path);
    // The map is read in full during the start, so the file is no longer needed.
    fs::remove(path);
    // With no layers in the file nothing overwrites this cell, so these values can come only from
    // clearing the field before reading.
    const core::TCell& c = t.C(30, 30);
    EXPECT_EQ(c.Builds, 0);
    EXPECT_EQ(c.Ground, 0);
    EXPECT_EQ(c.Sprite, sprites::Plain);
    EXPECT_EQ(c.Occupant, OccupantNone);
    EXPECT_EQ(t.P(1).Alive, 1);
}

TEST(ChosenMap, PlaysAloneWithTheMenusPlayers) {
    Game t;
    const std::string path = testing::TempDir() + "chosen_" + std::to_string(::getpid()) + ".qmf";
    core::WriteFileAtomic(path, MapBytes(t, "Pond", [](core::CellGrid& c) {
                              // Worm 2's start with its marker one cell below, so it heads up: DY
                              // is -1.
                              Put(c, 20, 20, 2, 0, 0, 0);
                              Put(c, 20, 21, 6, 0, 0, 0);
                          }));
    // Index 0 stands for no worm; worms count from 1.
    t.shell.checked = {false, true, true, true, false}; // worm 3 has no start: it sits out
    t.g.Level = 5;
    StartChosenMap(t.g, t.Setup({true, true, false, false}), path);
    fs::remove(path);
    EXPECT_EQ(t.g.LevelSequence, 0);
    // Without a level window there is nothing to close, so the worms run at once.
    EXPECT_EQ(t.g.Running, 1);
    EXPECT_EQ(t.g.Fight, 1);
    EXPECT_EQ(t.g.Sounds, 0);
    EXPECT_EQ(t.P(1).Alive, 1);
    EXPECT_EQ(t.P(2).Alive, 1);
    EXPECT_EQ(t.P(3).Alive, 0);
    EXPECT_EQ(t.P(2).Lives, 1); // ILmatch: one life each
    EXPECT_EQ(t.P(2).Name, "Bob");
    EXPECT_EQ(t.P(2).DY, -1);
    // The body is laid out behind the head: (10, 10), (9, 10), (8, 10).
    EXPECT_EQ(t.P(1).Segments[3], (TPos{8, 10}));
    EXPECT_EQ(t.shell.interval, 100);
    EXPECT_TRUE(t.shell.infos.empty());
    bool titled = false;
    // Outside the level sequence the title shows the path where the level number would be.
    for (const auto& call : t.surface.texts)
        titled = titled || call.text == "level " + path + ": Pond";
    EXPECT_TRUE(titled);
}
