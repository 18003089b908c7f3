// Replays: a game recorded as it is played, played back into a fresh game, reaches the same
// states; a changed map, a damaged file and a full folder are handled.
#include "engine_fixture.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/mapfile.h"
#include "engine/replay.h"

#include <cstdlib>
#include <filesystem>
#include <random>

using namespace engine;
using enginetest::Game;
namespace fs = std::filesystem;

namespace {

// An open field with worms 1 and 2 at their start cells, heading right.
std::string OpenMap(Game& t, const std::string& name) {
    // The worms start twenty rows apart, each with its marker on the cell to the left of its
    // start.
    core::CellGrid cells = t.FloorCells();
    cells[10][10].Sprite = sprites::WormStart(1);
    cells[9][10].Sprite = sprites::WormDirection(1);
    cells[10][30].Sprite = sprites::WormStart(2);
    cells[9][30].Sprite = sprites::WormDirection(2);
    return core::MapText(cells, *t.g.Tiles, name);
}

// Keeps the bytes of both maps so that several games can share one archive and its checksums.
// WriteLevels must run before Tables, which works the checksums out from those bytes.
class Replays : public enginetest::InFolder {
  protected:
    // Two levels in the archive here, and the same game's tables.
    void WriteLevels(Game& t, const std::string& second = "Hill") {
        // The game passed in lends its floor and tiles for the map text. Another name for the
        // second map is enough to change its bytes, and so its checksum.
        level1_ = OpenMap(t, "Pond");
        level2_ = OpenMap(t, second);
        core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive({{"maps\\level01.qmf", level1_},
                                                                  {"maps\\level02.qmf", level2_},
                                                                  {"maps\\chksum.dat", "sums"}}));
    }
    void Tables(Game& t) {
        t.g.Checksums[1] = core::MapChecksum(level1_);
        t.g.Checksums[2] = core::MapChecksum(level2_);
    }

    std::string level1_, level2_;
};

// Plays like a player in the window: OK on every message, each worm heads for the coin with a
// wrong turn now and then, a pause and an Escape taken back now and then. Returns the record.
Replay PlayAndRecord(Game& t, const GameModeBoxes& boxes, const std::string& map, int ticks,
                     uint64_t seed) {
    Replay r;
    const GameSetup setup = t.Setup(boxes, seed);
    // Recording begins before the game starts, so that the first map gets into the record too.
    BeginRecording(t.g, r, setup, map);
    if (map.empty())
        StartGame(t.g, setup);
    else
        StartChosenMap(t.g, setup, map);
    // The output of mt19937 is fixed by the standard, and the code below takes plain remainders
    // instead of library distributions, whose results may differ between libraries. A seed thus
    // gives the same choices everywhere.
    std::mt19937 player{unsigned(seed)};
    for (int tick = 0; tick < ticks && !t.g.MenuRequest; ++tick) {
        if (t.g.InfoShown) CloseInfo(t.g, t.g.Info);
        for (int k = 1; k <= 2; ++k) {
            const TPlayer& p = t.P(k);
            if (!p.Alive) continue;
            // Towards the coin, by a free cell; a blind turn now and then.
            const int x = p.Segments[1].x, y = p.Segments[1].y;
            const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0}; // up, down, left, right
            // The blind choice, which stands if the search below finds no free cell or stops at
            // once.
            int want = int(player() % 4);
            int best = 1 << 20;
            // A number is drawn before each direction, and one time in 40 the search ends there,
            // keeping the best found so far or the blind choice.
            for (int d = 0; d < 4 && player() % 40 != 0; ++d) {
                const int nx = x + dx[d], ny = y + dy[d];
                // Skips turning back. The test for nonzero matters: heading right, DY is 0, and
                // without it left and right would both match 0 == -0, so going straight on would
                // be skipped as well.
                if ((dx[d] != 0 && dx[d] == -p.DX) || (dy[d] != 0 && dy[d] == -p.DY)) continue;
                // The field check comes first, so that a cell outside the field is never looked
                // up.
                if (!core::InField(nx, ny) ||
                    (t.C(nx, ny).Occupant != 0 && t.C(nx, ny).Occupant != OccupantCoin))
                    continue;
                // Distance in steps along rows and columns. On a tie the earlier direction wins,
                // in the order up, down, left, right.
                const int dist = std::abs(nx - t.g.CoinX) + std::abs(ny - t.g.CoinY);
                if (dist < best) best = dist, want = d;
            }
            // The order of dx and dy above must match the order of the keys in Controls, since
            // `want` indexes both.
            KeyDown(t.g, t.g.Controls[size_t(k)][size_t(want)]);
        }
        // At ticks 50, 147, 244 and so on. The second press undoes the first, so the game goes on
        // as before.
        if (tick % 97 == 50) {
            KeyDown(t.g, keys::Pause);
            KeyDown(t.g, keys::Pause);
        }
        if (tick % 151 == 75) {
            KeyDown(t.g, keys::Escape);
            QuitBack(t.g);
        }
        // A tick of this loop is not always a step of the game: nothing moves while a window holds
        // it.
        if (t.g.Running) t.Steps(1);
    }
    // The game writes into `r` as it plays, so recording must be closed before `r` is handed back.
    EndRecording(t.g);
    return r;
}

// Counts the windows of one kind that the game has shown so far.
int Shown(const Game& t, const std::string& method) {
    int n = 0;
    for (const InfoMessage& m : t.shell.infos)
        n += m.method == method;
    return n;
}

} // namespace

// Records a game, sends the record through its text form and plays it into a second game, then
// compares state, scores, sounds and windows. The two cases cover the level sequence and a fight
// on a chosen map.
TEST_F(Replays, PlayingBackReachesTheSameStates) {
    struct Case {
        const char* name;
        GameModeBoxes boxes;
        bool chosenMap;
        const char* shows; // a window the recorded game must have shown
    } cases[] = {
        {"level game", {}, false, "ShowDeadPlayers"},
        {"fight on a chosen map", {false, true, true, false}, true, "ShowVictorious"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game played;
        WriteLevels(played);
        Tables(played);
        core::WriteFileAtomic("chosen.qmf", level2_);
        // Index 0 stands for no worm. Worm 2 joins in the fight only, which needs an opponent.
        played.shell.checked = {false, true, c.chosenMap, false, false};
        played.g.Computer[2] = 1; // only noted: the record holds whatever pressed its keys
        const Replay r = PlayAndRecord(played, c.boxes, c.chosenMap ? "chosen.qmf" : "", 3000, 7);
        // Makes sure that the game really ran into a death or a victory; otherwise the comparison
        // below would prove little.
        EXPECT_GT(Shown(played, c.shows), 0);
        EXPECT_GT(r.Steps, 100);
        if (!c.chosenMap) {
            // Both levels played through, then the archive had no level 3.
            EXPECT_EQ(played.g.Level, 3);
            ASSERT_EQ(r.Maps.size(), 3u);
            // A level that was looked for and not found is noted too, with an empty checksum.
            EXPECT_EQ(r.Maps[2], (ReplayMap{3, ""}));
        } else {
            EXPECT_EQ(r.Maps.size(), 1u);
        }
        EXPECT_EQ(r.Computer[2], 1);
        EXPECT_EQ(ParseReplay(ReplayText(r), "r.qrp"), r);

        // A fresh game whose menu says something else entirely.
        Game back;
        // The archive still lies in the folder, so this game needs just the checksums.
        Tables(back);
        // These settings must not matter: Start has to set the game up from the record, or the two
        // would drift apart.
        back.g.Difficulty = 5;
        back.g.Computer[2] = 1;
        back.shell.checked = {false, false, false, true, true};
        ReplayPlayer player(ParseReplay(ReplayText(r), "r.qrp"));
        player.Start(back.g);
        // Worm 2's keys are in the record already, so playback turns its computer player off.
        EXPECT_EQ(back.g.Computer[2], 0);
        int ticks = 0;
        // Tick plays on until the record is used up and then returns false.
        while (player.Tick(back.g))
            ++ticks;
        EXPECT_TRUE(player.ReachedFinal(back.g));
        EXPECT_EQ(back.g.StepsDone, r.Steps);
        EXPECT_EQ(StateDigest(back.g), StateDigest(played.g));
        EXPECT_EQ(back.g.Level, played.g.Level);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(back.P(k).Points, played.P(k).Points) << k;
            EXPECT_EQ(back.P(k).Lives, played.P(k).Lives) << k;
        }
        EXPECT_EQ(back.shell.sounds, played.shell.sounds);
        // The sizes must be equal before the loop, which indexes both lists.
        ASSERT_EQ(back.shell.infos.size(), played.shell.infos.size());
        for (size_t i = 0; i < back.shell.infos.size(); ++i)
            EXPECT_EQ(back.shell.infos[i].lines[0].text, played.shell.infos[i].lines[0].text);
        // Reaching the end does not detach the player; the game still points to it.
        EXPECT_EQ(back.g.Playback, &player);
    }
}

// No map is loaded and no step taken, so what is compared here is the header alone.
TEST(ReplayFile, TheHeaderIsTheGamesSetUp) {
    Game t;
    t.shell.checked = {false, true, false, true, false};
    // The seed takes 48 bits, so cutting it to 32 anywhere on the way through the text would show.
    // One computer flag and one worm's keys are set as well.
    GameSetup setup = t.Setup({true, false, false, true}, 0xFEEDFACECAFE);
    setup.Computer[3] = 1;
    setup.Controls[2] = {'Z', 'X', 'C', 'V'};
    Replay r;
    BeginRecording(t.g, r, setup);
    EndRecording(t.g);
    // BeginRecording also seeds the game's generator, so the random numbers run from the recorded
    // seed.
    EXPECT_EQ(t.g.Random.State(), core::Random(setup.Seed).State());
    EXPECT_EQ(SetupOf(r), setup);
    EXPECT_EQ(SetupOf(ParseReplay(ReplayText(r), "game.qrp")), setup);
}

TEST_F(Replays, AChangedOrMissingMapIsRefused) {
    Game played;
    WriteLevels(played);
    Tables(played);
    core::WriteFileAtomic("chosen.qmf", level1_);
    // The game gets past both levels, so the record holds a checksum for level 2 that can fail to
    // match.
    const Replay levels = PlayAndRecord(played, {}, "", 3000, 7);
    ASSERT_EQ(levels.Maps.size(), 3u);
    // Recorded while chosen.qmf still holds the first map's bytes. A few ticks will do, as the map
    // is checked at the start.
    const Replay chosen = PlayAndRecord(played, {}, "chosen.qmf", 10, 3);

    // Level 2 changed: the replay plays level 1 and stops where level 2 would begin.
    Game back;
    WriteLevels(back, "Other hill");
    // The table is brought up to date with the changed archive, so the game itself would accept
    // the new level 2. It is the record's own checksum that refuses it.
    Tables(back);
    ReplayPlayer player(levels);
    player.Start(back.g);
    try {
        // The mismatch comes out of Tick in the middle of play, not out of Start, because level 2
        // is loaded when level 1 ends.
        while (player.Tick(back.g)) {
        }
        ADD_FAILURE() << "no mismatch";
    } catch (const ReplayMismatch& e) {
        EXPECT_STREQ(e.what(),
                     "This replay was recorded on a different version of level 2, so it cannot "
                     "be played.");
    }
    EXPECT_EQ(back.g.Level, 2);

    // The chosen map changed, then gone: refused before it is shown.
    core::WriteFileAtomic("chosen.qmf", level2_);
    ReplayPlayer other(chosen);
    EXPECT_THROW(other.Start(back.g), ReplayMismatch);
    // A refused start leaves no player attached, not even the one from the replay before.
    EXPECT_EQ(back.g.Playback, nullptr);
    fs::remove("chosen.qmf");
    try {
        // The same player can be started again after a refusal, and now reports the missing file
        // instead of a changed one.
        other.Start(back.g);
        ADD_FAILURE() << "no mismatch";
    } catch (const ReplayMismatch& e) {
        EXPECT_STREQ(e.what(), "This replay cannot be played: the map chosen.qmf is missing.");
    }

    // Level 1 gone from the archive.
    core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive({{"maps\\level02.qmf", level2_}}));
    ReplayPlayer gone(levels);
    try {
        gone.Start(back.g);
        ADD_FAILURE() << "no mismatch";
    } catch (const ReplayMismatch& e) {
        EXPECT_STREQ(e.what(), "This replay cannot be played: level 1 is missing.");
    }
}

TEST(ReplayFile, DamagedFilesAreRefusedWithTheirFault) {
    Replay r;
    r.Seed = 99;
    // The second map has no checksum, as for a missing level; the text shows it as "-".
    r.Maps = {{1, "0123456789abcdef"}, {2, ""}};
    // The double space and the one at the end must survive the text form.
    r.Names[1] = "Ann the  Worm ";
    r.Events = {{0, ReplayEvent::Action::InfoOk, 0}, {3, ReplayEvent::Action::Key, 38}};
    r.Steps = 4;
    const std::string good = ReplayText(r);
    EXPECT_EQ(ParseReplay(good, "g.qrp"), r);
    // Changes the first place where `from` occurs. The text must contain it: otherwise find gives
    // npos and replace throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Most cases spoil the good text in one place, and `fault` is a part of the message expected.
    // For example, "steps 2" leaves the key at step 3 after the end, and "5 ok" puts an event at
    // step 5 before one at step 3.
    struct Case {
        std::string text;
        const char* fault;
    } cases[] = {
        {"", "g.qrp: not a replay"},
        {"PK\x03\x04 zipped", "g.qrp: line 1: not a replay"},
        {good.substr(0, good.size() / 2), "the file ends early"},
        {good.substr(0, good.size() - 4), "the file ends early"},
        {replaced("difficulty 3", "difficulty 9"), "line 3: expected a number from 1 to 5"},
        {replaced("seed 99", "seed -1"), "line 2: expected a number"},
        {replaced("seed 99\n", "seed 99\nseed 98\n"), "\"seed\" comes twice"},
        {replaced("trainer 0\n", ""), "\"trainer\" is missing"},
        {replaced("computer 3 0\n", ""), "\"computer 3\" is missing"},
        {replaced("map 2 -", "map 2 12345"), "16 hex digits"},
        {replaced("3 key 38", "3 kick 38"), "expected \"STEP key CODE\""},
        {replaced("3 key 38", "3 key"), "expected a number"},
        {replaced("0 ok", "5 ok"), "the events go back in time"},
        {replaced("steps 4", "steps 2"), "an event comes after the last step"},
        {replaced("trainer 0", "colour 3"), "unknown line \"colour\""},
        {good + "more\n", "text after \"end\""},
        {replaced("Ann the", "Ann\rthe"), "line 10: a carriage return inside the line"},
        {replaced("3 key 38", "3 leave 5"), "expected a number from 1 to 4"},
        {replaced("resolution-notice 0\n", "resolution-notice 0\nticks 0\n"),
         "expected a number from 1 to 1"},
    };
    // A network game's record: it counts ticks, and a worm leaves with its machine.
    Replay ticks = r;
    ticks.Ticks = 1;
    // The worm leaves at step 4, which is also the step count: an event at the very end is
    // allowed, one beyond it is not.
    ticks.Events.push_back({4, ReplayEvent::Action::Leave, 2});
    const std::string ticked = ReplayText(ticks);
    EXPECT_NE(ticked.find("\nticks 1\n"), std::string::npos);
    EXPECT_NE(ticked.find("\n4 leave 2\n"), std::string::npos);
    EXPECT_EQ(ParseReplay(ticked, "t.qrp"), ticks);
    // The line is left out unless Ticks is set, and the reader takes its absence as 0.
    EXPECT_EQ(good.find("ticks"), std::string::npos); // other records stay as they were
    for (const Case& c : cases) {
        try {
            ParseReplay(c.text, "g.qrp");
            ADD_FAILURE() << "accepted: " << c.fault;
        } catch (const core::IoError& e) {
            // Looks for the fault anywhere in the message, so the file name and line number in
            // front of it need not be spelled out in each case.
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos)
                << e.what() << "\nexpected: " << c.fault;
        }
    }
}

// Saving also tidies the folder: 25 replays a minute apart leave 20, so the oldest go. Names come
// from the time, which is passed in to keep the test independent of the clock.
TEST_F(Replays, TheFolderKeepsTheLastTwenty) {
    Replay r;
    std::time_t when = 1'800'000'000;
    std::string first, newest;
    for (int i = 0; i < 25; ++i) {
        newest = SaveReplay(r, "replays", when + 60 * i);
        if (i == 0) first = newest;
    }
    // Not a replay, so it must be neither listed nor deleted.
    core::WriteFileAtomic("replays/notes.txt", "mine");
    // Two games ending in the same second.
    const std::string again = SaveReplay(r, "replays", when + 60 * 24);
    // The new name is the old one with "_2" put in before the four characters of ".qrp", so the
    // earlier game is not overwritten.
    EXPECT_EQ(again, newest.substr(0, newest.size() - 4) + "_2.qrp");
    const std::vector<std::string> kept = ListReplays("replays");
    ASSERT_EQ(kept.size(), 20u);
    // The list runs from oldest to newest, with the second game of the same second after the
    // first.
    EXPECT_EQ(kept.back(), again);
    EXPECT_EQ(kept[kept.size() - 2], newest);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists("replays/notes.txt"));
    EXPECT_EQ(fs::path(first).filename().string(), ReplayFileName(when));
    EXPECT_EQ(ReadReplay(newest), r);
}
