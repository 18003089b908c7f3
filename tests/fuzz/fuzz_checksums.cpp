#include "core/error.h"
#include "core/leveltables.h"

#include <string_view>

// The game's checksum table reader over any bytes; a table it reads, written again, reads the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::ChecksumTable table;
    try {
        table =
            core::ReadChecksumTable(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const core::IoError&) {
        return 0; // a table cut short
    }
    if (table.ChecksumCount > core::MaxLevels || table.Checksums[0] != 0) __builtin_trap();
    std::vector<int32_t> sums(table.Checksums.begin() + 1,
                              table.Checksums.begin() + 1 + table.ChecksumCount);
    const core::ChecksumTable back = core::ReadChecksumTable(core::ChecksumFileBytes(sums));
    if (back.ChecksumCount != table.ChecksumCount || back.Checksums != table.Checksums)
        __builtin_trap();
    return 0;
}
