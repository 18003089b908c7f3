// Computer players on small fields: they steer towards the coin, keep clear of what kills, press
// only their own keys and never a reversing one, and make mistakes only at the easy end.
#include "engine/computer.h"
#include "engine/planner.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using enginetest::Game;

namespace {

// Worm 1, a computer player, at (20, 20) heading right, three segments long, coin n at (cx, cy).
struct Field : Game {
    explicit Field(int difficulty = 5) {
        g.Difficulty = uint8_t(difficulty);
        g.Running = 1;
        g.Computer[1] = 1;
        Worm(1, 20, 20, 1, 0);
    }
    void Coin(int x, int y, int n = 1) {
        g.CoinX = int8_t(x);
        g.CoinY = int8_t(y);
        g.CoinNumber = uint8_t(n);
        C(x, y).Occupant = engine::OccupantCoin;
    }
    // The command the computer queued for worm k this tick, 0 for none.
    char Pressed(int k = 1) const { return g.Players[size_t(k)].Commands[1]; }
    // One tick as the play window runs it.
    void Tick() {
        engine::PressComputerKeys(g);
        Steps(1);
    }
};

TEST(Computer, TurnsTowardsTheCoin) {
    struct Case {
        int cx, cy;
        char key; // 0: goes on
    } cases[] = {{20, 8, 'w'}, {20, 33, 's'}, {35, 20, 0}};
    for (const Case& c : cases) {
        Field f;
        f.Coin(c.cx, c.cy);
        engine::PressComputerKeys(f.g);
        EXPECT_EQ(f.Pressed(), c.key) << c.cx << "," << c.cy;
    }
}

TEST(Computer, ReachesTheCoin) {
    Field f;
    f.Coin(5, 35);
    for (int i = 0; i < 60 && f.P(1).Coins == 0; ++i)
        f.Tick();
    EXPECT_EQ(f.P(1).Coins, 1);
    EXPECT_EQ(f.P(1).Lives, 3);
}

TEST(Computer, AvoidsWhatKillsAhead) {
    // The coin lies straight ahead, beyond something that kills on the next cell.
    enum Kind { Wall, Water, DeadlySprite, Head, Body };
    for (Kind kind : {Wall, Water, DeadlySprite, Head, Body}) {
        Field f;
        f.Coin(30, 20);
        switch (kind) {
        case Wall:
            f.C(21, 20).Builds = f.wall;
            break;
        case Water:
            f.C(21, 20).Ground = f.water;
            break;
        case DeadlySprite:
            f.Sprite(21, 20, sprites::Deadly);
            break;
        case Head: // worm 2 comes at it head on
            f.Worm(2, 22, 20, -1, 0);
            break;
        case Body: // worm 2 lies across its way, heading down
            f.Worm(2, 21, 22, 0, 1, 5);
            break;
        }
        engine::PressComputerKeys(f.g);
        const char key = f.Pressed();
        EXPECT_TRUE(key == 'w' || key == 's') << kind;
        f.Tick();
        EXPECT_EQ(f.P(1).Lives, 3) << kind;
        EXPECT_FALSE(f.P(1).Dead) << kind;
    }
}

TEST(Computer, PressesOnlyItsOwnKeysAndNeverAReversingOne) {
    // Worm 2, a human, shares worm 1's "up" key: pressing it would steer both.
    for (int difficulty = 1; difficulty <= 5; ++difficulty) {
        Field f(difficulty);
        f.Worm(2, 50, 5, 0, 1);
        f.g.Controls[2][engine::CtrlUp] = f.g.Controls[1][engine::CtrlUp];
        f.Coin(20, 5); // straight up: the shared key would be the way
        int presses = 0;
        // While worm 2 plays: a key of a worm out of the game steers nothing.
        for (int i = 0; i < 100 && f.P(2).Alive; ++i) {
            const engine::TPlayer& p = f.P(1);
            const int8_t dx = p.DX, dy = p.DY;
            engine::PressComputerKeys(f.g);
            const char key = f.Pressed();
            EXPECT_EQ(f.Pressed(2), 0) << "difficulty " << difficulty << " tick " << i;
            EXPECT_NE(key, 'w') << "the shared key";
            const bool reverses = (key == 'a' && dx == 1) || (key == 'd' && dx == -1) ||
                                  (key == 's' && dy == -1) || (key == 'w' && dy == 1);
            EXPECT_FALSE(reverses) << "difficulty " << difficulty << " tick " << i;
            presses += key != 0;
            f.Tick();
            f.g.Running = 1; // deaths at the easy end open a window; play on
            if (!f.P(1).Alive) break;
        }
        EXPECT_GT(presses, 0) << "difficulty " << difficulty;
    }
}

TEST(Computer, MakesMistakesAtEasiestButNotAtInhuman) {
    // The same position decided by many minds: the best move is to turn up to the coin.
    auto mistakes = [](int difficulty) {
        int wrong = 0;
        Field f(difficulty);
        f.Coin(20, 8);
        for (uint64_t seed = 1; seed <= 400; ++seed) {
            f.g.Minds[1] = {};
            f.g.Minds[1].Random.Seed(seed);
            f.g.Minds[1].Seeded = 1;
            const engine::ComputerChoice c = engine::DecideComputerMove(f.g, 1);
            EXPECT_EQ(c.best, engine::CtrlUp);
            wrong += c.chosen != c.best;
        }
        return wrong;
    };
    EXPECT_EQ(mistakes(5), 0);
    const int easiest = mistakes(1);
    EXPECT_GT(easiest, 40);  // about a third of the time at Easiest
    EXPECT_LT(easiest, 250); // yet mostly right
    EXPECT_GT(easiest, mistakes(3));
}

TEST(Computer, DecisionsRepeatForTheSameGame) {
    // Its stream is seeded from the game, not the clock: two equal games play alike.
    auto play = [] {
        Field f(1);
        f.Coin(45, 30);
        f.Sprite(30, 25, sprites::Stop);
        std::string trace;
        for (int i = 0; i < 120; ++i) {
            engine::PressComputerKeys(f.g);
            trace += f.Pressed() ? f.Pressed() : '.';
            f.Tick();
            f.g.Running = 1;
        }
        return trace;
    };
    EXPECT_EQ(play(), play());
}

TEST(Computer, DecidesFromTheGameAloneWhateverItDecidedBefore) {
    // The planner keeps scratch from a worm's last decision; one that never decided must decide
    // the same at every tick, while walls come and go in front of the worm, and once play jumps
    // back as a correction makes it.
    Field f;
    f.Coin(45, 30);
    engine::Planner kept;
    const engine::PlannerSkill skill;
    engine::PlayState earlier;
    int wallX = 0;
    for (int i = 0; i < 160; ++i) {
        if (i == 40) earlier = f.g.Play();
        if (i == 100) f.g.Play() = earlier;
        if (i % 12 == 3 || i % 12 == 9) {
            // A wall across the way ahead, gone again six ticks later.
            const engine::TPlayer& p = f.P(1);
            const bool up = i % 12 == 3;
            if (up) wallX = std::clamp(p.Segments[1].x + 3 * p.DX, 2, 60);
            for (int y = 4; y <= 41; ++y) // the way round is at the top
                if (f.C(wallX, y).Occupant == 0) f.Sprite(wallX, y, up ? sprites::Stop : 0);
        }
        engine::ComputerMind a = f.g.Minds[1], b = a;
        const engine::ComputerChoice x = kept.Decide(f.g, 1, a, skill);
        const engine::ComputerChoice y = engine::Planner().Decide(f.g, 1, b, skill);
        ASSERT_EQ(x.best, y.best) << "tick " << i;
        ASSERT_EQ(x.chosen, y.chosen) << "tick " << i;
        ASSERT_EQ(a, b) << "tick " << i;
        f.Tick();
        f.g.Running = 1;
    }
}

TEST(Computer, LeavesHumanPlayersAndTheGameStreamAlone) {
    Field f;
    f.g.Computer[1] = 0;
    f.Coin(20, 8);
    engine::PressComputerKeys(f.g);
    EXPECT_EQ(f.Pressed(), 0);
    f.g.Computer[1] = 1;
    const uint64_t before = core::Random(f.g.Random).Next();
    engine::PressComputerKeys(f.g);
    EXPECT_EQ(f.Pressed(), 'w');
    EXPECT_EQ(core::Random(f.g.Random).Next(), before);
}

} // namespace
