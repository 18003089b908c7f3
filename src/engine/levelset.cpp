/*
 * Reads level set files into LevelSet values, lists those in a folder and copies a set into or out
 * of the game state. A set chosen by name passes IsLevelSetFileName first, then ReadLevelSet
 * checks and unpacks the file, and UseLevelSet puts the result into GameState. Listing reads each
 * candidate in full the same way, so a damaged file shows up there with its error message.
 */
#include "engine/levelset.h"

#include "core/error.h"
#include "core/fileio.h"
#include "engine/replay.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty folder gives "levels", "data" gives "data/levels". Adding the slash to an empty folder
// would name "/levels" at the root.
std::string LevelsFolder(const std::string& folder) {
    return (folder.empty() ? std::string() : folder + "/") + LevelSetFolder;
}

} // namespace

bool IsLevelSetFileName(std::string_view name) {
    const std::string_view ext = core::LevelSetExtension;
    // A name that is only the extension is refused, as something must stand before it.
    if (name.size() <= ext.size() || name.size() > 255 || name.front() == '.') return false;
    if (name.substr(name.size() - ext.size()) != ext) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes from 0x80 up could be negative as char and fail the test against
        // 0x20, refusing names with UTF-8 letters.
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u != 0x7F && c != '/' && c != '\\';
    });
}

// Author stays empty here, since UseLevelSet does not store it in the state.
LevelSet CurrentLevelSet(const GameState& g) {
    LevelSet set;
    set.Archive = g.ArchiveName;
    set.File = g.LevelSetFile;
    set.Title = g.LevelSetTitle;
    set.Hash = g.LevelSetHash;
    set.ChecksumCount = g.ChecksumCount;
    set.Checksums = g.Checksums;
    set.Passwords = g.Passwords;
    return set;
}

void UseLevelSet(GameState& g, const LevelSet& set) {
    g.ArchiveName = set.Archive;
    g.LevelSetFile = set.File;
    g.LevelSetTitle = set.Title;
    g.LevelSetHash = set.Hash;
    g.ChecksumCount = set.ChecksumCount;
    g.Checksums = set.Checksums;
    g.Passwords = set.Passwords;
}

LevelSet ReadLevelSet(const std::string& path) {
    // The size is checked first so that an oversized file is never read into memory.
    if (core::FileSize(path) > core::LevelSetMaxBytes)
        throw core::IoError(path, "too large for a level set");
    const std::string bytes = core::ReadFileBytes(path);
    const core::LevelSetContent content = core::ReadLevelSetBytes(bytes, path);
    LevelSet set;
    std::error_code ec;
    // An absolute path keeps the set readable if the current folder changes later; if it cannot be
    // formed, the path is kept as given.
    set.Archive = fs::absolute(path, ec).lexically_normal().string();
    if (ec) set.Archive = path;
    set.File = fs::path(path).filename().string();
    set.Title = content.Info.Title;
    set.Author = content.Info.Author;
    set.Hash = MapHash(bytes);
    set.ChecksumCount = content.Sums.ChecksumCount;
    set.Checksums = content.Sums.Checksums;
    set.Passwords = content.Passwords;
    return set;
}

LevelSet ReadNamedLevelSet(const std::string& folder, const std::string& name) {
    if (!IsLevelSetFileName(name))
        throw core::IoError(name, "not the name of a level set in the folder \"levels\"");
    return ReadLevelSet(LevelsFolder(folder) + "/" + name);
}

std::vector<LevelSetListing> ListLevelSets(const std::string& folder) {
    std::vector<LevelSetListing> sets;
    std::error_code ec;
    // With ec, a missing folder yields an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator(LevelsFolder(folder), ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsLevelSetFileName(name) || !entry.is_regular_file(ec)) continue;
        LevelSetListing l;
        l.File = name;
        // A faulty set becomes an entry with its file name and Fault, so the rest of the folder is
        // still listed.
        try {
            const LevelSet set = ReadLevelSet(entry.path().string());
            l.Title = set.Title;
            l.Author = set.Author;
        } catch (const core::IoError& e) {
            l.Fault = e.what();
        }
        sets.push_back(std::move(l));
    }
    // Directory iteration has no defined order, so sorting keeps the list stable between calls.
    std::sort(sets.begin(), sets.end(),
              [](const LevelSetListing& a, const LevelSetListing& b) { return a.File < b.File; });
    return sets;
}

} // namespace engine
