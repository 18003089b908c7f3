/*
 * Applies a tick's presses, runs at most one game step and gathers the effects in a StepRecord,
 * which Tick returns and TickAndCarryOut carries out at once.
 */
#include "engine/tick.h"

#include "engine/computer.h"
#include "engine/game.h"
#include "engine/render.h"

namespace engine {

void ApplyPress(GameState& g, const TickPress& p) {
    switch (p.kind) {
    case TickPress::Kind::Key:
        KeyDown(g, p.code);
        break;
    case TickPress::Kind::InfoOk: {
        // OK consumes the flags of the message showing, the one the game stored last.
        const InfoMessage shown = g.Info;
        CloseInfo(g, shown);
        break;
    }
    case TickPress::Kind::QuitBack:
        QuitBack(g);
        break;
    case TickPress::Kind::QuitConfirm:
        QuitConfirm(g);
        break;
    case TickPress::Kind::Leave:
        RemoveWorm(g, int(p.code));
        break;
    }
}

StepRecord Tick(GameState& g, const TickInput& in, const std::function<void()>& steer) {
    StepRecord record;
    record.paints = g.surface != nullptr;
    StepRecord* outer = g.Record;
    g.Record = &record;
    for (const TickPress& p : in.presses)
        ApplyPress(g, p);
    // Tested after the presses, so one that clears Running stops this tick's step. A negative
    // limit means none; with 100, a step runs at StepsDone 99 but not at 100.
    if (g.Running && (in.stepLimit < 0 || g.StepsDone < in.stepLimit)) {
        if (steer) steer();
        if (in.computer) PressComputerKeys(g);
        OneGameStep(g);
    }
    // Without this, g.Record would keep pointing at this call's local record.
    g.Record = outer;
    return record;
}

void TickAndCarryOut(GameState& g, const TickInput& in, const std::function<void()>& steer) {
    StepRecord record = Tick(g, in, steer);
    CarryOut(g, record);
}

} // namespace engine
