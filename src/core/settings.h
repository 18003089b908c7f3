#pragma once
// The game's settings file "quoxel.ini": who plays under which name with which keys, the
// difficulty and the four options. Fourteen "[KEY]=value" lines; keys are matched exactly.
// After them come the lines older readers ignore: "[CPU1]".."[CPU4]"=1 for computer players,
// "[FULLSCREEN]", "[LEVELSET]", the level set chosen in the menu, and "[SCALING]", how the play
// window enlarges the field, and "[CLEARWORMS]".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// How the play window enlarges the field: nearest neighbour to the next whole factor and then
// smoothed down to the window (edges stay one screen pixel soft at most), smoothed all the way,
// or the largest whole factor that fits, centred on black.
enum class ScalingMode : uint8_t { Sharp, Smooth, Whole };

// The word of "[SCALING]" for each, and back; an unknown word gives nothing.
const char* ScalingName(ScalingMode scaling);
bool ScalingFromName(std::string_view name, ScalingMode& scaling);

struct Settings {
    std::array<bool, 4> Playing{};
    std::array<std::string, 4> Names{"Player 1", "Player 2", "Player 3", "Player 4"};
    // Virtual-key codes per player: up, down, left, right.
    std::array<std::array<int32_t, 4>, 4> Controls{{
        {38, 40, 37, 39},     // arrow keys
        {87, 83, 65, 68},     // W S A D
        {73, 75, 74, 76},     // I K J L
        {104, 101, 100, 102}, // numeric pad 8 5 4 6
    }};
    uint8_t Difficulty = 3; // 1..5
    bool Fight = false;
    bool ILmatch = false;
    bool Sounds = true;
    bool Trainer = false;
    std::array<bool, 4> Computer{}; // players the computer steers
    bool FullScreen = true;         // the play window fills the screen; else a normal window
    std::string LevelSet;           // a set's file in the "levels" folder; "" the game's own
    ScalingMode Scaling = ScalingMode::Sharp;
    bool ClearWorms = false; // worms in colours told apart by anyone, their heads marked
};

// Applies the lines of a settings text over `settings`: unknown keys (letter case counts) are
// ignored, a later line wins, an absent key leaves its value. Flags are set only by "1";
// "[D]" changes the difficulty only for "1".."5". Never fails.
void ApplySettingsText(std::string_view text, Settings& settings);

// The fourteen lines the game writes, then a "[CPUn]=1" line for each computer player,
// "[FULLSCREEN]=" 1 or 0 (a file without it means full screen), when a set is chosen
// "[LEVELSET]=" and its file name, "[SCALING]=smooth" or "whole" when not sharp and
// "[CLEARWORMS]=1" when on (older readers skip them all), each ending in CR LF.
std::string SettingsText(const Settings& settings);

// Throws IoError when the file cannot be read; `settings` is then unchanged.
void LoadSettingsFile(const std::string& path, Settings& settings);
// Written through AtomicFile: a failed write leaves the old file.
void SaveSettingsFile(const std::string& path, const Settings& settings);

} // namespace core
