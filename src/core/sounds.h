#pragma once
// The game's six sounds: the number the rules play and the file each is loaded from.
//
// | Sound    | Played when                               | File                 |
// |----------|-------------------------------------------|----------------------|
// | Coin     | a coin 1..8, a key or a controls changer  | sounds\coin.wav      |
// | LastCoin | coin 9, which ends the level              | sounds\coin9.wav     |
// | Death    | a step in which any worm died             | sounds\boom.wav      |
// | Switch   | a switch flips                            | sounds\switcher.wav  |
// | Teleport | a teleport, once for each target it finds | sounds\teleport.wav  |
// | Sinking  | a pushed block sinks                      | sounds\drown.wav     |
#include <array>

namespace core::sounds {

constexpr int Coin = 1;
constexpr int LastCoin = 2;
constexpr int Death = 3;
constexpr int Switch = 4;
constexpr int Teleport = 5;
constexpr int Sinking = 6;
constexpr int Count = 6;

constexpr bool IsSound(int n) {
    return n >= Coin && n <= Count;
}

// [Coin..Sinking]; "\" as in the archive's names, turned into "/" when opened.
inline constexpr std::array<const char*, Count + 1> FileNames = {
    "",
    "sounds\\coin.wav",
    "sounds\\coin9.wav",
    "sounds\\boom.wav",
    "sounds\\switcher.wav",
    "sounds\\teleport.wav",
    "sounds\\drown.wav",
};

} // namespace core::sounds
