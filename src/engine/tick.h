#pragma once
// One tick of the game: the input that arrived since the last tick, then, while the game runs,
// the computer players' presses and one step. Every loop (the play window's timer, the headless
// game, the replay player, network play) goes through it, so a copy of a game fed the same
// inputs goes on alike, with or without a picture.
#include "engine/state.h"
#include "engine/steprecord.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct TickPress {
    enum class Kind : uint8_t {
        Key,         // a virtual-key code: steering keys, Pause, Escape
        InfoOk,      // the message window's OK (Enter, Escape)
        QuitBack,    // the quit confirmation's "Back"
        QuitConfirm, // the quit confirmation's "Quit"
        Leave,       // the worm `code` leaves with its network machine
    };
    Kind kind = Kind::Key;
    uint32_t code = 0; // the key of a Key, the worm of a Leave
    bool operator==(const TickPress&) const = default;
};

struct TickInput {
    std::vector<TickPress> presses; // in arrival order
    bool computer = true;           // the computer players press their keys before the step
    int32_t stepLimit = -1;         // no step once StepsDone reaches it (a replay's end); < 0: none
};

// One press as a tick applies it (a replay played in the play window answers its windows
// between ticks this way).
void ApplyPress(GameState& g, const TickPress& p);

// Applies the presses, then, while Running (and below the step limit), `steer` (a tool's own
// player, pressing keys through KeyDown), the computer players and one step. Draws, sounds,
// windows and a level to load land in the returned record, in order, for the caller to carry
// out (engine/render.h) before the next tick; paints only when the game has a surface. Never
// touches the surface, the shell or a file, and never throws.
StepRecord Tick(GameState& g, const TickInput& in, const std::function<void()>& steer = {});

// Tick, then the record carried out: painted, played, opened and the level loaded.
void TickAndCarryOut(GameState& g, const TickInput& in, const std::function<void()>& steer = {});

} // namespace engine
