/*
 * Packs level maps into a level-set archive and reads such archives back. MakeLevelSet checks the
 * texts and the map count first, then lays out maps, tables and levelset.ini in a temporary folder
 * and has CreateGroup pack them from a generated script. ReadLevelSetBytes goes the other way,
 * looking entries up in the bytes and handing them to the parsers. Both directions share
 * LevelEntryName and LevelSetTextFault, so a changed name or text rule affects both.
 * LevelSetMapFaults stands apart: neither direction calls it.
 */
#include "core/levelset.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/grouper.h"
#include "core/mapcheck.h"
#include "core/text.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <tuple>

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr size_t InfoTextLimit = 4096;

// Takes an unsigned char because a plain char may be signed: an accented letter such as 0xE9 would
// then be negative and fail the first test. Line breaks fall below 0x20, so a title cannot spill
// into a second line of levelset.ini.
bool Printable(unsigned char c) {
    // Windows-1252: the controls and the five unassigned codes show nothing sensible.
    return c >= 0x20 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

std::string Trimmed(std::string_view text) {
    return TrimLeadingSpaces(TrimTrailingSpaces(std::string(text)));
}

// A work folder of our own, removed with everything in it when the set is done.
class WorkFolder {
  public:
    WorkFolder() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "quoxel-set-XXXXXX").string();
        if (ec) pattern = "/tmp/quoxel-set-XXXXXX";
        // mkdtemp creates the folder and overwrites the six X's in `pattern` with its unique name,
        // so the path is stored only afterwards.
        if (!::mkdtemp(pattern.data())) throw IoError(pattern, "cannot make a work folder");
        path_ = pattern;
    }
    ~WorkFolder() {
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing while an IoError may
        // already be unwinding.
        fs::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace

std::string LevelSetTextFault(std::string_view text, const char* what, bool required) {
    // Blanks alone count as empty, yet the limit below measures the untrimmed text: 39 letters and
    // two spaces are refused.
    if (required && Trimmed(text).empty()) return std::string("the ") + what + " is empty";
    if (text.size() > LevelSetTextLimit)
        return std::string("the ") + what + " is longer than " + std::to_string(LevelSetTextLimit) +
               " characters";
    for (char c : text)
        if (!Printable(static_cast<unsigned char>(c)))
            return std::string("the ") + what + " holds a character that cannot be shown";
    return "";
}

std::string LevelSetInfoText(const LevelSetInfo& info) {
    return std::string(LevelSetInfoHeader) + "\r\n[TITLE]=" + info.Title +
           "\r\n[AUTHOR]=" + info.Author + "\r\n";
}

LevelSetInfo ParseLevelSetInfo(std::string_view text, const std::string& file) {
    const std::string where = file + " (" + LevelSetInfoEntry + ")";
    if (text.size() > InfoTextLimit) throw IoError(where, "the text is too long");
    LevelSetInfo info;
    bool titled = false;
    int lineNo = 0;
    for (const std::string& line : SplitLines(text)) {
        ++lineNo;
        if (Trimmed(line).empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        // The first "=" ends the key, so "[TITLE]=a=b" gives the value "a=b". When a key is
        // repeated, its last line wins.
        if (line[0] != '[' || eq == std::string::npos || eq < 2 || line[eq - 1] != ']')
            throw IoError(where, "line " + std::to_string(lineNo) + " is no \"[KEY]=value\"");
        const std::string key = line.substr(0, eq);
        const std::string value = Trimmed(std::string_view(line).substr(eq + 1));
        if (key == "[TITLE]") {
            info.Title = value;
            titled = true;
        } else if (key == "[AUTHOR]") {
            info.Author = value;
        }
    }
    if (!titled) throw IoError(where, "the set has no title");
    for (const auto& [value, what, required] :
         {std::tuple{&info.Title, "title", true}, std::tuple{&info.Author, "author", false}})
        if (const std::string fault = LevelSetTextFault(*value, what, required); !fault.empty())
            throw IoError(where, fault);
    return info;
}

std::string LevelEntryName(int level) {
    return "maps\\level" + PaddedLeft(IntToText(level), '0', 2) + ".qmf";
}

LevelSetContent ReadLevelSetBytes(std::string_view bytes, const std::string& file) {
    // The header record's name begins after its length byte.
    if (bytes.size() < ArchiveRecordSize || bytes.substr(1, 4) != "GRPA")
        throw IoError(file, "not a level set (no GRPA archive)");
    // Tells two failures apart: an absent entry gives nullopt, for the caller to judge, while one
    // that is cut off throws at once.
    auto entry = [&](const std::string& name) -> std::optional<std::string> {
        auto data = ArchiveEntryInBytes(bytes, name);
        if (!data) return std::nullopt;
        if (!data->whole) throw IoError(file, "damaged: " + name + " reaches past the end");
        return std::move(data->bytes);
    };
    auto needed = [&](const std::string& name) {
        auto data = entry(name);
        if (!data) throw IoError(file, "not a level set: it holds no " + name);
        return std::move(*data);
    };
    LevelSetContent set;
    set.Info = ParseLevelSetInfo(needed(LevelSetInfoEntry), file);
    set.Sums = ReadChecksumTable(needed("maps\\chksum.dat"), file + " (maps\\chksum.dat)");
    set.Passwords = ReadPasswordTable(needed("password.dat"), file + " (password.dat)");
    // Stops at the first gap: with levels 1, 2 and 4 present, Levels becomes 2. The map data is
    // fetched and dropped, which still makes a cut-off map throw here.
    while (set.Levels < MaxLevels && entry(LevelEntryName(set.Levels + 1)))
        ++set.Levels;
    if (set.Levels == 0) throw IoError(file, "not a level set: it holds no " + LevelEntryName(1));
    return set;
}

LevelSetContent ReadLevelSetFile(const std::string& path) {
    const int64_t size = FileSize(path);
    if (size > LevelSetMaxBytes) throw IoError(path, "too large for a level set");
    return ReadLevelSetBytes(ReadFileBytes(path), path);
}

std::vector<std::string> LevelSetMapFaults(const std::vector<std::string>& maps,
                                           const TileTable& tiles) {
    std::vector<std::string> faults;
    for (const std::string& map : maps) {
        // The try sits inside the loop so that an unreadable map costs one line and the maps after
        // it are still checked.
        try {
            for (const MapFinding& f : CheckMapText(ReadFileBytes(map), tiles))
                faults.push_back(FindingLine(map, f));
        } catch (const IoError& e) {
            faults.push_back(map + ": " + e.reason());
        }
    }
    return faults;
}

void MakeLevelSet(const std::string& out, const LevelSetInfo& info,
                  const std::vector<std::string>& maps, Random& random,
                  const LevelSetProgressFn& progress) {
    for (const auto& [value, what, required] :
         {std::tuple{&info.Title, "title", true}, std::tuple{&info.Author, "author", false}})
        if (const std::string fault = LevelSetTextFault(*value, what, required); !fault.empty())
            throw IoError(out, fault);
    if (maps.empty()) throw IoError(out, "a level set needs at least one map");
    if (maps.size() > size_t(MaxLevels))
        throw IoError(out, "a level set holds at most " + std::to_string(MaxLevels) + " maps");
    auto report = [&](int percent, const std::string& what) {
        if (progress) progress(percent, what);
    };

    // Every name in the work folder is ours: nothing the user typed becomes a path.
    const WorkFolder work;
    // The closing slash matters: CreateGroup drops root.size() characters from each entry line, so
    // root + "maps/level01.qmf" becomes the entry maps\level01.qmf.
    const std::string root = work.path() + "/";
    std::error_code ec;
    fs::create_directories(root + "maps", ec);
    if (ec) throw IoError(root + "maps", ec.message());
    std::vector<int32_t> sums;
    std::vector<std::string> script{GroupScriptFirstLine};
    for (size_t i = 0; i < maps.size(); ++i) {
        report(int(40 * i / maps.size()), "level " + std::to_string(i + 1) + ": " + maps[i]);
        const std::string bytes = ReadFileBytes(maps[i]);
        // Index 4 is the backslash after "maps"; the copy on disk needs a real folder separator.
        const std::string entry = LevelEntryName(int(i + 1)).replace(4, 1, "/");
        WriteFileAtomic(root + entry, bytes);
        // Summed from the bytes just written, not from a second read, so table and copy agree even
        // if the source file changes meanwhile.
        sums.push_back(MapChecksum(bytes));
        script.push_back(root + entry);
    }
    report(40, "checksums and passwords");
    WriteChecksumFile(root + "maps/chksum.dat", sums);
    WritePasswordFile(root + "password.dat", random);
    WriteFileAtomic(root + LevelSetInfoEntry, LevelSetInfoText(info));
    for (const char* name : {"maps/chksum.dat", "password.dat", LevelSetInfoEntry})
        script.push_back(root + name);
    report(50, "packing " + out);
    // A fresh data folder has no "levels" folder yet.
    if (const fs::path folder = fs::path(out).parent_path(); !folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) throw IoError(folder.string(), ec.message());
    }
    // The three gauges add up to at most 300, so a sixth of the sum covers the remaining 50
    // points: 100, 50 and 0 give 75.
    CreateGroup(script, root, out, [&](const GroupProgress& g) {
        report(50 + (g.FileList + g.DataStoring + g.FilesStored) / 6, "packing " + out);
    });
    // Needed as the last report, because the grouper ends with all gauges at 0, which the lambda
    // above passes on as 50.
    report(100, "done");
}

} // namespace core
