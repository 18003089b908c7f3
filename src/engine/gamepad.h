#pragma once
// Gamepads as keys: which pad steers which player, and which of that player's keys a pad's
// D-pad, left stick, Start and Back press. Pads are known by any id the caller chooses (the
// platform layer uses SDL's instance ids); nothing here talks to a device.
#include "engine/state.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace engine {

enum class PadButton : uint8_t { DpadUp, DpadDown, DpadLeft, DpadRight, Start, Back, Other };
enum class PadAxis : uint8_t { LeftX, LeftY, Other };
enum class PadCommand : uint8_t { None, Up, Down, Left, Right, Pause, Escape };

// What one pad event asks of the game: `command` for `player` (1..4); None when the event
// means nothing (a pad without a player, a released stick, an unused button).
struct PadPress {
    int player = 0;
    PadCommand command = PadCommand::None;
    bool operator==(const PadPress&) const = default;
};

class PadTranslator {
  public:
    // Stick values run from -32768 to 32767. A turn needs more than 60% of full scale on the
    // larger axis; the same direction fires again only after the stick fell back under 30%.
    static constexpr int AxisFull = 32767;
    static constexpr int TurnThreshold = AxisFull * 6 / 10;
    static constexpr int RearmThreshold = AxisFull * 3 / 10;

    // A pad appeared. It takes the lowest free player 1..4; with all four taken it waits and
    // takes the first player freed later (pads in the order they came). Returns its player, or
    // 0 while it waits. A pad already known keeps what it has.
    int Connect(int32_t pad);
    // A pad went away. Its player goes to the longest-waiting pad, if any.
    void Disconnect(int32_t pad);
    // The player a pad steers (1..4), 0 for none.
    int PlayerOf(int32_t pad) const;
    // The pad steering a player, -1 for none.
    int32_t PadOf(int player) const;

    // A button went down (buttons going up press nothing).
    PadPress ButtonDown(int32_t pad, PadButton button) const;
    // An axis moved to `value`.
    PadPress AxisMotion(int32_t pad, PadAxis axis, int value);

  private:
    struct Stick {
        int x = 0;
        int y = 0;
        PadCommand held = PadCommand::None; // the last direction fired, until re-armed
    };
    std::array<int32_t, MaxPlayers + 1> slots_{-1, -1, -1, -1, -1}; // [1..4]
    std::vector<int32_t> waiting_;
    std::map<int32_t, Stick> sticks_;
};

// The key code a pad command presses: the player's own steering key (the one set in the key
// setup, also while a controls cell has swapped the table, so the pad acts as that key does),
// 19 for Pause, 27 for Escape; 0 for None or a player outside 1..4.
uint32_t PadKeyCode(const GameState& g, const PadPress& press);

} // namespace engine
