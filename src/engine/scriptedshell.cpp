/*
 * Replaces the windows by a list of events, each stamped with the current step, and by two flags
 * for the windows still open. The message line is not reported through a call, so CollectMessages
 * picks it out of the texts drawn on the surface. Nothing in this class advances the step; the
 * caller must keep it current, or events carry the wrong stamp.
 */
#include "engine/scriptedshell.h"

#include "engine/game.h"
#include "engine/state.h"
#include "engine/surface.h"

namespace engine {

void ScriptedShell::ShowInfo(const InfoMessage& message) {
    if (surface) CollectMessages(*surface);
    ShellEvent e{ShellEvent::Kind::Window, step, 0, message.method, 0, {}};
    for (const auto& line : message.lines)
        e.lines.push_back(line.text);
    events.push_back(std::move(e));
    infoOpen = true;
}

void ScriptedShell::ShowQuitConfirmation() {
    if (surface) CollectMessages(*surface);
    events.push_back({ShellEvent::Kind::Quit,
                      step,
                      0,
                      "ChoiceWindow",
                      0,
                      {"Do you really want to end the game ??"}});
    quitOpen = true;
}

void ScriptedShell::PlaySound(int n) {
    if (surface) CollectMessages(*surface);
    events.push_back({ShellEvent::Kind::Sound, step, n, "", 0, {}});
}

// Slot 0 is unused, and a number outside 1..4 reads as an unchecked box.
bool ScriptedShell::MenuPlayerChecked(int player) const {
    return player >= 1 && player <= 4 && playing[size_t(player)];
}

std::string ScriptedShell::MenuPlayerName(int player) const {
    return player >= 1 && player <= 4 ? names[size_t(player)] : std::string();
}

void ScriptedShell::CloseWindows(GameState& g) {
    // Each flag is cleared before the game is called, so a window opened during that call stays
    // marked open for the next CloseWindows.
    if (infoOpen) {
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

void ScriptedShell::CollectMessages(const PixelSurface& drawn) {
    const auto& texts = drawn.texts;
    const int w = drawn.Width();
    // Resumes after the last text examined, so repeated calls record no text twice.
    for (size_t i = textsSeen_; i < texts.size(); ++i) {
        const auto& t = texts[i];
        // The message line: proportional text at row 1, right-aligned.
        if (t.y != 1 || t.font.fixedPitch) continue;
        // Right-aligned means ending exactly at the edge: on a surface 800 wide, a text 100 wide
        // must start at 700.
        if (t.x + drawn.TextWidth(t.text, t.font) != w) continue;
        // A fade first wipes the bold text in black, then redraws it in normal weight.
        const bool fadeWipe = t.font.bold && t.colour == 0 && i + 1 < texts.size() &&
                              texts[i + 1].text == t.text && !texts[i + 1].font.bold;
        // Only the wipe is skipped; the redraw after it is recorded on the next round with its
        // faded colour.
        if (fadeWipe) continue;
        events.push_back({ShellEvent::Kind::Message, step, 0, t.text, t.colour, {}});
    }
    textsSeen_ = texts.size();
}

void ScriptedShell::ForgetTexts(PixelSurface& drawn) {
    drawn.texts.clear();
    // Must go back to 0 together with the list: with 40 left here, the next 40 texts drawn would
    // be passed over.
    textsSeen_ = 0;
}

} // namespace engine
