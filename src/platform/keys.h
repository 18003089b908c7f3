#pragma once
// Keyboard codes of the game: settings files and Controls keep the classic 8-bit virtual-key
// codes, so Qt key events are mapped onto them here and named for the key setup window.
#include <Qt>
#include <string>

class QKeyEvent;

namespace platform {

// The virtual-key code of a Qt key, 0 when the key has none. Keys on the numeric pad
// (Qt::KeypadModifier) get the pad's own codes (NUM0..NUM9, NUM* ...), not the digit row's.
// Punctuation follows a US layout, shifted or not (";" and ":" are both 186).
int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// The same for an event; the right-hand Windows and modifier keys are told apart through the
// X11 key symbol where the platform reports one. A key that the Qt key gives no code gets the
// code of the key at its place on a US keyboard (UsLayoutKeyCode); the extra key beside left
// Shift is always 226. Still 0 for a key known neither way.
int VirtualKeyCode(const QKeyEvent& event);

// The code of the key at this place of a US keyboard, from the XKB key code that Qt reports as
// the native scan code on X11 and Wayland: digits, letters, punctuation (186..192, 219..222)
// and 226 for the extra key beside left Shift. 0 elsewhere.
int UsLayoutKeyCode(quint32 nativeScanCode);

// KeyNames: at most 8 characters for each code 0..255; "?" and three digits for a code without
// a name of its own. A code outside 0..255 is named by its low byte.
std::string KeyName(int code);

} // namespace platform
