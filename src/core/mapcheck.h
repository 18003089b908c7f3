#pragma once
// Structural faults of a map that the game would not report itself: missing worm starts, no
// room behind a start, unusable fixed coin places, tags the rules cannot use and trailer tracks
// that run off the field. Used by "quoxtool check" before a level goes into the archive.
#include "core/field.h"
#include "core/tiles.h"

#include <string>
#include <string_view>
#include <vector>

namespace core {

struct MapFinding {
    int X = 0; // the cell at fault; 0, 0 for a fault of the whole map (a missing cell)
    int Y = 0;
    std::string Message;
    bool operator==(const MapFinding&) const = default;
};

// The faults of a field as the game would read it, in search order (x outside, y inside),
// whole-map faults first. Empty for a sound map. Looks only at x 1..61, y 1..41.
std::vector<MapFinding> CheckMap(const CellGrid& cells, const TileTable& tiles);

// Reads a map's text with the game's reader over an empty field and checks it. A map whose
// layout is damaged (MapLayoutFault) gives that one whole-map finding instead.
std::vector<MapFinding> CheckMapText(std::string_view bytes, const TileTable& tiles);

// "FILE: x,y: message", or "FILE: message" for a whole-map fault.
std::string FindingLine(std::string_view file, const MapFinding& finding);

} // namespace core
