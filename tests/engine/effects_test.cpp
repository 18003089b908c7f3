// What special cells do: arrows, teleports, reversers, switches with locks and keys, gates,
// converters, pushable blocks, controls changers and keys.
#include "engine_fixture.h"

using namespace engine;
using enginetest::Game;

namespace {
// Applies the cell under worm k's head in Standing mode without running a game step, so a changed
// position or heading comes from the effect alone. The head is copied first, because a teleport
// moves Segments[1]. The worm must already be placed.
void Stand(Game& t, int k = 1) {
    const TPos h = t.P(k).Segments[1];
    ApplyCellEffect(t.g, k, h.x, h.y, true, EffectMode::Standing);
}
} // namespace

TEST(Arrows, CountedUsesAndWormFilter) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Sprite(10, 10, sprites::ArrowUp, 3, 0);
    // HT counts the uses left: 3 goes to 2, then 1, then UsedUp. The last use cannot store 0,
    // because an HT of 0 means unlimited.
    const uint16_t expectHT[] = {2, 1, UsedUp};
    for (uint16_t ht : expectHT) {
        // The arrow has already turned the worm upwards, so the heading is set back to the right
        // before the next use; otherwise DY would still be -1 from the pass before.
        t.P(1).DX = 1, t.P(1).DY = 0;
        Stand(t);
        EXPECT_EQ(t.P(1).DY, -1);
        EXPECT_EQ(t.C(10, 10).HT, ht);
    }
    t.P(1).DX = 1, t.P(1).DY = 0;
    Stand(t);
    EXPECT_EQ(t.P(1).DX, 1); // used up

    Game w;
    w.Worm(1, 10, 10, 1, 0);
    w.Worm(2, 10, 20, 1, 0);
    // LT 2 reserves the arrow for worm 2: worm 1 keeps its heading on an identical cell.
    w.Sprite(10, 10, sprites::ArrowDown, 0, 2);
    w.Sprite(10, 20, sprites::ArrowDown, 0, 2);
    Stand(w, 1);
    Stand(w, 2);
    EXPECT_EQ(w.P(1).DY, 0);
    EXPECT_EQ(w.P(2).DY, 1);
    EXPECT_EQ(w.C(10, 20).HT, 0); // unlimited
}

TEST(Teleport, LastTargetWinsAndLockHoldsOneStep) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    // The HT of the source is matched with the LT of its targets, here 5. Both cells below match,
    // and the two sounds show a jump for each; the head stays where the last one put it. Two
    // quarter turns take the heading from (1, 0) to (-1, 0).
    t.Sprite(10, 10, sprites::Teleport, 5, 0, 12); // ST 12: two quarter turns clockwise
    t.Sprite(20, 5, sprites::TeleportTarget, 0, 5);
    t.Sprite(30, 5, sprites::Teleport, 0, 5);
    Stand(t);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{30, 5}));
    EXPECT_EQ(t.shell.Count(sounds::Teleport), 2);
    EXPECT_EQ(t.P(1).DX, -1);
    EXPECT_EQ(t.P(1).TeleportLock, 1);
    // Out of a teleport onto another: not again in the next step.
    Stand(t);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{30, 5}));
}

TEST(Teleport, EdgeJumps) {
    // Head cell, heading and expected head cell. These teleports have HT 0 and so no linked
    // target: the head's own position decides. Column 1 leads to 61 and row 41 to row 1, but
    // column 2 leads to 59 rather than the mirrored 60. In mid-field the head stays put.
    struct Case {
        int hx, hy, dx, dy, ex, ey;
    } cases[] = {
        {1, 20, -1, 0, 61, 20}, {61, 20, 1, 0, 1, 20}, {2, 20, 0, -1, 59, 20},
        {30, 1, 0, -1, 30, 41}, {30, 41, 0, 1, 30, 1}, {30, 20, 1, 0, 30, 20},
    };
    for (const Case& c : cases) {
        Game t;
        t.Worm(1, c.hx, c.hy, c.dx, c.dy, 1);
        t.Sprite(c.hx, c.hy, sprites::Teleport);
        Stand(t);
        EXPECT_EQ(t.P(1).Segments[1], (TPos{uint16_t(c.ex), uint16_t(c.ey)}))
            << c.hx << "," << c.hy;
    }
}

TEST(Teleport, TriggeredWithoutTargetDoesNothing) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    // HT 7 asks for a target with LT 7 and there is none. Neither the head nor the lock may
    // change, although the effect is applied at the trigger cell and not under the worm.
    t.Sprite(TriggerX, TriggerY, sprites::Teleport, 7);
    ApplyCellEffect(t.g, 1, TriggerX, TriggerY, true, EffectMode::Triggered);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{10, 10}));
    EXPECT_EQ(t.P(1).TeleportLock, 0);
}

TEST(Reverser, WormTurnsAboutAndMovesAway) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Sprite(11, 10, sprites::Reverser);
    t.Steps(1);
    // The body at x = 10, 9, 8 is reversed before it moves, giving 8, 9, 10, and then steps left
    // to 7, 8, 9. The head therefore never occupies the reverser at 11.
    EXPECT_EQ(t.P(1).Segments[1], (TPos{7, 10}));
    EXPECT_EQ(t.P(1).DX, -1);
    EXPECT_EQ(t.P(1).Segments[3], (TPos{9, 10}));
}

TEST(Switch, LocksTakeKeysAndFailWithoutThem) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    // The switch reaches the cells that share its LT, here 7. For a lock, HT is the kind of key it
    // needs, which is also the index into KeyRing.
    t.Sprite(11, 10, sprites::Switch, 0, 7);
    t.Sprite(5, 5, sprites::Lock, 1, 7);
    t.Sprite(6, 5, sprites::Lock, 2, 7);
    t.Sprite(7, 5, sprites::Lock, 12, 7); // no such kind: ignored
    t.Sprite(40, 40, sprites::SwitchedCell, sprites::LayerBuilds, 7, sprites::ToggleDown);
    t.C(40, 40).Builds = t.key;
    t.g.KeyRing[1] = {1, t.key};
    t.Steps(1);
    // The first lock opens and spends its key even though the second one then makes the switch
    // fail. Nothing is rolled back.
    EXPECT_EQ(t.C(5, 5).Sprite, sprites::Inert);
    EXPECT_EQ(t.g.KeyRing[1].Count, 0);
    EXPECT_EQ(t.C(6, 5).Sprite, sprites::Lock);
    EXPECT_EQ(t.P(1).Blocked, 1);
    EXPECT_EQ(t.g.MessageText, "You need a key !");
    EXPECT_EQ(t.C(40, 40).Builds, t.key); // nothing switched

    t.g.KeyRing[2] = {1, t.key};
    // The blocked worm still stands at (10, 10), so with OnSwitch cleared the next step works the
    // switch again. The first lock is Inert by now and asks for no second key.
    t.P(1).OnSwitch = 0;
    t.Steps(1);
    EXPECT_EQ(t.C(6, 5).Sprite, sprites::Inert);
    EXPECT_EQ(t.C(40, 40).Builds, t.key - 1);
    EXPECT_EQ(t.shell.Count(sounds::Switch), 1);
}

TEST(Switch, WallSwitchBlocksEveryStepButFlipsOnce) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Sprite(11, 10, sprites::Switch, sprites::SwitchBlocks, 3);
    t.Sprite(40, 40, sprites::SwitchedCell, sprites::LayerBuilds, 3, sprites::ToggleDown);
    t.C(40, 40).Builds = t.key;
    t.Steps(3);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{10, 10}));
    EXPECT_EQ(t.C(40, 40).Builds, t.key - 1);
    // A flip also reverses the stored direction, so the next one raises the tile number back to
    // where it began.
    EXPECT_EQ(t.C(40, 40).ST, sprites::ToggleUp);
    t.P(1).OnSwitch = 0; // as after entering a plain cell
    t.Steps(1);
    EXPECT_EQ(t.C(40, 40).Builds, t.key);
}

TEST(Switch, SwitchTilesAndLinkedSwitchesToggle) {
    Game t;
    const uint16_t on = t.Tile("lever", 0x123456, "SWITCH");
    t.Worm(1, 10, 10, 1, 0);
    // ST holds the tile for the switch's other state. Working the switch exchanges it with Builds,
    // so the lever tile ends up in ST, ready for the way back.
    t.Sprite(11, 10, sprites::Switch, sprites::SwitchLinked, 3, t.wall);
    t.C(11, 10).Builds = on;
    // This switch shares LT 3, so its tile changes too, though no worm enters it.
    t.Sprite(30, 30, sprites::OneShotSwitch, 0, 3, t.key);
    t.C(30, 30).Builds = on;
    t.Steps(1);
    EXPECT_EQ(t.C(11, 10).Builds, t.wall);
    EXPECT_EQ(t.C(11, 10).ST, on);
    EXPECT_EQ(t.C(30, 30).Builds, t.key);
}

TEST(Switch, GatesCloseOnlyWhenAllOpen) {
    for (bool oneShut : {false, true}) {
        Game t;
        t.Worm(1, 10, 10, 1, 0);
        t.Sprite(11, 10, sprites::Switch, sprites::SwitchBlocks, 4);
        t.Sprite(20, 20, sprites::Gate, 0, 4, t.wall);
        t.Sprite(21, 20, sprites::Gate, 0, 4, t.wall);
        // An open gate has Builds 0 and keeps its closed tile in ST. With one gate of the group
        // already shut, the open one must stay open.
        if (oneShut) t.C(21, 20).Builds = t.wall;
        t.Steps(1);
        EXPECT_EQ(t.C(20, 20).Builds, oneShut ? 0 : t.wall) << oneShut;
    }
}

TEST(Switch, ConvertersAndOneShots) {
    // The cell's own sprite after use, and whether the worm is held back on this entry. A one-shot
    // switch over deadly ground becomes Stop instead of Inert, yet the worm that used it is not
    // blocked.
    struct Case {
        int sprite;
        bool killGround;
        int switchAfter;
        bool blocked;
    } cases[] = {{sprites::ConverterToStop, false, sprites::Stop, true},
                 {sprites::ConverterToInert, false, sprites::Inert, false},
                 {sprites::OneShotSwitch, false, sprites::Inert, false},
                 {sprites::OneShotSwitch, true, sprites::Stop, false}};
    for (const Case& c : cases) {
        Game t;
        t.Worm(1, 10, 10, 1, 0);
        t.Sprite(11, 10, c.sprite, sprites::Reverser, 6); // converts into reversers
        if (c.killGround) t.C(11, 10).Ground = t.water;
        // The gate serves as the converter's target through LT 6. It takes the sprite number held
        // in the converter's HT, and the parameter cell below supplies its new HT from ST.
        // Afterwards its LT is 0, so it no longer belongs to the group.
        t.Sprite(30, 30, sprites::Gate, 0, 6, 0);
        t.Sprite(31, 30, sprites::ConverterParams, sprites::ParamHT, 6, 9); // new HT 9
        ApplyCellEffect(t.g, 1, 11, 10, true, EffectMode::Entering);
        EXPECT_EQ(t.C(11, 10).Sprite, c.switchAfter) << c.sprite;
        EXPECT_EQ(t.C(11, 10).LT, 0) << c.sprite;
        EXPECT_EQ(t.P(1).Blocked, c.blocked) << c.sprite;
        if (c.sprite != sprites::OneShotSwitch) {
            EXPECT_EQ(t.C(30, 30).Sprite, sprites::Reverser) << c.sprite;
            EXPECT_EQ(t.C(30, 30).HT, 9) << c.sprite;
            EXPECT_EQ(t.C(30, 30).LT, 0) << c.sprite;
        }
    }
}

TEST(Push, BlockMovesSinksOrStops) {
    enum Under { Dry, AllWater, OneDry, WallBeyond };
    for (Under u : {Dry, AllWater, OneDry, WallBeyond}) {
        Game t;
        t.Worm(1, 11, 10, 1, 0);
        // Block at (12..13, 10..11); the worm enters its top-left quarter.
        t.C(12, 10).Builds = t.push[1];
        // Quarters are numbered 1 and 2 along the top, 3 and 4 along the bottom. Entering any one
        // moves the four together.
        t.C(13, 10).Builds = t.push[2];
        t.C(12, 11).Builds = t.push[3];
        t.C(13, 11).Builds = t.push[4];
        // Water goes where the block will lie after one step right, x = 13 to 14, and not where it
        // starts.
        if (u == AllWater || u == OneDry)
            for (int x = 13; x <= 14; ++x)
                for (int y = 10; y <= 11; ++y)
                    t.C(x, y).Ground = t.water;
        // One dry cell under the four quarters is enough to keep the block afloat as an ordinary
        // block.
        if (u == OneDry) t.C(14, 11).Ground = t.floor;
        // A single obstructed quarter, here the bottom right, stops the block and the worm with
        // it.
        if (u == WallBeyond) t.C(14, 11).Builds = t.wall;
        t.Steps(1);
        if (u == WallBeyond) {
            EXPECT_EQ(t.P(1).Segments[1], (TPos{11, 10}));
            EXPECT_EQ(t.C(12, 10).Builds, t.push[1]);
            continue;
        }
        EXPECT_EQ(t.P(1).Segments[1], (TPos{12, 10})) << u;
        EXPECT_EQ(t.C(12, 10).Builds, 0) << u;
        if (u == AllWater) {
            // A sunk block becomes ground: the floating tile with the same quarter number replaces
            // the water, and Builds is cleared so the cell can be entered.
            EXPECT_EQ(t.C(13, 10).Ground, t.floating[1]);
            EXPECT_EQ(t.C(14, 11).Ground, t.floating[4]);
            EXPECT_EQ(t.C(14, 11).Builds, 0);
            EXPECT_EQ(t.shell.Count(sounds::Sinking), 1);
        } else {
            EXPECT_EQ(t.C(13, 10).Builds, t.push[1]) << u;
            EXPECT_EQ(t.C(14, 11).Builds, t.push[4]) << u;
            EXPECT_EQ(t.shell.Count(sounds::Sinking), 0) << u;
        }
    }
}

TEST(Push, BlockAtTheFieldEdgeStopsTheWorm) {
    Game t;
    t.Worm(1, 58, 10, 1, 0);
    t.C(59, 10).Builds = t.push[1];
    t.C(60, 10).Builds = t.push[2];
    t.C(59, 11).Builds = t.push[3];
    t.C(60, 11).Builds = t.push[4];
    ApplyCellEffect(t.g, 1, 59, 10, true, EffectMode::Entering);
    EXPECT_EQ(t.P(1).Blocked, 0); // (61, *) is still in the field
    // Now the block's right half is in column 61, the last one. A push would need column 62, so
    // the worm is blocked.
    t.Worm(1, 59, 10, 1, 0);
    t.C(60, 10).Builds = t.push[1];
    t.C(61, 10).Builds = t.push[2];
    ApplyCellEffect(t.g, 1, 60, 10, true, EffectMode::Entering);
    EXPECT_EQ(t.P(1).Blocked, 1);
}

TEST(ControlsChanger, RowsAndMessages) {
    // Rows run up, down, left, right, and the default is 0x26, 0x28, 0x25, 0x27. Swapped exchanges
    // the keys within both pairs; rotated gives up and down the left and right keys, and the
    // reverse. Mirrored differs from rotated in its last two entries but shares the message. The
    // unknown ST 9 leaves the row alone and shows no text, yet still uses up the cell and sets
    // ControlsChanged.
    struct Case {
        int st;
        ControlRow row;
        const char* message;
    } cases[] = {
        {sprites::ControlsSwapped, {0x28, 0x26, 0x27, 0x25}, "Controls swapped"},
        {sprites::ControlsRotated, {0x25, 0x27, 0x26, 0x28}, "Controls rotated"},
        {sprites::ControlsMirrored, {0x25, 0x27, 0x28, 0x26}, "Controls rotated"},
        {9, {0x26, 0x28, 0x25, 0x27}, ""},
    };
    for (const Case& c : cases) {
        Game t;
        t.Worm(1, 10, 10, 1, 0);
        t.Sprite(10, 10, sprites::ControlsChanger, 1, 0, c.st);
        Stand(t);
        EXPECT_EQ(t.g.Controls[1], c.row) << c.st;
        EXPECT_EQ(t.g.MessageText, c.message) << c.st;
        EXPECT_EQ(t.g.ControlsChanged, 1) << c.st;
        EXPECT_EQ(t.C(10, 10).HT, UsedUp) << c.st;
        // A fresh cell replaces the used-up one; with HT 0 it has no use limit.
        t.Sprite(10, 10, sprites::ControlsChanger, 0, 0, sprites::ControlsNormal);
        Stand(t);
        EXPECT_EQ(t.g.Controls[1], DefaultControls()[1]) << c.st;
        EXPECT_EQ(t.g.ControlsChanged, 0) << c.st;
    }
}

TEST(Key, PickedUpOntoTheRing) {
    struct Case {
        int lt, ht, st;
        int count;
        bool buildsSwapped;
    } cases[] = {{2, sprites::KeyBuilds, 0, 1, true},
                 {2, sprites::KeyCover, 0, 1, false},
                 {9, sprites::KeyBuilds, 0, 0, true},
                 {0, 0, 0, 0, false}};
    for (const Case& c : cases) {
        Game t;
        t.Worm(1, 10, 10, 1, 0);
        t.Sprite(10, 10, sprites::Key, c.ht, c.lt, t.wall);
        t.C(10, 10).Builds = t.key;
        Stand(t);
        // Kinds 1 to 8 have a place on the ring. For 9 and 0 the test looks at slot 2 instead,
        // which stays empty in a new game, to show that no key was added.
        const int kind = c.lt >= 1 && c.lt <= 8 ? c.lt : 2;
        EXPECT_EQ(t.g.KeyRing[size_t(kind)].Count, c.count) << c.lt;
        if (c.count) {
            EXPECT_EQ(t.g.KeyRing[size_t(kind)].Tile, t.key);
        }
        // With KeyBuilds the picked-up tile gives way to the one in ST, even for kind 9, which
        // never reaches the ring. With KeyCover Builds is left as it was, though the ring still
        // records its tile.
        EXPECT_EQ(t.C(10, 10).Builds, c.buildsSwapped ? t.wall : t.key) << c.ht;
        EXPECT_EQ(t.C(10, 10).Sprite, sprites::Inert);
        EXPECT_EQ(t.shell.Count(sounds::Coin), 1);
    }
}
