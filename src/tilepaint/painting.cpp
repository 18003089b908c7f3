// The picture: drawing it, painting it with the mouse and the special actions, the tile commands,
// and undo.
#include "core/error.h"
#include "core/png.h"
#include "core/strokeline.h"
#include "tilepaint/tilepaint.h"

#include <algorithm>
#include <cstdlib>

namespace tilepaint {

namespace {

constexpr uint32_t GridEven = 0xAAAAAA;
constexpr uint32_t GridOdd = 0x888888;
constexpr uint32_t GridEdge = 0xFFFFFF;
constexpr uint32_t TransparentMarker = 0xFF0000; // pure blue

bool SamePicture(const core::TilePicture& a, const core::TilePicture& b) {
    return a.MaxX == b.MaxX && a.MaxY == b.MaxY && a.PictureCells == b.PictureCells;
}

// Positions count from 1 and those past Count may hold leftovers, so just Colours 1 to Count are
// compared; Marks are compared whole.
bool SamePalette(const core::TilePalette& a, const core::TilePalette& b) {
    if (a.Count != b.Count || a.Marks != b.Marks) return false;
    return std::equal(a.Colours.begin() + 1, a.Colours.begin() + 1 + a.Count,
                      b.Colours.begin() + 1);
}

} // namespace

// x2 and y2 are exclusive, and the rectangle is clipped to the image, so callers may pass one that
// reaches beyond it.
void PixelImage::Fill(int x1, int y1, int x2, int y2, uint32_t c) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width);
    y2 = std::min(y2, height);
    if (x1 >= x2) return;
    for (int y = y1; y < y2; ++y)
        std::fill_n(pixels.begin() + y * width + x1, x2 - x1, c);
}

// Both ends are included. The longer distance gives the number of steps, and the other coordinate
// is rounded toward the start: (0, 0) to (4, 2) takes y through 0, 0, 1, 1, 2. Equal ends give 0
// steps, and the test keeps that from being a division by zero.
void PixelImage::Line(int x1, int y1, int x2, int y2, uint32_t c) {
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= steps; ++i)
        Set(x1 + (steps ? (x2 - x1) * i / steps : 0), y1 + (steps ? (y2 - y1) * i / steps : 0), c);
}

TileEditor::TileEditor(uint64_t seed)
    : SpecialActions{{
          {"No action", "---", 0, 1, 0, false, "---", false, false},
          {"ChangeColor", "Color +-", -5, 5, 0, true, "---", false, false},
          {"Color around", "Color +-", -5, 5, 0, true, "Diagonal", true, false},
          {"Randomize", "Density", 2, 20, 5, true, "Click fixed", true, false},
      }},
      random(seed) {}

void TileEditor::Start() {
    if (started) return;
    started = true;
    DrawGrid();
    RedrawPalette();
    // A failed load still leaves a drawn tile and an empty undo list before the caller gets the
    // exception. started is already true, so a second call does not try again.
    try {
        LoadPalette("default.p24");
    } catch (...) {
        RedrawTile();
        undo_.clear();
        throw;
    }
    RedrawTile();
    // Loading the start-up palette is no step to undo.
    undo_.clear();
}

// ---- drawing ----

void TileEditor::DrawGrid() {
    // A cell takes BlockWidth pixels and one more for the line after it: at a width of 9 the lines
    // lie at x = 9, 19, 29. The last one in either direction is the picture's white edge.
    const int w = picture.MaxX + 1, h = picture.MaxY + 1;
    for (int i = 1; i <= w; ++i) {
        const int x = i * (BlockWidth + 1) - 1;
        for (int y = 0; y < DrawingAreaSide; ++y)
            drawingArea.Set(x, y, i == w ? GridEdge : (y % 2 ? GridOdd : GridEven));
    }
    for (int j = 1; j <= h; ++j) {
        const int y = j * (BlockHeight + 1) - 1;
        for (int x = 0; x < DrawingAreaSide; ++x)
            drawingArea.Set(x, y, j == h ? GridEdge : (x % 2 ? GridOdd : GridEven));
    }
}

// Copies one cell from the picture to the three images: a block in the drawing area, one pixel in
// preview1 and two by two in preview2. The cell itself must be changed first.
void TileEditor::ReDrawBlockXY(int x, int y) {
    if (x < 0 || y < 0 || x > picture.MaxX || y > picture.MaxY) return;
    const uint32_t c = picture.PictureCells[size_t(x)][size_t(y)];
    const int left = x * (BlockWidth + 1), top = y * (BlockHeight + 1);
    drawingArea.Fill(left, top, left + BlockWidth, top + BlockHeight, c);
    if (c == TransparentColour) drawingArea.Set(left + 2, top + 2, TransparentMarker);
    preview1.Set(x, y, c);
    preview2.Fill(2 * x, 2 * y, 2 * x + 2, 2 * y + 2, c);
}

void TileEditor::DrawBlockXY(int x, int y) {
    if (x < 0 || y < 0 || x > picture.MaxX || y > picture.MaxY) return;
    picture.PictureCells[size_t(x)][size_t(y)] = colour;
    ReDrawBlockXY(x, y);
}

void TileEditor::RedrawTile() {
    for (int x = 0; x <= picture.MaxX; ++x)
        for (int y = 0; y <= picture.MaxY; ++y)
            ReDrawBlockXY(x, y);
}

// The images are cleared first because a smaller picture would leave the rest of the former one
// standing.
void TileEditor::RegenView() {
    preview1.Fill(0, 0, preview1.width, preview1.height, 0);
    preview2.Fill(0, 0, preview2.width, preview2.height, 0);
    drawingArea.Fill(0, 0, drawingArea.width, drawingArea.height, 0);
    DrawGrid();
    RedrawTile();
}

// Tiles the view with the picture, enlarged by zx and zy: with w = 10 and zx = 3 a copy is 30
// pixels wide, so x = 32 shows column (32 % 30) / 3 = 0. A zoom of 0 counts as 1, which keeps the
// divisions valid.
void TileEditor::BrowseTile(uint8_t zx, uint8_t zy) {
    zx = std::max<uint8_t>(zx, 1);
    zy = std::max<uint8_t>(zy, 1);
    const int w = picture.MaxX + 1, h = picture.MaxY + 1;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            view.Set(
                x, y,
                picture.PictureCells[size_t((x % (w * zx)) / zx)][size_t((y % (h * zy)) / zy)]);
}

void TileEditor::DrawRepeat(PixelImage& image, uint32_t empty) const {
    image.Fill(0, 0, image.width, image.height, empty);
    const int w = picture.MaxX + 1, h = picture.MaxY + 1;
    // The largest whole block at which three copies fit both ways: 200 x 200 pixels and a 20 x 20
    // picture give 200 / 60 = 3, with 20 pixels left empty. In an image too small for that the
    // block stays 1 and Fill clips the rest.
    const int block = std::max(1, std::min(image.width / (3 * w), image.height / (3 * h)));
    for (int x = 0; x < 3 * w; ++x)
        for (int y = 0; y < 3 * h; ++y)
            image.Fill(x * block, y * block, (x + 1) * block, (y + 1) * block,
                       picture.PictureCells[size_t(x % w)][size_t(y % h)]);
}

// ---- painting ----

void TileEditor::PaintCell(int x, int y, uint32_t c) {
    if (!InPicture(x, y)) return;
    picture.PictureCells[size_t(x)][size_t(y)] = c;
    ReDrawBlockXY(x, y);
}

void TileEditor::PaintLine(int x0, int y0, int x1, int y1, uint32_t c) {
    PaintCell(x0, y0, c);
    core::StrokeLine(x0, y0, x1, y1, [&](int x, int y) { PaintCell(x, y, c); });
}

void TileEditor::PaintRectangle(int x0, int y0, int x1, int y1, uint32_t c, bool filled) {
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    for (int x = left; x <= right; ++x)
        for (int y = top; y <= bottom; ++y)
            if (filled || x == left || x == right || y == top || y == bottom) PaintCell(x, y, c);
}

void TileEditor::FloodFill(int x, int y, uint32_t c) {
    if (!InPicture(x, y)) return;
    const uint32_t d = picture.PictureCells[size_t(x)][size_t(y)];
    // With equal colours a painted cell would still match d, and the loop would not end.
    if (d == c) return;
    const Snapshot before = Take();
    // A list instead of recursion. A cell may be entered several times; once painted it no longer
    // equals d and is skipped. The neighbours are the four beside it, so a fill does not slip
    // through a diagonal.
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        if (!InPicture(cx, cy) || picture.PictureCells[size_t(cx)][size_t(cy)] != d) continue;
        PaintCell(cx, cy, c);
        todo.insert(todo.end(), {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}});
    }
    Commit(before);
}

void TileEditor::DrawLine(int x0, int y0, int x1, int y1, uint32_t c) {
    const Snapshot before = Take();
    PaintLine(x0, y0, x1, y1, c);
    Commit(before);
}

void TileEditor::DrawRectangle(int x0, int y0, int x1, int y1, uint32_t c, bool filled) {
    const Snapshot before = Take();
    PaintRectangle(x0, y0, x1, y1, c, filled);
    Commit(before);
}

void TileEditor::DrawShapeTo(int x, int y) {
    // The picture as it was at the press, with the shape as it now stands over it.
    picture.PictureCells = strokeBefore_.picture.PictureCells;
    RedrawTile();
    const auto [x0, y0] = shapeStart_;
    if (tool == Tool::Line)
        PaintLine(x0, y0, x, y, shapeColour_);
    else
        PaintRectangle(x0, y0, x, y, shapeColour_, tool == Tool::FilledRectangle);
}

void TileEditor::ChooseTool(Tool t) {
    // R again turns the rectangle's outline to a filled one and back.
    if (t == Tool::Rectangle && tool == Tool::Rectangle)
        t = Tool::FilledRectangle;
    else if (t == Tool::Rectangle && tool == Tool::FilledRectangle)
        t = Tool::Rectangle;
    SetTool(t);
}

void TileEditor::SetTool(Tool t) {
    tool = t;
    // BeginDrawing heeds a tool other than the brush just when no action is chosen, so choosing a
    // tool must end the action.
    if (action != NoAction) ChooseAction(NoAction);
}

void TileEditor::SwapColours() {
    const uint32_t second = secondColour;
    secondColour = colour;
    SelectColor(second);
}

void TileEditor::DrawBlock(int px, int py) {
    pointerX = px;
    pointerY = py;
    if (!drawing) return;
    if (tool == Tool::Line || tool == Tool::Rectangle || tool == Tool::FilledRectangle) {
        // At a negative position the shape stays as last drawn; beyond the right and bottom edges
        // it goes on growing and PaintCell cuts it off.
        if (px >= 0 && py >= 0) DrawShapeTo(CellUnderPointerX(), CellUnderPointerY());
        return;
    }
    if (px < 0 || py < 0) {
        strokeCell_.reset();
        return;
    }
    const int x = CellUnderPointerX(), y = CellUnderPointerY();
    // However far the pointer jumped, every cell on the way is painted; a stroke that comes back
    // into the picture starts afresh where it enters.
    if (strokeCell_ && InPicture(strokeCell_->first, strokeCell_->second))
        core::StrokeLine(strokeCell_->first, strokeCell_->second, x, y,
                         [this](int cx, int cy) { DrawBlockXY(cx, cy); });
    else
        DrawBlockXY(x, y);
    strokeCell_ = {x, y};
}

void TileEditor::EndDrawing() {
    drawing = false;
    strokeCell_.reset();
    // Does nothing when no stroke is open, so Undo may call it without asking. The stroke, however
    // many moves it took, becomes one step here.
    if (strokeOpen_) {
        strokeOpen_ = false;
        Commit(strokeBefore_);
    }
}

// Handles a press at the pointer's last position in three ways: a tool other than the brush with
// no action chosen, a brush stroke with the left button, or a special action or colour pick on the
// clicked cell. Strokes and shapes stay open until EndDrawing; fills and actions commit
// themselves.
void TileEditor::BeginDrawing(Button button) {
    const bool inside = pointerX >= 0 && pointerY >= 0 && CellUnderPointerX() <= picture.MaxX &&
                        CellUnderPointerY() <= picture.MaxY;
    const bool painter = tool != Tool::Brush && tool != Tool::Picker;
    if (action == NoAction && (painter || tool == Tool::Picker)) {
        if (!inside) return;
        const int cx = CellUnderPointerX(), cy = CellUnderPointerY();
        const uint32_t paint = button == Button::Left ? colour : secondColour;
        if (tool != Tool::Picker) NoteColour(paint);
        if (tool == Tool::Picker) {
            const uint32_t d = picture.PictureCells[size_t(cx)][size_t(cy)];
            if (button == Button::Left)
                SelectColor(d);
            else
                secondColour = d;
        } else if (tool == Tool::Fill) {
            FloodFill(cx, cy, paint);
        } else {
            // This snapshot serves twice: DrawShapeTo starts from its picture at each move, and
            // EndDrawing commits it.
            strokeBefore_ = Take();
            strokeOpen_ = true;
            shapeStart_ = {cx, cy};
            shapeColour_ = paint;
            drawing = true;
            DrawShapeTo(cx, cy);
        }
        return;
    }
    if (button == Button::Left && action == NoAction) {
        // A stroke may start outside the picture and enter it; it is one undo step.
        if (!strokeOpen_) {
            strokeBefore_ = Take();
            strokeOpen_ = true;
        }
        if (inside) {
            NoteColour(colour);
            DrawBlockXY(CellUnderPointerX(), CellUnderPointerY());
        }
        if (pointerX >= 0 && pointerY >= 0)
            strokeCell_ = {CellUnderPointerX(), CellUnderPointerY()};
        drawing = true;
        return;
    }
    // A click beside the picture has no clicked colour: it does nothing at all.
    if (!inside) return;
    const int cx = CellUnderPointerX(), cy = CellUnderPointerY();
    const uint32_t c = colour;
    const uint32_t d = picture.PictureCells[size_t(cx)][size_t(cy)];
    const int w = picture.MaxX + 1, h = picture.MaxY + 1;
    if (button == Button::Right) {
        SelectColor(d);
    } else {
        const Snapshot before = Take();
        const SpecialAction& a = SpecialActions[action];
        NoteColour(c);
        if (action == ChangeColor) {
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    if (picture.PictureCells[size_t(x)][size_t(y)] == d) DrawBlockXY(x, y);
        } else if (action == ColorAround) {
            // Decided on the colours before the action; neighbours beyond the picture's edge
            // have no colour and never count.
            const core::TilePicture old = picture;
            // A neighbour counts if it has neither the clicked colour nor the current one. With d
            // = 1 and c = 2 a single row 3 1 1 1 3 becomes 3 2 1 2 3, and a second click on the 1
            // with the same colour changes nothing, as the 2s do not count.
            auto other = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= w || y >= h) return false;
                const uint32_t v = old.PictureCells[size_t(x)][size_t(y)];
                return v != d && v != c;
            };
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    if (old.PictureCells[size_t(x)][size_t(y)] != d) continue;
                    const bool side =
                        other(x - 1, y) || other(x + 1, y) || other(x, y - 1) || other(x, y + 1);
                    const bool corner = a.checked && (other(x - 1, y - 1) || other(x + 1, y - 1) ||
                                                      other(x - 1, y + 1) || other(x + 1, y + 1));
                    // If ColourStep has moved the colour on, the former ring counts as foreign,
                    // and the next click lays a ring of the new colour inside it.
                    if (side || corner) DrawBlockXY(x, y);
                }
        } else if (action == Randomize) {
            const int n = a.trackPosition;
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    // Unticked, the candidates are the cells of the clicked colour; ticked, they
                    // are the others, and the clicked colour stays fixed. For a candidate a number
                    // is drawn, and a 1 paints the cell.
                    const bool same = picture.PictureCells[size_t(x)][size_t(y)] == d;
                    if (same != a.checked && random.Below(n) == 1) DrawBlockXY(x, y);
                }
        }
        Commit(before);
        if (action == ChangeColor || action == ColorAround) ColourStep();
    }
    if (action != NoAction && !persistent) {
        action = NoAction;
        UpdateSpcMessage();
    }
}

void TileEditor::ColourStep() {
    const int t = SpecialActions[action].trackPosition;
    if (t == 0) return;
    const int n = (StripWidth * 5 + 50) / 100; // 5 % of the strip, rounded: 11
    const uint32_t c = colour;
    uint32_t next = c;
    // Searches from the first shown position over the next n; 0, the value for an empty palette,
    // is raised to 1. The first match counts: found at 7 with t = 3 it gives 10, or 8 when the
    // palette ends there. Without a match the colour stays.
    for (int k = std::max(paletteFirst, 1); k <= std::min(paletteFirst + n, int(palette.Count));
         ++k)
        if (palette.Colours[size_t(k)] == c) {
            // The walk stops at either end of the palette.
            next = palette.Colours[size_t(std::clamp(k + t, 1, int(palette.Count)))];
            break;
        }
    SelectColor(next);
}

void TileEditor::ChooseAction(uint16_t a) {
    action = std::min<uint16_t>(a, Randomize);
    UpdateSpcMessage();
}

void TileEditor::UpdateSpcMessage() {
    // A newly chosen action lasts for one click; SetPersistent has to come after the choice, for
    // this would undo it.
    persistent = false;
}

void TileEditor::SetTrack(int position) {
    SpecialAction& a = SpecialActions[action];
    if (a.trackEnabled) a.trackPosition = std::clamp(position, a.trackMin, a.trackMax);
}

void TileEditor::SetCheck(bool checked) {
    SpecialAction& a = SpecialActions[action];
    if (a.checkEnabled) a.checked = checked;
}

void TileEditor::SetPersistent(bool on) {
    if (action != NoAction) persistent = on;
}

// ---- tile commands ----

void TileEditor::LoadTile(const std::string& path) {
    core::TilePicture read = picture;
    core::ReadTileFile(path, read);
    const Snapshot before = Take();
    picture = read;
    pictureFile = path;
    SetSize(picture.MaxX + 1, picture.MaxY + 1);
    RedrawTile();
    Commit(before);
    pictureSaved_ = pictureRevision_;
}

void TileEditor::SaveTile(const std::string& path) {
    // Written first: if this fails with an exception, the name and the saved mark stay as they
    // were.
    core::WriteTileFile(path, picture);
    // Naming the picture is no step to undo: the neighbouring steps that carried the old name
    // are the same picture's history and take the new one.
    for (auto* steps : {&undo_, &redo_})
        for (auto s = steps->rbegin(); s != steps->rend() && s->pictureFile == pictureFile; ++s)
            s->pictureFile = path;
    pictureFile = path;
    pictureSaved_ = pictureRevision_;
}

void TileEditor::NewTile() {
    const Snapshot before = Take();
    for (int x = 0; x <= picture.MaxX; ++x)
        for (int y = 0; y <= picture.MaxY; ++y)
            picture.PictureCells[size_t(x)][size_t(y)] = colour;
    // The filled tile belongs to no file. The name is part of a step, so Undo brings it back.
    pictureFile.clear();
    RedrawTile();
    Commit(before);
}

void TileEditor::LoadTransparent(const std::string& path) {
    core::TilePicture over;
    core::ReadTileFile(path, over);
    const Snapshot before = Take();
    SetSize(over.MaxX + 1, over.MaxY + 1);
    for (int x = 0; x <= over.MaxX; ++x)
        for (int y = 0; y <= over.MaxY; ++y) {
            const uint32_t v = over.PictureCells[size_t(x)][size_t(y)];
            if (v == TransparentColour) continue;
            picture.PictureCells[size_t(x)][size_t(y)] = v;
            ReDrawBlockXY(x, y);
        }
    Commit(before);
}

core::PngPicture ReadPngCells(const std::string& path) {
    core::PngPicture png = core::ReadPng(path);
    // The top byte is the opacity. At 0 the pixel becomes the transparent colour; otherwise the
    // byte is dropped, so a half-transparent 0x80030201 becomes the solid 0x030201.
    for (uint32_t& p : png.pixels)
        p = (p >> 24) == 0 ? TransparentColour : p & 0xFFFFFF;
    return png;
}

void TileEditor::ImportPng(const std::string& path) {
    ImportPng(path, ReadPngCells(path));
}

void TileEditor::ImportPng(const std::string& path, const core::PngPicture& png) {
    // Checked before Take and SetSize, so a refused picture leaves the tile alone.
    if (png.width > core::PictureSide || png.height > core::PictureSide)
        throw Refusal(path + " is " + std::to_string(png.width) + " x " +
                      std::to_string(png.height) + " pixels; a tile holds at most 30 x 30");
    const Snapshot before = Take();
    pictureFile.clear();
    SetSize(png.width, png.height);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            picture.PictureCells[size_t(x)][size_t(y)] = png.pixels[size_t(y * png.width + x)];
    RedrawTile();
    Commit(before);
}

void TileEditor::ExportPng(const std::string& path) const {
    const int w = picture.MaxX + 1, h = picture.MaxY + 1;
    std::vector<uint32_t> pixels(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = picture.PictureCells[size_t(x)][size_t(y)];
            // The reverse of ReadPngCells: the transparent colour becomes 0, which is fully clear,
            // and others get full opacity, 0x030201 becoming 0xFF030201.
            pixels[size_t(y * w + x)] = c == TransparentColour ? 0 : (c & 0xFFFFFF) | 0xFF000000u;
        }
    core::WritePngRgba(path, w, h, pixels);
}

// ---- undo ----

Snapshot TileEditor::Take() const {
    // Full copies, so a step can be restored without replaying edits. The chosen colour, tool and
    // action are not in it and survive Undo.
    return Snapshot{picture,      BlockWidth,       BlockHeight,      palette,    paletteMin,
                    paletteFirst, pictureRevision_, paletteRevision_, pictureFile};
}

void TileEditor::Restore(const Snapshot& s) {
    // Compared before the fields are overwritten; a change of shape moves the grid lines, so the
    // area must be cleared and the grid drawn before the cells.
    const bool reshaped = s.picture.MaxX != picture.MaxX || s.picture.MaxY != picture.MaxY ||
                          s.BlockWidth != BlockWidth || s.BlockHeight != BlockHeight;
    picture = s.picture;
    pictureFile = s.pictureFile;
    BlockWidth = s.BlockWidth;
    BlockHeight = s.BlockHeight;
    palette = s.palette;
    paletteMin = s.paletteMin;
    paletteFirst = s.paletteFirst;
    // The old numbers come back too, so undoing to the saved state makes the revision equal the
    // saved one again.
    pictureRevision_ = s.pictureRevision;
    paletteRevision_ = s.paletteRevision;
    removeEnabled = palette.Count > 0;
    if (reshaped) {
        drawingArea.Fill(0, 0, drawingArea.width, drawingArea.height, 0);
        DrawGrid();
    }
    RedrawTile();
    RedrawPalette();
}

// Called after an edit with the snapshot from before it. An edit that changed nothing, or just
// scrolled the palette, leaves no step.
void TileEditor::Commit(const Snapshot& before) {
    const bool pictureChanged =
        !SamePicture(before.picture, picture) || before.BlockWidth != BlockWidth ||
        before.BlockHeight != BlockHeight || before.pictureFile != pictureFile;
    const bool paletteChanged = !SamePalette(before.palette, palette);
    if (!pictureChanged && !paletteChanged) return;
    // The counter is not wound back by Undo: after an undo from 7 to 6 a new edit gets 8, so it
    // cannot be mistaken for the state that had 7.
    if (pictureChanged) pictureRevision_ = ++revisions_;
    if (paletteChanged) paletteRevision_ = ++revisions_;
    undo_.push_back(before);
    if (undo_.size() > size_t(UndoDepth)) undo_.erase(undo_.begin());
    redo_.clear();
}

bool TileEditor::Undo() {
    if (undo_.empty()) return false;
    // An open stroke becomes a step first, so it is what this call takes back.
    EndDrawing();
    redo_.push_back(Take());
    Restore(undo_.back());
    undo_.pop_back();
    return true;
}

bool TileEditor::Redo() {
    if (redo_.empty()) return false;
    undo_.push_back(Take());
    Restore(redo_.back());
    redo_.pop_back();
    return true;
}

} // namespace tilepaint
