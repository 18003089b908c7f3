#pragma once
// Small helpers shared by the engine's rule files; not part of the public interface.
#include "engine/state.h"

namespace engine::detail {

// The tile a layer value names, or null for 0 and anything above TileCount.
inline const core::TTile* TileOf(const GameState& g, uint32_t number) {
    return g.Tiles->Get(number);
}
inline bool HasTile(const GameState& g, uint32_t number) {
    return TileOf(g, number) != nullptr;
}
inline bool TileKills(const GameState& g, uint32_t number) {
    const core::TTile* t = TileOf(g, number);
    return t && t->Kill;
}

// Direction codes of turning cells: 1 up, 2 right, 3 down, 4 left; any other code keeps the
// direction as it is.
inline void TurnByCode(int code, int8_t& dx, int8_t& dy) {
    static constexpr int8_t kDX[] = {0, 1, 0, -1}, kDY[] = {-1, 0, 1, 0};
    if (code < 1 || code > 4) return;
    dx = kDX[code - 1];
    dy = kDY[code - 1];
}

// Cells that exist in storage: 0..62 x 0..42. Positions of worms that left the field, and the
// trigger cell, lie in here; anything else (a wrapped 16-bit position) is refused.
inline bool InStorage(int x, int y) {
    return x >= 0 && x <= core::StorageColumns && y >= 0 && y <= core::StorageRows;
}

// A worm's head dies here: a killing Builds tile, or a killing Ground tile with no Builds tile.
inline bool DeadlyGround(const GameState& g, const core::TCell& c) {
    if (HasTile(g, c.Builds)) return TileKills(g, c.Builds);
    return TileKills(g, c.Ground);
}

inline int Difficulty(const GameState& g) {
    return g.Difficulty < 1 ? 1 : (g.Difficulty > 5 ? 5 : g.Difficulty);
}

inline bool ValidPlayer(int number) {
    return number >= 1 && number <= MaxPlayers;
}

} // namespace engine::detail
