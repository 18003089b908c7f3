#pragma once
// Tile pictures (".t24") and palettes (".p24") as the tile painter holds and stores them.
//
// Tile file: "T24\0", last column (signed 32), last row (signed 32), then the cells column by
// column (x outer, y inner), 4 bytes each, little-endian. Palette file: "P24\0", count N
// (signed 32), N colours, then N mark bytes. Neither reader tests the magic.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

constexpr int PictureSide = 30;   // largest picture side
constexpr int PaletteSize = 1024; // positions 1..1024

struct TilePicture {
    // [x][y], 0-based; cells beyond MaxX / MaxY keep whatever they held and are never saved.
    std::array<std::array<uint32_t, PictureSide>, PictureSide> PictureCells{};
    uint8_t MaxX = 8; // last column in use (width - 1)
    uint8_t MaxY = 8; // last row in use (height - 1)
};

struct TilePalette {
    std::array<uint32_t, PaletteSize + 1> Colours{}; // positions 1..Count; [0] unused
    std::array<uint8_t, PaletteSize + 1> Marks{};    // 1 = marked
    int32_t Count = 0;                               // 0..1024
};

// The bytes of a tile file for the picture's (MaxX + 1) x (MaxY + 1) cells. MaxX / MaxY beyond
// 29 are clamped to 29 so the table is never read past its end.
std::string TileFileBytes(const TilePicture& picture);
// Reads a tile file's bytes into the picture. Throws IoError naming `file` when the size fields
// lie outside 0..29 (the picture has no room for them) or the bytes end before the last cell;
// the picture is then unchanged. Bytes after the last cell are ignored.
void ParseTileFile(std::string_view bytes, TilePicture& picture, const std::string& file = "tile");
// File forms of the two above; writing is all-or-nothing. Throw IoError.
void ReadTileFile(const std::string& path, TilePicture& picture);
void WriteTileFile(const std::string& path, const TilePicture& picture);

// 8 + 5 x Count bytes: magic, count, colours of positions 1..Count, then their marks (0 or 1).
// A Count outside 0..1024 is clamped into it.
std::string PaletteFileBytes(const TilePalette& palette);
// Throws IoError naming `file` when the count lies outside 0..1024 or the bytes end before the
// last mark; the palette is then unchanged. A mark byte other than 0 counts as marked.
void ParsePaletteFile(std::string_view bytes, TilePalette& palette,
                      const std::string& file = "palette");
void ReadPaletteFile(const std::string& path, TilePalette& palette);
void WritePaletteFile(const std::string& path, const TilePalette& palette);

// A 13 x 13 tile file (both size fields 12, 688 bytes) from pixels in column order, the way the
// tile table holds them: column 0 top to bottom, then column 1, and so on.
void WriteTile13(const std::string& path, const std::array<uint32_t, 169>& columnMajorPixels);

} // namespace core
