// The field and its drawing: filling cells by tile name, painting, and the cell-by-cell pixel
// mapping of the picture.
#include "core/text.h"
#include "editor/internal.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace editor {

using detail::Cell;

namespace {

// Pixel offsets round(TileSize * i / 13) for i = 1..13. TileSize / 13 never gives a half here
// (13 is prime and TileSize < 13 below the full size), so integer rounding matches.
std::array<int, 14> Offsets(const EditorState& s) {
    std::array<int, 14> o{};
    for (int i = 1; i <= 13; ++i)
        o[size_t(i)] = (2 * s.TileSize * i + 13) / 26;
    return o;
}

void DrawPixels(const EditorState& s, engine::Surface& canvas, int left, int top,
                const std::array<uint32_t, core::TilePixels>& pixels) {
    const auto o = Offsets(s);
    for (int i = 1; i <= 13; ++i)
        for (int j = 1; j <= 13; ++j) {
            const uint32_t colour = pixels[size_t((i - 1) * 13 + j - 1)];
            if (colour == core::TransparentColour) continue;
            canvas.SetPixel(left + o[size_t(i)] - 1, top + o[size_t(j)] + 16, colour);
        }
}

void CopyCellSquare(EditorState& s, int sx, int sy, int dx, int dy) {
    const int t = s.TileSize;
    s.GroundImg->CopyRect((sx - 1) * t, TopStrip + (sy - 1) * t, t, t, (dx - 1) * t,
                          TopStrip + (dy - 1) * t);
}

} // namespace

void LoadTilesAndSprites(EditorState& s, const core::CatalogueOptions& options) {
    core::LoadGraphics(*s.Tiles, options);
    core::LoadSprites(*s.Sprites, options);
}

uint16_t FindTile(const EditorState& s, std::string_view name) {
    return core::FindTileByName(*s.Tiles, name);
}

void FillField(EditorState& s, std::string_view ground, std::string_view builds,
               std::string_view cover) {
    const uint16_t g = FindTile(s, ground), b = FindTile(s, builds), c = FindTile(s, cover);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell& cell = Cell(s, x, y);
            cell.HT = cell.LT = cell.ST = cell.Sprite = 0;
            cell.Ground = g;
            cell.Builds = b;
            cell.Cover = c;
        }
}

void SetFrameCells(EditorState& s, std::string_view ground, std::string_view builds,
                   std::string_view cover, int x1, int y1, int x2, int y2) {
    const uint16_t g = FindTile(s, ground), b = FindTile(s, builds), c = FindTile(s, cover);
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) {
            if (x != x1 && x != x2 && y != y1 && y != y2) continue;
            if (!core::InField(x, y)) continue;
            core::TCell& cell = Cell(s, x, y);
            cell.Ground = g;
            cell.Builds = b;
            cell.Cover = c;
        }
}

void PaintCell(EditorState& s, int x, int y) {
    if (!core::InField(x, y)) return;
    core::TCell& c = Cell(s, x, y);
    bool changed = false;
    auto put = [&](bool on, uint16_t& layer, uint16_t value) {
        if (on && layer != value) {
            layer = value;
            changed = true;
        }
    };
    put(s.PaintGround, c.Ground, s.CurrentGround);
    put(s.PaintBuilds, c.Builds, s.CurrentBuilds);
    put(s.PaintCover, c.Cover, s.CurrentCover);
    if (changed) DrawEditCell(s, x, y);
}

void DrawTileAt(const EditorState& s, engine::Surface& canvas, int left, int top, uint32_t tile) {
    if (const core::TTile* t = s.Tiles->Get(tile)) DrawPixels(s, canvas, left, top, t->Pixels);
}

void DrawSpriteAt(const EditorState& s, engine::Surface& canvas, int left, int top,
                  uint32_t sprite) {
    if (const core::TSpriteImage* p = s.Sprites->Get(sprite))
        DrawPixels(s, canvas, left, top, p->Pixels);
}

void DrawEditCell(EditorState& s, int x, int y) {
    if (!core::InField(x, y) || !s.GroundImg) return;
    const core::TCell& c = Cell(s, x, y);
    const int left = (x - 1) * s.TileSize, top = (y - 1) * s.TileSize;
    DrawTileAt(s, *s.GroundImg, left, top, c.Ground);
    DrawTileAt(s, *s.GroundImg, left, top, c.Builds);
    DrawTileAt(s, *s.GroundImg, left, top, c.Cover);
    DrawSpriteAt(s, *s.GroundImg, left, top, c.Sprite);
}

void ClearMarks(EditorState& s, int x1, int y1, int x2, int y2) {
    for (int x = std::max(x1, 1); x <= std::min(x2, core::FieldColumns); ++x)
        for (int y = std::max(y1, 1); y <= std::min(y2, core::FieldRows); ++y)
            Cell(s, x, y).Mark = 0;
}

void CopyIdenticalCells(EditorState& s, int sx, int sy, int x1, int y1, int x2, int y2) {
    if (!core::InField(sx, sy) || !s.GroundImg) return;
    const core::TCell source = Cell(s, sx, sy);
    for (int x = std::max(x1, 1); x <= std::min(x2, core::FieldColumns); ++x)
        for (int y = std::max(y1, 1); y <= std::min(y2, core::FieldRows); ++y) {
            core::TCell& c = Cell(s, x, y);
            if (c.Mark != 0 || !detail::SameLook(c, source)) continue;
            if (x != sx || y != sy) CopyCellSquare(s, sx, sy, x, y);
            c.Mark = 1;
        }
}

void RedrawRegion(EditorState& s, int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, core::FieldColumns);
    y2 = std::min(y2, core::FieldRows);
    if (!s.GroundImg || x1 > x2 || y1 > y2) return;
    ClearMarks(s, x1, y1, x2, y2);
    // The cells of each look, in search order: copying to them right after the first one is
    // drawn is what CopyIdenticalCells does, without scanning the region once per look. A small
    // open-addressed table numbers the looks; it has room for every cell of the field.
    constexpr int Cells = core::FieldColumns * core::FieldRows;
    constexpr size_t Slots = 8192;
    static thread_local std::array<uint64_t, Slots> keys;
    static thread_local std::array<uint16_t, Slots> slotLook;
    static thread_local std::array<bool, Slots> used;
    static thread_local std::array<uint16_t, Cells> cellLook, members, starts, filled;
    used.fill(false);
    const int h = y2 - y1 + 1;
    int looks = 0, n = 0;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y, ++n) {
            const uint64_t key = detail::LookKey(Cell(s, x, y));
            size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> 51);
            while (used[slot] && keys[slot] != key)
                slot = (slot + 1) % Slots;
            if (!used[slot]) {
                used[slot] = true;
                keys[slot] = key;
                slotLook[slot] = uint16_t(looks);
                filled[size_t(looks++)] = 0;
            }
            cellLook[size_t(n)] = slotLook[slot];
            ++filled[cellLook[size_t(n)]];
        }
    for (int l = 0, sum = 0; l < looks; ++l) {
        starts[size_t(l)] = uint16_t(sum);
        sum += filled[size_t(l)];
        filled[size_t(l)] = 0;
    }
    for (int i = 0; i < n; ++i) {
        const uint16_t l = cellLook[size_t(i)];
        members[size_t(starts[l] + filled[l]++)] = uint16_t(i);
    }
    for (int x = x1, i = 0; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y, ++i) {
            if (Cell(s, x, y).Mark != 0) continue;
            DrawEditCell(s, x, y);
            const uint16_t l = cellLook[size_t(i)];
            for (int m = starts[l]; m < starts[l] + filled[l]; ++m) {
                const int px = x1 + members[size_t(m)] / h, py = y1 + members[size_t(m)] % h;
                core::TCell& c = Cell(s, px, py);
                if (c.Mark != 0) continue;
                if (px != x || py != y) CopyCellSquare(s, x, y, px, py);
                c.Mark = 1;
            }
        }
        s.GroundImg->Repaint();
    }
}

void RedrawEditField(EditorState& s) {
    RedrawRegion(s, 1, 1, core::FieldColumns, core::FieldRows);
}

void DrawCellFrame(EditorState& s, int x, int y) {
    if (!core::InField(x, y) || !s.GroundImg) return;
    const int t = s.TileSize;
    const int l = (x - 1) * t, r = x * t - 1, top = TopStrip + (y - 1) * t, b = 16 + y * t;
    engine::Surface& g = *s.GroundImg;
    g.Line(l, b, l, top, White);
    g.Line(l, top, r, top, White);
    g.Line(r, top, r, b, Black);
    g.Line(r, b, l, b, Black);
}

void detail::RedrawCells(EditorState& s, const std::vector<CellPos>& cells) {
    if (!s.GroundImg) return;
    const int t = s.TileSize;
    std::unordered_map<uint64_t, CellPos> first;
    for (const CellPos& p : cells) {
        if (!p.InField()) continue;
        const core::TCell& c = Cell(s, p.x, p.y);
        auto [it, fresh] = first.try_emplace(LookKey(c), p);
        if (fresh) {
            const int l = (p.x - 1) * t, top = TopStrip + (p.y - 1) * t;
            s.GroundImg->FillRect(l, top, l + t, top + t, Black);
            DrawEditCell(s, p.x, p.y);
        } else {
            CopyCellSquare(s, it->second.x, it->second.y, p.x, p.y);
        }
    }
    s.GroundImg->Repaint();
}

} // namespace editor
