#pragma once
// The game's start-up loading, without its window and sounds: the checks of the essential files,
// the absolute file names, the level tables out of the archive, the tiles through the catalogue
// and its load cache, and the coin tiles. The start-up window shows the labels and the result.
#include "core/sounds.h"
#include "engine/state.h"

#include <array>
#include <functional>
#include <string>

namespace engine {

inline constexpr const char* IniFileName = "quoxel.ini";
inline constexpr const char* ArchiveFileName = "quoxel.grpa";
inline constexpr const char* ChecksumEntry = "maps\\chksum.dat";
inline constexpr const char* PasswordEntry = "password.dat";
inline constexpr const char* NoMapName = "map_noname";
inline constexpr const char* InitProblemsText = "Quoxel will be closed due to init problems.";

struct StartupResult {
    // False when a check failed: `label` then holds the last failed check's message and the
    // program shows InitProblemsText and ends. Nothing else was loaded or written.
    bool ok = false;
    std::string label;
    // Absolute names (current folder, "/", the name with "\" turned into "/").
    std::string IniFile;
    std::string ArchiveFile;
    std::array<std::string, core::sounds::Count + 1> SoundFiles; // [Coin..Sinking]
};

// Every label text the start-up window shows, in order: each failed check's message, then each
// tile file's name followed by one blank while the catalogue loads.
using StartupLabel = std::function<void(const std::string& text)>;

// Loads into g from `folder` (the current folder when empty): Checksums, ChecksumCount,
// Passwords, Tiles (tile 0 made transparent), CoinSprites, and ArchiveName := the absolute
// archive name. Writes only the work files "TEMP.CHK", "temp.pwd" (both removed again),
// "temp.t24" and the load cache. The random stream is left to the caller (the program seeds it
// from the clock, the tools from --seed). Throws core::IoError for a work, tile or cache file
// that cannot be written or read after the checks passed.
StartupResult LoadStartup(GameState& g, const std::string& folder = "",
                          const StartupLabel& label = {});

// The absolute form of a name relative to `folder` (the current folder when empty).
std::string AbsoluteName(const std::string& folder, const std::string& name);

} // namespace engine
