#pragma once
// "tilesatt.dat": a record of every loaded tile's attributes for the level author.
// Three CR LF lines: a header, each tile's value as its digit count followed by the value, and
// "#t_" with the sum of the values.
#include "core/tiles.h"

#include <cstdint>
#include <string>

namespace core {

// Kill + 10 NoCtrl + 100 Push + 1000 Float + 10000 Switch.
int32_t TileAttributeValue(const TTile& tile);
// The file's text for tiles 1..TileCount.
std::string TileAttributesText(const TileTable& table);
// Writes that text all-or-nothing; throws IoError.
void WriteTileAttributes(const std::string& path, const TileTable& table);

} // namespace core
