/*
 * Picks the folder the program works in and brings a user's copy of the installed data up to date.
 * SyncUserData compares three hashes per file: the one recorded at the last sync, the user's
 * present file and the installed file. ReadManifest supplies the recorded ones, and the new
 * manifest is written after all files are handled.
 */
#include "core/userdata.h"

#include "core/error.h"
#include "core/fileio.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

namespace {

const char* const kManifestName = ".installed";
const char* const kSettingsName = "quoxel.ini";

// FNV-1a: only has to tell "as installed" from "changed", not resist anyone.
uint64_t HashBytes(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Zero-padded to 16 digits, plus the terminator; ReadManifest relies on this fixed width.
std::string HashText(uint64_t h) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// "HASH PATH" lines; anything else is ignored, so a damaged manifest only costs updates.
std::map<std::string, std::string> ReadManifest(const fs::path& file) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return out;
    std::istringstream in(ReadFileBytes(file.string()));
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        // The hash fills positions 0 to 15, the space is at 16 and the path starts at 17. Only the
        // first space is looked for, so a path may itself contain spaces.
        if (space == 16 && line.size() > 17) out[line.substr(17)] = line.substr(0, 16);
    }
    return out;
}

void MakeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw IoError(folder.string(), ec.message());
}

} // namespace

bool IsDataFolder(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_regular_file(fs::path(folder) / "quoxel.grpa", ec);
}

DataFolderChoice ChooseDataFolder(const std::string& requested, const std::string& current,
                                  const std::string& installed, const std::string& xdgDataHome,
                                  const std::string& home) {
    if (!requested.empty()) return {requested, false};
    if (IsDataFolder(current) || !IsDataFolder(installed)) return {current, false};
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    const fs::path base = !xdgDataHome.empty() && fs::path(xdgDataHome).is_absolute()
                              ? fs::path(xdgDataHome)
                              : fs::path(home) / ".local" / "share";
    return {(base / "quoxel").string(), true};
}

SyncReport SyncUserData(const std::string& installed, const std::string& user) {
    SyncReport report;
    const fs::path from(installed);
    const fs::path to(user);
    MakeFolder(to);
    const std::map<std::string, std::string> before = ReadManifest(to / kManifestName);
    std::map<std::string, std::string> after;

    std::error_code ec;
    fs::recursive_directory_iterator it(from, ec), end;
    if (ec) throw IoError(installed, ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) throw IoError(installed, ec.message());
        if (!it->is_regular_file()) continue;
        const std::string rel = fs::relative(it->path(), from).generic_string();
        const std::string shipped = ReadFileBytes(it->path().string());
        const std::string shippedHash = HashText(HashBytes(shipped));
        // Recorded even when the user's own version is kept, so the manifest describes the
        // installed set and not the user's files.
        after[rel] = shippedHash;

        const fs::path target = to / rel;
        std::error_code exists;
        if (!fs::is_regular_file(target, exists)) {
            MakeFolder(target.parent_path());
            WriteFileAtomic(target.string(), shipped);
            ++report.copied;
            continue;
        }
        // Tested only after the missing-file case, so the first sync still delivers the settings
        // file.
        if (rel == kSettingsName) {
            ++report.kept;
            continue;
        }
        const std::string mine = HashText(HashBytes(ReadFileBytes(target.string())));
        if (mine == shippedHash) continue;
        const auto was = before.find(rel);
        // With A recorded, B installed now and A in the user's folder, the file is untouched and
        // gets replaced. With C in the user's folder it was changed and stays. A file without a
        // record cannot be shown to be untouched, so it stays too.
        if (was != before.end() && was->second == mine) {
            WriteFileAtomic(target.string(), shipped);
            ++report.updated;
        } else {
            ++report.kept;
        }
    }

    // Written last: if a copy fails earlier, the old manifest remains. The next run then finds the
    // files already replaced equal to the installed ones and goes on with the others.
    std::string manifest;
    for (const auto& [rel, hash] : after)
        manifest += hash + " " + rel + "\n";
    WriteFileAtomic((to / kManifestName).string(), manifest);
    return report;
}

} // namespace core
