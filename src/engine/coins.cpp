// Coins: placing, dodging, collecting, scoring, extra lives and coin triggers.
#include "core/sounds.h"
#include "core/sprites.h"
#include "core/text.h"
#include "engine/game.h"
#include "engine/render.h"
#include "engine/rules.h"

#include <vector>

namespace engine {

using detail::HasTile;
using detail::TileOf;
namespace sprites = core::sprites;
namespace sounds = core::sounds;

namespace {

// Point factors as exact binary fractions over 2^39: 1.0, 1.2, 1.3, 1.4 and 2.5. The middle
// three are the nearest values with 39 fraction bits, so results match the reference arithmetic
// to the last rounding (1.3 x 15 = 19.4999... rounds to 19).
constexpr int FractionBits = 39;
// Indexed by difficulty 1 to 5; entry 0 is filler, as PointsFor clamps before it looks up.
constexpr std::array<int64_t, 6> PointFactor39 = {
    0,
    int64_t(1) << 39,
    int64_t(329853488333) * 2,
    int64_t(357341279027) * 2,
    int64_t(769658139443),
    (int64_t(5) << 39) / 2,
};
// Growth factors in halves: 1.5, 2.0, 2.5, 3.0, 4.0.
constexpr std::array<int64_t, 6> GrowthFactor2 = {0, 3, 4, 5, 6, 8};

// numerator / 2^bits to the nearest integer, halves to even; numerator >= 0.
int64_t RoundShift(__int128 numerator, int bits) {
    const __int128 one = __int128(1) << bits;
    // The shift gives the floor and r the bits cut off. With bits = 1, 9 gives q = 4 and r = half,
    // and stays 4 because q is even; 3 gives q = 1 and goes up to 2.
    __int128 q = numerator >> bits;
    const __int128 r = numerator & (one - 1);
    const __int128 half = one >> 1;
    if (r > half || (r == half && (q & 1))) q += 1;
    return int64_t(q);
}

core::TCell& CellAt(GameState& g, int x, int y) {
    return g.Cells[size_t(x)][size_t(y)];
}

// Tests what the cell is made of, for random places only. Ground that kills or has NoCtrl is
// acceptable when a Builds tile that does not kill lies over it.
bool Acceptable(const GameState& g, const core::TCell& c) {
    if (c.Sprite != sprites::Plain || HasTile(g, c.Cover)) return false;
    const core::TTile* builds = TileOf(g, c.Builds);
    if (builds && builds->Kill) return false;
    const core::TTile* ground = TileOf(g, c.Ground);
    if (ground && (ground->NoCtrl || ground->Kill) && !builds) return false;
    return true;
}

// Tests what stands on the cell now, a worm, a coin or a pushable block. Unlike Acceptable it
// applies to marked coin places too.
bool Refused(const GameState& g, const core::TCell& c) {
    const core::TTile* builds = TileOf(g, c.Builds);
    return c.Occupant != OccupantNone || (builds && builds->Push != 0);
}

// The four sides of a cell: up, right, down, left.
constexpr int SideX[4] = {0, 1, 0, -1};
constexpr int SideY[4] = {-1, 0, 1, 0};

// Random tries before the search falls back to a scan of the whole field.
constexpr int RandomTries = 4096;

} // namespace

// The 128-bit product cannot overflow before the shift. At difficulty 2, a = 10 gives 12.
int32_t PointsFor(int difficulty, int64_t a) {
    const int d = difficulty < 1 ? 1 : (difficulty > 5 ? 5 : difficulty);
    return int32_t(RoundShift(__int128(PointFactor39[size_t(d)]) * a, FractionBits));
}

// The factor counts halves, so one bit is shifted out. At difficulty 1 coin 3 gives 9 halves, 4.5,
// which rounds to the even 4.
int32_t GrowthFor(int difficulty, int64_t a) {
    const int d = difficulty < 1 ? 1 : (difficulty > 5 ? 5 : difficulty);
    return int32_t(RoundShift(__int128(GrowthFactor2[size_t(d)]) * a, 1));
}

std::array<bool, 4> CoinNeighbours(const GameState& g, int number, bool strict) {
    std::array<bool, 4> blocked{};
    if (!detail::ValidPlayer(number)) return blocked;
    const TPos h = g.Players[size_t(number)].Segments[1];
    for (int k = 0; k < 4; ++k) {
        const int x = h.x + SideX[k], y = h.y + SideY[k];
        // The field's edge is a wall: a worm dies beyond it, and a coin there could never be taken.
        if (!core::InField(x, y)) {
            blocked[size_t(k)] = true;
            continue;
        }
        const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
        const core::TTile* ground = TileOf(g, c.Ground);
        bool b = detail::DeadlyGround(g, c) || c.Sprite == sprites::Deadly;
        if (strict)
            b = b || c.Sprite == sprites::Inert || c.Occupant != OccupantNone ||
                (ground && ground->NoCtrl);
        blocked[size_t(k)] = b;
    }
    return blocked;
}

// n is the coin just taken and n + 1 the one placed, so 0 asks for the first coin. A fight draws
// its own n from 1 to 7, which gives coins 2 to 8 and so never the ninth that ends a level.
void PlaceCoin(GameState& g, int n) {
    g.CoinStepCounter = 0;
    if (g.Fight) n = 1 + g.Random.Below(7);
    if (n < 0 || n > 8) n = 0;
    int fx = 0, fy = 0;
    // The last column holding a marker wins, and in it the topmost one: with markers at (3,5),
    // (3,9) and (7,2) the place is (7,2).
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            if (g.Cells[size_t(x)][size_t(y)].Sprite == sprites::CoinPlace(n + 1) && fx != x)
                fx = x, fy = y;
    bool fixed = fx != 0;
    int x = 0, y = 0;
    bool placed = false;
    for (int tries = 0; tries < RandomTries && !placed; ++tries) {
        // A marked place skips Acceptable, which wants a Plain sprite, but must still pass
        // Refused.
        if (fixed) {
            x = fx, y = fy;
        } else {
            x = 1 + g.Random.Below(core::FieldColumns - 1);
            y = 1 + g.Random.Below(core::FieldRows - 1);
            if (!Acceptable(g, CellAt(g, x, y))) continue;
        }
        if (Refused(g, CellAt(g, x, y))) {
            // A marked place that is taken is given up for this coin, and the remaining tries are
            // random.
            fixed = false;
            continue;
        }
        placed = true;
    }
    if (!placed) {
        // A field that is nearly full: pick among the acceptable cells that are left, if any.
        std::vector<std::pair<int, int>> free;
        for (int cx = 1; cx <= 60; ++cx)
            for (int cy = 1; cy <= 40; ++cy) {
                const core::TCell& c = CellAt(g, cx, cy);
                if (Acceptable(g, c) && !Refused(g, c)) free.emplace_back(cx, cy);
            }
        if (!free.empty()) {
            const auto& cell = free[size_t(g.Random.Below(int32_t(free.size())))];
            x = cell.first, y = cell.second;
            placed = true;
        }
    }
    // Set before DrawCoin, which picks the picture by this number, and also when no place was
    // found.
    g.CoinNumber = uint8_t(n + 1);
    if (!placed) {
        // No room at all: no coin this time; nothing on the field matches (0, 0).
        g.CoinX = g.CoinY = 0;
        return;
    }
    g.CoinX = int8_t(x);
    g.CoinY = int8_t(y);
    CellAt(g, x, y).Occupant = OccupantCoin;
    DrawCoin(g, x, y);
}

void CoinStep(GameState& g, int number) {
    if (!detail::ValidPlayer(number)) return;
    TPlayer& p = g.Players[size_t(number)];
    g.CoinStepCounter += 1;
    const int n = g.CoinNumber;
    auto onHead = [&] {
        return g.CoinX >= 1 && p.Segments[1].x == g.CoinX && p.Segments[1].y == g.CoinY;
    };
    if (n >= 1 && n <= 9 && g.CoinFlees[size_t(n)] && onHead()) {
        const auto blocked = CoinNeighbours(g, number, true);
        // Sides by direction: up 0, right 1, down 2, left 3; clockwise first.
        int dir = p.DY == -1 ? 0 : p.DX == 1 ? 1 : p.DY == 1 ? 2 : p.DX == -1 ? 3 : -1;
        if (dir >= 0) {
            const int cw = (dir + 1) % 4, ccw = (dir + 3) % 4;
            const int side = !blocked[size_t(cw)] ? cw : (!blocked[size_t(ccw)] ? ccw : -1);
            if (side >= 0) {
                g.CoinX = int8_t(g.CoinX + SideX[side]);
                g.CoinY = int8_t(g.CoinY + SideY[side]);
                CellAt(g, g.CoinX, g.CoinY).Occupant = OccupantCoin;
                DrawCoin(g, g.CoinX, g.CoinY);
            }
        }
    }
    if (!onHead()) return;

    const int d = detail::Difficulty(g);
    if (n >= 9) {
        PlaySound(g, sounds::LastCoin);
        g.Running = 0;
        p.Points += PointsFor(d, int64_t(n) * g.Level * 4);
        p.Coins += 1;
        DrawStatus(g, number);
        if (!g.LevelSequence) {
            g.MenuRequest = 1;
        } else {
            g.Level += 1;
            // The load waits for the step to end: whoever keeps the step's record carries it
            // out (with no record, Emit does at once, as it does every event).
            return Emit(g, LoadLevelRequest{g.Level, number});
        }
    } else {
        PlaySound(g, sounds::Coin);
        p.TargetLength = uint8_t(p.TargetLength + GrowthFor(d, n));
        p.Points += g.LevelSequence ? PointsFor(d, int64_t(n) * g.Level) : PointsFor(d, n);
        p.Coins += 1;
        const auto b = CoinNeighbours(g, number, false);
        int32_t bonus = 0;
        if ((b[0] && b[1]) || (b[1] && b[2]) || (b[2] && b[3]) || (b[3] && b[0]))
            bonus = PointsFor(d, int64_t(n) * CornerFactor[size_t(d)]);
        if (g.ILmatch) bonus += g.CoinStepCounter;
        p.PendingBonus = bonus;
        DrawStatus(g, number);

        const uint8_t onSwitch = p.OnSwitch;
        core::TCell& trigger = CellAt(g, TriggerX, TriggerY);
        for (int k = 1; k <= MaxTriggers; ++k) {
            TTrigger& t = g.Triggers[size_t(k)];
            if (!t.Active || t.Coin != n) continue;
            trigger.Sprite = uint16_t(t.Sprite);
            trigger.HT = uint16_t(t.HT);
            trigger.LT = uint16_t(t.LT);
            trigger.ST = uint16_t(t.ST);
            p.OnSwitch = 0;
            ApplyCellEffect(g, number, TriggerX, TriggerY, true, EffectMode::Triggered);
            trigger.Sprite = sprites::Inert;
            trigger.HT = trigger.LT = trigger.ST = 0;
            if (t.OneShot) t.Active = 0;
        }
        p.OnSwitch = onSwitch;
        PlaceCoin(g, n);
    }
    CoinLife(g, number);
}

void CoinLife(GameState& g, int number) {
    if (!detail::ValidPlayer(number)) return;
    TPlayer& p = g.Players[size_t(number)];
    const int d = detail::Difficulty(g);
    if (p.Coins % LifeEvery[size_t(d)] == 0) {
        p.Lives += 1;
        ShowGameMessage(g, "Plr " + core::IntToText(number) + " liv+", Red);
        DrawStatus(g, number);
    }
}

} // namespace engine
