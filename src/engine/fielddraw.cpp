/*
 * Turns field cells into pixels on a surface, from pictures stored column by column. DrawField
 * packs each cell's three layers into a look and passes the list to DrawEachLookOnce, which calls
 * back into DrawCellLayers for the first cell of a look and copies the finished square to the
 * others. Scaled drawing expects a table already reduced by ScaledTiles to the same size, while
 * overlaid drawing scales for itself with the same rounding. The grouping tables are kept per
 * thread between calls, so a draw callback must not start another grouped drawing.
 */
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

// round(size * c / 13) for c = 1..13: where picture pixel c lands at cell size `size`. Below 13
// no halves occur (13 is prime), so integer rounding matches.
int ScaledOffset(int size, int c) {
    // Adding half the divisor before dividing rounds to nearest: size 10 sends c = 2 and c = 3 to
    // 53 / 26 = 2 and 73 / 26 = 2, and size 6 sends c = 1 to 25 / 26 = 0.
    return (2 * size * c + TileSide) / (2 * TileSide);
}

void DrawScaled(Surface& surface, std::span<const Picture* const> layers, int px, int py,
                int size) {
    for (int i = 0; i < size; ++i) {
        const size_t col = size_t(i * TileSide);
        for (int j = 0; j < size; ++j) {
            uint32_t colour = Black;
            // Goes from the top layer down and stops at the first opaque pixel; the decrement sits
            // in the test so that layer 0 is still visited with an unsigned index.
            for (size_t l = layers.size(); l-- > 0;) {
                const uint32_t p =
                    layers[l] ? (*layers[l])[col + size_t(j)] : core::TransparentColour;
                if (p != core::TransparentColour) {
                    colour = p;
                    break;
                }
            }
            surface.SetPixel(px + i, py + j, colour);
        }
    }
}

void DrawOverlaid(Surface& surface, std::span<const Picture* const> layers, int px, int py,
                  int size) {
    // The square with a margin of one pixel left and above, for the pixels that round to 0;
    // each spot keeps the last pixel that is not see-through, and only those are set.
    constexpr int Side = TileSide + 1;
    // Both indices run 0..size, so size 13 reaches 13 * 14 + 13 = 195, the last of the 196 spots.
    // The clamp in DrawCellPictures keeps larger sizes out.
    std::array<uint32_t, Side * Side> square;
    square.fill(core::TransparentColour);
    std::array<int, TileSide + 1> at{};
    for (int c = 1; c <= TileSide; ++c)
        at[size_t(c)] = ScaledOffset(size, c);
    for (const Picture* layer : layers) {
        if (!layer) continue;
        for (int c = 1; c <= TileSide; ++c)
            for (int r = 1; r <= TileSide; ++r) {
                const uint32_t p = (*layer)[size_t((c - 1) * TileSide + r - 1)];
                if (p != core::TransparentColour)
                    square[size_t(at[size_t(c)] * Side + at[size_t(r)])] = p;
            }
    }
    // Spot 0 is the margin, hence the shift back by one: at size 6 picture column 1 lands on px -
    // 1 and column 13 on px + 5.
    for (int a = 0; a <= size; ++a)
        for (int b = 0; b <= size; ++b) {
            const uint32_t p = square[size_t(a * Side + b)];
            if (p != core::TransparentColour) surface.SetPixel(px + a - 1, py + b - 1, p);
        }
}

} // namespace

int TileSizeFor(int surfaceWidth, int surfaceHeight) {
    // A surface lower than the two strips gives a negative height here, which the final max turns
    // into size 1. At 640 x 480, 640 / 61 and 418 / 41 both give 10.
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
            const int dc = ScaledOffset(size, c);
            if (dc < 1) continue; // small sizes round the first pixels to 0: dropped
            for (int r = 1; r <= TileSide; ++r) {
                const int dr = ScaledOffset(size, r);
                if (dr < 1) continue;
                // The stride stays TileSide even in a reduced picture, because DrawScaled steps by
                // TileSide from one column to the next.
                to[size_t((dc - 1) * TileSide + dr - 1)] = from[size_t((c - 1) * TileSide + r - 1)];
            }
        }
    }
    return scaled;
}

void DrawCellPictures(Surface& surface, std::span<const Picture* const> layers, int px, int py,
                      int size, CellMapping mapping) {
    size = std::clamp(size, 1, TileSide);
    if (mapping == CellMapping::Scaled)
        DrawScaled(surface, layers, px, py, size);
    else
        DrawOverlaid(surface, layers, px, py, size);
}

void DrawCellLayers(Surface& surface, const core::TileTable& tiles, const core::TCell& cell, int px,
                    int py, int size) {
    const Picture* layers[] = {&TileOrBlank(tiles, cell.Ground).Pixels,
                               &TileOrBlank(tiles, cell.Builds).Pixels,
                               &TileOrBlank(tiles, cell.Cover).Pixels};
    DrawCellPictures(surface, layers, px, py, size, CellMapping::Scaled);
}

void DrawEachLookOnce(Surface& surface, std::span<const CellLook> cells, int size, int top,
                      const std::function<void(int x, int y)>& draw,
                      const std::function<void(int x)>& columnDone) {
    // The cells of each look in order, found through a small open-addressed table instead of a
    // scan of all cells per look: numbered looks, then their members gathered by counting.
    const size_t n = cells.size();
    // A power of two lets a mask replace the remainder, and at least 2 * n slots leave half the
    // table free, so every probe ends at a match or an empty slot. The 2501 cells of a field take
    // 8192 slots.
    size_t slots = 64;
    while (slots < 2 * n)
        slots *= 2;
    static thread_local std::vector<uint64_t> keys;
    static thread_local std::vector<uint32_t> slotLook, cellLook, starts, filled, members;
    static thread_local std::vector<uint8_t> used, done;
    keys.resize(slots);
    slotLook.resize(slots);
    used.assign(slots, 0);
    cellLook.resize(n);
    members.resize(n);
    done.assign(n, 0);
    filled.clear();
    for (size_t i = 0; i < n; ++i) {
        size_t slot = size_t((cells[i].look * 0x9E3779B97F4A7C15ull) >> 40) & (slots - 1);
        while (used[slot] && keys[slot] != cells[i].look)
            slot = (slot + 1) & (slots - 1);
        if (!used[slot]) {
            used[slot] = 1;
            keys[slot] = cells[i].look;
            slotLook[slot] = uint32_t(filled.size());
            filled.push_back(0);
        }
        cellLook[i] = slotLook[slot];
        ++filled[cellLook[i]];
    }
    starts.resize(filled.size());
    // Turns counts into first positions: counts 3, 1, 2 give starts 0, 3, 4. Each count is then
    // zeroed to serve as the next loop's write cursor, which brings it back to the full count.
    for (size_t l = 0, sum = 0; l < filled.size(); ++l) {
        starts[l] = uint32_t(sum);
        sum += filled[l];
        filled[l] = 0;
    }
    for (size_t i = 0; i < n; ++i)
        members[starts[cellLook[i]] + filled[cellLook[i]]++] = uint32_t(i);
    for (size_t i = 0; i < n; ++i) {
        const CellLook& c = cells[i];
        // Members are stored in input order, so the first cell of a look is drawn before anything
        // is copied from it. Its own entry is marked done without a copy.
        if (!done[i]) {
            draw(c.x, c.y);
            const uint32_t l = cellLook[i];
            for (uint32_t m = starts[l]; m < starts[l] + filled[l]; ++m) {
                const CellLook& to = cells[members[m]];
                if (done[members[m]]) continue;
                done[members[m]] = 1;
                if (to.x == c.x && to.y == c.y) continue;
                surface.CopyRect(CellLeft(c.x, size), CellTop(c.y, size, top), size, size,
                                 CellLeft(to.x, size), CellTop(to.y, size, top));
            }
        }
        // Runs for cells filled by a copy too; by now every cell of this run shows its square.
        // With x values 1, 1, 2 it is called after the second and third cells.
        if (columnDone && (i + 1 == n || cells[i + 1].x != c.x)) columnDone(c.x);
    }
}

void DrawTitleStrip(Surface& surface, const std::string& text) {
    Font font;
    font.fixedPitch = true;
    const int w = surface.Width();
    const int title = w / 2 - surface.TextWidth("QUOXEL", font) / 2;
    surface.Text(title, 1, "QUOXEL", font, TitleRed);
    // A long path or name is cut short of the title rather than written across it.
    std::string shown = text;
    // Bytes are dropped from the end until 4 pixels stay free before the title; if the title
    // starts below 4, nothing of the text is left.
    while (!shown.empty() && surface.TextWidth(shown, font) > title - 4)
        shown.pop_back();
    surface.Text(0, 1, shown, font, TitleRed);
}

void DrawField(Surface& surface, const core::TileTable& tiles, const core::CellGrid& cells,
               int size, int top) {
    static thread_local std::vector<CellLook> looks;
    looks.clear();
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = cells[size_t(x)][size_t(y)];
            // The Occupant is not part of the look, so worms do not affect this drawing. Layers 2,
            // 0 and 5 give the look 0x200000005.
            looks.push_back({int8_t(x), int8_t(y),
                             (uint64_t(c.Ground) << 32) | (uint64_t(c.Builds) << 16) | c.Cover});
        }
    DrawEachLookOnce(surface, looks, size, top, [&](int x, int y) {
        DrawCellLayers(surface, tiles, cells[size_t(x)][size_t(y)], CellLeft(x, size),
                       CellTop(y, size, top), size);
    });
}

} // namespace engine
