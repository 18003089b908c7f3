// Worm movement, growth, collisions, the steering queue and what a death does to the game.
#include "engine_fixture.h"

using namespace engine;
using enginetest::Game;

// Occupant holds the worm's number for a body cell and 10 more for its head, so worm 1 shows as 1
// and 11. The marks must follow the segments on every step, since collisions are judged by them.
TEST(Movement, MovesOneCellAndKeepsOccupantsInStep) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Steps(1);
    const TPlayer& p = t.P(1);
    EXPECT_EQ(p.Segments[1], (TPos{11, 10}));
    EXPECT_EQ(p.Segments[3], (TPos{9, 10}));
    EXPECT_EQ(t.C(11, 10).Occupant, 11);
    EXPECT_EQ(t.C(10, 10).Occupant, 1);
    EXPECT_EQ(t.C(8, 10).Occupant, 0); // old tail erased
    // Cells count from 1, tiles are 13 pixels wide and the title strip is 17 high. Cell (11, 10)
    // therefore begins at x = (11 - 1) * 13 = 130 and y = 17 + (10 - 1) * 13 = 134.
    EXPECT_EQ(t.surface.GetPixel(10 * 13, 17 + 9 * 13), t.g.Tiles->Tiles[t.worm[1]].Pixels[0]);
    EXPECT_EQ(t.surface.flips, 0); // not running: nothing presented
}

TEST(Movement, GrowsTowardsTargetWithEightBitWrap) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.P(1).TargetLength = 5;
    // A worm grows one segment a step by leaving its tail in place: 3 to 5 takes two steps, with
    // the head at (12, 10) and the tail still at (8, 10).
    t.Steps(2);
    EXPECT_EQ(t.P(1).Length, 5);
    EXPECT_EQ(t.P(1).Segments[5], (TPos{8, 10})); // the tail stayed while growing

    // 250 + 8 wraps to 2: the worm shrinks one segment per step.
    Game w;
    w.Worm(1, 10, 10, 1, 0, 4);
    w.P(1).TargetLength = uint8_t(250 + 8);
    EXPECT_EQ(w.P(1).TargetLength, 2);
    w.Steps(1);
    EXPECT_EQ(w.P(1).Length, 3);
    w.Steps(1);
    EXPECT_EQ(w.P(1).Length, 2);
}

// Each case gets a fresh worm at (10, 10) heading right; its setup changes the cell ahead, or
// steers the worm into itself.
TEST(Movement, DeathsByWhatLiesAhead) {
    struct Case {
        const char* what;
        void (*setup)(Game&);
        bool dies;
    } cases[] = {
        {"wall", [](Game& t) { t.C(11, 10).Builds = t.wall; }, true},
        {"killing ground", [](Game& t) { t.C(11, 10).Ground = t.water; }, true},
        {"bridge over water",
         [](Game& t) {
             t.C(11, 10).Ground = t.water;
             // What is built on a cell covers its ground, so floor over water carries the worm.
             t.C(11, 10).Builds = t.floor;
         },
         false},
        {"deadly sprite",
         [](Game& t) {
             t.Sprite(11, 10, sprites::Deadly);
             // This case takes two steps, one here and one in the loop below, and the sounds and
             // lives checked there cover both.
             t.Steps(1);
         },
         true},
        {"own body",
         [](Game& t) {
             // Five segments are just enough. Down, left and up lead the head to (10, 11), (9, 11)
             // and then (9, 10), which by then is the fourth segment. With a length of four that
             // cell would be the tail, about to move away.
             t.Worm(1, 10, 10, 1, 0, 5);
             for (char c : {'s', 'a', 'w'})
                 QueueCommand(t.g, 1, c);
             // One command is taken per step, so two turns happen here and the fatal third one in
             // the loop.
             t.Steps(2);
         },
         true},
        {"coin", [](Game& t) { t.C(11, 10).Occupant = OccupantCoin; }, false},
    };
    for (const Case& c : cases) {
        Game t;
        t.Worm(1, 10, 10, 1, 0);
        c.setup(t);
        t.g.Running = 1;
        t.Steps(1);
        EXPECT_EQ(t.shell.Count(sounds::Death), c.dies ? 1 : 0) << c.what;
        EXPECT_EQ(t.P(1).Lives, c.dies ? 2 : 3) << c.what;
    }
}

TEST(Movement, LeavingTheFieldKills) {
    Game t;
    // Column 61 is the last one, so a step to the right leaves the field.
    t.Worm(1, 61, 5, 1, 0);
    t.Steps(1);
    EXPECT_EQ(t.P(1).Lives, 2);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{61, 5})); // back at its start
}

TEST(Movement, HeadOnMeetingKillsBoth) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    // One free cell lies between the heads, and both enter (11, 10) in the same step. Neither worm
    // may win by being moved first.
    t.Worm(2, 12, 10, -1, 0);
    t.Steps(1);
    // A list of worm numbers, 1 and then 2, not the number twelve.
    EXPECT_EQ(t.g.DeadList, "12");
    EXPECT_EQ(t.P(1).Lives, 2);
    EXPECT_EQ(t.P(2).Lives, 2);
    // Both deaths share one window: the names come first, then a last line in the plural. A single
    // death ends in "Is dead".
    ASSERT_EQ(t.shell.infos.size(), 1u);
    EXPECT_EQ(t.shell.infos[0].method, "ShowDeadPlayers");
    EXPECT_EQ(t.shell.infos[0].lines.back().text, "Are dead");
    EXPECT_EQ(t.shell.infos[0].lines[0].text, t.P(1).Name);
}

TEST(Movement, BlockedWormKeepsItsLength) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Sprite(11, 10, sprites::Stop);
    t.P(1).TargetLength = 6;
    // A worm that cannot move does not grow either. Unblocked, these two steps would have brought
    // it to 5; growth picks up again once the way is free.
    t.Steps(2);
    EXPECT_EQ(t.P(1).Length, 3);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{10, 10}));
    t.Sprite(11, 10, sprites::Plain);
    t.Steps(1);
    EXPECT_EQ(t.P(1).Length, 4);
}

TEST(Movement, InitPlayerMarksOnlyItsOwnWorm) {
    Game t;
    InitPlayer(t.g, 1, 10, 10, 1, 0, "worm100", 3, 3, "Ann", 0, 0);
    InitPlayer(t.g, 2, 10, 20, 1, 0, "worm200", 3, 3, "Bob", 0, 20);
    // After the second call worm 1's cells carry no mark, though it was set up first. Code that
    // runs before the first step cannot rely on the marks of worms set up earlier.
    EXPECT_EQ(t.C(10, 10).Occupant, 0);
    EXPECT_EQ(t.C(10, 20).Occupant, 12);
    EXPECT_EQ(t.C(8, 20).Occupant, 2);
    EXPECT_EQ(t.P(2).WormTile, t.worm[2]);
    EXPECT_EQ(t.P(2).StatusY, 20);
    t.Steps(1); // worm 1 marks its cells as it moves
    EXPECT_EQ(t.C(11, 10).Occupant, 11);
    EXPECT_EQ(t.C(10, 10).Occupant, 1);
}

TEST(CommandQueue, KeepsThirtyTwoAndDropsTheRest) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    // The queue has slots 1 to 32, so the 33rd key finds it full.
    for (int i = 0; i < 33; ++i)
        KeyDown(t.g, i == 32 ? 0x26 : 0x28); // 32 downs, then one up
    EXPECT_EQ(t.P(1).Commands[32], 's');
    for (int i = 0; i < 32; ++i)
        TakeCommand(t.g, 1);
    // Taking a command moves the rest forward, so slot 1 is the next one. Had the up key been
    // kept, it would be waiting here after 32 takes.
    EXPECT_EQ(t.P(1).Commands[1], 0);
    EXPECT_EQ(t.P(1).DY, 1); // the up key was lost
}

TEST(CommandQueue, ReverseIsIgnoredButConsumed) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    // Left is the reverse of the worm's heading. It is used up without effect, so it does not hold
    // back the turn queued behind it.
    QueueCommand(t.g, 1, 'a');
    // Capital letters steer as well.
    QueueCommand(t.g, 1, 'W');
    TakeCommand(t.g, 1);
    EXPECT_EQ(t.P(1).DX, 1);
    TakeCommand(t.g, 1);
    EXPECT_EQ(t.P(1).DY, -1);
    EXPECT_EQ(t.P(1).Commands[1], 0);
}

TEST(CommandQueue, NoSteeringOnNoCtrlGroundUnlessBridged) {
    for (bool bridged : {false, true}) {
        Game t;
        t.Worm(1, 10, 10, 1, 0);
        // On this ground a command is taken but does not turn the worm; a floor built over it
        // gives the steering back.
        t.C(10, 10).Ground = t.ice;
        if (bridged) t.C(10, 10).Builds = t.floor;
        QueueCommand(t.g, 1, 's');
        QueueCommand(t.g, 1, 'w');
        TakeCommand(t.g, 1);
        EXPECT_EQ(t.P(1).DY, bridged ? 1 : 0) << bridged;
        EXPECT_EQ(t.P(1).Commands[1], 'w') << bridged; // one consumed per step
    }
}

TEST(CommandQueue, OneKeyMaySteerSeveralWorms) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Worm(2, 10, 20, 1, 0);
    // Worm 1 already has this key for down. A key press is offered to all worms rather than
    // stopping at the first that uses it.
    t.g.Controls[2][CtrlDown] = 0x28;
    KeyDown(t.g, 0x28);
    EXPECT_EQ(t.P(1).Commands[1], 's');
    EXPECT_EQ(t.P(2).Commands[1], 's');
}

// Worm 1 hits a wall and worm 2 does nothing wrong, yet both start over. Worm 2 keeps its three
// lives but loses its pending growth, its target falling from 9 to 3.
TEST(Deaths, OrdinaryGameSendsEveryWormBackAndRestartsCoins) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Worm(2, 10, 20, 1, 0);
    t.C(11, 10).Builds = t.wall;
    t.P(2).TargetLength = 9;
    t.g.CoinNumber = 4;
    t.g.Running = 1;
    t.Steps(1);
    EXPECT_EQ(t.P(2).Segments[1], (TPos{10, 20}));
    EXPECT_EQ(t.P(2).Length, 3);
    EXPECT_EQ(t.P(2).TargetLength, 3);
    EXPECT_EQ(t.P(2).Lives, 3);
    EXPECT_EQ(t.g.CoinNumber, 1);
    // The first coin is not just counted again but laid out in the field at once.
    EXPECT_EQ(t.C(t.g.CoinX, t.g.CoinY).Occupant, OccupantCoin);
    EXPECT_EQ(t.g.Running, 0);
    ASSERT_EQ(t.shell.infos.size(), 1u);
    EXPECT_EQ(t.shell.infos[0].lines.back().text, "Is dead");
    CloseInfo(t.g, t.shell.infos[0]);
    EXPECT_EQ(t.g.Running, 1);
    EXPECT_EQ(t.g.MenuRequest, 0);
}

TEST(Deaths, LastLifeDropsTheWormAndClosingReturnsToMenu) {
    Game t;
    // The last two arguments are the length and the lives.
    t.Worm(1, 10, 10, 1, 0, 3, 1);
    t.C(11, 10).Builds = t.wall;
    t.Steps(1);
    EXPECT_EQ(t.P(1).Alive, 0);
    // The death itself does not leave the game; the menu is requested once the player has closed
    // the message.
    CloseInfo(t.g, t.shell.infos.at(0));
    EXPECT_EQ(t.g.MenuRequest, 1);
}

TEST(Deaths, ILmatchRestartsOnlyTheDeadAndLeavesTrails) {
    Game t;
    t.g.ILmatch = 1;
    t.Worm(1, 10, 10, 1, 0, 3, 1);
    t.Worm(2, 10, 20, 1, 0, 3, 1);
    // Worm 1 is now at (11, 10) and worm 2 at (12 - 1, 20). Their old tail cells have become
    // walls.
    t.Steps(1);
    EXPECT_EQ(t.C(8, 20).Builds, t.worm[2]); // the tail stays behind as a wall
    t.C(12, 10).Builds = t.wall;
    t.Steps(1);
    EXPECT_EQ(t.P(1).Alive, 0);
    EXPECT_EQ(t.P(2).Segments[1], (TPos{12, 20})); // survivor plays on where it was
    // While a worm is still alive a death brings up no window and no menu request.
    EXPECT_TRUE(t.shell.infos.empty());
    EXPECT_EQ(t.g.MenuRequest, 0);
    t.C(13, 20).Builds = t.wall;
    t.Steps(1);
    EXPECT_EQ(t.g.MenuRequest, 1);
}

TEST(Deaths, FightEndsWithTheLastWormStanding) {
    Game t;
    t.g.Fight = 1;
    t.Worm(1, 10, 10, 1, 0, 3, 1);
    t.Worm(2, 10, 20, 1, 0, 3, 1);
    t.C(11, 10).Builds = t.wall;
    t.Steps(1);
    // The death message comes first and the victory second, so the winner is in infos[1].
    ASSERT_EQ(t.shell.infos.size(), 2u);
    const InfoMessage& v = t.shell.infos[1];
    EXPECT_EQ(v.method, "ShowVictorious");
    EXPECT_EQ(v.lines[0].text, "Player " + t.P(2).Name + " won !!");
    CloseInfo(t.g, v);
    EXPECT_EQ(t.g.MenuRequest, 1);
    EXPECT_EQ(t.g.Running, 0);
}

TEST(Keys, PauseAndEscape) {
    Game t;
    t.g.Running = 1;
    KeyDown(t.g, 19);
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(t.surface.texts.back().text, "Game paused");
    EXPECT_EQ(t.surface.texts.back().colour, Red);
    KeyDown(t.g, 19);
    EXPECT_EQ(t.g.Running, 1);
    // Resuming paints the same text in black, which wipes it off the black strip.
    EXPECT_EQ(t.surface.texts.back().colour, Black);
    KeyDown(t.g, 27);
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(t.shell.quits, 1);
    // Taking the quit back sets the game running again; confirming asks for the menu.
    QuitBack(t.g);
    EXPECT_EQ(t.g.Running, 1);
    QuitConfirm(t.g);
    EXPECT_EQ(t.g.MenuRequest, 1);
}

TEST(Keys, NothingReachesTheGameWhileAWindowDecides) {
    Game t;
    // In the order up, down, left, right.
    t.g.Controls[1] = {38, 40, 37, 39};
    t.Worm(1, 20, 20, 1, 0);
    // Slot 1 is the next command, so 0 means that nothing is queued.
    const auto queued = [&] { return t.P(1).Commands[1]; };
    // The level window: it alone starts the level.
    InfoNextLevel(t.g, "12345678");
    // Pause, down and Escape. None may start the level, steer, or open the quit question on top of
    // the level window.
    for (uint32_t key : {19u, 40u, 27u})
        KeyDown(t.g, key);
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(t.shell.quits, 0);
    CloseInfo(t.g, t.g.Info);
    EXPECT_EQ(t.g.Running, 1);
    // The quit confirmation: Pause must not run the worms under it.
    KeyDown(t.g, 27);
    KeyDown(t.g, 19);
    KeyDown(t.g, 40);
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(queued(), 0);
    QuitBack(t.g);
    // The same key that was swallowed under the question steers again as soon as it is taken back.
    KeyDown(t.g, 40);
    EXPECT_EQ(t.g.Running, 1);
    EXPECT_EQ(queued(), 's');
}
