/*
 * Appends what the game shows and plays to one event list, stamped with the current step, and
 * flags the windows still open. CloseWindows later answers those through CloseInfo and QuitBack.
 */
#include "engine/scriptedshell.h"

#include "engine/game.h"
#include "engine/state.h"
#include "engine/surface.h"

namespace engine {

void ScriptedShell::ShowInfo(const InfoMessage& message) {
    ShellEvent e{ShellEvent::Kind::Window, step, 0, message.method, 0, {}};
    for (const auto& line : message.lines)
        e.lines.push_back(line.text);
    events.push_back(std::move(e));
    // One flag serves all messages: two shown before CloseWindows leave two events but are closed
    // once.
    infoOpen = true;
}

void ScriptedShell::ShowQuitConfirmation() {
    events.push_back({ShellEvent::Kind::Quit,
                      step,
                      0,
                      "ChoiceWindow",
                      0,
                      {"Do you really want to end the game ??"}});
    quitOpen = true;
}

void ScriptedShell::PlaySound(int n) {
    events.push_back({ShellEvent::Kind::Sound, step, n, "", 0, {}});
}

void ScriptedShell::CloseWindows(GameState& g) {
    if (infoOpen) {
        // Cleared before CloseInfo runs, so a message shown from within that call would set it
        // again and stay open.
        infoOpen = false;
        // The message showing is the one the game stored last; OK consumes its flags.
        const InfoMessage shown = g.Info;
        CloseInfo(g, shown);
    }
    if (quitOpen) {
        quitOpen = false;
        QuitBack(g);
    }
}

void ScriptedShell::MessageLine(const std::string& text, uint32_t colour) {
    events.push_back({ShellEvent::Kind::Message, step, 0, text, colour, {}});
}

void ScriptedShell::ForgetTexts(PixelSurface& drawn) {
    drawn.texts.clear();
}

} // namespace engine
