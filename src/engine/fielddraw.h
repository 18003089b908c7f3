#pragma once
// The play field's look, without a game: the geometry of a field on a surface, tile pictures
// scaled to a cell's size, the drawing of cells and whole fields from a tile table, and the
// title strip of a slide. The game, the menu's slides, the map editor and `quoxtool render` all
// draw through these.
#include "core/field.h"
#include "core/tiles.h"
#include "engine/surface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The surface above the field holds the title strip; below it, the players' status lines.
constexpr int TitleHeight = 17;
constexpr int StatusHeight = 45;
constexpr int MaxTileSize = core::TileSide;

// The cell size that fits the 61 x 41 cells onto a surface of this size between the title strip
// and the status lines: 1..13 pixels, however small the surface.
int TileSizeFor(int surfaceWidth, int surfaceHeight);

// A copy of `tiles` whose pictures are scaled to `size` x `size` pixels (1..13), kept in the top
// left corner of each 13 x 13 picture: pixel (c, r), counted from 1, lands on
// (round(size * c / 13), round(size * r / 13)); where several land on one pixel the last one
// wins, pixels that land on 0 are dropped and the rest of the picture keeps its old pixels.
// Names and attributes are copied as they are. `tiles` is not changed.
std::unique_ptr<core::TileTable> ScaledTiles(const core::TileTable& tiles, int size);

// A 13 x 13 picture of a tile or sprite, column by column.
using Picture = std::array<uint32_t, core::TilePixels>;

// How a cell's pictures land on its square of `size` x `size` pixels (1..13).
enum class CellMapping {
    // The game's: the pictures come scaled to `size` already (ScaledTiles); each pixel (i, j) of
    // the square is the topmost picture's pixel (i, j) that is not see-through, black where none
    // is, so the whole square is written and nothing outside it.
    Scaled,
    // The editor's: picture pixel (c, r), counted from 1, lands on square pixel
    // (round(size * c / 13) - 1, round(size * r / 13) - 1); a later picture or pixel landing on
    // the same spot overwrites an earlier one, and see-through pixels leave what the surface
    // showed. Below size 7 the first column and row land just left of and above the square.
    Overlaid,
};

// The pictures `layers`, bottom first (nullptr: none), on the square whose top-left corner is
// (px, py), as `mapping` places them.
void DrawCellPictures(Surface& surface, std::span<const Picture* const> layers, int px, int py,
                      int size, CellMapping mapping);

// One cell's three layers on the square of `size` pixels whose top-left corner is (px, py):
// Cover over Builds over Ground, black where all three are see-through. `tiles` holds pictures
// already scaled to `size` (ScaledTiles, or the table itself at 13); a layer of 0 or above
// TileCount is no tile.
void DrawCellLayers(Surface& surface, const core::TileTable& tiles, const core::TCell& cell, int px,
                    int py, int size);

// The top-left pixel of field cell (x, y), 1-based, when the field starts at row `top`.
inline int CellLeft(int x, int size) {
    return (x - 1) * size;
}
inline int CellTop(int y, int size, int top = TitleHeight) {
    return (y - 1) * size + top;
}

// A field cell and what it looks like: cells with equal looks draw the same square.
struct CellLook {
    int8_t x = 0;
    int8_t y = 0;
    uint64_t look = 0;
};

// Draws each distinct look of `cells` once and copies its square to the other cells of that
// look: in the order given, a cell not yet done is drawn by `draw` and its square at once
// copied with CopyRect to every later cell of the same look. `columnDone` (if any) is called
// with x after the last cell of each run of cells in one column. Cells are (x, y) squares of
// `size` pixels below row `top`.
void DrawEachLookOnce(Surface& surface, std::span<const CellLook> cells, int size, int top,
                      const std::function<void(int x, int y)>& draw,
                      const std::function<void(int x)>& columnDone = nullptr);

// The title strip of a field: "QUOXEL" in the middle and `text` at the left, in the title's
// red, `text` cut short of the title. Draws only the letters; the strip is cleared by whoever
// clears the surface.
void DrawTitleStrip(Surface& surface, const std::string& text);

// Every cell of the field, x 1..61 and y 1..41, with its top-left corner at (0, top). Each
// distinct combination of layers is drawn once and copied to its other cells with CopyRect, so
// the surface must be able to copy within itself. Repaints nothing.
void DrawField(Surface& surface, const core::TileTable& tiles, const core::CellGrid& cells,
               int size, int top = TitleHeight);

} // namespace engine
