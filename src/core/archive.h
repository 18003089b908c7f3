#pragma once
// The GRPA resource archive: a table of 64-byte records (header, entries, "F_END") followed by
// the entries' data back to back. Readers open the archive by name on every call and keep nothing.
//
// Record layout (little-endian): [0] name length, [1..54] name padded with spaces, [55] padding,
// [56..59] Size (signed 32), [60..63] Offset (signed 32, from the start of the data area).
// The data area starts at (N + 2) * 64, N being the count written in the header's name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

constexpr size_t ArchiveRecordSize = 64;
constexpr size_t ArchiveNameLength = 54;
constexpr size_t ArchiveBlockSize = 16384;
constexpr size_t ArchiveMaxEntries = 65535;
constexpr char ArchivePaddingByte = 0;

struct ArchiveEntry {
    std::string Name; // as stored, without the space padding at its end
    int32_t Size = 0;
    int32_t Offset = 0; // from the start of the data area
};

// True when the archive's table holds a record whose name equals `entry`, ignoring the case of
// a..z and spaces around either name. Scans from the first record (the header included) up to the
// end record or the end of the file. An archive that cannot be opened answers false; never throws.
bool ArchiveContains(const std::string& archive, std::string_view entry);

// Copies the entry's bytes into `dest`, replacing its whole content. Does nothing when the entry
// is absent or the first record's name does not begin with "GRPA". Data reaching past the end of
// the archive gives a shorter file. Never throws: when `dest` cannot be written it is left absent
// rather than holding an older file's bytes.
void ArchiveExtract(const std::string& archive, std::string_view entry, const std::string& dest);

// The entry records between the header and the end record (or the end of the file).
// Throws IoError when the file cannot be read or does not begin with a "GRPA" header.
std::vector<ArchiveEntry> ArchiveList(const std::string& archive);

// An archive held in memory, read as ArchiveExtract reads a file: the bytes of the first entry
// whose name matches, or nothing when there is none or the archive does not begin with a "GRPA"
// header. `whole` is false when the entry's data reaches past the end (it is then cut there) or
// begins before the data area. Never throws, whatever the bytes.
struct ArchiveData {
    std::string bytes;
    bool whole = true;
};
std::optional<ArchiveData> ArchiveEntryInBytes(std::string_view archive, std::string_view entry);

// One 64-byte table record as the grouper writes it: name cut to 54 characters and padded with
// spaces, length byte 54, padding byte ArchivePaddingByte.
std::string EncodeArchiveRecord(std::string_view name, int32_t size, int32_t offset);
// The header record's name for n entries: "GRPA__ver{253}__#ntr{n}".
std::string ArchiveHeaderName(uint32_t n);

// A whole archive held in memory, entries and data in the given order, laid out as the grouper
// writes it (for tests, benchmarks and small generated archives).
using ArchiveContent = std::vector<std::pair<std::string, std::string>>; // name, bytes
std::string EncodeArchive(const ArchiveContent& entries);

} // namespace core
