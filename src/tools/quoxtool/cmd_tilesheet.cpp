// A contact sheet of catalogue tiles: every tile whose name starts with one of the prefixes, in
// catalogue order, enlarged so a family can be judged side by side.
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/png.h"
#include "core/text.h"
#include "core/tiles.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quoxtool {
namespace {

// The top byte is 0, as in the tile colours drawn over it.
constexpr uint32_t Background = 0x00302828; // dark, so see-through pixels and gaps show
// Pixels between neighbouring tiles and around the sheet's edge.
constexpr int Gap = 2;

// Takes the whole argument list, so the search starts at 1 to pass over the output file. Case is
// ignored and the match must be at the start: "path" finds "PATH01" but not "footpath".
bool Wanted(const std::string& name, const Args& prefixes) {
    const std::string upper = core::UpCaseStr(name);
    for (size_t i = 1; i < prefixes.size(); ++i)
        if (upper.rfind(core::UpCaseStr(prefixes[i]), 0) == 0) return true;
    return false;
}

int Run(const Parsed& p) {
    const Args& args = p.args;
    const int scale = p.Int("--scale");
    const int columns = p.Int("--columns");

    auto tiles = std::make_unique<core::TileTable>();
    core::CatalogueOptions options;
    options.Folder = p.Value("--data");
    core::LoadGraphics(*tiles, options);
    // These point into the table, which must stay alive and unchanged until the sheet is drawn.
    std::vector<const core::TTile*> chosen;
    // Tiles count from 1, and TileCount itself is a valid index.
    for (int t = 1; t <= tiles->TileCount; ++t)
        if (Wanted(tiles->Tiles[size_t(t)].Name, args)) chosen.push_back(&tiles->Tiles[size_t(t)]);
    // Past this point there is at least one tile, so the sheet has at least one row and column.
    if (chosen.empty()) throw Failure("no tile of the catalogue starts with the prefixes given");

    const int side = core::TileSide * scale;
    // The sheet is no wider than its tiles need, and the row count rounds up: 10 tiles in 8
    // columns give 8 across and (10 + 7) / 8 = 2 down.
    const int across = std::min(columns, int(chosen.size()));
    const int down = (int(chosen.size()) + columns - 1) / columns;
    // One leading gap, then a gap after each tile: 3 tiles with a side of 40 make 2 + 3 * 42 = 128
    // pixels.
    const int width = Gap + across * (side + Gap), height = Gap + down * (side + Gap);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), Background);
    for (size_t i = 0; i < chosen.size(); ++i) {
        // Tile 9 in 8 columns lands in column 1 of row 1, counted from 0.
        const int left = Gap + int(i) % columns * (side + Gap);
        const int top = Gap + int(i) / columns * (side + Gap);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Integer division repeats each tile pixel in a scale by scale block: at scale 4,
                // x from 0 to 3 reads column 0.
                const uint32_t c = chosen[i]->Pixel(x / scale, y / scale);
                if (c != core::TransparentColour)
                    pixels[size_t(top + y) * size_t(width) + size_t(left + x)] = c;
            }
    }
    core::WritePng(args[0], width, height, pixels);
    return 0;
}

// The lower bounds of 1 on scale and columns keep the divisions in Run from dividing by zero.
Registrar reg({"tilesheet",
               "a contact sheet of the catalogue's tiles whose names start with given prefixes",
               {{"OUT.png", "the picture to write"},
                {"PREFIX", "names to include, such as path or shore", true}},
               {{"--data", "DIR", "the data folder (default: here)"},
                {"--scale", "N", "pixels per tile pixel", "4", NumberIn(1, 16)},
                {"--columns", "N", "tiles in a row", "8", NumberIn(1, 64)}},
               "quoxtool tilesheet --data build/data docs/tiles-path.png path",
               Run});

} // namespace
} // namespace quoxtool
