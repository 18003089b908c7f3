#pragma once
// Gamepads through SDL2's game controller interface, without a window of SDL's own: the pads
// present at start and those plugged in later are opened as they come, the first four steer
// players 1 to 4 (engine::PadTranslator decides what each event presses).
#include "engine/gamepad.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <map>

struct _SDL_GameController;

namespace platform {

class Gamepads : public QObject {
    Q_OBJECT
  public:
    explicit Gamepads(QObject* parent = nullptr);
    ~Gamepads() override;
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game controller subsystem and polls it every 10 ms. Without it (SDL cannot
    // start it) the game plays on without pads, says so once on stderr and returns false.
    bool Open();
    bool IsOpen() const { return open_; }
    // Handles SDL's pending events: pads coming and going, buttons and the left stick. The
    // timer calls it; tests may call it directly.
    void Poll();

    // The name of the pad steering player n (1..4); empty when the player has none.
    QString PadName(int player) const;
    const engine::PadTranslator& Translator() const { return translator_; }

  signals:
    // A button of any pad went down, whether or not it presses anything (before `pressed`).
    void buttonDown();
    // A pad asked for `press` (its player and command).
    void pressed(engine::PadPress press);
    // A pad came or went.
    void padsChanged();

  private:
    void Added(int deviceIndex);
    void Removed(int32_t instance);

    bool open_ = false;
    QTimer timer_;
    engine::PadTranslator translator_;
    std::map<int32_t, _SDL_GameController*> controllers_; // by SDL instance id
};

} // namespace platform
