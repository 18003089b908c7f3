// Decodes an archive's checksum and password tables the way the game reads them at start-up.
#include "tools/quoxtool/command.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/leveltables.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace quoxtool {
namespace {

// The entry's bytes through a private temporary file, removed whatever happens.
std::string ExtractBytes(const std::string& archive, std::string_view entry) {
    // mkstemp needs a writable string ending in six X's and overwrites them, so afterwards the
    // pattern holds the real path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quoxtool-tables-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw core::IoError(pattern, "cannot create a temporary file");
    // Only the name is needed from here on: the entry is written and read back by path.
    close(fd);
    // Declared once the file exists, so its destructor also deletes the file when the extraction
    // or the read throws. On the normal path the result is built before the deletion.
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{pattern};
    core::ArchiveExtract(archive, entry, pattern);
    // An empty entry gives an empty string without a read.
    return core::FileSize(pattern) > 0 ? core::ReadFileBytes(pattern) : std::string();
}

// Prints the checksum count, then a line for each level with its number, checksum and password.
int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::string& archive = args[0];
    core::ArchiveList(archive); // throws when the file is unreadable or no archive
    // Both entries are looked up before any output, so an archive without one of them ends with a
    // plain message and no half-printed table.
    if (!core::ArchiveContains(archive, "maps\\chksum.dat"))
        throw Failure(archive + " doesn't contain checksums");
    if (!core::ArchiveContains(archive, "password.dat"))
        throw Failure(archive + " doesn't contain passwords");
    const core::ChecksumTable sums = core::ReadChecksumTable(
        ExtractBytes(archive, "maps\\chksum.dat"), archive + " (maps\\chksum.dat)");
    const auto passwords =
        core::ReadPasswordTable(ExtractBytes(archive, "password.dat"), archive + " (password.dat)");
    std::printf("%d\n", sums.ChecksumCount);
    // Levels count from 1, so slot 0 of both tables is skipped. The loop runs to MaxLevels
    // whatever ChecksumCount says.
    for (int level = 1; level <= core::MaxLevels; ++level)
        std::printf("%d %d %s\n", level, sums.Checksums[size_t(level)],
                    core::PasswordText(passwords[size_t(level)]).c_str());
    return 0;
}

Registrar reg({"tables",
               "decodes the archive's checksum and password tables as the game does",
               {{"ARCHIVE", "the archive (.grpa)"}},
               {},
               "quoxtool tables quoxel.grpa",
               Run});

} // namespace
} // namespace quoxtool
