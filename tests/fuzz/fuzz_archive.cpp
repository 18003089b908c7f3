#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"

#include <cstdio>
#include <string>
#include <unistd.h>

// The readers over any archive bytes: no crash, no read or write out of bounds, an extracted
// entry is never longer than its record says nor than the archive itself, and the reader of
// archives in memory agrees with the one of files.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = "fuzz_archive_" + std::to_string(::getpid());
    static const std::string archive = base + ".grpa";
    static const std::string dest = base + ".out";
    // A plain write: the atomic writer's sync would slow every run for nothing here.
    if (std::FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    std::vector<core::ArchiveEntry> list;
    try {
        list = core::ArchiveList(archive);
    } catch (const core::IoError&) {
    }
    std::vector<std::string> names = {"maps\\level01.qmf", "password.dat", "F_END", "", "e"};
    if (!list.empty()) names.push_back(list.front().Name);
    for (const auto& name : names) {
        const bool found = core::ArchiveContains(archive, name);
        ::unlink(dest.c_str());
        core::ArchiveExtract(archive, name, dest);
        const int64_t got = core::FileSize(dest);
        if (got >= 0 && !found) __builtin_trap();
        if (got > int64_t(size)) __builtin_trap();
        // The reader of archives held in memory finds the same entry with the same bytes.
        const auto held = core::ArchiveEntryInBytes(
            std::string_view(reinterpret_cast<const char*>(data), size), name);
        if (held.has_value() != (got >= 0)) __builtin_trap();
        if (held && held->bytes != core::ReadFileBytes(dest)) __builtin_trap();
    }
    for (const auto& e : list)
        if (e.Name.size() > core::ArchiveNameLength) __builtin_trap();
    ::unlink(dest.c_str());
    ::unlink(archive.c_str());
    return 0;
}
