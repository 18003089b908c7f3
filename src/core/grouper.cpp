/*
 * Packs the files listed in a script into one archive and derives the entry names from their
 * paths. CreateGroup settles the names first because the header states their count, then writes
 * the table in one pass over the script and the file data in a second. Both passes must visit the
 * lines in the same order, since the offsets in the table are running sums of the sizes. Output
 * goes through AtomicFile, so an error in either pass leaves an existing archive as it was.
 */
#include "core/grouper.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

bool IsCommentStart(std::string_view text) {
    return !text.empty() && (text[0] == '#' || text[0] == ';');
}

// 100 * part / whole, rounded half up; whole > 0.
int Percent(int64_t part, int64_t whole) {
    // For 1 of 8 this is (200 + 8) / 16 = 13, from 12.5. The 64-bit operands keep 200 * part from
    // overflowing for sizes near 2 GiB.
    return int((200 * part + whole) / (2 * whole));
}

// The file is opened, not just examined, so an unreadable one fails during the table pass before
// any data is copied.
int32_t PackedFileSize(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError(path, std::strerror(errno));
    struct stat st {};
    int rc = ::fstat(fd, &st);
    int err = errno;
    ::close(fd);
    if (rc != 0) throw IoError(path, std::strerror(err));
    if (!S_ISREG(st.st_mode)) throw IoError(path, "is not a regular file");
    if (st.st_size > INT32_MAX) throw IoError(path, "is too large for an archive (2 GiB or more)");
    return int32_t(st.st_size);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Copies exactly `size` bytes: the table already promised that many.
void CopyInto(AtomicFile& out, const std::string& path, int32_t size, int64_t& copied,
              const std::function<void()>& afterBlock) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rbe"));
    if (!in) throw IoError(path, std::strerror(errno));
    auto buffer = std::make_unique<char[]>(ArchiveBlockSize);
    int64_t remaining = size;
    while (remaining > 0) {
        size_t want = remaining < int64_t(ArchiveBlockSize) ? size_t(remaining) : ArchiveBlockSize;
        size_t got = std::fread(buffer.get(), 1, want, in.get());
        // Zero bytes means either a read error or an early end. A file that grew instead is cut at
        // the size recorded in the table, which keeps later offsets right.
        if (got == 0) {
            if (std::ferror(in.get())) throw IoError(path, std::strerror(errno));
            throw IoError(path, "became shorter while it was being packed");
        }
        out.Write(buffer.get(), got);
        remaining -= int64_t(got);
        copied += int64_t(got);
        afterBlock();
    }
}

} // namespace

bool IsFileLine(std::string_view line) {
    return !line.empty() && !IsCommentStart(line) && !TrimLeadingSpaces(line).empty();
}

std::optional<std::string> EntryName(std::string_view line, std::string_view relative) {
    // A commented-out path stays out even when the relative name would cut its "#" away.
    if (IsCommentStart(line)) return std::nullopt;
    std::string rest(line);
    // The search ignores case. With relative "/data", the line "/data/gfx/a.t24" leaves
    // "/gfx/a.t24", which the steps below turn into "gfx\a.t24".
    if (UpCaseStr(line).find(UpCaseStr(relative)) != std::string::npos)
        rest = DropChars(int(relative.size() < INT_MAX ? relative.size() : INT_MAX), line);
    // Entry names always use "\" whatever the system's separator.
    for (char& c : rest)
        if (c == '/') c = '\\';
    size_t start = rest.find_first_not_of('\\');
    rest.erase(0, start == std::string::npos ? rest.size() : start);
    // A line that is nothing but the relative part leaves no name and is not packed.
    if (rest.empty() || IsCommentStart(rest)) return std::nullopt;
    return rest;
}

std::string SeekRelative(const std::vector<std::string>& script) {
    std::vector<const std::string*> files;
    for (const auto& line : script)
        if (IsFileLine(line)) files.push_back(&line);
    if (files.empty()) return {};
    const std::string& reference = *files.front();
    // Tries ever longer prefixes of the first file line until one is not found somewhere in every
    // other. For "/d/a1" and "/d/b2", "/d/" passes and "/d/a" fails at length 4, so three
    // characters are returned. If no length fails, the loop ends one past the size and the whole
    // line is returned.
    size_t length = 1;
    for (; length <= reference.size(); ++length) {
        std::string_view candidate(reference.data(), length);
        bool everywhere = true;
        for (const std::string* line : files)
            if (line->find(candidate) == std::string::npos) {
                everywhere = false;
                break;
            }
        if (!everywhere) break;
    }
    return reference.substr(0, length - 1);
}

void CreateGroup(const std::vector<std::string>& script, std::string_view relative,
                 const std::string& archive, const GroupProgressFn& progress) {
    const std::string upRelative = UpCaseStr(relative);
    GroupProgress gauges;
    auto report = [&] {
        if (progress) progress(gauges);
    };

    // Kept parallel to the script, with an empty slot for each line that is not packed, so one
    // index serves names, sizes and lines.
    std::vector<std::optional<std::string>> names;
    names.reserve(script.size());
    size_t count = 0;
    for (const auto& line : script) {
        names.push_back(EntryName(line, upRelative));
        if (names.back()) ++count;
    }
    if (count > ArchiveMaxEntries)
        throw IoError(archive, "more than " + std::to_string(ArchiveMaxEntries) + " entries");

    AtomicFile out(archive);
    out.Write(EncodeArchiveRecord(ArchiveHeaderName(uint32_t(count)), 0, 0));

    const size_t lines = script.size();
    std::vector<int32_t> sizes(lines, 0);
    int64_t total = 0;
    for (size_t i = 0; i < lines; ++i) {
        if (names[i]) {
            const std::string& path = script[i];
            std::string stored = names[i]->substr(0, ArchiveNameLength);
            // Tested on the cut name, as that is what the table will hold; a reader would take
            // such a record for the end of the table.
            if (FieldBefore(" ", stored) == "F_END")
                throw IoError(path,
                              "its entry name \"" + stored + "\" would end the archive's table");
            sizes[i] = PackedFileSize(path);
            // The sum is 64-bit, so it cannot wrap before the test. Passing it guarantees that
            // every offset fits the record's signed 32-bit field.
            if (total + sizes[i] > INT32_MAX)
                throw IoError(archive, "the packed files reach 2 GiB");
            // The offset is the total before this file is added: sizes 10, 20 and 5 get offsets 0,
            // 10 and 30.
            out.Write(EncodeArchiveRecord(stored, sizes[i], int32_t(total)));
            total += sizes[i];
        }
        // The index counts from 0, so the last line is set to 100 explicitly; four lines report 0,
        // 25, 50 and 100. Lines that are not packed advance the gauge too.
        gauges.FileList = i + 1 == lines ? 100 : Percent(int64_t(i), int64_t(lines));
        report();
    }
    out.Write(EncodeArchiveRecord("F_END", 0, 0));

    // With nothing to store, the data gauge counts as full.
    int64_t copied = 0;
    auto dataGauge = [&] { return total > 0 ? Percent(copied, total) : 100; };
    if (lines == 0) {
        // An empty script has no lines to step through; both line gauges finish at once.
        gauges = {100, 100, 100};
        report();
    }
    for (size_t i = 0; i < lines; ++i) {
        if (names[i])
            CopyInto(out, script[i], sizes[i], copied, [&] {
                gauges.DataStoring = dataGauge();
                report();
            });
        // Set again outside the copy, because an empty file or a skipped line copies no block and
        // triggers no callback.
        gauges.DataStoring = dataGauge();
        gauges.FilesStored = i + 1 == lines ? 100 : Percent(int64_t(i), int64_t(lines));
        report();
    }
    // The gauges are cleared only after this succeeds; when it throws, the final report is not
    // sent.
    out.Commit();
    gauges = {};
    report();
}

std::vector<std::string> LoadGroupScript(const std::string& path) {
    return SplitLines(ReadFileBytes(path));
}

void SaveGroupScript(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets its CR LF as well, and an empty list writes an empty file.
    for (const auto& line : lines)
        bytes += line + "\r\n";
    WriteFileAtomic(path, bytes);
}

} // namespace core
