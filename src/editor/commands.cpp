// The File and Edit commands and the pointer and key events of the field, without a window.
#include "core/mapfile.h"
#include "core/strokeline.h"
#include "core/text.h"
#include "editor/internal.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace editor {

using detail::Cell;

namespace {

engine::Font TitleFont() {
    return engine::Font{"Arial", 15, true, true};
}

void Text(EditorState& s, int x, int y, const std::string& text, uint32_t colour) {
    if (!text.empty()) s.GroundImg->Text(x, y, text, s.CanvasFont, colour);
}

// The cell size is the smallest of three limits: the width per column, the height below the top
// strip per row, and MaxTileSize. It must be set before anything of the field is drawn. The scale
// is relative to tile pictures of 13 pixels, so a cell size of 13 gives 1.0.
void LayOut(EditorState& s) {
    const int w = s.GroundImg->Width(), h = s.GroundImg->Height();
    const int t = std::min({w / core::FieldColumns, (h - TopStrip) / core::FieldRows, MaxTileSize});
    // A picture too small for one pixel per cell still gets cells of one pixel.
    s.TileSize = uint16_t(std::max(t, 1));
    s.ScaleX = s.ScaleY = s.TileSize / 13.0;
}

// Blackens the whole picture, so callers draw the field, the tiles and the current values after
// it. It also sets CanvasFont, which Text uses for its later output.
void DrawTitle(EditorState& s) {
    engine::Surface& g = *s.GroundImg;
    g.FillRect(0, 0, g.Width(), g.Height(), Black);
    s.CanvasFont = TitleFont();
    const int x = g.Width() / 2 - g.TextWidth(TitleText, s.CanvasFont) / 2;
    g.Text(x, 1, TitleText, s.CanvasFont, TitleColour);
}

void FrameSelection(EditorState& s) {
    if (!s.HasSelection) return;
    DrawCellFrame(s, s.Corner1.x, s.Corner1.y);
    DrawCellFrame(s, s.Corner2.x, s.Corner2.y);
}

// A tag above TagLimit is shown as TagLimit, the value TagMul reads as "leave alone".
void ShowTags(EditorState& s, const core::TCell& c) {
    s.TagHT = std::min<int>(c.HT, TagLimit);
    s.TagLT = std::min<int>(c.LT, TagLimit);
    s.TagST = std::min<int>(c.ST, TagLimit);
}

// A stroke leaves no gaps: every cell on the way from the last cursor cell to (x1, y1) is
// painted in turn, however far the pointer jumped between two moves. Cells beyond the field are
// skipped. A stroke coming back into the field starts afresh at its first cell: a cursor cell
// outside may be the stand-in 0 for a position too far away to hold.
void PaintStroke(EditorState& s, CellPos from, int x1, int y1) {
    if (!from.InField() || (from.x == x1 && from.y == y1)) {
        PaintCell(s, x1, y1);
        return;
    }
    core::StrokeLine(from.x, from.y, x1, y1, [&](int x, int y) { PaintCell(s, x, y); });
}

// Moves by one whatever the size of delta. It stops at 0, where the unsigned value would otherwise
// wrap to 65535, and at limit.
void Bump(uint16_t& value, int delta, int limit) {
    if (delta < 0 && value != 0) --value;
    if (delta > 0 && value != limit) ++value;
}

// Puts the buffer's upper left cell on the selection's upper left cell; the size of the selection
// plays no part. The pick function gets 0-based buffer positions and decides which cells are
// written, while the buffer itself is indexed from 1.
template <typename Pick> void PasteCells(EditorState& s, Pick pick) {
    if (!s.HasSelection || !s.MapShown) return;
    const Rect r = SelectionRect(s);
    detail::BeginStep(s);
    // Cells that would land beyond the field are dropped: the paste is clipped.
    for (int bx = 0; bx < s.BufferWidth; ++bx)
        for (int by = 0; by < s.BufferHeight; ++by) {
            const int x = r.x1 + bx, y = r.y1 + by;
            if (core::InField(x, y) && pick(bx, by))
                Cell(s, x, y) = (*s.CellBuffer)[size_t(1 + bx)][size_t(1 + by)];
        }
    RedrawRegion(s, r.x1, r.y1, r.x1 + s.BufferWidth - 1, r.y1 + s.BufferHeight - 1);
    detail::EndStep(s);
}

} // namespace

// Orders the corners, since a drag may run in any direction, and clamps them so that loops over
// the rectangle stay inside the field. Corners (7, 2) and (3, 9) give columns 3 to 7 and rows 2 to
// 9 in a field that holds both.
Rect SelectionRect(const EditorState& s) {
    auto clampX = [](int v) { return std::clamp(v, 1, core::FieldColumns); };
    auto clampY = [](int v) { return std::clamp(v, 1, core::FieldRows); };
    return {clampX(std::min(s.Corner1.x, s.Corner2.x)), clampY(std::min(s.Corner1.y, s.Corner2.y)),
            clampX(std::max(s.Corner1.x, s.Corner2.x)), clampY(std::max(s.Corner1.y, s.Corner2.y))};
}

void ShowCurrent(EditorState& s) {
    engine::Surface& g = *s.GroundImg;
    const int h = g.Height();
    // Clears the old numbers first, or a shorter one would leave digits of a longer one behind.
    g.FillRect(0, h - 14, 200, h - 1, Black);
    DrawTileAt(s, g, 0, h - 31, s.CurrentGround);
    DrawTileAt(s, g, 40, h - 31, s.CurrentBuilds);
    DrawTileAt(s, g, 80, h - 31, s.CurrentCover);
    DrawSpriteAt(s, g, 120, h - 31, s.CurrentSprite);
    const uint16_t values[] = {s.CurrentGround, s.CurrentBuilds, s.CurrentCover, s.CurrentSprite};
    // The four slots are 40 pixels apart and each number starts 15 pixels into its slot: 15, 55,
    // 95 and 135.
    for (int i = 0; i < 4; ++i)
        Text(s, 15 + 40 * i, h - 16, core::IntToText(values[i]), White);
    g.Repaint();
}

void New(EditorState& s) {
    const bool replacing = s.MapShown;
    if (replacing) detail::BeginStep(s);
    LayOut(s);
    DrawTitle(s);
    FillField(s, "grass000", NoTileName, NoTileName);
    SetFrameCells(s, NoTileName, "block000", NoTileName, 1, 1, core::FieldColumns, core::FieldRows);
    s.MapFile.clear();
    // A new map is no longer the one before it, whatever that was called.
    s.MapName = NewMapName;
    RedrawEditField(s);
    DrawTiles(s);
    s.MapShown = true;
    if (replacing)
        detail::EndStep(s);
    else
        detail::ResetHistory(s);
    // A fresh map has nothing to lose yet.
    s.history.savedId = s.history.undo.empty() ? s.history.baseId : s.history.undo.back().id;
    ShowModified(s);
}

void Open(EditorState& s, const std::string& path) {
    if (!s.MapShown) return;
    // Read into a fresh field so nothing of the old map (tags of cells without a sprite, for
    // one) leaks into this one; a damaged or unreadable file leaves field, name, file and
    // history as they were.
    auto fresh = std::make_unique<core::CellGrid>();
    std::string name = OpenedMapName;
    core::ReadWholeMapFile(path, *s.Tiles, *fresh, name);
    detail::BeginStep(s);
    s.EditCells = *fresh;
    s.MapName = name;
    s.MapFile = path;
    RedrawEditField(s);
    detail::EndStep(s);
    s.history.savedId = s.history.undo.empty() ? s.history.baseId : s.history.undo.back().id;
    ShowModified(s);
}

void Save(EditorState& s, const std::string& path) {
    if (!s.MapShown) return;
    // Written before anything is recorded: if this throws, MapFile and savedId still describe the
    // last successful save.
    core::WriteMapFile(path, s.EditCells, *s.Tiles, s.MapName);
    s.MapFile = path;
    s.history.savedId = s.history.undo.empty() ? s.history.baseId : s.history.undo.back().id;
    ShowModified(s);
}

void SetMapName(EditorState& s, std::string_view text) {
    detail::BeginStep(s);
    s.MapName = std::string(text.substr(0, core::MapNameLength));
    detail::EndStep(s);
    if (s.MapShown) ShowModified(s);
}

// Erases the old cursor frame, moves the cursor cell, updates the tags shown, paints when a stroke
// is under way and draws the new frame last, so that painting does not cover it. MouseDown and
// MouseUp take their position from the CursorCell set here.
void MouseMove(EditorState& s, int px, int py) {
    if (!s.MapShown) return;
    engine::Surface& g = *s.GroundImg;
    if (s.CursorCell.InField()) DrawEditCell(s, s.CursorCell.x, s.CursorCell.y);
    const CellPos last = s.CursorCell;
    const int t = s.TileSize;
    // Cells count from 1: with cells of 13 pixels, px 30 gives 30 / 13 + 1 = 3. PaintStroke gets
    // these clamped values and not CursorCell, so a far position still gives the stroke its
    // direction out of the field.
    const int cx = std::clamp(px / t + 1, -128, 127),
              cy = std::clamp((py - TopStrip) / t + 1, -128, 127);
    s.CursorCell = {detail::CellCoord(px / t + 1), detail::CellCoord((py - TopStrip) / t + 1)};
    const int w = g.Width();
    g.FillRect(w - 100, 0, w, 16, Black);
    if (!s.CursorCell.InField()) {
        // The way out of the field is painted up to its edge.
        if (s.Painting && last.InField()) PaintStroke(s, last, cx, cy);
        return;
    }
    if (s.Selecting) DrawCellFrame(s, s.Corner1.x, s.Corner1.y);
    FrameSelection(s);
    if (s.HasSelection) {
        // The tags are loaded only when the first corner has changed since the last load. Loading
        // them on each move would overwrite values entered for TagSet or TagMul.
        if (s.Corner1.x != s.TagCorner.x || s.Corner1.y != s.TagCorner.y) {
            ShowTags(s, Cell(s, s.Corner1.x, s.Corner1.y));
            s.TagCorner = s.Corner1;
        }
    } else {
        ShowTags(s, Cell(s, s.CursorCell.x, s.CursorCell.y));
    }
    if (s.Painting) PaintStroke(s, last, cx, cy);
    Text(s, w - 90, 0,
         "X:" + core::IntToText(s.CursorCell.x) + " Y:" + core::IntToText(s.CursorCell.y), White);
    DrawCellFrame(s, s.CursorCell.x, s.CursorCell.y);
}

void MouseDown(EditorState& s, MouseButton button) {
    if (!s.CursorCell.InField()) return;
    if (button == MouseButton::Right) {
        const core::TCell& c = Cell(s, s.CursorCell.x, s.CursorCell.y);
        s.CurrentGround = c.Ground;
        s.CurrentBuilds = c.Builds;
        s.CurrentCover = c.Cover;
        s.CurrentSprite = c.Sprite;
        ShowCurrent(s);
        // Picking up a cell's look also drops the selection; redrawing both corner cells removes
        // its frames.
        s.HasSelection = false;
        DrawEditCell(s, s.Corner1.x, s.Corner1.y);
        DrawEditCell(s, s.Corner2.x, s.Corner2.y);
    } else if (button == MouseButton::Left) {
        // The flags kept by KeyChange decide what the left button does: with at least one set it
        // paints, with none it starts a selection.
        if (s.PaintGround || s.PaintBuilds || s.PaintCover) {
            s.Painting = true;
            detail::BeginStep(s); // the whole stroke, until the button is up
            PaintCell(s, s.CursorCell.x, s.CursorCell.y);
        } else {
            if (s.HasSelection) {
                DrawEditCell(s, s.Corner1.x, s.Corner1.y);
                DrawEditCell(s, s.Corner2.x, s.Corner2.y);
            }
            // There is no valid rectangle until MouseUp sets the second corner, so commands that
            // need a selection do nothing during the drag.
            s.HasSelection = false;
            s.Corner1 = s.CursorCell;
            s.Selecting = true;
        }
    }
}

void MouseUp(EditorState& s) {
    if (s.Selecting) {
        s.HasSelection = true;
        s.Selecting = false;
        // A drag that ends beyond the field ends the selection at its edge: the commands that
        // work on the rectangle would otherwise reach cells the field does not have.
        s.Corner2 = {int8_t(std::clamp<int>(s.CursorCell.x, 1, core::FieldColumns)),
                     int8_t(std::clamp<int>(s.CursorCell.y, 1, core::FieldRows))};
    }
    s.Painting = false;
    // A paint stroke leaves its step open from MouseDown until here; after a plain selection there
    // is normally nothing to close.
    if (s.history.open) {
        detail::EndStep(s);
        ShowModified(s);
    }
}

// The flags are stored before the picture is tested, so they are right even without one. Shift and
// Alt together show "Ground Cover".
void KeyChange(EditorState& s, bool shift, bool ctrl, bool alt) {
    s.PaintGround = shift;
    s.PaintBuilds = ctrl;
    s.PaintCover = alt;
    if (!s.GroundImg) return;
    s.GroundImg->FillRect(0, 0, 250, 16, Black);
    std::string text;
    if (s.PaintGround) text += "Ground ";
    if (s.PaintBuilds) text += "Builds ";
    if (s.PaintCover) text += "Cover";
    Text(s, 0, 0, text, White);
}

// Both characters of a key are accepted, so the keys also work while Shift is held, which is the
// modifier for painting ground.
void KeyPress(EditorState& s, char c) {
    const int tiles = s.Tiles->TileCount, sprites = s.Sprites->SpriteCount;
    switch (c) {
    case '[':
    case '{':
        Bump(s.CurrentGround, -1, tiles);
        break;
    case ']':
    case '}':
        Bump(s.CurrentGround, 1, tiles);
        break;
    case ';':
    case ':':
        Bump(s.CurrentBuilds, -1, tiles);
        break;
    case '\'':
    case '"':
        Bump(s.CurrentBuilds, 1, tiles);
        break;
    case '.':
    case '>':
        Bump(s.CurrentCover, -1, tiles);
        break;
    case '/':
    case '?':
        Bump(s.CurrentCover, 1, tiles);
        break;
    case 'q':
    case 'Q':
        Bump(s.CurrentSprite, -1, sprites);
        break;
    case 'w':
    case 'W':
        Bump(s.CurrentSprite, 1, sprites);
        break;
    case 's':
    case 'S':
        // Only a cell of the field has a sprite to set.
        if (s.CursorCell.InField()) {
            detail::BeginStep(s);
            Cell(s, s.CursorCell.x, s.CursorCell.y).Sprite = s.CurrentSprite;
            DrawEditCell(s, s.CursorCell.x, s.CursorCell.y);
            detail::EndStep(s);
            ShowModified(s);
        }
        // The current values have not changed, so the display update after the switch is skipped.
        return;
    default:
        return;
    }
    if (s.GroundImg) ShowCurrent(s);
}

void Clear(EditorState& s) {
    if (!s.HasSelection || !s.MapShown) return;
    const Rect r = SelectionRect(s);
    detail::BeginStep(s);
    for (int x = r.x1; x <= r.x2; ++x)
        for (int y = r.y1; y <= r.y2; ++y) {
            core::TCell& c = Cell(s, x, y);
            c.Ground = s.CurrentGround;
            c.Builds = s.CurrentBuilds;
            c.Cover = s.CurrentCover;
            c.Sprite = s.CurrentSprite;
            c.HT = c.LT = c.ST = 0;
        }
    // After the fill the cells of the rectangle are all alike, so one is drawn and serves as the
    // source for the others. The drawing covers the corner frames, which is why they are drawn
    // again afterwards.
    DrawEditCell(s, r.x1, r.y1);
    ClearMarks(s, r.x1, r.y1, r.x2, r.y2);
    CopyIdenticalCells(s, r.x1, r.y1, r.x1, r.y1, r.x2, r.y2);
    FrameSelection(s);
    detail::EndStep(s);
    ShowModified(s);
}

// Takes whole cells, tags included, and opens no step because the map does not change.
void Copy(EditorState& s) {
    if (!s.HasSelection || !s.MapShown) return;
    const Rect r = SelectionRect(s);
    for (int x = r.x1; x <= r.x2; ++x)
        for (int y = r.y1; y <= r.y2; ++y)
            (*s.CellBuffer)[size_t(x - r.x1 + 1)][size_t(y - r.y1 + 1)] = Cell(s, x, y);
    // Both ends belong to the rectangle, hence the + 1: columns 3 to 5 are 3 wide.
    s.BufferWidth = r.x2 - r.x1 + 1;
    s.BufferHeight = r.y2 - r.y1 + 1;
}

void Paste(EditorState& s) {
    PasteCells(s, [](int, int) { return true; });
    if (s.MapShown) ShowModified(s);
}

void PasteBorder(EditorState& s) {
    const int w = s.BufferWidth, h = s.BufferHeight;
    PasteCells(s,
               [w, h](int bx, int by) { return bx == 0 || bx == w - 1 || by == 0 || by == h - 1; });
    if (s.MapShown) ShowModified(s);
}

// The order matters: LayOut sets the new cell size, DrawTitle wipes the picture, and only then are
// the other parts drawn.
void PictureResized(EditorState& s) {
    if (!s.MapShown) return;
    LayOut(s);
    DrawTitle(s);
    RedrawEditField(s);
    DrawTiles(s);
    ShowCurrent(s);
    FrameSelection(s);
    // Called with the flags unchanged, only to write their text again after the wipe.
    KeyChange(s, s.PaintGround, s.PaintBuilds, s.PaintCover);
    ShowModified(s);
}

} // namespace editor
