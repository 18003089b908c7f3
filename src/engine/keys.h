#pragma once
// Virtual-key codes the program gives a meaning of its own: the keys of the play window beside
// the steering keys, and the default steering keys. Settings files store these numbers.
#include <cstdint>

namespace engine::keys {

inline constexpr uint32_t Enter = 0x0D;
inline constexpr uint32_t Pause = 0x13;  // 19
inline constexpr uint32_t Escape = 0x1B; // 27
inline constexpr uint32_t Space = 0x20;
inline constexpr uint32_t Left = 0x25;
inline constexpr uint32_t Up = 0x26;
inline constexpr uint32_t Right = 0x27;
inline constexpr uint32_t Down = 0x28;
inline constexpr uint32_t Pad4 = 0x64; // numeric pad, Num Lock on
inline constexpr uint32_t Pad5 = 0x65;
inline constexpr uint32_t Pad6 = 0x66;
inline constexpr uint32_t Pad8 = 0x68;

} // namespace engine::keys
