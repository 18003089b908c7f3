#pragma once
// Which levels a game plays: the game's own, out of "quoxel.grpa" as start-up loaded them, or a
// level set of the "levels" folder (core/levelset.h). New Game, Password and the coin step read
// the archive and tables that GameState holds, so choosing a set is swapping those.
#include "core/levelset.h"
#include "engine/state.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr const char* LevelSetFolder = "levels";
inline constexpr const char* OwnLevelSetTitle = "Quoxel";

// Everything a game needs of a set, as a value: the program keeps the game's own to go back to.
struct LevelSet {
    std::string Archive; // the archive the levels are read from
    std::string File;    // the file's name in the "levels" folder; empty for the game's own
    std::string Title = OwnLevelSetTitle;
    std::string Author;
    std::string Hash; // of the whole file; empty for the game's own
    uint8_t ChecksumCount = 0;
    std::array<int32_t, MaxLevels + 1> Checksums{};
    std::array<int32_t, MaxLevels + 1> Passwords{};
};

// Whether `name` can be a set in the "levels" folder: a plain file name (no folder part, not
// hidden) ending in ".grpa", of printable characters. Names from the settings file and from
// replays go through this before they reach the file system.
bool IsLevelSetFileName(std::string_view name);

// The levels g plays now.
LevelSet CurrentLevelSet(const GameState& g);
// Makes g play `set`: the archive, both tables and the set's names.
void UseLevelSet(GameState& g, const LevelSet& set);

// Reads a set file and checks it. Throws core::IoError naming the file and its fault.
LevelSet ReadLevelSet(const std::string& path);
// The set `name` of the "levels" folder in `folder` (the current folder when empty). A name
// IsLevelSetFileName refuses throws core::IoError without touching the file system.
LevelSet ReadNamedLevelSet(const std::string& folder, const std::string& name);

// One set of the "levels" folder: its title and author, or why it cannot be played.
struct LevelSetListing {
    std::string File;
    std::string Title;
    std::string Author;
    std::string Fault; // not empty: the set is damaged; the message says how
};
// The sets of `folder`'s "levels" folder, by file name. A missing folder has none.
std::vector<LevelSetListing> ListLevelSets(const std::string& folder);

} // namespace engine
