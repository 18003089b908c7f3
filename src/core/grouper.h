#pragma once
// The grouper: turns a script (one path per line) into a GRPA archive. No windows here; the tile
// editor's grouper page and `quoxtool pack` drive these functions.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The first line of a new script.
inline constexpr const char* GroupScriptFirstLine = "# GRPA grouper script";

// The three gauges, each 0..100.
struct GroupProgress {
    int FileList = 0;
    int DataStoring = 0;
    int FilesStored = 0;
    bool operator==(const GroupProgress&) const = default;
};
using GroupProgressFn = std::function<void(const GroupProgress&)>;

// A line "Seek relative" looks at: not empty, not a comment ("#" or ";"), not only spaces.
bool IsFileLine(std::string_view line);

// The archive name for a script line, or nothing when the line is not an entry line.
// When the line contains `relative` (a..z case ignored, anywhere), its first relative.size()
// characters are dropped; "/" becomes "\"; leading backslashes go. An empty remainder or one
// beginning with "#" or ";" is no entry, and neither is a line that itself begins with "#" or ";".
std::optional<std::string> EntryName(std::string_view line, std::string_view relative);

// "Seek relative": the longest leading part of the first file line that occurs (case-sensitive,
// anywhere) in every file line. Empty when the script has no file line.
std::string SeekRelative(const std::vector<std::string>& script);

// "Create group": writes the archive for the script's entry lines, each read from the file named
// by the whole line. `progress` (optional) gets the gauges after every script line of each pass
// and every block copied, then all three at 0 once the archive is in place. Line gauges show
// 100 * i / L rounded after line i of L (from 0) and 100 after the last line; an empty script
// shows all three full at once. When every listed file is empty the data gauge counts as full.
// Throws IoError naming the offending file (a listed file that cannot be read, more than 65535
// entries, data of 2 GiB or more, a name that would end the table); the archive is then left as it
// was before.
void CreateGroup(const std::vector<std::string>& script, std::string_view relative,
                 const std::string& archive, const GroupProgressFn& progress = {});

// Script files: lines ended by CR LF. Loading accepts LF alone too. Both throw IoError.
std::vector<std::string> LoadGroupScript(const std::string& path);
void SaveGroupScript(const std::string& path, const std::vector<std::string>& lines);

} // namespace core
