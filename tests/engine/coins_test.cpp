// Coins: exact scoring on every difficulty, corner bonuses a step later, extra lives, dodging,
// placing and coin triggers.
#include "engine_fixture.h"

using namespace engine;
using enginetest::Game;

namespace {
// Coin n on the cell ahead of worm 1 at (10, 10) heading right.
void CoinAhead(Game& t, int n) {
    // The coin is held twice, as CoinNumber with CoinX and CoinY and as the occupant of its cell,
    // so both are set to agree.
    t.g.CoinNumber = uint8_t(n);
    t.g.CoinX = 11;
    t.g.CoinY = 10;
    t.C(11, 10).Occupant = OccupantCoin;
}
} // namespace

// The rows fit factors of 1, 1.2, 1.3, 1.4 and 2.5 for points and 1.5, 2, 2.5, 3 and 4 for growth,
// by difficulty. Halves go to the even number: at difficulty 3, 15 grows by 37.5, rounded to 38,
// and 5 by 12.5, rounded to 12.
TEST(Scoring, ExactProductsRoundHalfToEven) {
    struct Case {
        int d;
        int a;
        int points, growth;
    } cases[] = {
        {1, 1, 1, 2},    {1, 3, 3, 4},    {1, 5, 5, 8},   // 1.5 x 1, 3, 5: 2, 4, 8
        {2, 8, 10, 16},  {2, 5, 6, 10},                   // 1.2 x 8 = 9.6
        {3, 15, 19, 38}, {3, 5, 6, 12},                   // 1.3 x 15 lies just below 19.5
        {4, 5, 7, 15},   {4, 15, 21, 45},                 // 1.4 x 5 lies just below 7
        {5, 1, 2, 4},    {5, 3, 8, 12},   {5, 5, 12, 20}, // 2.5 x 1, 3, 5: 2, 8, 12
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointsFor(c.d, c.a), c.points) << c.d << " x " << c.a;
        EXPECT_EQ(GrowthFor(c.d, c.a), c.growth) << c.d << " x " << c.a;
    }
}

// In these cases the level multiplies the points only in a level sequence, and the growth not at
// all. Coin 4 on level 2 in sequence scores 1.2 x 8 = 9.6, so 10, and grows by 2 x 4 = 8; coin 5
// on level 7 outside a sequence scores 1.4 x 5 = 7.
TEST(Scoring, CollectingACoinOnEachDifficulty) {
    struct Case {
        int d, n, level;
        bool sequence;
        int growth, points;
    } cases[] = {
        {1, 3, 1, false, 4, 3},  {2, 4, 2, true, 8, 10}, {3, 5, 3, true, 12, 19},
        {4, 5, 7, false, 15, 7}, {5, 1, 1, false, 4, 2},
    };
    for (const Case& c : cases) {
        Game t;
        t.g.Difficulty = uint8_t(c.d);
        t.g.Level = uint16_t(c.level);
        t.g.LevelSequence = c.sequence;
        t.Worm(1, 10, 10, 1, 0);
        CoinAhead(t, c.n);
        t.Steps(1);
        EXPECT_EQ(t.P(1).TargetLength, 3 + c.growth) << c.d;
        EXPECT_EQ(t.P(1).Points, c.points) << c.d;
        EXPECT_EQ(t.P(1).Coins, 1) << c.d;
        EXPECT_EQ(t.P(1).PendingPoints, 0) << c.d; // open field: no corner bonus
        EXPECT_EQ(t.g.CoinNumber, c.n + 1) << c.d;
        EXPECT_EQ(t.shell.Count(sounds::Coin), 1) << c.d;
    }
}

TEST(Scoring, CornerBonusIsAnnouncedAndAddedAStepLater) {
    for (bool ilmatch : {false, true}) {
        Game t;
        t.g.ILmatch = ilmatch;
        t.Worm(1, 10, 10, 1, 0);
        t.C(12, 10).Builds = t.wall;
        t.C(11, 9).Builds = t.wall;
        CoinAhead(t, 2);
        // The step itself raises the counter to 7, which is the 7 added to the bonus in ILmatch.
        t.g.CoinStepCounter = 6;
        t.Steps(1);
        const int bonus = 23 + (ilmatch ? 7 : 0); // round(1.3 x 2 x 9), plus the moves in ILmatch
        EXPECT_EQ(t.P(1).Points, 3) << ilmatch;
        EXPECT_EQ(t.P(1).PendingPoints, bonus) << ilmatch;
        // The wall at (12, 10) lies straight ahead, so the worm must turn down into the open cell
        // (11, 11) to live through the step that pays the bonus.
        QueueCommand(t.g, 1, 's');
        t.Steps(1);
        EXPECT_EQ(t.P(1).Points, 3 + bonus) << ilmatch;
        EXPECT_EQ(t.g.MessageText, "Plr 1 pts+" + std::to_string(bonus)) << ilmatch;
    }
}

TEST(Scoring, ExtraLifeAtEveryMultiple) {
    Game t;
    t.g.Difficulty = 1;
    t.Worm(1, 10, 10, 1, 0);
    // One short of a count that gives a life at this difficulty: the 45th coin lifts the lives
    // from the fixture's 3 to 4.
    t.P(1).Coins = 44;
    CoinAhead(t, 1);
    t.Steps(1);
    EXPECT_EQ(t.P(1).Lives, 4);
    EXPECT_EQ(t.g.MessageText, "Plr 1 liv+");
}

TEST(Scoring, NinthCoinOfAChosenMapReturnsToMenu) {
    Game t;
    t.g.Running = 1;
    t.g.Level = 2;
    t.Worm(1, 10, 10, 1, 0);
    CoinAhead(t, 9);
    t.Steps(1);
    EXPECT_EQ(t.P(1).Points, 94); // round(1.3 x 9 x 2 x 4) = round(93.6)
    EXPECT_EQ(t.g.MenuRequest, 1);
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(t.shell.Count(sounds::LastCoin), 1);
}

// A fleeing coin prefers the cell below, then the one above. With both walled it stays and is
// collected, although the cell beyond it at (12, 10) is open.
TEST(Dodging, StepsAsideUnlessCornered) {
    struct Case {
        bool wallBelow, wallAbove;
        int ex, ey; // where the coin ends; collected when it stays
    } cases[] = {{false, false, 11, 11}, {true, false, 11, 9}, {true, true, 0, 0}};
    for (const Case& c : cases) {
        Game t;
        t.Worm(1, 10, 10, 1, 0);
        t.g.CoinFlees[3] = 1;
        CoinAhead(t, 3);
        if (c.wallBelow) t.C(11, 11).Builds = t.wall;
        if (c.wallAbove) t.C(11, 9).Builds = t.wall;
        t.Steps(1);
        // An ex of 0 stands for a coin that stayed, since field columns start at 1.
        if (c.ex) {
            EXPECT_EQ(t.g.CoinX, c.ex);
            EXPECT_EQ(t.g.CoinY, c.ey);
            EXPECT_EQ(t.C(c.ex, c.ey).Occupant, OccupantCoin);
            EXPECT_EQ(t.P(1).Coins, 0);
        } else {
            EXPECT_EQ(t.P(1).Coins, 1);
        }
    }
}

TEST(Placing, FixedPlaceUnlessOccupied) {
    Game t;
    t.Sprite(20, 5, sprites::CoinPlace(2)); // a place of coin 2 in an earlier column
    t.Sprite(30, 8, sprites::CoinPlace(2));
    t.Sprite(30, 3, sprites::CoinPlace(2));
    // PlaceCoin takes the number of the coin before, so 1 puts out coin 2.
    PlaceCoin(t.g, 1);
    EXPECT_EQ(t.g.CoinNumber, 2);
    EXPECT_EQ(t.g.CoinX, 30); // last column, first row
    EXPECT_EQ(t.g.CoinY, 3);
    t.C(30, 3).Occupant = 2;
    // With the chosen place occupied, the coin goes to a plain cell and not to its other places at
    // (30, 8) and (20, 5).
    PlaceCoin(t.g, 1);
    EXPECT_FALSE(t.g.CoinX == 30 && t.g.CoinY == 3);
    EXPECT_EQ(t.g.Cells[size_t(t.g.CoinX)][size_t(t.g.CoinY)].Sprite, sprites::Plain);
}

TEST(Placing, FightNeverShowsCoinNine) {
    Game t;
    t.g.Fight = 1;
    std::array<int, 10> seen{};
    for (int i = 0; i < 200; ++i) {
        // Frees the cell of the coin before; otherwise the rounds would leave more and more
        // occupied cells behind.
        t.C(t.g.CoinX, t.g.CoinY).Occupant = 0;
        PlaceCoin(t.g, 8);
        seen[t.g.CoinNumber] += 1;
    }
    EXPECT_EQ(seen[1] + seen[9], 0);
    for (int n = 2; n <= 8; ++n)
        EXPECT_GT(seen[size_t(n)], 0) << n;
}

// The search must end even when no cell qualifies: the coin then has the place (0, 0), off the
// field, with its number still advanced to 1. A single free cell at (60, 40) must be found.
TEST(Placing, EndsOnAFieldWithoutRoom) {
    for (bool oneFree : {false, true}) {
        Game t;
        for (int x = 1; x <= 61; ++x)
            for (int y = 1; y <= 41; ++y)
                t.C(x, y).Builds = t.wall;
        if (oneFree) t.C(60, 40).Builds = 0;
        PlaceCoin(t.g, 0);
        EXPECT_EQ(t.g.CoinNumber, 1);
        EXPECT_EQ(t.g.CoinX, oneFree ? 60 : 0);
        EXPECT_EQ(t.g.CoinY, oneFree ? 40 : 0);
    }
}

TEST(Placing, WhichCellsARandomCoinMayTake) {
    struct Case {
        const char* what;
        void (*open)(Game&, core::TCell&);
        bool takes;
    } cases[] = {
        {"floor", [](Game&, core::TCell&) {}, true},
        {"cover", [](Game& t, core::TCell& c) { c.Cover = t.floor; }, false},
        {"sprite", [](Game&, core::TCell& c) { c.Sprite = sprites::Inert; }, false},
        {"occupied", [](Game&, core::TCell& c) { c.Occupant = 3; }, false},
        {"block", [](Game& t, core::TCell& c) { c.Builds = t.push[2]; }, false},
        {"ice", [](Game& t, core::TCell& c) { c.Ground = t.ice; }, false},
        {"ice under a floor", [](Game& t, core::TCell& c) { c.Ground = t.ice, c.Builds = t.floor; },
         true},
        {"bridge over water",
         [](Game& t, core::TCell& c) { c.Ground = t.water, c.Builds = t.floor; }, true},
        {"column 61", [](Game&, core::TCell&) {}, false},
    };
    // Each case walls up the whole field, opens one cell and then changes it, so the coin either
    // lands there or, if the cell is refused, ends at column 0.
    for (const Case& c : cases) {
        Game t;
        for (int x = 1; x <= 61; ++x)
            for (int y = 1; y <= 41; ++y)
                t.C(x, y).Builds = t.wall;
        const int x = std::string(c.what) == "column 61" ? 61 : 17;
        t.C(x, 9).Builds = 0;
        c.open(t, t.C(x, 9));
        PlaceCoin(t.g, 0);
        EXPECT_EQ(t.g.CoinX, c.takes ? x : 0) << c.what;
    }
}

TEST(Triggers, FireThroughTheTriggerCellAndOneShotsOnce) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.g.Triggers[3] = {1, 1, 1, 36, 0, 2, 0}; // coin 1 gives a key of kind 2, once
    t.g.Triggers[4] = {1, 0, 2, 36, 0, 5, 0}; // coin 2: another trigger, not fired
    CoinAhead(t, 1);
    t.Sprite(11, 10, sprites::Inert); // entering an inert cell leaves OnSwitch as it is
    t.P(1).OnSwitch = 1;
    t.Steps(1);
    EXPECT_EQ(t.g.KeyRing[2].Count, 1);
    EXPECT_EQ(t.g.KeyRing[5].Count, 0);
    EXPECT_EQ(t.g.Triggers[3].Active, 0);
    // The cell that triggers run through must be left inert, with LT back at 0.
    EXPECT_EQ(t.C(TriggerX, TriggerY).Sprite, sprites::Inert);
    EXPECT_EQ(t.C(TriggerX, TriggerY).LT, 0);
    EXPECT_EQ(t.P(1).OnSwitch, 1); // restored after the triggers
}
