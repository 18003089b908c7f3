#pragma once
// Shared by the two map reader fuzz targets: a small catalogue and a field whose border
// (row 0 and 42, column 0 and 62, the trigger cell (62, 42)) must survive any input.
#include "core/mapfile.h"

#include <memory>

namespace mapfuzz {

inline const core::TileTable& Tiles() {
    static const std::unique_ptr<core::TileTable> tiles = [] {
        auto t = std::make_unique<core::TileTable>();
        const char* names[] = {"block000", "grass000", "lava", "water",
                               "coin1",    "stone",    "ice",  "---"};
        for (const char* n : names)
            t->Tiles[++t->TileCount].Name = n;
        return t;
    }();
    return *tiles;
}

inline core::TCell Sentinel() {
    core::TCell c;
    c.HT = c.LT = c.ST = 0xBEEF;
    c.Sprite = c.Ground = c.Builds = c.Cover = 0xBEEF;
    c.Mark = c.Occupant = 0xEE;
    return c;
}

inline void CheckBorder(const core::CellGrid& cells) {
    for (size_t x = 0; x < cells.size(); ++x)
        for (size_t y = 0; y < cells[x].size(); ++y)
            if (!core::InField(int(x), int(y)) && !(cells[x][y] == Sentinel())) __builtin_trap();
}

inline void ReadOverSentinels(const uint8_t* data, size_t size, core::MapReader reader) {
    auto cells = std::make_unique<core::CellGrid>();
    for (auto& column : *cells)
        column.fill(Sentinel());
    std::string name;
    core::ReadMapText(std::string_view(reinterpret_cast<const char*>(data), size), Tiles(), *cells,
                      name, reader);
    CheckBorder(*cells);
    if (name.size() > core::MapNameLength) __builtin_trap();
}

} // namespace mapfuzz
