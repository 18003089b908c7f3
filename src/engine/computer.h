#pragma once
// Computer players: a worm the computer steers by pressing its own four keys, the same way a
// player at the keyboard does. It reads only what the field shows (cells, worms, the coin) and
// the rules, never the game's random stream; its skill follows the difficulty.
#include "engine/planner.h"
#include "engine/state.h"

#include <array>
#include <cstdint>

namespace engine {

// For every alive player with Computer set, in player order: decides and presses (through
// KeyDown) at most one of that player's own steering keys. Call once per timer tick while
// Running, after the keyboard's keys and before OneGameStep. Never throws; changes nothing of
// the game but the steering queues and the players' Minds. `pressed`, when given, receives the
// key each player pressed (0: none), so that pressing the same again in the same game needs no
// deciding (network play does so when it plays a tick again).
void PressComputerKeys(GameState& g, std::array<uint32_t, MaxPlayers + 1>* pressed = nullptr);

// One decision for player `number` (1..4), as a Controls index (CtrlUp..CtrlRight) or -1 to go
// on: `best` is what the computer judges best, `chosen` what its skill makes it press (the same
// at Inhuman; at lower difficulties it is sometimes slow to turn or picks another way). Updates
// the player's mind; presses nothing. {-1, -1} for a player that cannot steer now.
ComputerChoice DecideComputerMove(GameState& g, int number);

} // namespace engine
