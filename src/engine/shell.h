#pragma once
// Everything the engine routes to the game shell: message windows, sounds, the password entry
// and the step timer (who plays comes with the game's set-up, engine::GameSetup). The game
// implements it with its windows; tests and quoxtool sim implement it with a scripted shell.
#include "engine/infomessage.h"

#include <cstdint>
#include <string>

namespace engine {

class Shell {
  public:
    virtual ~Shell() = default;
    // Shows the message window with this message; it replaces any message showing.
    virtual void ShowInfo(const InfoMessage& message) = 0;
    // The quit confirmation (Escape in the play window has already cleared Running).
    virtual void ShowQuitConfirmation() = 0;
    // n = 1..6: coin, last coin, death, switch, teleport, sinking block. Called only while
    // Sounds is on; must restart a sound that is still playing.
    virtual void PlaySound(int n) = 0;
    // The password window's entry gets the password of the level that begins.
    virtual void SetPasswordEntry(const std::string& text) = 0;
    // The play window's timer interval in milliseconds.
    virtual void SetStepInterval(int milliseconds) = 0;
    // The title strip's message line was painted with this text, in this colour (a fade: the
    // colour it fades to). The windows need nothing more than the picture; tools list it.
    virtual void MessageLine(const std::string& text, uint32_t colour) {
        (void)text;
        (void)colour;
    }
};

} // namespace engine
