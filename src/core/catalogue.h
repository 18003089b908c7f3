#pragma once
// The graphics catalogue "graphics.ini" and its load cache "floadg.scr" / "floadg.dat", shared
// by the game and the map editor.
//
// Catalogue: one entry a line, "name,file,attributes"; empty lines and lines starting with "#"
// are skipped, a line of blanks is an entry. A file field "@entry" names an archive entry.
// Cache: the script lists the archive's age and the file of each tile; the data file holds each
// tile's 169 pixels (676 bytes, little-endian), in tile order. While the script matches the
// catalogue and the archive, pixels come from the data file; names and attributes always come
// from the catalogue.
#include "core/tiles.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr const char* CatalogueFileName = "graphics.ini";
inline constexpr const char* CacheScriptFileName = "floadg.scr";
inline constexpr const char* CacheDataFileName = "floadg.dat";
inline constexpr const char* TempTileFileName = "temp.t24";
inline constexpr size_t CacheRecordSize = TilePixels * 4;

struct CatalogueEntry {
    std::string Name;
    std::string File;       // as written, "@" included
    std::string Attributes; // everything after the second ","
    // The file field less a leading "@": the tile's Source and its line in the cache script.
    std::string Source() const;
    bool InArchive() const { return !File.empty() && File[0] == '@'; }
};

// The entries of a catalogue text, in order, at most MaxTiles: later entries are ignored.
// Fields are not trimmed; a line with one "," uses its second field as file and attributes, a
// line without "," is name, file and attributes at once.
std::vector<CatalogueEntry> ParseCatalogue(std::string_view text);

// The tiles of the catalogue in `folder` (here when empty) with their names and attributes but
// no pictures: all a map check needs, without opening a tile file or writing the cache.
// Throws IoError when the catalogue cannot be read.
std::unique_ptr<TileTable> CatalogueNames(const std::string& folder);

// Local time packed the MS-DOS way: date in the high 16 bits, time (2-second steps) in the low.
// -1 for a time outside the years 1980..2107, which the packed form cannot hold.
int32_t PackDosDateTime(const std::tm& local);
// The archive's last-write time in that form; -1 when the file cannot be examined.
int32_t ArchiveAge(const std::string& archive);

// The script as the cache writer lays it out, CR LF after every line.
std::string CacheScriptText(int32_t age, const std::vector<std::string>& sources);
// True when the script's name lines equal `expected` one for one (exact, case-sensitive) and no
// "#chngd" line holds an age other than `age`. Empty lines are skipped; a script without a
// "#chngd" line passes the age test.
bool CacheScriptMatches(std::string_view script, const std::vector<std::string>& expected,
                        int32_t age);

// Reports the label of each file while it loads: its name followed by one blank.
using LoadLabel = std::function<void(const std::string& label)>;

struct CatalogueOptions {
    std::string Folder;                  // where the catalogue, cache and temp.t24 live; "" = here
    std::string Archive = "quoxel.grpa"; // relative to Folder unless absolute
    LoadLabel Label;                     // may be empty
};

enum class TilesFrom { Cache, Files };

// Loads the catalogue into table (from tile 1; TileCount restarts at 0, tile 0 is left alone),
// taking pixels from the cache when it is valid and from the tile files otherwise, then rewrites
// both cache files atomically (a file that already holds the right bytes is left untouched).
// Throws IoError for a missing catalogue, a missing or short tile file, a data file shorter than
// the catalogue needs, or a cache that cannot be written. A tile of the archive that cannot be
// read is the archive's fault: the error names the archive and the entry.
TilesFrom LoadGraphics(TileTable& table, const CatalogueOptions& options = {});

// The steps of LoadGraphics, for callers that need them apart. Paths are relative to Folder.
struct CatalogueLoad {
    explicit CatalogueLoad(CatalogueOptions options);
    std::vector<CatalogueEntry> ReadEntries() const; // throws IoError when the catalogue is missing
    bool CacheValid(const std::vector<CatalogueEntry>& entries, int32_t age) const;
    void FromCache(TileTable& table, const std::vector<CatalogueEntry>& entries) const;
    void FromFiles(TileTable& table, const std::vector<CatalogueEntry>& entries) const;
    void WriteCache(const TileTable& table, int32_t age) const; // skips files already right
    std::string Path(const std::string& name) const;

    CatalogueOptions Options;
};

} // namespace core
