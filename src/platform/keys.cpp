#include "platform/keys.h"
#include "engine/keys.h"

#include <QKeyEvent>
#include <array>
#include <cstdio>

namespace platform {

namespace {

// X11 key symbols of the right-hand Windows key and the menu key, which Qt reports as
// Qt::Key_Meta / Qt::Key_Menu just like the left ones.
constexpr quint32 XK_Super_R = 0xffec;
constexpr quint32 XK_Hyper_R = 0xffee;
// The extra key beside left Shift of European keyboards.
constexpr quint32 ExtraKeyScanCode = 94;

int PadKey(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    case Qt::Key_Enter:
        return engine::keys::Enter;
    // With NumLock off the pad sends navigation keys; they keep those codes.
    default:
        return -1;
    }
}

// Key positions as XKB key codes (Linux input codes + 8), which Qt on X11 and Wayland reports
// as the native scan code, with the code the key at that place has on a US keyboard.
struct Position {
    quint32 scanCode;
    int code;
};
constexpr Position UsPositions[] = {
    {10, 0x31}, {11, 0x32}, {12, 0x33}, {13, 0x34}, {14, 0x35}, {15, 0x36},
    {16, 0x37}, {17, 0x38}, {18, 0x39}, {19, 0x30}, {20, 189},  {21, 187},
    {24, 'Q'},  {25, 'W'},  {26, 'E'},  {27, 'R'},  {28, 'T'},  {29, 'Y'},
    {30, 'U'},  {31, 'I'},  {32, 'O'},  {33, 'P'},  {34, 219},  {35, 221},
    {38, 'A'},  {39, 'S'},  {40, 'D'},  {41, 'F'},  {42, 'G'},  {43, 'H'},
    {44, 'J'},  {45, 'K'},  {46, 'L'},  {47, 186},  {48, 222},  {49, 192},
    {51, 220},  {52, 'Z'},  {53, 'X'},  {54, 'C'},  {55, 'V'},  {56, 'B'},
    {57, 'N'},  {58, 'M'},  {59, 188},  {60, 190},  {61, 191},  {ExtraKeyScanCode, 226},
};

} // namespace

int UsLayoutKeyCode(quint32 nativeScanCode) {
    for (const Position& p : UsPositions)
        if (p.scanCode == nativeScanCode) return p.code;
    return 0;
}

int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier) {
        int pad = PadKey(qtKey);
        if (pad >= 0) return pad;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Clear:
        return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return engine::keys::Enter;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 0x12;
    case Qt::Key_Pause:
        return engine::keys::Pause;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return engine::keys::Escape;
    case Qt::Key_Space:
        return engine::keys::Space;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return engine::keys::Left;
    case Qt::Key_Up:
        return engine::keys::Up;
    case Qt::Key_Right:
        return engine::keys::Right;
    case Qt::Key_Down:
        return engine::keys::Down;
    case Qt::Key_Select:
        return 0x29;
    case Qt::Key_Print: // Print Screen, the key that exists; 0x2A is the rare Print key
        return 0x2C;
    case Qt::Key_Execute:
        return 0x2B;
    case Qt::Key_SysReq:
        return 0x2C;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Help:
        return 0x2F;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return 0x5B;
    case Qt::Key_Super_R:
        return 0x5C;
    case Qt::Key_Menu:
        return 0x5D;
    case Qt::Key_Sleep:
        return 0x5F;
    case Qt::Key_NumLock:
        return 0x90;
    case Qt::Key_ScrollLock:
        return 0x91;
    // US layout: both characters of a key give its code.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 0xDE;
    // Shifted digits of a US layout.
    case Qt::Key_Exclam:
        return 0x31;
    case Qt::Key_At:
        return 0x32;
    case Qt::Key_NumberSign:
        return 0x33;
    case Qt::Key_Dollar:
        return 0x34;
    case Qt::Key_Percent:
        return 0x35;
    case Qt::Key_AsciiCircum:
        return 0x36;
    case Qt::Key_Ampersand:
        return 0x37;
    case Qt::Key_ParenLeft:
        return 0x39;
    case Qt::Key_ParenRight:
        return 0x30;
    default:
        return 0;
    }
}

int VirtualKeyCode(const QKeyEvent& event) {
    quint32 sym = event.nativeVirtualKey();
    if (event.key() == Qt::Key_Meta || event.key() == Qt::Key_Super_L ||
        event.key() == Qt::Key_Super_R) {
        if (sym == XK_Super_R || sym == XK_Hyper_R) return 0x5C;
    }
    // That key has no US counterpart whose character it could share ("<" would make it ","),
    // so it keeps its own code whatever it types.
    if (event.nativeScanCode() == ExtraKeyScanCode) return 226;
    // Shift+Tab and shifted punctuation arrive as other Qt keys; the table above covers them.
    const int code = VirtualKeyCode(event.key(), event.modifiers());
    if (code != 0) return code;
    // Letters of other layouts ("ö", "é", dead keys) have no code of their own: they take the
    // code of the key at the same place on a US keyboard, so they steer and keep one name.
    return UsLayoutKeyCode(event.nativeScanCode());
}

std::string KeyName(int code) {
    static const std::array<std::string, 256> names = [] {
        std::array<std::string, 256> n;
        for (int c = 0; c < 256; ++c) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "?%03d", c);
            n[c] = buf;
        }
        const std::pair<int, const char*> fixed[] = {
            {8, "BCKSPC"},   {13, "ENTER"},    {16, "SHIFT"},     {17, "CTRL"},    {18, "ALT"},
            {19, "PAUSE"},   {20, "CAPSLOCK"}, {27, "ESC"},       {32, "SPACE"},   {33, "PGUP"},
            {34, "PGDN"},    {35, "END"},      {36, "HOME"},      {37, "LFARROW"}, {38, "UPARROW"},
            {39, "RGARROW"}, {40, "DNARROW"},  {45, "INS"},       {46, "DEL"},     {91, "WIN1"},
            {93, "WIN2"},    {106, "NUM*"},    {107, "NUM+"},     {109, "NUM-"},   {110, "NUM."},
            {111, "NUM/"},   {144, "NUMLOCK"}, {145, "SCRLLOCK"}, {186, ";"},      {187, "="},
            {188, ","},      {189, "-"},       {190, "."},        {191, "/"},      {192, "`"},
            {219, "["},      {220, "\\"},      {221, "]"},        {222, "'"},
        };
        for (auto [c, name] : fixed)
            n[c] = name;
        for (int c = 48; c <= 57; ++c)
            n[c] = std::string(1, char(c));
        for (int c = 65; c <= 90; ++c)
            n[c] = std::string(1, char(c));
        for (int c = 96; c <= 105; ++c)
            n[c] = "NUM" + std::string(1, char('0' + c - 96));
        for (int c = 112; c <= 123; ++c)
            n[c] = std::string("F").append(std::to_string(c - 111));
        return n;
    }();
    return names[code & 0xFF];
}

} // namespace platform
