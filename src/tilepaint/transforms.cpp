// Whole-picture operations: moves with wrap-around, flips, quarter turns, the picture size, and
// the fragger and multiple view that read the picture.
#include "core/error.h"
#include "core/png.h"
#include "core/text.h"
#include "core/tilefile.h"
#include "tilepaint/tilepaint.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tilepaint {

namespace {

// The table behind "up-down" boxes: an edit box whose number, when its low 8 bits fit, moves the
// paired up-down (which keeps to 1..30).
void EditChanged(std::string& text, int& upDown, const std::string& typed) {
    text = typed;
    // Only the low 8 bits count here: "286" gives 30 and moves the up-down to 30, "256" gives 0
    // and is raised to 1, while "45" leaves the up-down where it was. The text is kept as typed in
    // all cases.
    const int v = core::TextToInt(typed) & 0xFF;
    if (v <= core::PictureSide) upDown = std::clamp(v, 1, core::PictureSide);
}

void UpDownClicked(std::string& text, int& upDown, int position) {
    upDown = std::clamp(position, 1, core::PictureSide);
    text = core::IntToText(upDown);
}

// Tests the whole number, unlike EditChanged, so "286" is refused here although it moved the
// up-down.
int SideFromText(const std::string& text, const char* what) {
    const int v = core::TextToInt(text);
    if (v < 1 || v > core::PictureSide)
        throw Refusal(std::string(what) + " must be a number from 1 to 30, not \"" + text + "\"");
    return v;
}

} // namespace

// Finds the largest block, at most 20, for which the cells with one extra unit apiece still fit
// the drawing area plus one. The result never drops below 1, even if that does not fit.
uint8_t TileEditor::BlockSizeFor(int cells) {
    int block = 20;
    while (block > 1 && (block + 1) * cells > DrawingAreaSide + 1)
        --block;
    return uint8_t(block);
}

// Callers must pass sides from 1 to 30: the picture stores the last index, not the count, and a
// side of 0 would wrap to 255 in the uint8_t. Cell contents are left alone, so the caller redraws
// them.
void TileEditor::SetSize(int width, int height) {
    picture.MaxX = uint8_t(width - 1);
    picture.MaxY = uint8_t(height - 1);
    BlockWidth = BlockSizeFor(width);
    BlockHeight = BlockSizeFor(height);
    DrawGrid();
}

// The map works backwards: it gets a cell of the new picture and the old size, and returns the old
// cell to copy from. Thus each new cell is filled exactly once.
void TileEditor::Transform(const CellMap& map, bool turn) {
    const Snapshot before = Take();
    const int w = picture.MaxX + 1, h = picture.MaxY + 1;
    // Reading from a copy is essential, since writing in place would overwrite cells that later
    // steps still need as sources.
    const auto old = picture.PictureCells;
    // A turn makes the picture h wide and w high.
    const int nw = turn ? h : w, nh = turn ? w : h;
    for (int x = 0; x < nw; ++x)
        for (int y = 0; y < nh; ++y) {
            const auto [ox, oy] = map(x, y, w, h);
            picture.PictureCells[size_t(x)][size_t(y)] = old[size_t(ox)][size_t(oy)];
        }
    // Neither the blocks nor the grid follow a turn: "Get actual size" and "Actualize" fit them.
    if (turn) std::swap(picture.MaxX, picture.MaxY);
    RedrawTile();
    Commit(before);
}

using P = std::pair<int, int>;
// The row below is the source, so the contents go up; at y = h - 1 the remainder gives 0, which
// brings the old top row to the bottom.
void TileEditor::MoveUp() {
    Transform([](int x, int y, int, int h) { return P{x, (y + 1) % h}; }, false);
}
void TileEditor::MoveDown() {
    // Adding h - 1 instead of subtracting 1 keeps the operand of % from going negative: with h =
    // 13, row 0 reads row 12.
    Transform([](int x, int y, int, int h) { return P{x, (y + h - 1) % h}; }, false);
}
void TileEditor::MoveLeft() {
    Transform([](int x, int y, int w, int) { return P{(x + 1) % w, y}; }, false);
}
void TileEditor::MoveRight() {
    Transform([](int x, int y, int w, int) { return P{(x + w - 1) % w, y}; }, false);
}
void TileEditor::FlipHorizontal() {
    Transform([](int x, int y, int w, int) { return P{w - 1 - x, y}; }, false);
}
void TileEditor::FlipVertical() {
    Transform([](int x, int y, int, int h) { return P{x, h - 1 - y}; }, false);
}
void TileEditor::RotateClockwise() {
    // For a picture 3 wide and 2 high, new cell (0, 0) reads old cell (0, 1): the bottom left
    // corner becomes the top left. Here x runs below h and y below w, so the source stays inside
    // the old picture.
    Transform([](int x, int y, int, int h) { return P{y, h - 1 - x}; }, true);
}
void TileEditor::RotateAnticlockwise() {
    // With the same 3 by 2 picture, new cell (0, 0) reads old cell (2, 0), the top right corner.
    Transform([](int x, int y, int w, int) { return P{w - 1 - y, x}; }, true);
}

void TileEditor::SetWidthText(const std::string& text) {
    EditChanged(widthText, widthUpDown, text);
}
void TileEditor::SetHeightText(const std::string& text) {
    EditChanged(heightText, heightUpDown, text);
}
void TileEditor::SetWidthUpDown(int position) {
    UpDownClicked(widthText, widthUpDown, position);
}
void TileEditor::SetHeightUpDown(int position) {
    UpDownClicked(heightText, heightUpDown, position);
}

// Both texts are checked before anything changes, so a refusal leaves the picture, its file name
// and its size as they were.
void TileEditor::ActualizePictureSize() {
    const int w = SideFromText(widthText, "Width");
    const int h = SideFromText(heightText, "Height");
    const Snapshot before = Take();
    // The file name is dropped only when the size really changes; this must be tested before
    // SetSize overwrites the old size.
    if (w != picture.MaxX + 1 || h != picture.MaxY + 1) pictureFile.clear();
    SetSize(w, h);
    RedrawTile();
    Commit(before);
}

// Going through the text setters moves the up-downs along with the edit boxes.
void TileEditor::GetActualSize() {
    SetWidthText(core::IntToText(picture.MaxX + 1));
    SetHeightText(core::IntToText(picture.MaxY + 1));
}

// ---- fragger ----

void TileEditor::SetFragWidthText(const std::string& text) {
    EditChanged(fragWidthText, fragWidthUpDown, text);
}
void TileEditor::SetFragHeightText(const std::string& text) {
    EditChanged(fragHeightText, fragHeightUpDown, text);
}
void TileEditor::SetFragWidthUpDown(int position) {
    UpDownClicked(fragWidthText, fragWidthUpDown, position);
}
void TileEditor::SetFragHeightUpDown(int position) {
    UpDownClicked(fragHeightText, fragHeightUpDown, position);
}

// Replaces the first "#" and the single digit after it by k, padded with zeros to that many
// digits: "tile_#2.t24" with 7 gives "tile_07.t24". The digit is a minimum width, so 123 is
// written in full.
std::string FragmentName(const std::string& pattern, int k) {
    const size_t hash = pattern.find('#');
    if (hash == std::string::npos || hash + 1 >= pattern.size() ||
        !std::isdigit(static_cast<unsigned char>(pattern[hash + 1])))
        throw Refusal("The file name pattern \"" + pattern +
                      "\" needs \"#\" and a digit where the number goes, as in tile_#2.t24");
    const size_t digits = size_t(pattern[hash + 1] - '0');
    std::string number = core::IntToText(k);
    if (number.size() < digits) number.insert(0, digits - number.size(), '0');
    return pattern.substr(0, hash) + number + pattern.substr(hash + 2);
}

// Expects the pixels row by row, width to a row. Tiles are numbered from 0, left to right and then
// down, and the names are returned in that order.
std::vector<std::string> CutIntoTiles(int width, int height, const std::vector<uint32_t>& pixels,
                                      int fw, int fh, const std::string& pattern) {
    if (fw < 1 || fw > core::PictureSide || fh < 1 || fh > core::PictureSide)
        throw Refusal("Fragment width and height must be 1 to 30");
    FragmentName(pattern, 0); // refuses a bad pattern before anything is written
    std::vector<std::string> written;
    // Whole fragments only: a side of 30 cut by 8 gives 3 tiles and leaves the last 6 pixels out.
    // A fragment larger than the picture gives 0 and so an empty result.
    const int columns = width / fw, rows = height / fh;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            core::TilePicture tile;
            tile.MaxX = uint8_t(fw - 1);
            tile.MaxY = uint8_t(fh - 1);
            for (int x = 0; x < fw; ++x)
                for (int y = 0; y < fh; ++y)
                    tile.PictureCells[size_t(x)][size_t(y)] =
                        pixels[size_t((i * fh + y) * width + j * fw + x)];
            const std::string name = FragmentName(pattern, int(written.size()));
            core::WriteTileFile(name, tile);
            written.push_back(name);
        }
    return written;
}

// Must keep the same checks, count and numbering as CutIntoTiles, so that the names foretold are
// those it writes.
std::vector<std::string> PlannedTiles(int width, int height, int fw, int fh,
                                      const std::string& pattern) {
    if (fw < 1 || fw > core::PictureSide || fh < 1 || fh > core::PictureSide)
        throw Refusal("Fragment width and height must be 1 to 30");
    std::vector<std::string> names;
    const int count = (width / fw) * (height / fh);
    for (int k = 0; k < count; ++k)
        names.push_back(FragmentName(pattern, k));
    if (count == 0) FragmentName(pattern, 0); // a bad pattern is refused all the same
    return names;
}

// All places on the sheet have the size of the widest and highest tile; a smaller tile sits at the
// top left of its place and the rest stays 0.
core::PngPicture TileSheet(const std::vector<core::TilePicture>& tiles, int columns) {
    core::PngPicture sheet;
    if (tiles.empty() || columns < 1) return sheet;
    int cw = 1, ch = 1;
    for (const core::TilePicture& t : tiles) {
        cw = std::max(cw, t.MaxX + 1);
        ch = std::max(ch, t.MaxY + 1);
    }
    columns = std::min(columns, int(tiles.size()));
    // Rounds up so that a part-filled last row counts: 7 tiles in 3 columns need (7 + 2) / 3 = 3
    // rows.
    const int rows = (int(tiles.size()) + columns - 1) / columns;
    sheet.width = cw * columns;
    sheet.height = ch * rows;
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), 0);
    for (size_t k = 0; k < tiles.size(); ++k) {
        const core::TilePicture& t = tiles[k];
        const int left = int(k) % columns * cw, top = int(k) / columns * ch;
        for (int x = 0; x <= t.MaxX; ++x)
            for (int y = 0; y <= t.MaxY; ++y) {
                // The transparent colour becomes 0, with an empty top byte; other colours keep
                // their low 24 bits and get a full top byte as alpha.
                const uint32_t c = t.PictureCells[size_t(x)][size_t(y)];
                sheet.pixels[size_t(top + y) * size_t(sheet.width) + size_t(left + x)] =
                    c == TransparentColour ? 0 : (c & 0xFFFFFF) | 0xFF000000u;
            }
    }
    return sheet;
}

std::pair<int, int> ExportSheet(const std::vector<std::string>& files, const std::string& png) {
    if (files.empty()) throw Refusal("Choose at least one tile for the sheet");
    std::vector<core::TilePicture> tiles(files.size());
    for (size_t k = 0; k < files.size(); ++k)
        core::ReadTileFile(files[k], tiles[k]);
    // Picks the smallest column count whose square holds all files: 10 files give 4 columns, and
    // TileSheet then makes 3 rows.
    int columns = 1;
    while (columns * columns < int(files.size()))
        ++columns;
    const core::PngPicture sheet = TileSheet(tiles, columns);
    core::WritePngRgba(png, sheet.width, sheet.height, sheet.pixels);
    return {sheet.width, sheet.height};
}

// The picture is indexed column first, so it is reordered into the rows CutIntoTiles expects. The
// range check of the fragment size is left to that function.
std::vector<std::string> TileEditor::FragIt() {
    const int w = picture.MaxX + 1, h = picture.MaxY + 1;
    std::vector<uint32_t> pixels(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y * w + x)] = picture.PictureCells[size_t(x)][size_t(y)];
    return CutIntoTiles(w, h, pixels, core::TextToInt(fragWidthText),
                        core::TextToInt(fragHeightText), fragFile);
}

// Takes the result of FragIt. Bad sizes have already thrown there, so an empty list means the
// fragment exceeds the picture in at least one direction.
std::string TileEditor::FragMessage(const std::vector<std::string>& written) const {
    if (!written.empty()) return TilesWrittenMessage(written);
    return "Nothing written: a fragment of " + fragWidthText + " x " + fragHeightText +
           " is larger than the picture (" + core::IntToText(picture.MaxX + 1) + " x " +
           core::IntToText(picture.MaxY + 1) + ")";
}

std::string TilesWrittenMessage(const std::vector<std::string>& names) {
    auto name = [](const std::string& n) { return std::filesystem::path(n).filename().string(); };
    std::string text = core::IntToText(int32_t(names.size())) +
                       (names.size() == 1 ? " tile written: " : " tiles written: ");
    // Must come before front(), which is undefined on an empty vector.
    if (names.empty()) return text + "none";
    text += name(names.front());
    if (names.size() == 2) text += ", " + name(names.back());
    if (names.size() > 2) text += " \u2026 " + name(names.back());
    return text;
}

std::string SizeText(uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const bool mebi = bytes >= 1024 * 1024;
    // Tenths, rounded.
    const uint64_t unit = mebi ? 1024 * 1024 : 1024;
    // Adding half a unit rounds to the nearest tenth: 1536 bytes give (15360 + 512) / 1024 = 15,
    // shown as "1.5 KiB". The unit is chosen before rounding, so 1048575 bytes read "1024.0 KiB".
    const uint64_t tenths = (bytes * 10 + unit / 2) / unit;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
           (mebi ? " MiB" : " KiB");
}

std::string GroupWrittenMessage(const std::string& archive, size_t files, uint64_t bytes) {
    return std::filesystem::path(archive).filename().string() +
           " written: " + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
           SizeText(bytes);
}

// The two factors stop at 5 separately, so unequal ones draw together at the limit: 3 and 5 become
// 4 and 5.
void TileEditor::ZoomIn() {
    if (zoomX < 5) ++zoomX;
    if (zoomY < 5) ++zoomY;
    BrowseTile(zoomX, zoomY);
}

void TileEditor::ZoomOut() {
    if (zoomX > 1) --zoomX;
    if (zoomY > 1) --zoomY;
    BrowseTile(zoomX, zoomY);
}

} // namespace tilepaint
