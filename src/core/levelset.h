#pragma once
// Level sets of one's own: an archive in the format of "quoxel.grpa" holding the level maps
// "maps\level01.qmf" upwards, their checksum table "maps\chksum.dat", a password table
// "password.dat" and "levelset.ini" with the set's title and author. Its maps name their tiles,
// which come from the catalogue of the data folder like every map's.
//
// A set file comes from other people: everything in it is data. Entry names are only looked up,
// never turned into paths, and the title and author are checked before anything shows them.
#include "core/leveltables.h"
#include "core/random.h"
#include "core/tiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr const char* LevelSetInfoEntry = "levelset.ini";
inline constexpr const char* LevelSetExtension = ".grpa";
inline constexpr const char* LevelSetInfoHeader = "# Quoxel level set";
// Title and author: at most this many characters, each printable.
constexpr size_t LevelSetTextLimit = 40;
// A set larger than this is no set: 99 large maps and the tables take a few megabytes.
constexpr int64_t LevelSetMaxBytes = 32 * 1024 * 1024;

struct LevelSetInfo {
    std::string Title;  // not empty
    std::string Author; // may be empty
    bool operator==(const LevelSetInfo&) const = default;
};

// What is wrong with a title or author ("the title is empty", "the author holds a control
// character"), or "" when it may be used. `what` names it in the message.
std::string LevelSetTextFault(std::string_view text, const char* what, bool required);

// levelset.ini: the header line, "[TITLE]=" and "[AUTHOR]=" lines, CR LF line ends.
std::string LevelSetInfoText(const LevelSetInfo& info);
// Reads levelset.ini: "[KEY]=value" lines, "#" comments and blank lines; unknown keys are
// skipped (a later version may add some). Throws IoError naming `file` for a text that is too
// long, a line that is no "[KEY]=value", or a title or author LevelSetTextFault refuses.
LevelSetInfo ParseLevelSetInfo(std::string_view text, const std::string& file);

// The entry name of level n: "maps\level" and n in two digits (three from 100), ".qmf".
std::string LevelEntryName(int level);

// A set read whole and checked.
struct LevelSetContent {
    LevelSetInfo Info;
    int Levels = 0; // maps\level01.qmf .. without a gap
    ChecksumTable Sums;
    std::array<int32_t, MaxLevels + 1> Passwords{};
};

// Reads a set held in memory. Throws IoError naming `file` when it is no GRPA archive, lacks
// an entry a set needs or level 1, has an entry reaching past its end, or holds damaged tables
// or a damaged levelset.ini. Maps are not checked against their sums here: a changed map is
// refused when the game loads it, as the game's own levels are. Never anything else.
LevelSetContent ReadLevelSetBytes(std::string_view bytes, const std::string& file);
// The same for a file; larger than LevelSetMaxBytes is refused before it is read.
LevelSetContent ReadLevelSetFile(const std::string& path);

// What MakeLevelSet reports while it works: 0..100 and what it is doing.
using LevelSetProgressFn = std::function<void(int percent, const std::string& what)>;

// The faults that keep maps out of a set: one line "FILE: x,y: message" per fault of each map
// (the map check), or "FILE: reason" for a map that cannot be read. Empty when all are sound.
std::vector<std::string> LevelSetMapFaults(const std::vector<std::string>& maps,
                                           const TileTable& tiles);

// Writes the set `out` from the maps in the order given (the first is level 1): copies them
// into a fresh work folder as maps\levelNN.qmf, writes their checksum table, a password table
// drawn from `random` and levelset.ini there, and packs them with the grouper (making the
// folder `out` goes into when needed). `out` is replaced only when all went well. Throws IoError (a
// map that cannot be read, a folder that refuses the file, 1 or more than 99 maps, a bad title or
// author); the work folder is removed either way.
void MakeLevelSet(const std::string& out, const LevelSetInfo& info,
                  const std::vector<std::string>& maps, Random& random,
                  const LevelSetProgressFn& progress = {});

} // namespace core
