/*
 * Turns pad events into key codes in two steps: ButtonDown and AxisMotion yield a PadPress, and
 * PadKeyCode looks that up in the player's control table. Both find the player through slots_, so
 * a pad without a slot presses nothing. Connect queues a pad only when no slot is free and
 * Disconnect hands a freed slot straight on, so no slot stands empty while a pad waits. AxisMotion
 * also needs the stick entry Connect makes, because each event carries one axis and the other must
 * be remembered.
 */
#include "engine/gamepad.h"
#include "engine/keys.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

int PadTranslator::Connect(int32_t pad) {
    if (int player = PlayerOf(pad)) return player;
    if (std::find(waiting_.begin(), waiting_.end(), pad) != waiting_.end()) return 0;
    sticks_[pad] = Stick{};
    for (int n = 1; n <= MaxPlayers; ++n)
        if (slots_[size_t(n)] < 0) {
            slots_[size_t(n)] = pad;
            return n;
        }
    waiting_.push_back(pad);
    return 0;
}

void PadTranslator::Disconnect(int32_t pad) {
    sticks_.erase(pad);
    std::erase(waiting_, pad);
    // Looked up while the slot still holds the pad; the pad has already left the queue, so it
    // cannot be handed a slot again.
    const int player = PlayerOf(pad);
    if (!player) return;
    slots_[size_t(player)] = -1;
    if (!waiting_.empty()) {
        slots_[size_t(player)] = waiting_.front();
        waiting_.erase(waiting_.begin());
    }
}

int PadTranslator::PlayerOf(int32_t pad) const {
    // Free slots hold -1, so a negative id would otherwise match the first free one.
    if (pad < 0) return 0;
    for (int n = 1; n <= MaxPlayers; ++n)
        if (slots_[size_t(n)] == pad) return n;
    return 0;
}

int32_t PadTranslator::PadOf(int player) const {
    return player >= 1 && player <= MaxPlayers ? slots_[size_t(player)] : -1;
}

PadPress PadTranslator::ButtonDown(int32_t pad, PadButton button) const {
    const int player = PlayerOf(pad);
    if (!player) return {};
    switch (button) {
    case PadButton::DpadUp:
        return {player, PadCommand::Up};
    case PadButton::DpadDown:
        return {player, PadCommand::Down};
    case PadButton::DpadLeft:
        return {player, PadCommand::Left};
    case PadButton::DpadRight:
        return {player, PadCommand::Right};
    case PadButton::Start:
        return {player, PadCommand::Pause};
    case PadButton::Back:
        return {player, PadCommand::Escape};
    case PadButton::Other:
        break;
    }
    return {};
}

PadPress PadTranslator::AxisMotion(int32_t pad, PadAxis axis, int value) {
    auto it = sticks_.find(pad);
    if (it == sticks_.end() || axis == PadAxis::Other) return {};
    Stick& s = it->second;
    (axis == PadAxis::LeftX ? s.x : s.y) = value;
    const int ax = std::abs(s.x), ay = std::abs(s.y);
    // Both axes must be under 9830 to re-arm. After firing Right, a dip to x = 12000 and back
    // stays silent; a dip to 9000 lets Right fire again.
    if (ax < RearmThreshold && ay < RearmThreshold) {
        s.held = PadCommand::None;
        return {};
    }
    // The larger axis wins; a tie goes across.
    const bool across = ax >= ay;
    const PadCommand direction = across ? (s.x < 0 ? PadCommand::Left : PadCommand::Right)
                                        : (s.y < 0 ? PadCommand::Up : PadCommand::Down);
    if ((across ? ax : ay) <= TurnThreshold || direction == s.held) return {};
    // The stick leaves the direction it fired only once that direction falls back under the
    // threshold itself: held near a diagonal, it would otherwise flicker between two turns.
    const int heldReach = s.held == PadCommand::Left    ? -s.x
                          : s.held == PadCommand::Right ? s.x
                          : s.held == PadCommand::Up    ? -s.y
                          : s.held == PadCommand::Down  ? s.y
                                                        : 0;
    // With Right fired at x = 25000, y = 30000 makes Down the larger axis but presses nothing;
    // once x drops to 19000, under 19660, Down fires. A flick straight to x = -30000 gives a
    // negative reach, so Left fires without re-arming.
    if (heldReach > TurnThreshold) return {};
    // Set before the player is looked up: a direction pushed while the pad waits counts as fired
    // and is not pressed late when it gets a slot.
    s.held = direction;
    const int player = PlayerOf(pad);
    return player ? PadPress{player, direction} : PadPress{};
}

uint32_t PadKeyCode(const GameState& g, const PadPress& press) {
    // The player number indexes the tables below; an empty PadPress carries player 0 and ends
    // here.
    if (press.player < 1 || press.player > MaxPlayers) return 0;
    // While a controls cell has swapped the table, the player's own keys are the backup.
    const ControlRow& own = g.ControlsChanged ? g.ControlsBackup[size_t(press.player)]
                                              : g.Controls[size_t(press.player)];
    switch (press.command) {
    case PadCommand::Up:
        return own[CtrlUp];
    case PadCommand::Down:
        return own[CtrlDown];
    case PadCommand::Left:
        return own[CtrlLeft];
    case PadCommand::Right:
        return own[CtrlRight];
    case PadCommand::Pause:
        return keys::Pause;
    case PadCommand::Escape:
        return keys::Escape;
    case PadCommand::None:
        break;
    }
    return 0;
}

} // namespace engine
