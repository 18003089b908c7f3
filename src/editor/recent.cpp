/*
 * Keeps the recent maps as a vector owned by the caller, which is read from and written to a text
 * file with one path a line. Noting or forgetting a map changes only the vector; the caller must
 * write it afterwards to keep the change.
 */
#include "editor/recent.h"

#include "core/fileio.h"
#include "core/text.h"

#include <algorithm>
#include <filesystem>

namespace editor {

std::vector<std::string> ReadRecentMaps(const std::string& file) {
    std::vector<std::string> maps;
    try {
        for (const std::string& line : core::SplitLines(core::ReadFileBytes(file)))
            if (!line.empty() && maps.size() < RecentMapsKept) maps.push_back(line);
    } catch (const std::exception&) {
        // No list yet, or one that cannot be read: start without.
    }
    return maps;
}

void WriteRecentMaps(const std::string& file, const std::vector<std::string>& maps) {
    std::string text;
    for (const std::string& m : maps)
        text += m + "\n";
    try {
        // Taking the error code stops a failed folder creation from throwing, so the write is
        // still tried.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        core::WriteFileAtomic(file, text);
    } catch (const std::exception&) {
        // A read-only config folder costs the list, not the map.
    }
}

void NoteRecentMap(std::vector<std::string>& maps, const std::string& map) {
    // Removing the map first keeps a reopened one from appearing twice.
    ForgetRecentMap(maps, map);
    maps.insert(maps.begin(), map);
    if (maps.size() > RecentMapsKept) maps.resize(RecentMapsKept);
}

void ForgetRecentMap(std::vector<std::string>& maps, const std::string& map) {
    maps.erase(std::remove(maps.begin(), maps.end(), map), maps.end());
}

} // namespace editor
