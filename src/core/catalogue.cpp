#include "core/catalogue.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace core {

std::string CatalogueEntry::Source() const {
    return InArchive() ? DropChars(1, File) : File;
}

std::vector<CatalogueEntry> ParseCatalogue(std::string_view text) {
    std::vector<CatalogueEntry> entries;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == '#') continue;
        // The table has no room beyond 1024 tiles; the rest of the catalogue is ignored, so the
        // game still starts and the cache still matches what was loaded.
        if (entries.size() == size_t(MaxTiles)) break;
        // "grass,@g.t24,1,2" gives name "grass" and rest "@g.t24,1,2", which splits into file
        // "@g.t24" and attributes "1,2"; commas after the second stay in the attributes.
        const std::string rest = FieldAfter(",", line);
        entries.push_back({FieldBefore(",", line), FieldBefore(",", rest), FieldAfter(",", rest)});
    }
    return entries;
}

int32_t PackDosDateTime(const std::tm& local) {
    const int year = local.tm_year + 1900;
    // The year offset has seven bits, so 0..127 is all it can hold.
    if (year < 1980 || year > 2107) return -1;
    const uint32_t date =
        uint32_t(year - 1980) << 9 | uint32_t(local.tm_mon + 1) << 5 | uint32_t(local.tm_mday);
    const uint32_t time =
        uint32_t(local.tm_hour) << 11 | uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
    // 2024-03-05 13:45:30 gives date 44 << 9 | 3 << 5 | 5 = 22629 and time 13 << 11 | 45 << 5 | 15
    // = 28079. From 2044 on the top bit is set and the result is negative, so callers must not
    // read every negative age as a failure. The value -1 itself would need month 15, which no real
    // date has.
    return int32_t(date << 16 | time);
}

// The age is only compared for equality with the one in the script. Because it is local time, a
// change of time zone also makes an unchanged archive look different and causes a reload from the
// tile files.
int32_t ArchiveAge(const std::string& archive) {
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0) return -1;
    std::tm local{};
    const time_t when = st.st_mtime;
    if (!::localtime_r(&when, &local)) return -1;
    return PackDosDateTime(local);
}

std::string CacheScriptText(int32_t age, const std::vector<std::string>& sources) {
    // Both opening lines start with "#", so CacheScriptMatches does not count them as file names.
    // The age must follow "#chngd" on the same line, where the matcher looks for it.
    std::string text = "# floadg.dat script\r\n#chngd" + IntToText(age) + "\r\n";
    for (const std::string& source : sources)
        text += source + "\r\n";
    return text;
}

bool CacheScriptMatches(std::string_view script, const std::vector<std::string>& expected,
                        int32_t age) {
    bool valid = true;
    size_t compared = 0;
    for (const std::string& line : SplitLines(script)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            // A wrong age only clears the flag; the scan goes on and the result is settled at the
            // end.
            if (line.find("#chngd") != std::string::npos &&
                TextToInt(TrimLeadingSpaces(TrimTrailingSpaces(FieldAfter("#chngd", line)))) != age)
                valid = false;
            continue;
        }
        // The count is tested first, which keeps the index in range when the script has more names
        // than expected.
        if (compared == expected.size() || line != expected[compared]) return false;
        ++compared;
    }
    // Catches a script that ends early: one name line against two expected leaves compared at 1.
    return valid && compared == expected.size();
}

namespace {
// True when the file holds exactly these bytes; compared block by block, without holding a copy.
bool FileHolds(const std::string& path, std::string_view bytes) {
    // An absent file has size -1, which equals no length, so WriteIfChanged goes on to create it.
    if (FileSize(path) != int64_t(bytes.size())) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char block[65536];
    size_t at = 0;
    bool same = true;
    while (same) {
        const size_t n = std::fread(block, 1, sizeof block, f);
        if (n == 0) break;
        // The bound is checked before memcmp because the file may have grown since its size was
        // taken.
        same = at + n <= bytes.size() && std::memcmp(block, bytes.data() + at, n) == 0;
        at += n;
    }
    std::fclose(f);
    // The final count rejects a file that shrank or a read that failed partway.
    return same && at == bytes.size();
}

// A start from an unchanged cache would write the same bytes again; the synced rewrite of the
// two files would then cost more than the whole load.
void WriteIfChanged(const std::string& path, std::string_view bytes) {
    if (!FileHolds(path, bytes)) WriteFileAtomic(path, bytes);
}
} // namespace

CatalogueLoad::CatalogueLoad(CatalogueOptions options) : Options(std::move(options)) {}

std::string CatalogueLoad::Path(const std::string& name) const {
    // Absolute names bypass Folder, which lets the archive live elsewhere.
    if (Options.Folder.empty() || (!name.empty() && name[0] == '/')) return name;
    return Options.Folder + "/" + name;
}

std::vector<CatalogueEntry> CatalogueLoad::ReadEntries() const {
    return ParseCatalogue(ReadFileBytes(Path(CatalogueFileName)));
}

bool CatalogueLoad::CacheValid(const std::vector<CatalogueEntry>& entries, int32_t age) const {
    const std::string script = Path(CacheScriptFileName);
    // Only the presence of the data file is tested here; FromCache checks its length and throws if
    // it is short.
    if (!FilePresent(script) || !FilePresent(Path(CacheDataFileName))) return false;
    std::vector<std::string> expected;
    expected.reserve(entries.size());
    for (const CatalogueEntry& entry : entries)
        expected.push_back(entry.Source());
    try {
        return CacheScriptMatches(ReadFileBytes(script), expected, age);
    } catch (const IoError&) {
        return false; // an unreadable script is a cache that does not match, not an error
    }
}

// Records are matched to entries by position alone, so pass the same list that CacheValid
// accepted. A reordered list would give tiles each other's pixels without any error.
void CatalogueLoad::FromCache(TileTable& table, const std::vector<CatalogueEntry>& entries) const {
    const std::string path = Path(CacheDataFileName);
    // Read record by record: holding the whole file would only add a copy.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) throw IoError(path, std::strerror(errno));
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);
    // Ten entries need 6760 bytes. A longer data file is accepted and its tail is not read.
    const size_t needed = entries.size() * CacheRecordSize;
    const int64_t size = FileSize(path);
    // Checked before any tile changes, so a short cache leaves the table as it was.
    if (size < int64_t(needed))
        throw IoError(path, "cache data shorter than the catalogue needs (" + std::to_string(size) +
                                " bytes, needs " + std::to_string(needed) + ")");
    unsigned char record[CacheRecordSize];
    for (const CatalogueEntry& entry : entries) {
        const std::string source = entry.Source();
        if (Options.Label) Options.Label(source + " ");
        const uint16_t t = RegisterCachedTile(table, entry.Name, entry.Attributes);
        // Zero means no tile was registered, so there is nowhere to put the record and loading
        // ends.
        if (t == 0) break;
        TTile& tile = table.Tiles[t];
        tile.Source = source;
        if (std::fread(record, 1, CacheRecordSize, file.get()) != CacheRecordSize)
            throw IoError(path, "cache data ended early");
        for (size_t i = 0; i < size_t(TilePixels); ++i)
            tile.Pixels[i] = GetU32LE(record + 4 * i);
    }
}

void CatalogueLoad::FromFiles(TileTable& table, const std::vector<CatalogueEntry>& entries) const {
    const std::string archive = Path(Options.Archive);
    const std::string temp = Path(TempTileFileName);
    for (const CatalogueEntry& entry : entries) {
        const std::string source = entry.Source();
        std::string file;
        if (entry.InArchive()) {
            // An entry the archive lacks leaves temp.t24 as the previous extraction left it.
            ArchiveExtract(archive, source, temp);
            file = temp;
        } else {
            file = Path(entry.File);
        }
        if (Options.Label) Options.Label(source + " ");
        const uint16_t before = table.TileCount;
        try {
            LoadTileFile(table, entry.Name, file, entry.Attributes);
        } catch (const IoError& e) {
            if (!entry.InArchive()) throw;
            // The work file only carries the entry: the fault lies in the archive, and the
            // player has never heard of temp.t24.
            throw IoError(archive, ArchiveContains(archive, source)
                                       ? "its entry " + source + " is damaged (" + e.reason() + ")"
                                       : "it holds no entry " + source);
        }
        if (table.TileCount == before) break; // table full
        table.Tiles[table.TileCount].Source = source;
    }
}

void CatalogueLoad::WriteCache(const TileTable& table, int32_t age) const {
    std::vector<std::string> sources;
    // Sized in full beforehand because the loop below writes through a raw pointer without bounds
    // checks.
    std::string data(size_t(table.TileCount) * CacheRecordSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(data.data());
    for (uint16_t t = 1; t <= table.TileCount; ++t) {
        // Names come from the table rather than the catalogue, so the script lists just the tiles
        // whose pixels are in the data. A pixel 0x11223344 is stored as 44 33 22 11, the order
        // GetU32LE expects.
        sources.push_back(table.Tiles[t].Source);
        for (uint32_t pixel : table.Tiles[t].Pixels)
            for (int shift = 0; shift < 32; shift += 8)
                *out++ = uint8_t(pixel >> shift);
    }
    // Data before script: should the second write fail, a new script never vouches for old data.
    WriteIfChanged(Path(CacheDataFileName), data);
    WriteIfChanged(Path(CacheScriptFileName), CacheScriptText(age, sources));
}

TilesFrom LoadGraphics(TileTable& table, const CatalogueOptions& options) {
    const CatalogueLoad load(options);
    // Taken before loading: if the archive is replaced meanwhile, the script records the earlier
    // age and the next start can notice the difference.
    const int32_t age = ArchiveAge(load.Path(options.Archive));
    const std::vector<CatalogueEntry> entries = load.ReadEntries();
    // Reset only after the catalogue was read, so a missing catalogue throws with the table
    // untouched.
    table.TileCount = 0;
    const TilesFrom from = load.CacheValid(entries, age) ? TilesFrom::Cache : TilesFrom::Files;
    if (from == TilesFrom::Cache)
        load.FromCache(table, entries);
    else
        load.FromFiles(table, entries);
    // Runs after a cache load too; WriteIfChanged then normally finds equal bytes and writes
    // nothing.
    load.WriteCache(table, age);
    return from;
}

std::unique_ptr<TileTable> CatalogueNames(const std::string& folder) {
    const std::string path = (folder.empty() ? std::string() : folder + "/") + CatalogueFileName;
    auto tiles = std::make_unique<TileTable>();
    // The parser already stops at MaxTiles entries, so the returned tile number is not checked.
    for (const CatalogueEntry& e : ParseCatalogue(ReadFileBytes(path)))
        RegisterCachedTile(*tiles, e.Name, e.Attributes);
    return tiles;
}

} // namespace core
