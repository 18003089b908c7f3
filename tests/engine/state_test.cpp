// The rules' state is a value: a copy of it plays on exactly as the game it was copied from.
#include "engine/digest.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::Game;

// Plays a small game for five steps, copies its play state into a fresh GameState, steps both side
// by side and expects them to end alike. The second test guards the other half of that promise: it
// takes a played state and its digest, then alters one field at a time in a new copy and expects a
// different digest. Both seed the random stream before placing the coin, and both copy only after
// some steps, so the state under test is that of a game under way.
TEST(PlayState, ACopyPlaysOnLikeTheOriginal) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Worm(2, 10, 20, 1, 0);
    // The arrow lies in worm 1's row, 20 cells ahead of its start at x 10. The five steps before
    // the copy don't reach it, so meeting it falls within the 40 compared steps.
    t.Sprite(30, 10, sprites::ArrowDown);
    // The trailer's two cells, (5, 30) and (6, 30), are side by side on a row neither worm starts
    // on. The record is filled before SetUpTrailer, which is given only its number.
    t.g.Trailers[1] =
        TTrailer{.X = 5, .Y = 30, .Active = 1, .Builds = t.key, .SecondX = 6, .SecondY = 30};
    SetUpTrailer(t.g, 1);
    t.g.TrailersPresent = 1;
    t.g.Random.Seed(42);
    PlaceCoin(t.g, 0);
    t.Steps(5);

    GameState copy;
    // Only the part behind Play() is assigned. The rest of the new GameState keeps its defaults,
    // which is why its surface is still null below.
    copy.Play() = t.g.Play();
    EXPECT_EQ(copy.Tiles, t.g.Tiles); // shared, not duplicated
    EXPECT_EQ(copy.surface, nullptr);
    for (int i = 0; i < 40; ++i) {
        // The two games take turns, so changeable state shared between them by mistake would be
        // advanced twice a round and could show up as a difference below.
        OneGameStep(t.g);
        OneGameStep(copy);
    }
    // Compared inside EXPECT_TRUE, so a mismatch reports a plain false instead of printing the
    // cells.
    EXPECT_TRUE(copy.Cells == t.g.Cells);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(copy.Players[size_t(k)].Segments, t.P(k).Segments) << k;
        EXPECT_EQ(copy.Players[size_t(k)].Points, t.P(k).Points) << k;
        EXPECT_EQ(copy.Players[size_t(k)].Lives, t.P(k).Lives) << k;
    }
    EXPECT_EQ(copy.Trailers[1].X, t.g.Trailers[1].X);
    EXPECT_EQ(copy.CoinX, t.g.CoinX);
    // Next() advances the stream it reads, so this comes after the other comparisons. It also
    // catches a game that drew more or fewer numbers than the other without any visible effect.
    EXPECT_EQ(copy.Random.Next(), t.g.Random.Next());
}

// Everything the next step reads is in the digest: changing any one of them changes it, and
// a copy has the digest of its original.
TEST(PlayState, TheDigestCoversEverythingTheStepReads) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.g.Random.Seed(7);
    PlaceCoin(t.g, 0);
    t.Steps(3);
    // A copy by value, so the changes below start from a state that no longer depends on the
    // fixture's game.
    PlayState base = t.g.Play();
    const uint64_t digest = PlayDigest(base);
    // A digest that took in addresses, such as that of a string's buffer, would differ for this
    // temporary copy.
    EXPECT_EQ(PlayDigest(PlayState(base)), digest);
    // 64 bits at 4 bits a digit make 16 digits; a small value needs leading zeros to keep that
    // width.
    EXPECT_EQ(PlayDigestHex(base).size(), 16u);

    using Change = void (*)(PlayState&);
    // Numbers are raised by one, flags flipped and texts lengthened, so the new value differs
    // whatever the game left there; even a byte at 255 wraps to 0. Some entries pick places the
    // game isn't using, such as the last segment of a short worm, so a digest that stopped at the
    // worm's length would fail. A field added to PlayState needs its own entry, as nothing here
    // finds it by itself.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"cell ground", [](PlayState& s) { s.Cells[5][6].Ground += 1; }},
        {"cell builds", [](PlayState& s) { s.Cells[5][6].Builds += 1; }},
        {"cell cover", [](PlayState& s) { s.Cells[5][6].Cover += 1; }},
        {"cell sprite", [](PlayState& s) { s.Cells[5][6].Sprite += 1; }},
        {"cell tags", [](PlayState& s) { s.Cells[5][6].HT += 1; }},
        {"cell LT", [](PlayState& s) { s.Cells[5][6].LT += 1; }},
        {"cell ST", [](PlayState& s) { s.Cells[5][6].ST += 1; }},
        {"cell mark", [](PlayState& s) { s.Cells[5][6].Mark ^= 1; }},
        {"cell occupant", [](PlayState& s) { s.Cells[5][6].Occupant += 1; }},
        {"trigger cell", [](PlayState& s) { s.Cells[TriggerX][TriggerY].Sprite += 1; }},
        {"trigger", [](PlayState& s) { s.Triggers[3].Coin += 1; }},
        {"trigger one-shot", [](PlayState& s) { s.Triggers[16].OneShot ^= 1; }},
        {"trailer", [](PlayState& s) { s.Trailers[2].SavedCover += 1; }},
        {"trailer direction", [](PlayState& s) { s.Trailers[5].DY += 1; }},
        {"trailers present", [](PlayState& s) { s.TrailersPresent ^= 1; }},
        {"key ring count", [](PlayState& s) { s.KeyRing[4].Count += 1; }},
        {"key ring tile", [](PlayState& s) { s.KeyRing[8].Tile += 1; }},
        {"controls", [](PlayState& s) { s.Controls[3][CtrlLeft] += 1; }},
        {"controls backup", [](PlayState& s) { s.ControlsBackup[4][CtrlUp] += 1; }},
        {"controls changed", [](PlayState& s) { s.ControlsChanged ^= 1; }},
        {"random stream", [](PlayState& s) { s.Random.Next(); }},
        {"computer flag", [](PlayState& s) { s.Computer[2] ^= 1; }},
        {"computer's stream", [](PlayState& s) { s.Minds[1].Random.Next(); }},
        {"computer's visits", [](PlayState& s) { s.Minds[4].Visits[61][41] += 1; }},
        {"computer's progress", [](PlayState& s) { s.Minds[3].Progress += 1; }},
        {"message countdown", [](PlayState& s) { s.MessageSteps += 1; }},
        {"message shown", [](PlayState& s) { s.MessageShown ^= 1; }},
        {"message faded", [](PlayState& s) { s.MessageFaded ^= 1; }},
        {"message text", [](PlayState& s) { s.MessageText += "x"; }},
        {"message colour", [](PlayState& s) { s.MessageColour += 1; }},
        {"coin", [](PlayState& s) { s.CoinX += 1; }},
        {"coin number", [](PlayState& s) { s.CoinNumber += 1; }},
        {"coin counter", [](PlayState& s) { s.CoinStepCounter += 1; }},
        {"coin flees", [](PlayState& s) { s.CoinFlees[9] ^= 1; }},
        {"coin sprite", [](PlayState& s) { s.CoinSprites[2] += 1; }},
        {"level", [](PlayState& s) { s.Level += 1; }},
        {"running", [](PlayState& s) { s.Running ^= 1; }},
        {"menu request", [](PlayState& s) { s.MenuRequest ^= 1; }},
        {"modes", [](PlayState& s) { s.ILmatch ^= 1; }},
        {"fight", [](PlayState& s) { s.Fight ^= 1; }},
        {"difficulty", [](PlayState& s) { s.Difficulty += 1; }},
        {"level sequence", [](PlayState& s) { s.LevelSequence ^= 1; }},
        {"sounds", [](PlayState& s) { s.Sounds ^= 1; }},
        {"trainer", [](PlayState& s) { s.Trainer ^= 1; }},
        {"dead list", [](PlayState& s) { s.DeadList += "1"; }},
        {"death this step", [](PlayState& s) { s.DeathThisStep ^= 1; }},
        {"map name", [](PlayState& s) { s.MapName += "x"; }},
        {"player name", [](PlayState& s) { s.Players[1].Name += "x"; }},
        {"player colour", [](PlayState& s) { s.Players[1].Colour += 1; }},
        {"player length", [](PlayState& s) { s.Players[1].Length += 1; }},
        {"player target", [](PlayState& s) { s.Players[1].TargetLength += 1; }},
        {"segment in use", [](PlayState& s) { s.Players[1].Segments[2].x += 1; }},
        {"segment beyond", [](PlayState& s) { s.Players[1].Segments[MaxSegments].y += 1; }},
        {"worm tile", [](PlayState& s) { s.Players[2].WormTile += 1; }},
        {"worm tile name", [](PlayState& s) { s.Players[2].WormTileName += "x"; }},
        {"pending bonus", [](PlayState& s) { s.Players[1].PendingBonus += 1; }},
        {"pending points", [](PlayState& s) { s.Players[1].PendingPoints += 1; }},
        {"teleported", [](PlayState& s) { s.Players[1].Teleported ^= 1; }},
        {"teleport lock", [](PlayState& s) { s.Players[1].TeleportLock ^= 1; }},
        {"on switch", [](PlayState& s) { s.Players[1].OnSwitch ^= 1; }},
        {"dead", [](PlayState& s) { s.Players[1].Dead ^= 1; }},
        {"blocked", [](PlayState& s) { s.Players[1].Blocked ^= 1; }},
        {"alive", [](PlayState& s) { s.Players[3].Alive ^= 1; }},
        {"lives", [](PlayState& s) { s.Players[1].Lives += 1; }},
        {"points", [](PlayState& s) { s.Players[1].Points += 1; }},
        {"coins", [](PlayState& s) { s.Players[1].Coins += 1; }},
        {"direction", [](PlayState& s) { s.Players[1].DX += 1; }},
        {"direction y", [](PlayState& s) { s.Players[1].DY += 1; }},
        {"start", [](PlayState& s) { s.Players[4].StartX += 1; }},
        {"start y", [](PlayState& s) { s.Players[4].StartY += 1; }},
        {"start direction", [](PlayState& s) { s.Players[4].StartDX += 1; }},
        {"start direction y", [](PlayState& s) { s.Players[4].StartDY += 1; }},
        {"status place", [](PlayState& s) { s.Players[1].StatusX += 1; }},
        {"status place y", [](PlayState& s) { s.Players[1].StatusY += 1; }},
        {"steering queue", [](PlayState& s) { s.Players[1].Commands[CommandSlots] = 'w'; }},
    };
    for (const auto& [what, change] : changes) {
        // A fresh copy for each entry keeps changes from piling up, where one could hide that
        // another was missed.
        PlayState copy = base;
        change(copy);
        // The label names the field the digest missed, and EXPECT lets the loop go on, so one run
        // lists them all.
        EXPECT_NE(PlayDigest(copy), digest) << what;
    }
}
