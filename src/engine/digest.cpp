/*
 * Folds a game's play state into one 64-bit FNV-1a hash. PlayDigest passes a single Hasher through
 * the helpers for cells, players, trailers and controls, and each adds its bytes to the same
 * running value. The order of the calls and the width given to a value are therefore part of the
 * result: changing either changes the digests, and two programs that compare them must agree on
 * both. PlayDigestHex only spells the number out.
 */
#include "engine/digest.h"

#include <string_view>

namespace engine {

namespace {

// FNV-1a over each field's value, field by field: padding between fields never counts.
struct Hasher {
    // Starts at FNV-1a's 64-bit offset basis. Byte mixes in the value first and multiplies by the
    // prime second, wrapping at 64 bits.
    uint64_t h = 0xcbf29ce484222325ull;
    void Byte(uint8_t b) { h = (h ^ b) * 0x100000001b3ull; }
    // Shifting takes the low byte first on any machine, so the digest does not depend on byte
    // order.
    void Number(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            Byte(uint8_t(v >> (8 * i)));
    }
    void Small(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Byte(uint8_t(v >> (8 * i)));
    }
    // Length first, so "ab" + "c" and "a" + "bc" differ.
    void Text(std::string_view s) {
        Small(uint32_t(s.size()));
        for (char c : s)
            Byte(uint8_t(c));
    }
};

// The tile and effect values are widened to four bytes, the two flags stay single bytes.
void Cell(Hasher& f, const core::TCell& c) {
    for (uint32_t v : {uint32_t(c.HT), uint32_t(c.LT), uint32_t(c.ST), uint32_t(c.Sprite),
                       uint32_t(c.Ground), uint32_t(c.Builds), uint32_t(c.Cover)})
        f.Small(v);
    f.Byte(c.Mark);
    f.Byte(c.Occupant);
}

void Player(Hasher& f, const TPlayer& p) {
    f.Text(p.Name);
    f.Text(p.WormTileName);
    // Going through int64_t lets signed and unsigned fields share one list. Small then keeps the
    // low 32 bits, so a DX of -1 is hashed as 0xFFFFFFFF and stays distinct from 1; a field
    // needing more than 32 bits would have to go through Number.
    for (int64_t v : {int64_t(p.Colour),     int64_t(p.TargetLength), int64_t(p.Length),
                      int64_t(p.WormTile),   int64_t(p.PendingBonus), int64_t(p.PendingPoints),
                      int64_t(p.Teleported), int64_t(p.TeleportLock), int64_t(p.OnSwitch),
                      int64_t(p.Dead),       int64_t(p.Blocked),      int64_t(p.Alive),
                      int64_t(p.Lives),      int64_t(p.Points),       int64_t(p.Coins),
                      int64_t(p.DX),         int64_t(p.DY),           int64_t(p.StartX),
                      int64_t(p.StartY),     int64_t(p.StartDX),      int64_t(p.StartDY),
                      int64_t(p.StatusX),    int64_t(p.StatusY)})
        f.Small(uint32_t(v));
    // Every segment, not only [1..Length]: a worm growing again reuses the ones beyond.
    for (const TPos& s : p.Segments)
        f.Small(uint32_t(s.x) << 16 | s.y);
    // Keys still waiting in the queue steer later steps, so two worms in the same place with
    // different queues must differ.
    for (char c : p.Commands)
        f.Byte(uint8_t(c));
}

void Trailer(Hasher& f, const TTrailer& t) {
    for (int64_t v :
         {int64_t(t.Number),     int64_t(t.X),       int64_t(t.Y),           int64_t(t.DX),
          int64_t(t.DY),         int64_t(t.Active),  int64_t(t.Sprite),      int64_t(t.HT),
          int64_t(t.LT),         int64_t(t.ST),      int64_t(t.SavedSprite), int64_t(t.SavedBuilds),
          int64_t(t.SavedCover), int64_t(t.SavedHT), int64_t(t.SavedLT),     int64_t(t.SavedST),
          int64_t(t.Builds),     int64_t(t.Cover),   int64_t(t.SecondX),     int64_t(t.SecondY)})
        f.Small(uint32_t(v));
}

// Position counts: the same keys swapped between two rows give another hash.
void Controls(Hasher& f, const ControlTable& table) {
    for (const ControlRow& row : table)
        for (uint32_t k : row)
            f.Small(k);
}

} // namespace

// A field left out here can differ between two games unnoticed, so state that a step newly comes
// to read has to be added.
uint64_t PlayDigest(const PlayState& g) {
    Hasher f;
    // The whole grid: the trigger cell beyond the field is read too.
    for (const auto& column : g.Cells)
        for (const core::TCell& c : column)
            Cell(f, c);
    for (const TPlayer& p : g.Players)
        Player(f, p);
    for (int64_t v : {int64_t(g.CoinX), int64_t(g.CoinY), int64_t(g.CoinNumber),
                      int64_t(g.CoinStepCounter), int64_t(g.TrailersPresent)})
        f.Small(uint32_t(v));
    for (uint16_t s : g.CoinSprites)
        f.Small(s);
    for (uint8_t flees : g.CoinFlees)
        f.Byte(flees);
    // A kind with Count 0 still adds its Tile.
    for (const TKey& k : g.KeyRing) {
        f.Small(uint32_t(k.Count));
        f.Small(uint32_t(k.Tile));
    }
    // Inactive triggers are hashed as well, and so are inactive trailers below.
    for (const TTrigger& t : g.Triggers)
        for (int64_t v : {int64_t(t.Active), int64_t(t.OneShot), int64_t(t.Coin), int64_t(t.Sprite),
                          int64_t(t.HT), int64_t(t.LT), int64_t(t.ST)})
            f.Small(uint32_t(v));
    for (const TTrailer& t : g.Trailers)
        Trailer(f, t);
    // Computer and Minds share the player's index. A mind is hashed even where Computer is 0.
    for (size_t n = 0; n < g.Computer.size(); ++n) {
        f.Byte(g.Computer[n]);
        const ComputerMind& m = g.Minds[n];
        f.Number(m.Random.State());
        f.Byte(m.Seeded);
        f.Small(m.Progress);
        for (const auto& column : m.Visits)
            for (uint8_t v : column)
                f.Byte(v);
    }
    Controls(f, g.Controls);
    Controls(f, g.ControlsBackup);
    for (uint8_t v :
         {g.ControlsChanged, g.Difficulty, g.LevelSequence, g.Running, g.MenuRequest, g.ILmatch,
          g.Fight, g.Sounds, g.Trainer, g.MessageShown, g.MessageFaded, g.DeathThisStep})
        f.Byte(v);
    f.Small(g.Level);
    f.Small(uint32_t(g.MessageSteps));
    f.Small(g.MessageColour);
    f.Text(g.MessageText);
    f.Text(g.DeadList);
    f.Text(g.MapName);
    // PlaceCoin draws from this stream, so games alike in all else would part at the next random
    // coin.
    f.Number(g.Random.State());
    return f.h;
}

std::string PlayDigestHex(const PlayState& g) {
    static const char digits[] = "0123456789abcdef";
    const uint64_t h = PlayDigest(g);
    std::string s(16, '0');
    // Highest digit first: i = 0 shifts by 60, i = 15 by 0. Leading zeros stay, so 0xab becomes
    // fourteen zeros and "ab".
    for (int i = 0; i < 16; ++i)
        s[size_t(i)] = digits[(h >> (60 - 4 * i)) & 0xF];
    return s;
}

} // namespace engine
