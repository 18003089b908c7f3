/*
 * Converts tile pictures and palettes to and from their little-endian file layouts. Each writer
 * builds the whole byte string before handing it to the atomic file write. Each parser checks the
 * size fields and the total length before it touches its target, so refused input leaves the
 * caller's picture or palette as it was.
 */
#include "core/tilefile.h"

#include "core/error.h"
#include "core/fileio.h"

#include <algorithm>

namespace core {

namespace {

// Both tags end in a zero byte, so the writers pass the length 4; a plain C-string copy would drop
// it.
constexpr char TileMagic[4] = {'T', '2', '4', '\0'};
constexpr char PaletteMagic[4] = {'P', '2', '4', '\0'};

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

std::string TileFileBytes(const TilePicture& picture) {
    // MaxX and MaxY are the highest indices, not sizes: 12 means 13 cells. Capping them keeps the
    // loops inside the array and the header in step with the cells written.
    const int maxX = std::min<int>(picture.MaxX, PictureSide - 1);
    const int maxY = std::min<int>(picture.MaxY, PictureSide - 1);
    std::string out(TileMagic, 4);
    out.reserve(12 + 4 * size_t(maxX + 1) * size_t(maxY + 1));
    PutU32LE(out, uint32_t(maxX));
    PutU32LE(out, uint32_t(maxY));
    for (int x = 0; x <= maxX; ++x)
        for (int y = 0; y <= maxY; ++y)
            PutU32LE(out, picture.PictureCells[size_t(x)][size_t(y)]);
    return out;
}

void ParseTileFile(std::string_view bytes, TilePicture& picture, const std::string& file) {
    if (bytes.size() < 12) throw IoError(file, "too short for a tile file");
    const int32_t maxX = GetI32LE(Bytes(bytes) + 4);
    const int32_t maxY = GetI32LE(Bytes(bytes) + 8);
    // A picture wider or taller than 30 cells has no room in the editor; cutting it would
    // silently lose the rest, so it is refused.
    if (maxX < 0 || maxX >= PictureSide || maxY < 0 || maxY >= PictureSide)
        throw IoError(file, "picture size " + std::to_string(int64_t(maxX) + 1) + " x " +
                                std::to_string(int64_t(maxY) + 1) + " is not 1..30 x 1..30");
    // The range check comes first so that neither the additions nor the product can overflow. A 13
    // x 13 picture has 169 cells and needs 12 + 676 = 688 bytes; bytes after the last cell are
    // ignored.
    const size_t cells = size_t(maxX + 1) * size_t(maxY + 1);
    if (bytes.size() < 12 + 4 * cells)
        throw IoError(file, "tile file ends before its last cell (" + std::to_string(bytes.size()) +
                                " bytes, needs " + std::to_string(12 + 4 * cells) + ")");
    const unsigned char* p = Bytes(bytes) + 12;
    for (int x = 0; x <= maxX; ++x)
        for (int y = 0; y <= maxY; ++y, p += 4)
            picture.PictureCells[size_t(x)][size_t(y)] = GetU32LE(p);
    // Cells outside the new limits keep their earlier contents, so users must stay within MaxX and
    // MaxY.
    picture.MaxX = uint8_t(maxX);
    picture.MaxY = uint8_t(maxY);
}

void ReadTileFile(const std::string& path, TilePicture& picture) {
    ParseTileFile(ReadFileBytes(path), picture, path);
}

void WriteTileFile(const std::string& path, const TilePicture& picture) {
    WriteFileAtomic(path, TileFileBytes(picture));
}

std::string PaletteFileBytes(const TilePalette& palette) {
    const int count = std::clamp<int32_t>(palette.Count, 0, PaletteSize);
    std::string out(PaletteMagic, 4);
    out.reserve(8 + 5 * size_t(count));
    PutU32LE(out, uint32_t(count));
    for (int i = 1; i <= count; ++i)
        PutU32LE(out, palette.Colours[size_t(i)]);
    // Marks follow as a block after all the colours, one byte each: with two colours they start at
    // byte 16 and the file takes 18.
    for (int i = 1; i <= count; ++i)
        out.push_back(palette.Marks[size_t(i)] ? '\1' : '\0');
    return out;
}

void ParsePaletteFile(std::string_view bytes, TilePalette& palette, const std::string& file) {
    if (bytes.size() < 8) throw IoError(file, "too short for a palette file");
    const int32_t count = GetI32LE(Bytes(bytes) + 4);
    // More than the editor's 1024 positions cannot be shown or saved again; refused whole.
    if (count < 0 || count > PaletteSize)
        throw IoError(file, "palette of " + std::to_string(count) + " colours (0..1024 allowed)");
    const size_t n = size_t(count);
    if (bytes.size() < 8 + 5 * n)
        throw IoError(file, "palette file ends before its last mark (" +
                                std::to_string(bytes.size()) + " bytes, needs " +
                                std::to_string(8 + 5 * n) + ")");
    const unsigned char* colours = Bytes(bytes) + 8;
    const unsigned char* marks = colours + 4 * n;
    // The file counts from 0 and the palette from 1, so position 0 is left alone.
    for (size_t i = 1; i <= n; ++i) {
        palette.Colours[i] = GetU32LE(colours + 4 * (i - 1));
        // Any nonzero byte sets the mark, though the writer stores only 0 or 1.
        palette.Marks[i] = marks[i - 1] != 0;
    }
    // Positions above the new count keep their old colours and marks; Count alone tells which are
    // in use.
    palette.Count = count;
}

void ReadPaletteFile(const std::string& path, TilePalette& palette) {
    ParsePaletteFile(ReadFileBytes(path), palette, path);
}

void WritePaletteFile(const std::string& path, const TilePalette& palette) {
    WriteFileAtomic(path, PaletteFileBytes(palette));
}

void WriteTile13(const std::string& path, const std::array<uint32_t, 169>& columnMajorPixels) {
    TilePicture picture;
    picture.MaxX = 12;
    picture.MaxY = 12;
    // Columns come first: pixel 27 lands in column 2, row 1.
    for (size_t i = 0; i < columnMajorPixels.size(); ++i)
        picture.PictureCells[i / 13][i % 13] = columnMajorPixels[i];
    WriteTileFile(path, picture);
}

} // namespace core
