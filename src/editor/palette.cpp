// The palette window's two pictures: every tile and sprite in a grid of 13-pixel slots.
#include "core/text.h"
#include "editor/internal.h"

namespace editor {

namespace {

// Slots count from 1. Coordinate 0 is therefore outside, and with perRow or rows still 0 no slot
// is inside.
bool InGrid(CellPos slot, int perRow, int rows) {
    return slot.x >= 1 && slot.x <= perRow && slot.y >= 1 && slot.y <= rows;
}

// Moves the highlight in three steps: restore the old slot from its picture, store the new slot,
// frame it. The old slot must be restored before it is overwritten, or its frame would stay on the
// canvas.
template <typename Draw>
void MoveCursor(EditorState& s, engine::Surface& canvas, CellPos& slot, int perRow, int rows,
                int px, int py, Draw draw) {
    if (!s.MapShown) return;
    constexpr int n = PaletteSlot;
    if (InGrid(slot, perRow, rows)) {
        const int c = slot.x, r = slot.y;
        canvas.FillRect((c - 1) * n, (r - 1) * n, c * n, r * n, Black);
        // The last argument is the slot's number counted from 0: row 2, column 3 with 20 slots a
        // row gives 20 + 2 = 22.
        draw((c - 1) * n, r * n - 30, (r - 1) * perRow + c - 1);
    }
    // With 13-pixel slots, pixels 0 to 12 give slot 1 and pixel 13 gives slot 2. A result above
    // 127 becomes 0, which InGrid rejects, so no frame is drawn.
    slot = {detail::CellCoord(px / n + 1), detail::CellCoord(py / n + 1)};
    if (InGrid(slot, perRow, rows)) {
        const int c = slot.x, r = slot.y;
        canvas.Line((c - 1) * n, r * n - 1, (c - 1) * n, (r - 1) * n, White);
        canvas.Line((c - 1) * n, (r - 1) * n, c * n - 1, (r - 1) * n, White);
        canvas.Line(c * n - 1, (r - 1) * n, c * n - 1, r * n - 1, LightGrey);
        canvas.Line(c * n - 1, r * n - 1, (c - 1) * n, r * n - 1, LightGrey);
    }
    canvas.Repaint();
}

// The number a slot shows; -1 before the pointer has been over the picture.
int SlotNumber(CellPos slot, int perRow) {
    if (slot.x < 1 || slot.y < 1) return -1;
    return (slot.y - 1) * perRow + slot.x - 1;
}

} // namespace

// Draws both palette pictures and sets the grid sizes that pointer moves and clicks calculate
// with, so it has to run before them.
void DrawTiles(EditorState& s) {
    if (!s.ImageTil || !s.ImageSpr) return;
    engine::Surface& til = *s.ImageTil;
    engine::Surface& spr = *s.ImageSpr;
    til.FillRect(0, 0, til.Width(), til.Height(), Black);
    spr.FillRect(0, 0, spr.Width(), spr.Height(), Black);
    til.Text(20, 13, "Drawing ...", engine::Font{"MS Sans Serif", 11, false, false}, White);
    til.Repaint();
    // The notice goes once the drawing starts: shrunk tiles would not cover all of it.
    til.FillRect(0, 0, til.Width(), til.Height(), Black);
    s.TilesPerRow = til.Width() / PaletteSlot;
    s.TileRows = til.Height() / PaletteSlot;
    s.SpritesPerRow = spr.Width() / PaletteSlot;
    s.SpriteRows = spr.Height() / PaletteSlot;
    int left = 0, top = -TopStrip; // the drawing adds the strip back
    const int last = std::max<int>(s.Tiles->TileCount, s.Sprites->SpriteCount);
    // Counting starts at 0 although nothing is drawn for it: the first slot stays empty and number
    // n lands in the slot for which SlotNumber returns n.
    for (int n = 0; n <= last; ++n) {
        if (n >= 1 && n <= s.Tiles->TileCount) DrawTileAt(s, til, left, top, uint32_t(n));
        if (n >= 1 && n <= s.Sprites->SpriteCount) DrawSpriteAt(s, spr, left, top, uint32_t(n));
        // Wraps when another whole slot would not fit. At width 130, left 104 still moves on to
        // 117, and 117 wraps, giving ten slots a row. The tile picture's width decides for sprites
        // too, so both pictures need the same number of slots per row.
        if (left + 2 * PaletteSlot > til.Width()) {
            left = 0;
            top += PaletteSlot;
        } else {
            left += PaletteSlot;
        }
    }
    til.Repaint();
    spr.Repaint();
}

void PaletteTileMove(EditorState& s, int px, int py) {
    if (!s.ImageTil) return;
    MoveCursor(s, *s.ImageTil, s.TileSlot, s.TilesPerRow, s.TileRows, px, py,
               [&](int l, int t, int n) { DrawTileAt(s, *s.ImageTil, l, t, uint32_t(n)); });
}

void PaletteSpriteMove(EditorState& s, int px, int py) {
    if (!s.ImageSpr) return;
    MoveCursor(s, *s.ImageSpr, s.SpriteSlot, s.SpritesPerRow, s.SpriteRows, px, py,
               [&](int l, int t, int n) { DrawSpriteAt(s, *s.ImageSpr, l, t, uint32_t(n)); });
}

// Uses the slot stored by the last PaletteTileMove, not a position of its own. Several held layers
// all take the tile; with none held the current tiles stay as they are.
void PaletteTileClick(EditorState& s) {
    const int n = SlotNumber(s.TileSlot, s.TilesPerRow);
    if (n < 0) return;
    if (s.PaintGround) s.CurrentGround = uint16_t(n);
    if (s.PaintBuilds) s.CurrentBuilds = uint16_t(n);
    if (s.PaintCover) s.CurrentCover = uint16_t(n);
    if (s.GroundImg) ShowCurrent(s);
}

void PaletteSpriteClick(EditorState& s) {
    const int n = SlotNumber(s.SpriteSlot, s.SpritesPerRow);
    if (n < 0) return;
    s.CurrentSprite = uint16_t(n);
    if (s.GroundImg) ShowCurrent(s);
}

// The result is indexed by tile or sprite number, hence the extra entry for 0. That entry is true
// only for an empty filter, which matches everything. Otherwise names match when they contain the
// filter, ignoring case.
std::vector<bool> PaletteMatches(const EditorState& s, bool tiles, std::string_view filter) {
    const int count = tiles ? s.Tiles->TileCount : s.Sprites->SpriteCount;
    std::vector<bool> match(size_t(count) + 1, filter.empty());
    if (filter.empty()) return match;
    const std::string wanted = core::UpCaseStr(filter);
    for (int n = 1; n <= count; ++n) {
        const std::string& name =
            tiles ? s.Tiles->Tiles[size_t(n)].Name : s.Sprites->SpriteImages[size_t(n)].Name;
        match[size_t(n)] = core::UpCaseStr(name).find(wanted) != std::string::npos;
    }
    return match;
}

} // namespace editor
