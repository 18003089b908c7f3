#pragma once
// The play field's look, without a game: the geometry of a field on a surface, tile pictures
// scaled to a cell's size, and the drawing of cells and whole fields from a tile table. The game
// draws through these, and so do the map editor and `quoxtool render`.
#include "core/field.h"
#include "core/tiles.h"
#include "engine/surface.h"

#include <memory>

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

// Every cell of the field, x 1..61 and y 1..41, with its top-left corner at (0, top). Each
// distinct combination of layers is drawn once and copied to its other cells with CopyRect, so
// the surface must be able to copy within itself. Repaints nothing.
void DrawField(Surface& surface, const core::TileTable& tiles, const core::CellGrid& cells,
               int size, int top = TitleHeight);

} // namespace engine
