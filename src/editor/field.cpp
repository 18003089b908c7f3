// The field and its drawing: filling cells by tile name, painting, and drawing cells and regions
// through the engine's field drawer with the editor's pixel mapping.
#include "core/sprites.h"
#include "core/text.h"
#include "editor/internal.h"

#include <algorithm>
#include <span>
#include <vector>

namespace editor {

using detail::Cell;

namespace {

// Source and target share one surface, so the source cell's square must already hold finished
// pixels. There is no null check here; CopyIdenticalCells tests GroundImg before calling.
void CopyCellSquare(EditorState& s, int sx, int sy, int dx, int dy) {
    const int t = s.TileSize;
    s.GroundImg->CopyRect(engine::CellLeft(sx, t), engine::CellTop(sy, t, TopStrip), t, t,
                          engine::CellLeft(dx, t), engine::CellTop(dy, t, TopStrip));
}

// The editor's mapping: top is the cell's square less the status strip, which the drawing adds.
void DrawPictures(const EditorState& s, engine::Surface& canvas, int left, int top,
                  std::span<const engine::Picture* const> layers) {
    // TopStrip is added here and nowhere else on the way to the engine, so callers pass a top
    // measured without it: row 1 is top 0, and row 3 with 32-pixel tiles is top 64.
    engine::DrawCellPictures(canvas, layers, left, top + TopStrip, s.TileSize,
                             engine::CellMapping::Overlaid);
}

// A number without a tile gives null, which callers may leave in a layer list to mean that nothing
// is drawn for that layer. The pointer refers into the tile store and is not owned by the caller.
const engine::Picture* TilePicture(const EditorState& s, uint32_t tile) {
    const core::TTile* t = s.Tiles->Get(tile);
    return t ? &t->Pixels : nullptr;
}

const engine::Picture* SpritePicture(const EditorState& s, uint32_t sprite) {
    const core::TSpriteImage* p = s.Sprites->Get(sprite);
    return p ? &p->Pixels : nullptr;
}

} // namespace

void LoadTilesAndSprites(EditorState& s, const core::CatalogueOptions& options) {
    core::LoadGraphics(*s.Tiles, options);
    core::LoadSprites(*s.Sprites, options);
}

uint16_t FindTile(const EditorState& s, std::string_view name) {
    return core::FindTileByName(*s.Tiles, name);
}

// Resets tags, sprite and layers of the whole field but leaves Mark and Occupant as they were. It
// neither draws nor opens an undo step; both are left to the caller.
void FillField(EditorState& s, std::string_view ground, std::string_view builds,
               std::string_view cover) {
    const uint16_t g = FindTile(s, ground), b = FindTile(s, builds), c = FindTile(s, cover);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            // Columns and rows count from 1, here and in every loop over the field.
            core::TCell& cell = Cell(s, x, y);
            cell.HT = cell.LT = cell.ST = 0;
            cell.Sprite = core::sprites::Plain;
            cell.Ground = g;
            cell.Builds = b;
            cell.Cover = c;
        }
}

// Changes only the three layers of the frame's cells, keeping their sprite and tags, and draws
// nothing. The corners must come in ascending order, since with x1 > x2 or y1 > y2 the loops do
// not run.
void SetFrameCells(EditorState& s, std::string_view ground, std::string_view builds,
                   std::string_view cover, int x1, int y1, int x2, int y2) {
    const uint16_t g = FindTile(s, ground), b = FindTile(s, builds), c = FindTile(s, cover);
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) {
            // Skips the inside: for corners (3,3) and (6,5) only (4,4) and (5,4) are left out. A
            // frame one or two cells wide has no inside and is filled completely.
            if (x != x1 && x != x2 && y != y1 && y != y2) continue;
            // A frame may hang over the field's edge; the part outside is dropped and the rest is
            // still set.
            if (!core::InField(x, y)) continue;
            core::TCell& cell = Cell(s, x, y);
            cell.Ground = g;
            cell.Builds = b;
            cell.Cover = c;
        }
}

// Writes the current tile into each layer that is switched on and redraws the cell only if one of
// them really changed, so a drag resting on a cell costs no drawing. The position is noted in
// LastPainted even when the cell already had these tiles.
void PaintCell(EditorState& s, int x, int y) {
    if (!core::InField(x, y)) return;
    core::TCell& c = Cell(s, x, y);
    if (s.PaintGround || s.PaintBuilds || s.PaintCover)
        s.LastPainted = {int8_t(x), int8_t(y)}; // where a straight line starts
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

// As in DrawPictures, top excludes the status strip. A tile without a picture leaves the canvas
// untouched, so a caller that wants an empty square must clear it first.
void DrawTileAt(const EditorState& s, engine::Surface& canvas, int left, int top, uint32_t tile) {
    const engine::Picture* layers[] = {TilePicture(s, tile)};
    if (layers[0]) DrawPictures(s, canvas, left, top, layers);
}

void DrawSpriteAt(const EditorState& s, engine::Surface& canvas, int left, int top,
                  uint32_t sprite) {
    const engine::Picture* layers[] = {SpritePicture(s, sprite)};
    if (layers[0]) DrawPictures(s, canvas, left, top, layers);
}

// Draws the cell's ground, builds, cover and sprite, in that order, over whatever the square held.
// It does not repaint the image; RedrawCells and RedrawRegion do so around their own calls.
void DrawEditCell(EditorState& s, int x, int y) {
    if (!core::InField(x, y) || !s.GroundImg) return;
    const core::TCell& c = Cell(s, x, y);
    const engine::Picture* layers[] = {TilePicture(s, c.Ground), TilePicture(s, c.Builds),
                                       TilePicture(s, c.Cover), SpritePicture(s, c.Sprite)};
    DrawPictures(s, *s.GroundImg, (x - 1) * s.TileSize, (y - 1) * s.TileSize, layers);
}

void DrawLayerView(const EditorState& s, engine::Surface& canvas, const LayerView& v) {
    std::vector<engine::CellLook> looks;
    looks.reserve(size_t(core::FieldColumns) * core::FieldRows);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell c = Cell(s, x, y);
            // Hidden layers are zeroed in a copy of the cell, so cells that differ only in a
            // hidden layer get the same key. With cover off, ground 5 with cover 2 and ground 5
            // with cover 7 count as one look.
            c.Ground = v.ground ? c.Ground : 0;
            c.Builds = v.builds ? c.Builds : 0;
            c.Cover = v.cover ? c.Cover : 0;
            c.Sprite = v.sprites ? c.Sprite : 0;
            looks.push_back({int8_t(x), int8_t(y), detail::LookKey(c)});
        }
    const int t = s.TileSize;
    engine::DrawEachLookOnce(canvas, looks, t, TopStrip, [&](int x, int y) {
        const core::TCell& c = Cell(s, x, y);
        const engine::Picture* layers[] = {v.ground ? TilePicture(s, c.Ground) : nullptr,
                                           v.builds ? TilePicture(s, c.Builds) : nullptr,
                                           v.cover ? TilePicture(s, c.Cover) : nullptr,
                                           v.sprites ? SpritePicture(s, c.Sprite) : nullptr};
        const int l = engine::CellLeft(x, t), top = engine::CellTop(y, t, TopStrip);
        // With layers switched off the pictures may not fill the square, so older pixels are
        // blacked out first. FillRect gets the real top including the strip, while DrawPictures
        // below gets it without.
        canvas.FillRect(l, top, l + t, top + t, Black);
        DrawPictures(s, canvas, (x - 1) * t, (y - 1) * t, layers);
    });
    if (s.CursorCell.InField()) {
        const int x = s.CursorCell.x, y = s.CursorCell.y;
        // The frame lies on the outermost pixels inside the cell: with 32-pixel tiles, column 3
        // spans l = 64 to r = 95, and row 2 spans TopStrip + 32 to TopStrip + 63.
        const int l = (x - 1) * t, r = x * t - 1, top = TopStrip + (y - 1) * t,
                  b = TopStrip - 1 + y * t;
        canvas.Line(l, b, l, top, White);
        canvas.Line(l, top, r, top, White);
        canvas.Line(r, top, r, b, Black);
        canvas.Line(r, b, l, b, Black);
    }
}

// Bounds are cut to the field, so a region partly or wholly outside is accepted.
// CopyIdenticalCells passes over marked cells, so marks have to be cleared before a new round of
// copying.
void ClearMarks(EditorState& s, int x1, int y1, int x2, int y2) {
    for (int x = std::max(x1, 1); x <= std::min(x2, core::FieldColumns); ++x)
        for (int y = std::max(y1, 1); y <= std::min(y2, core::FieldRows); ++y)
            Cell(s, x, y).Mark = 0;
}

// Spreads the picture of one drawn cell to every unmarked cell of the region with the same look.
// The source square must have been drawn beforehand, because pixels are copied and nothing is
// drawn from tiles.
void CopyIdenticalCells(EditorState& s, int sx, int sy, int x1, int y1, int x2, int y2) {
    if (!core::InField(sx, sy) || !s.GroundImg) return;
    const core::TCell source = Cell(s, sx, sy);
    for (int x = std::max(x1, 1); x <= std::min(x2, core::FieldColumns); ++x)
        for (int y = std::max(y1, 1); y <= std::min(y2, core::FieldRows); ++y) {
            core::TCell& c = Cell(s, x, y);
            if (c.Mark != 0 || !detail::SameLook(c, source)) continue;
            // The source needs no copy onto itself but is still marked below, so later passes
            // treat it as done.
            if (x != sx || y != sy) CopyCellSquare(s, sx, sy, x, y);
            c.Mark = 1;
        }
}

void RedrawRegion(EditorState& s, int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, core::FieldColumns);
    y2 = std::min(y2, core::FieldRows);
    // An empty region has to leave before the reserve below: a negative width times a positive
    // height, converted to size_t, would ask for an enormous vector.
    if (!s.GroundImg || x1 > x2 || y1 > y2) return;
    std::vector<engine::CellLook> looks;
    looks.reserve(size_t((x2 - x1 + 1) * (y2 - y1 + 1)));
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) {
            looks.push_back({int8_t(x), int8_t(y), detail::LookKey(Cell(s, x, y))});
            Cell(s, x, y).Mark = 1; // every cell of the region is drawn or copied below
        }
    // Cells sharing a key are drawn through DrawEditCell once per look. The second callback
    // repaints the image, as nothing after this call does.
    engine::DrawEachLookOnce(
        *s.GroundImg, looks, s.TileSize, TopStrip, [&](int x, int y) { DrawEditCell(s, x, y); },
        [&](int) { s.GroundImg->Repaint(); });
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

// Takes scattered cells rather than a rectangle; positions outside the field are ignored. Marks
// are neither read nor changed.
void detail::RedrawCells(EditorState& s, const std::vector<CellPos>& cells) {
    if (!s.GroundImg) return;
    std::vector<engine::CellLook> looks;
    looks.reserve(cells.size());
    for (const CellPos& p : cells)
        if (p.InField()) looks.push_back({p.x, p.y, LookKey(Cell(s, p.x, p.y))});
    engine::DrawEachLookOnce(*s.GroundImg, looks, s.TileSize, TopStrip, [&](int x, int y) {
        const int t = s.TileSize, l = engine::CellLeft(x, t), top = engine::CellTop(y, t, TopStrip);
        // An undone step may leave a cell with fewer pictures than it had, and the old ones would
        // show through without this clearing.
        s.GroundImg->FillRect(l, top, l + t, top + t, Black);
        DrawEditCell(s, x, y);
    });
    s.GroundImg->Repaint();
}

} // namespace editor
