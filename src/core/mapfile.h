#pragma once
// The ".qmf" map file: a line-oriented text with its own table of tile names, so a map
// survives a reordering of the graphics catalogue.
#include "core/field.h"
#include "core/tiles.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

// The editor keeps lines as stored; the game trims every line, upper-cases it outside sprite
// entries, empties the map name at every line outside a section and takes any MAP_DATA line
// holding an "L" as a line repeat.
enum class MapReader { Editor, Game };

constexpr size_t MapNameLength = 20;

// Reads a map's text over `cells` and `mapName`, changing only what the file's sections set:
// layers of the cells the column lines reach, sprites and tags (all sprites cleared first when
// a sprite section is present), the name. Never writes outside x 1..61, y 1..41 and never throws:
// columns beyond 61, cells beyond 41, sprite entries that are short or out of range are skipped,
// and local indices the reindex table does not set read as tile 0.
void ReadMapText(std::string_view bytes, const TileTable& tiles, CellGrid& cells,
                 std::string& mapName, MapReader variant);

// ReadMapText over a file's bytes. Throws IoError when the file cannot be read.
void ReadMapFile(const std::string& path, const TileTable& tiles, CellGrid& cells,
                 std::string& mapName, MapReader variant);

// The first fault in the layout of a map's text, "" for a map whose sections all open and close
// in the writer's order: an optional header, REINDEX_TABLE..REINDEX_TABLE_END, MAP_DATA with
// exactly 61 columns of 41 cells..MAP_DATA_END, SPRITE_DATA..SPRITE_DATA_END, then MAP_NAME and
// the name line (a file may end before MAP_NAME). Empty and comment lines may stand between
// sections. A last line without its line end counts as cut off. The fault reads as the reason
// after a file name: "ends inside MAP_DATA at column 31", "line 4: MAP_DATA expected".
// Never throws.
std::string MapLayoutFault(std::string_view bytes);

// The editor's strict reading: the file's layout is checked first, and a map with any fault is
// refused with IoError(path, fault) before `cells` or `mapName` change. Also throws IoError when
// the file cannot be read.
void ReadWholeMapFile(const std::string& path, const TileTable& tiles, CellGrid& cells,
                      std::string& mapName);

// The map as the editor saves it, byte for byte (CR LF after every line). Layer values above
// the loaded tile count are written as 0. Throws MapTooLarge when the layers use more than
// 1000 distinct tiles (three-digit local indices cannot hold them).
std::string MapText(const CellGrid& cells, const TileTable& tiles, std::string_view mapName);

// MapText written through AtomicFile: on any failure the old file is left intact.
void WriteMapFile(const std::string& path, const CellGrid& cells, const TileTable& tiles,
                  std::string_view mapName);

class MapTooLarge : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace core
