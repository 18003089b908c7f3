#pragma once
// File > Recent maps: the last maps opened or saved, newest first, kept in a small text file of
// the user's own (one path a line), not in the game's settings.
#include <string>
#include <vector>

namespace editor {

constexpr size_t RecentMapsKept = 8;

// The list in `file`; empty when it is missing or unreadable (a first start). Never throws.
std::vector<std::string> ReadRecentMaps(const std::string& file);
// Writes the list, creating the file's folder; a failure is ignored (the list is a convenience).
void WriteRecentMaps(const std::string& file, const std::vector<std::string>& maps);
// `map` moves to the front (or comes in there); the list keeps at most RecentMapsKept.
void NoteRecentMap(std::vector<std::string>& maps, const std::string& map);
void ForgetRecentMap(std::vector<std::string>& maps, const std::string& map);

} // namespace editor
