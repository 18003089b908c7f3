// The message window's texts and what closing it does, and the menu's game settings.
#include "engine_fixture.h"

#include "engine/digest.h"

using namespace engine;
using enginetest::Game;

// Each table row is played twice: once with player 2 alive, where the row's own running and menu
// values must hold, and once with nobody alive, where the menu is expected whatever the message
// was.
TEST(InfoWindow, LinesAndClosing) {
    struct Case {
        // A plain function pointer, so the lambdas below can't capture anything. A text that
        // depends on more than a literal must take it from the state, which is filled in before
        // show is called.
        void (*show)(GameState&);
        const char* method;
        // The y position and text of each line, compared by index, so the order counts as well.
        std::vector<std::pair<int, std::string>> lines;
        bool running; // after closing, with a worm alive
        bool menu;
    } cases[] = {
        {[](GameState& g) { InfoNextLevel(g, "12345678"); },
         "InfoNextLevel",
         {{21, "Level number 4"}, {36, "Password: 12345678"}},
         true,
         false},
        {[](GameState& g) { InfoResolution(g); },
         "InfoResolution",
         {{6, "This game was created to be played"},
          {21, "at screen with resolution of 800x600."},
          {36, "Quoxel will look worse on lower reso-"},
          {51, "lution."}},
         true,
         false},
        {[](GameState& g) { ShowDeadPlayers(g, "31"); },
         "ShowDeadPlayers",
         {{6, "Cid"}, {21, "Ann"}, {36, "Are dead"}},
         true,
         false},
        {[](GameState& g) { ShowDeadPlayers(g, "2"); },
         "ShowDeadPlayers",
         {{6, "Bob"}, {21, "Is dead"}},
         true,
         false},
        {[](GameState& g) { ShowVictorious(g, "Dee"); },
         "ShowVictorious",
         {{21, "Player Dee won !!"}, {40, "Congratulations !!"}},
         false,
         true},
        {[](GameState& g) { InfoBadChksum(g); },
         "InfoBadChksum",
         {{6, "Level 4:"},
          {21, "This map file has bad chksum info and"},
          {36, "so it cannot be played."}},
         false,
         true},
    };
    for (const Case& c : cases) {
        Game t;
        t.g.Level = 4;
        // The names give the digit strings their meaning: "31" must list Cid and then Ann, in the
        // order of the digits and not of the players, while the single digit "2" also switches the
        // last line to "Is dead".
        for (int k = 1; k <= 4; ++k)
            t.P(k).Name = t.shell.names[size_t(k)];
        // Without a living worm each close would ask for the menu, and the rows that expect the
        // game to run on would fail.
        t.P(2).Alive = 1;
        c.show(t.g);
        ASSERT_EQ(t.shell.infos.size(), 1u) << c.method;
        const InfoMessage& m = t.shell.infos[0];
        EXPECT_EQ(m.method, c.method);
        // The loop below indexes both lists by the message's length, so a mismatch has to end the
        // test here before it reads past the table's lines.
        ASSERT_EQ(m.lines.size(), c.lines.size()) << c.method;
        for (size_t i = 0; i < m.lines.size(); ++i) {
            EXPECT_EQ(m.lines[i].y, c.lines[i].first) << c.method;
            EXPECT_EQ(m.lines[i].text, c.lines[i].second) << c.method;
        }
        EXPECT_EQ(t.g.InfoShown, 1);
        CloseInfo(t.g, m);
        EXPECT_EQ(t.g.Running, c.running) << c.method;
        EXPECT_EQ(t.g.MenuRequest, c.menu) << c.method;
        EXPECT_EQ(t.g.InfoShown, 0);

        // With nobody alive, closing any message returns to the menu.
        Game none;
        c.show(none.g);
        CloseInfo(none.g, none.shell.infos.at(0));
        EXPECT_EQ(none.g.MenuRequest, 1) << c.method;
    }
}

// Running is set back to 1 before each call, since the call before it has cleared it. Otherwise
// the next check would pass or fail on an old value.
TEST(InfoWindow, DeadAndVictoryStopTheSteps) {
    Game t;
    t.g.Running = 1;
    ShowDeadPlayers(t.g, "1");
    EXPECT_EQ(t.g.Running, 0);
    t.g.Running = 1;
    ShowVictorious(t.g, "");
    EXPECT_EQ(t.g.Running, 0);
    t.g.Running = 1;
    InfoNextLevel(t.g, "1");
    EXPECT_EQ(t.g.Running, 1); // left to the caller
}

// The first two rows pass the same boxes and differ only in who plays: player 1 alone gives no
// fight, players 1 and 3 give one. The entry at index 0 of checked is unused, as players count
// from 1.
TEST(Menu, GameModesFromTheBoxes) {
    struct Case {
        std::array<bool, 5> checked;
        GameModeBoxes boxes;
        bool fight;
        int lives;
    } cases[] = {
        {{false, true, false, false, false},
         {false, true, true, false},
         false,
         3}, // one player: no fight
        {{false, true, false, true, false}, {false, true, true, false}, true, 3},
        {{false, true, true, false, false},
         {true, false, false, true},
         false,
         1}, // ILmatch: one life
    };
    for (const Case& c : cases) {
        Game t;
        t.shell.checked = c.checked;
        // Values other than zero, so that the zeros checked at the end prove a reset and not just
        // a fresh state.
        t.P(1).Points = 50;
        t.P(1).Coins = 5;
        // Players go in before the mode, because Fight depends on how many of them play.
        SetPlayers(t.g, t.Setup());
        SetGameMode(t.g, c.boxes);
        EXPECT_EQ(t.g.Fight, c.fight);
        EXPECT_EQ(t.g.ILmatch, c.boxes.ILmatch);
        EXPECT_EQ(t.g.Sounds, c.boxes.Sounds);
        EXPECT_EQ(t.g.Trainer, c.boxes.Trainer);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(t.P(k).Alive, c.checked[size_t(k)]);
            EXPECT_EQ(t.P(k).Name, t.shell.names[size_t(k)]);
            EXPECT_EQ(t.P(k).Lives, c.lives);
        }
        EXPECT_EQ(t.P(1).Points, 0);
        EXPECT_EQ(t.P(1).Coins, 0);
    }
}

// Numbers 0 and Count + 1 lie just outside the valid range and must be dropped silently. Death is
// a valid number, so its absence from the list is due to the switch alone.
TEST(Menu, SoundsOnlyWhileSwitchedOn) {
    Game t;
    for (int n : {0, sounds::Coin, sounds::Sinking, sounds::Count + 1})
        PlaySound(t.g, n);
    t.g.Sounds = 0;
    PlaySound(t.g, sounds::Death);
    EXPECT_EQ(t.shell.sounds, (std::vector<int>{sounds::Coin, sounds::Sinking}));
}

TEST(NewGame, TheSetUpValueGivesThePlayersWithoutAnyShell) {
    Game t;
    // With a null shell, names, players and computer flags can come only from the set-up value.
    t.g.shell = nullptr;
    for (int k : {2, 3}) {
        // The direction sprite sits one cell behind the start cell, and the worm heads from it
        // towards the start: 10 - 9 gives the DX of 1 checked below.
        t.Sprite(10, 5 * k, sprites::WormStart(k));
        t.Sprite(9, 5 * k, sprites::WormDirection(k));
    }
    GameSetup setup;
    setup.Playing = {false, false, true, true, true}; // 4 has no start cell on this map
    setup.Names = {"", "", "Bo", std::string(300, 'c'), "Di"};
    setup.Computer = {0, 0, 0, 1, 0};
    NewGame(t.g, setup);
    EXPECT_EQ(t.g.Running, 1);
    EXPECT_EQ(t.P(1).Alive, 0);
    EXPECT_EQ(t.P(2).Alive, 1);
    EXPECT_EQ(t.P(2).Name, "Bo");
    EXPECT_EQ(t.P(2).Segments[1].x, 10);
    EXPECT_EQ(t.P(2).Segments[1].y, 10);
    EXPECT_EQ(t.P(2).DX, 1);
    EXPECT_EQ(t.P(3).Alive, 1);
    // The name of 300 characters is cut to 255.
    EXPECT_EQ(t.P(3).Name, std::string(255, 'c'));
    // Being listed in Playing isn't enough: a player without a start cell stays out of the game.
    EXPECT_EQ(t.P(4).Alive, 0);
    EXPECT_EQ(t.g.Computer, setup.Computer);
}

TEST(NewGame, TheSetUpValueGivesTheKeysAndTheSeed) {
    GameSetup setup;
    setup.Playing[1] = true;
    setup.Names[1] = "Ann";
    setup.Controls[1] = {'Q', 'A', 'O', 'P'};
    setup.Seed = 99;
    std::string first;
    for (int round = 0; round < 2; ++round) {
        Game t;
        t.Sprite(10, 10, sprites::WormStart(1));
        t.Sprite(9, 10, sprites::WormDirection(1));
        // What an earlier game left: a controls cell had swapped the keys, the stream had run.
        t.g.ControlsBackup = t.g.Controls;
        std::swap(t.g.Controls[1][CtrlUp], t.g.Controls[1][CtrlDown]);
        t.g.ControlsChanged = 1;
        // Five draws in the first round and six in the second, so the two games begin from
        // different stream positions and only the seed can make their digests equal.
        for (int n = 0; n < 5 + round; ++n)
            t.g.Random.Next();
        NewGame(t.g, setup);
        EXPECT_EQ(t.g.Controls, setup.Controls);
        // The backup must be replaced along with the live keys, or it would still hold the earlier
        // game's.
        EXPECT_EQ(t.g.ControlsBackup, setup.Controls);
        EXPECT_EQ(t.g.ControlsChanged, 0);
        // The same value starts the same game, whatever stream the state had.
        const std::string digest = PlayDigestHex(t.g);
        // The first round only compares the digest with itself; the second makes the real check.
        if (round == 0) first = digest;
        EXPECT_EQ(digest, first);
        KeyDown(t.g, 'Q'); // the set-up's own up key steers
        EXPECT_EQ(t.P(1).Commands[1], 'w');
    }
}

TEST(NewGame, TheSurfacesGeometryIsTakenByTheStartNotByTheRules) {
    Game t(700, 500);
    t.Sprite(10, 10, sprites::WormStart(1));
    t.Sprite(9, 10, sprites::WormDirection(1));
    // As if nothing had taken the surface's geometry yet.
    t.g.TilesScaled = 0;
    t.g.FieldWidth = t.g.FieldHeight = 0;
    // This overload takes no set-up, so the player has to be marked alive by hand.
    t.P(1).Alive = 1;
    NewGame(t.g);
    EXPECT_EQ(t.g.TilesScaled, 0);
    EXPECT_EQ(t.g.FieldWidth, 0);
    EXPECT_EQ(t.P(1).StatusX, 0);
    GameSetup setup;
    setup.Playing = {false, true, false, true, false};
    t.Sprite(20, 20, sprites::WormStart(3));
    t.Sprite(19, 20, sprites::WormDirection(3));
    NewGame(t.g, setup);
    // The same state now has its geometry, which shows that the overload with a set-up takes it:
    // 700 wide, with player 3's status at 700 / 2 = 350.
    EXPECT_EQ(t.g.TilesScaled, 1);
    EXPECT_EQ(t.g.FieldWidth, 700);
    EXPECT_EQ(t.P(3).StatusX, 350); // the right half of this surface
}

TEST(NewGame, NarrowSurfaceShowsTheNoticeOncePerRun) {
    Game t(700, 500);
    t.Sprite(10, 10, sprites::WormStart(1));
    t.Sprite(9, 10, sprites::WormDirection(1));
    GameSetup setup;
    setup.Playing[1] = true;
    NewGame(t.g, setup);
    ASSERT_EQ(t.shell.infos.size(), 1u);
    EXPECT_EQ(t.shell.infos[0].method, "InfoResolution");
    // The game is set up in full behind the notice, coin and colour included, but doesn't step
    // while the notice is open.
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(t.P(1).Colour, t.g.Tiles->Tiles[t.worm[1]].Pixels[0]);
    EXPECT_EQ(t.C(t.g.CoinX, t.g.CoinY).Occupant, OccupantCoin);
    EXPECT_EQ(t.g.CoinNumber, 1);
    // The second start uses the same state on the same narrow surface. No second notice appears,
    // so nothing holds the game back and Running is 1 at once.
    NewGame(t.g);
    EXPECT_EQ(t.shell.infos.size(), 1u);
    EXPECT_EQ(t.g.Running, 1);
}
