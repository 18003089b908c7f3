// High scores entered when a game ends, and the table's slide.
#include "engine/scores.h"

#include "core/archive.h"
#include "core/fileio.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::Game;
using enginetest::InFolder;

// A game over at level 2 of the sequence: the human players with points enter, best first;
// the computer's worm and the player without points do not.
TEST_F(InFolder, AGameOverEntersTheHumanPlayers) {
    Game t;
    core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive({{"maps\\level01.qmf", "a"},
                                                              {"maps\\level02.qmf", "b"}}));
    t.g.Difficulty = 4;
    t.g.Fight = 1;
    t.g.LevelSequence = 1;
    t.g.Level = 2;
    t.Worm(1, 10, 10, 1, 0, 3, 1);
    t.Worm(2, 10, 20, 1, 0, 3, 1);
    t.Worm(3, 10, 30, 1, 0, 3, 1);
    t.Worm(4, 30, 30, 1, 0, 3, 1);
    t.P(1).Points = 40;
    t.P(2).Points = 90;
    t.P(3).Points = 500;
    t.g.Computer[3] = 1;
    for (int y : {10, 20, 30})
        t.C(11, y).Builds = t.wall;
    t.C(31, 30).Builds = t.wall;
    t.g.Running = 1;
    t.Steps(1);
    ASSERT_EQ(t.g.Running, 0); // every worm died on its last life
    CloseInfo(t.g, t.shell.infos.back());
    ASSERT_EQ(t.g.MenuRequest, 1);

    core::ScoreTable table;
    table.Enter(4, 1, core::ScoreEntry{"Old", 60, 5, "", "2020-05-05"});
    const ScoresEntered done = EnterScores(t.g, table, "2026-12-15");
    EXPECT_EQ(done.difficulty, 4);
    EXPECT_EQ(done.mode, core::ScoreModeOf(true, false));
    ASSERT_EQ(done.places.size(), 2u);
    EXPECT_EQ(done.places[0].player, 2);
    EXPECT_EQ(done.places[0].place, 1);
    EXPECT_EQ(done.places[1].player, 1);
    EXPECT_EQ(done.places[1].place, 3);
    const auto& list = table.List(4, 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (core::ScoreEntry{"Bob", 90, 2, "", "2026-12-15"}));
    EXPECT_EQ(list[2].Name, "Ann");
}

TEST_F(InFolder, TheLevelReachedAndTheChosenMap) {
    core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive({{"maps\\level01.qmf", "a"},
                                                              {"maps\\level02.qmf", "b"}}));
    struct Case {
        int sequence, level;
        const char* map;
        int trainer;
        uint16_t reached;
        const char* storedMap;
        size_t entered;
        const char* set = ""; // the level set's file; its title is "My Levels"
        const char* shown = "";
    } cases[] = {
        {1, 2, "", 0, 2, "", 1, "", "level 2"},                 // at level 2
        {1, 3, "", 0, 2, "", 1, "", "level 2"},                 // after the last level's ninth coin
        {0, 7, "Pond", 0, 0, "Pond", 1, "", "Pond"},            // a chosen map
        {1, 2, "", 1, 0, "", 0},                                // Trainer: practice, not entered
        {1, 2, "", 0, 2, "My Levels", 1, "m.grpa", "My Lev 2"}, // a level set's level 2
        {0, 7, "Pond", 0, 0, "Pond", 1, "m.grpa", "Pond"},      // a chosen map is no set's
    };
    for (const Case& c : cases) {
        Game t;
        t.g.LevelSetFile = c.set;
        t.g.LevelSetTitle = *c.set ? "My Levels" : "Quoxel";
        t.g.LevelSequence = uint8_t(c.sequence);
        t.g.Level = uint16_t(c.level);
        t.g.MapName = c.map;
        t.g.Trainer = uint8_t(c.trainer);
        t.P(1).Name = "Ann";
        t.P(1).Points = 10;
        core::ScoreTable table;
        EXPECT_EQ(EnterScores(t.g, table, "2026-12-15").places.size(), c.entered);
        const auto& list = table.List(3, 0);
        ASSERT_EQ(list.size(), c.entered);
        if (c.entered) {
            EXPECT_EQ(list[0].Level, c.reached) << c.level;
            EXPECT_EQ(list[0].Map, c.storedMap);
            // As the score window shows it, in 8 characters.
            EXPECT_EQ(ScorePlace(list[0], 8), c.shown);
        }
    }
}

TEST(ScoreSlide, DrawsTheTableOrSaysItIsEmpty) {
    Game t;
    core::ScoreTable table;
    table.Enter(2, 2, core::ScoreEntry{"Ann", 321, 4, "", "2026-12-15"});
    DrawScoreSlide(t.surface, table, 2, 2);
    std::vector<std::string> texts;
    for (const auto& call : t.surface.texts)
        texts.push_back(call.text);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "HIGH SCORES");
    EXPECT_EQ(texts[1], "Easy - ILmatch");
    EXPECT_EQ(texts[2], " 1. Ann                         321  level 4");
    EXPECT_EQ(t.surface.flips, 1);
    t.surface.texts.clear();
    DrawScoreSlide(t.surface, table, 5, 0);
    EXPECT_EQ(t.surface.texts.back().text, "No scores yet");
}

// The results of a game: the players it started with, best first, a winner only when one is
// strictly ahead, and how far the game got.
TEST(Results, PlayersBestFirstAndAWinnerOnlyWhenAhead) {
    struct Case {
        std::array<int32_t, 5> points; // [1..4]; -1: not in the game
        std::vector<int> order;
        int winner;
    } cases[] = {
        {{0, 40, 90, -1, 10}, {2, 1, 4}, 2},
        {{0, 50, 50, -1, -1}, {1, 2}, 0}, // a tie has no winner
        {{0, -1, -1, 70, -1}, {3}, 0},    // one player wins against nobody
    };
    for (const Case& c : cases) {
        Game t;
        t.g.LevelSequence = 1;
        t.g.Level = 1;
        std::array<uint8_t, MaxPlayers + 1> tookPart{};
        for (int n = 1; n <= MaxPlayers; ++n) {
            tookPart[size_t(n)] = c.points[size_t(n)] >= 0;
            t.P(n).Name = "P" + std::to_string(n);
            t.P(n).Points = std::max(0, c.points[size_t(n)]);
        }
        const GameResults r = ResultsOf(t.g, tookPart);
        std::vector<int> order;
        for (const PlayerResult& p : r.players)
            order.push_back(p.player);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(r.winner, c.winner);
        EXPECT_EQ(r.place, "level 1");
    }
    Game map;
    map.g.LevelSequence = 0;
    map.g.MapName = "Pond";
    EXPECT_EQ(ResultsOf(map.g, {0, 1, 0, 0, 0}).place, "Pond");
}

TEST(Results, WinnerLineSaysPlayerOnce) {
    EXPECT_EQ(WinnerLine("Ann"), "Player Ann won !!");
    EXPECT_EQ(WinnerLine("Player 3"), "Player 3 won !!");
    EXPECT_EQ(WinnerLine("Playerone"), "Player Playerone won !!");
    EXPECT_EQ(WithoutDoubledPlayer("Player Player 3 won !!"), "Player 3 won !!");
    EXPECT_EQ(WithoutDoubledPlayer("Player  won !!"), "Player  won !!");
}
