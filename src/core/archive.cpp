#include "core/archive.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace core {

namespace {

struct Record {
    std::string Name; // the counted text, at most 54 characters
    int32_t Size = 0;
    int32_t Offset = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) {
    return File(std::fopen(path.c_str(), "rbe"));
}

void DecodeRecord(const unsigned char* raw, Record& record) {
    // The length byte counts the name's characters; a value past the field is held to the field
    // so a lying record never reaches into the padding or the numbers.
    size_t length = raw[0] < ArchiveNameLength ? raw[0] : ArchiveNameLength;
    record.Name.assign(reinterpret_cast<const char*>(raw + 1), length);
    record.Size = GetI32LE(raw + 56);
    record.Offset = GetI32LE(raw + 60);
}

// Reads the next whole record; a short or failed read ends the table like the end of the file.
bool ReadRecord(std::FILE* f, Record& record) {
    unsigned char raw[ArchiveRecordSize];
    if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return false;
    DecodeRecord(raw, record);
    return true;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The wanted name as every record is compared with it: capitals a..z, no surrounding spaces.
std::string MatchKey(std::string_view name) {
    return UpCaseStr(TrimSpaces(name));
}

// Same test as MatchKey(name) == key, without building a string for every record of the table.
bool Matches(std::string_view name, std::string_view key) {
    name = TrimSpaces(name);
    if (name.size() != key.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != key[i]) return false;
    }
    return true;
}

// The text before the first space is "F_END" (case-sensitive).
bool EndsTable(const Record& record) {
    std::string_view name = record.Name;
    return name.substr(0, 5) == "F_END" && (name.size() == 5 || name[5] == ' ');
}

// Scans from the current position: the first record whose name matches, or nothing once the end
// record or the end of the file is reached.
std::optional<Record> FindRecord(std::FILE* f, std::string_view entry) {
    const std::string wanted = MatchKey(entry);
    Record record;
    while (ReadRecord(f, record)) {
        if (Matches(record.Name, wanted)) return record;
        if (EndsTable(record)) break;
    }
    return std::nullopt;
}

bool IsGrpaHeader(const Record& header) {
    return header.Name.compare(0, 4, "GRPA") == 0;
}

int32_t HeaderCount(const Record& header) {
    return TextToInt(FieldAfter("{", FieldBefore("}", FieldAfter("#ntr", header.Name))));
}

} // namespace

bool ArchiveContains(const std::string& archive, std::string_view entry) {
    File f = OpenForReading(archive);
    return f && FindRecord(f.get(), entry).has_value();
}

void ArchiveExtract(const std::string& archive, std::string_view entry, const std::string& dest) {
    File f = OpenForReading(archive);
    if (!f) return;
    // One pass answers both questions the format asks: is the entry there (scanning from the
    // header on), and does the first record say "GRPA".
    Record header;
    if (!ReadRecord(f.get(), header)) return;
    std::optional<Record> found;
    if (Matches(header.Name, MatchKey(entry)))
        found = header;
    else if (!EndsTable(header))
        found = FindRecord(f.get(), entry);
    if (!found || !IsGrpaHeader(header)) return;

    // 64-bit arithmetic: N and Offset come from the file and may be anything.
    const int64_t start =
        (int64_t(HeaderCount(header)) + 2) * int64_t(ArchiveRecordSize) + found->Offset;
    int64_t remaining = found->Size;
    try {
        AtomicFile out(dest, Durability::WorkFile); // mostly work files, read back at once
        // A position before the file's start reaches no data: the entry comes out empty.
        if (start >= 0 && remaining > 0 && ::fseeko(f.get(), off_t(start), SEEK_SET) == 0) {
            auto buffer = std::make_unique<char[]>(ArchiveBlockSize);
            while (remaining > 0) {
                size_t got = std::fread(buffer.get(), 1, ArchiveBlockSize, f.get());
                if (got == 0) break; // the archive ended first: a shorter file
                size_t take = int64_t(got) < remaining ? got : size_t(remaining);
                out.Write(buffer.get(), take);
                remaining -= int64_t(take);
            }
        }
        out.Commit();
    } catch (const IoError&) {
        // Nobody is told, but the caller must not go on to read an older file under this name.
        ::unlink(dest.c_str()); // never a folder, unlike remove()
    }
}

std::vector<ArchiveEntry> ArchiveList(const std::string& archive) {
    File f = OpenForReading(archive);
    if (!f) throw IoError(archive, std::strerror(errno));
    Record record;
    if (!ReadRecord(f.get(), record)) {
        if (std::ferror(f.get())) throw IoError(archive, std::strerror(errno));
        throw IoError(archive, "not a GRPA archive (no header record)");
    }
    if (!IsGrpaHeader(record)) throw IoError(archive, "not a GRPA archive");
    std::vector<ArchiveEntry> entries;
    while (ReadRecord(f.get(), record) && !EndsTable(record))
        entries.push_back({TrimTrailingSpaces(record.Name), record.Size, record.Offset});
    if (std::ferror(f.get())) throw IoError(archive, std::strerror(errno));
    return entries;
}

std::optional<ArchiveData> ArchiveEntryInBytes(std::string_view archive, std::string_view entry) {
    const std::string wanted = MatchKey(entry);
    auto raw = [&](size_t i) { return reinterpret_cast<const unsigned char*>(archive.data()) + i; };
    Record header, record;
    std::optional<Record> found;
    // The same scan as ArchiveExtract's: from the header on, to the end record or the last
    // whole record.
    for (size_t at = 0; at + ArchiveRecordSize <= archive.size(); at += ArchiveRecordSize) {
        DecodeRecord(raw(at), record);
        if (at == 0) header = record;
        if (Matches(record.Name, wanted)) {
            found = record;
            break;
        }
        if (EndsTable(record)) break;
    }
    if (!found || !IsGrpaHeader(header)) return std::nullopt;
    const int64_t start =
        (int64_t(HeaderCount(header)) + 2) * int64_t(ArchiveRecordSize) + found->Offset;
    ArchiveData data;
    if (found->Size <= 0) return data;
    if (start < 0 || start >= int64_t(archive.size())) {
        data.whole = false;
        return data;
    }
    const int64_t end = start + found->Size;
    data.whole = end <= int64_t(archive.size());
    data.bytes.assign(archive.substr(
        size_t(start), size_t(std::min<int64_t>(end, int64_t(archive.size())) - start)));
    return data;
}

std::string EncodeArchiveRecord(std::string_view name, int32_t size, int32_t offset) {
    std::string record;
    record.reserve(ArchiveRecordSize);
    record.push_back(char(ArchiveNameLength));
    std::string_view kept = name.substr(0, ArchiveNameLength);
    record.append(kept);
    record.append(ArchiveNameLength - kept.size(), ' ');
    record.push_back(ArchivePaddingByte);
    PutU32LE(record, uint32_t(size));
    PutU32LE(record, uint32_t(offset));
    return record;
}

std::string ArchiveHeaderName(uint32_t n) {
    return "GRPA__ver{253}__#ntr{" + std::to_string(n) + "}";
}

std::string EncodeArchive(const ArchiveContent& entries) {
    std::string table = EncodeArchiveRecord(ArchiveHeaderName(uint32_t(entries.size())), 0, 0);
    std::string data;
    for (const auto& [name, bytes] : entries) {
        table += EncodeArchiveRecord(name, int32_t(bytes.size()), int32_t(data.size()));
        data += bytes;
    }
    return table + EncodeArchiveRecord("F_END", 0, 0) + data;
}

} // namespace core
