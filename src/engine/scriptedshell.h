#pragma once
// A shell without windows for the headless game and the tests: it records what the game shows
// and plays, and closes its windows the way a player pressing "OK" (or "Back" in the quit
// confirmation) would. Menu boxes are plain fields set by the caller.
#include "engine/shell.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct GameState;
class PixelSurface;

struct ShellEvent {
    enum class Kind { Sound, Message, Window, Quit, Menu };
    Kind kind = Kind::Sound;
    int step = 0;                   // 0 before the first step
    int number = 0;                 // sound number
    std::string text;               // message-line text, or the window's method name
    uint32_t colour = 0;            // message-line colour
    std::vector<std::string> lines; // a window's lines, top to bottom
};

class ScriptedShell : public Shell {
  public:
    void ShowInfo(const InfoMessage& message) override;
    void ShowQuitConfirmation() override;
    void PlaySound(int n) override;
    void SetPasswordEntry(const std::string& text) override { passwordEntry = text; }
    void SetStepInterval(int milliseconds) override { stepInterval = milliseconds; }
    // Shown messages and their faded redraws, each with its colour.
    void MessageLine(const std::string& text, uint32_t colour) override;

    // Closes every open window: the message window with "OK", the quit confirmation with "Back".
    void CloseWindows(GameState& g);
    // Clears the surface's record of texts drawn: a long game would otherwise keep every text.
    void ForgetTexts(PixelSurface& drawn);
    void RecordMenuRequest() { events.push_back({ShellEvent::Kind::Menu, step, 0, "", 0, {}}); }

    int step = 0;
    std::vector<ShellEvent> events;
    std::array<bool, 5> playing{false, true, false, false, false}; // [1..4]
    std::array<std::string, 5> names{"", "Player 1", "Player 2", "Player 3", "Player 4"};
    std::string passwordEntry;
    int stepInterval = 0;
    bool infoOpen = false;
    bool quitOpen = false;
};

} // namespace engine
