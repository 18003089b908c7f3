#include "engine/fielddraw.h"

#include "engine/state.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr int TileSide = core::TileSide;

// Tile record 0 is transparent throughout, so a missing layer reads as see-through.
const core::TTile& TileOrBlank(const core::TileTable& tiles, uint32_t number) {
    const core::TTile* t = tiles.Get(number);
    return t ? *t : tiles.Tiles[0];
}

} // namespace

int TileSizeFor(int surfaceWidth, int surfaceHeight) {
    const int fieldHeight = surfaceHeight - TitleHeight - StatusHeight;
    const int t =
        std::min({surfaceWidth / core::FieldColumns, fieldHeight / core::FieldRows, MaxTileSize});
    return std::max(t, 1);
}

std::unique_ptr<core::TileTable> ScaledTiles(const core::TileTable& tiles, int size) {
    auto scaled = std::make_unique<core::TileTable>(tiles);
    if (size < 1 || size >= TileSide) return scaled;
    for (int n = 1; n <= tiles.TileCount; ++n) {
        const auto& from = tiles.Tiles[size_t(n)].Pixels;
        auto& to = scaled->Tiles[size_t(n)].Pixels;
        for (int c = 1; c <= TileSide; ++c) {
            // round(size * c / 13); no halves occur below 13.
            const int dc = (2 * size * c + TileSide) / (2 * TileSide);
            if (dc < 1) continue; // small sizes round the first pixels to 0: dropped
            for (int r = 1; r <= TileSide; ++r) {
                const int dr = (2 * size * r + TileSide) / (2 * TileSide);
                if (dr < 1) continue;
                to[size_t((dc - 1) * TileSide + dr - 1)] = from[size_t((c - 1) * TileSide + r - 1)];
            }
        }
    }
    return scaled;
}

void DrawCellLayers(Surface& surface, const core::TileTable& tiles, const core::TCell& cell, int px,
                    int py, int size) {
    const core::TTile& cover = TileOrBlank(tiles, cell.Cover);
    const core::TTile& builds = TileOrBlank(tiles, cell.Builds);
    const core::TTile& ground = TileOrBlank(tiles, cell.Ground);
    size = std::clamp(size, 1, TileSide);
    for (int i = 0; i < size; ++i) {
        const size_t col = size_t(i * TileSide);
        for (int j = 0; j < size; ++j) {
            uint32_t colour = cover.Pixels[col + size_t(j)];
            if (colour == core::TransparentColour) colour = builds.Pixels[col + size_t(j)];
            if (colour == core::TransparentColour) colour = ground.Pixels[col + size_t(j)];
            if (colour == core::TransparentColour) colour = Black;
            surface.SetPixel(px + i, py + j, colour);
        }
    }
}

void DrawField(Surface& surface, const core::TileTable& tiles, const core::CellGrid& cells,
               int size, int top) {
    // A small open-addressed table finds the first cell of each combination of layers without a
    // quadratic scan; it has room for every cell of the field.
    constexpr size_t Slots = 4096;
    static thread_local std::array<uint64_t, Slots> keys;
    static thread_local std::array<uint16_t, Slots> firsts;
    keys.fill(~uint64_t(0));
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = cells[size_t(x)][size_t(y)];
            const uint64_t layers =
                (uint64_t(c.Ground) << 32) | (uint64_t(c.Builds) << 16) | uint64_t(c.Cover);
            size_t slot = size_t((layers * 0x9E3779B97F4A7C15ull) >> 52);
            while (keys[slot] != layers && keys[slot] != ~uint64_t(0))
                slot = (slot + 1) % Slots;
            if (keys[slot] != layers) {
                keys[slot] = layers;
                firsts[slot] = uint16_t((x << 6) | y);
                DrawCellLayers(surface, tiles, c, CellLeft(x, size), CellTop(y, size, top), size);
            } else {
                const int fx = firsts[slot] >> 6, fy = firsts[slot] & 63;
                surface.CopyRect(CellLeft(fx, size), CellTop(fy, size, top), size, size,
                                 CellLeft(x, size), CellTop(y, size, top));
            }
        }
}

} // namespace engine
