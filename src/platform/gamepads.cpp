/*
 * Turns SDL controller events into Qt signals. After Open succeeds, a 10 ms timer runs Poll, which
 * empties SDL's event queue: device events open or close a pad, button and axis events go through
 * translator_, and a press that carries a command is emitted. controllers_ and translator_ know a
 * pad by the same SDL instance id, so Added and Removed change both together before they emit
 * padsChanged.
 */
#include "platform/gamepads.h"

#include <SDL.h>
#include <cstdio>

namespace platform {

namespace {
engine::PadButton ButtonOf(uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return engine::PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return engine::PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return engine::PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return engine::PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_START:
        return engine::PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return engine::PadButton::Back;
    default:
        // Unmapped buttons still go to the translator, as Other.
        return engine::PadButton::Other;
    }
}

engine::PadAxis AxisOf(uint8_t axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return engine::PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return engine::PadAxis::LeftY;
    default:
        return engine::PadAxis::Other;
    }
}
} // namespace

Gamepads::Gamepads(QObject* parent) : QObject(parent) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &Gamepads::Poll);
}

Gamepads::~Gamepads() {
    timer_.stop();
    // Pads are closed while their subsystem is still up; after the quit below these pointers would
    // dangle.
    for (auto& [instance, controller] : controllers_)
        SDL_GameControllerClose(controller);
    controllers_.clear();
    // Paired with Open's SDL_InitSubSystem: the sound's audio subsystem stays up.
    if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Open() {
    if (open_) return true;
    // The Qt window has the focus, never one of SDL's: without this hint SDL would drop pad
    // events as if the game were in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL's event subsystem would otherwise catch SIGINT and SIGTERM into events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Both hints must be set before this call, since SDL installs its signal handlers while it
    // starts. On failure open_ stays false, so a later Open tries again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "quoxel: no gamepads (%s); playing with the keyboard only\n",
                     SDL_GetError());
        return false;
    }
    open_ = true;
    // Pads present now arrive as "added" events at the first poll, in SDL's order.
    timer_.start();
    return true;
}

void Gamepads::Poll() {
    if (!open_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, while in the removed, button and axis events it is
            // the instance id.
            Added(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Removed(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            emit buttonDown();
            const engine::PadPress press =
                translator_.ButtonDown(e.cbutton.which, ButtonOf(e.cbutton.button));
            if (press.command != engine::PadCommand::None) emit pressed(press);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const engine::PadPress press =
                translator_.AxisMotion(e.caxis.which, AxisOf(e.caxis.axis), e.caxis.value);
            if (press.command != engine::PadCommand::None) emit pressed(press);
            break;
        }
        default:
            break; // joystick, audio and other events: not ours
        }
    }
}

QString Gamepads::PadName(int player) const {
    // A player without a pad finds no entry and gets an empty name; an open pad that SDL has no
    // name for becomes, say, "Gamepad 2".
    const auto it = controllers_.find(translator_.PadOf(player));
    if (it == controllers_.end()) return {};
    const char* name = SDL_GameControllerName(it->second);
    return name && *name ? QString::fromUtf8(name) : QString("Gamepad %1").arg(player);
}

void Gamepads::Added(int deviceIndex) {
    // Device indices shift as pads come and go; the instance id stays with a pad until it is
    // unplugged, so it is the key.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || controllers_.count(instance)) return; // reported twice
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "quoxel: gamepad %d cannot be opened (%s)\n", deviceIndex,
                     SDL_GetError());
        return;
    }
    controllers_[instance] = controller;
    translator_.Connect(instance);
    emit padsChanged();
}

void Gamepads::Removed(int32_t instance) {
    const auto it = controllers_.find(instance);
    // A pad that could not be opened has no entry, so its removal emits nothing.
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    translator_.Disconnect(instance);
    emit padsChanged();
}

} // namespace platform
