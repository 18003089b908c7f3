#pragma once
// The renderer and the carrying out of a step's record: paints onto state.surface, sounds and
// windows through state.shell, and the level a ninth coin asks for. Called between steps.
#include "engine/state.h"
#include "engine/steprecord.h"

namespace engine {

// Carries out one event: paints it, plays it, opens it or loads the level. Nothing is painted
// without a surface, nothing played or opened without a shell.
void CarryOut(GameState& g, const StepEvent& e);
// Every event of the record in its order, then clears it. A level load may throw
// core::IoError (the work file cannot be written or read back); the events after it are then
// dropped.
void CarryOut(GameState& g, StepRecord& record);
// The whole picture from the state alone, painted at once: title strip, field, coin, worms,
// status lines, key ring and the message line as it stands (after a rollback, a resize). Only
// the status line of a worm that ran out of lives on this level comes from what was painted.
void RedrawAll(GameState& g);
// Appends to g.Record while one is set, else carries the event out at once.
void Emit(GameState& g, StepEvent e);
// Whether anything would take a paint: a record that keeps paints, or a surface to paint on.
inline bool Painting(const GameState& g) {
    return g.Record ? g.Record->paints : g.surface != nullptr;
}

} // namespace engine
