#pragma once
// Virtual gamepads for tests: plain SDL virtual joysticks that SDL knows as game controllers
// only through the mapping given in SDL_GAMECONTROLLERCONFIG, so a test also shows that such a
// mapping is honoured. Needs no device and no window.
#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>

namespace virtualpad {
// The mapping's raw indices: the stick on axes 0 and 1, the D-pad on buttons 0..3, Back 4,
// Start 5; button 6 is mapped to A, which steers nothing.
inline constexpr int StickX = 0, StickY = 1;
inline constexpr int Up = 0, Down = 1, Left = 2, Right = 3, Back = 4, Start = 5, ButtonA = 6;

// SDL finds a pad's mapping by maker and product, not by name, so each test pad is a product
// of its own, numbered by its name's last character.
inline SDL_VirtualJoystickDesc PadDescription(const char* name) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN; // not a game controller by itself
    d.naxes = 2;
    d.nbuttons = 7;
    d.vendor_id = 0x1209;
    d.product_id = uint16_t(name[std::strlen(name) - 1]);
    d.name = name;
    return d;
}

// Attaches a virtual pad and returns its instance id (-1 on failure).
inline SDL_JoystickID Attach(const char* name) {
    const SDL_VirtualJoystickDesc d = PadDescription(name);
    const int index = SDL_JoystickAttachVirtualEx(&d);
    return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
}

inline void Detach(SDL_JoystickID instance) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
}

// One mapping line for each of these pads, under the GUID SDL makes for it (found by attaching
// the pad once); set it as SDL_GAMECONTROLLERCONFIG before the pads are opened.
inline std::string MappingsFor(const std::vector<const char*>& names) {
    std::string all;
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    for (const char* name : names) {
        const SDL_VirtualJoystickDesc d = PadDescription(name);
        const int index = SDL_JoystickAttachVirtualEx(&d);
        char guid[64] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        SDL_JoystickDetachVirtual(index);
        all += std::string(guid) + "," + name +
               ",leftx:a0,lefty:a1,dpup:b0,dpdown:b1,dpleft:b2,dpright:b3,back:b4,start:b5,"
               "a:b6,platform:Linux,\n";
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return all;
}
} // namespace virtualpad
