#pragma once
// The tile table: pictures, names and the attributes the game rules test.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace core {

constexpr uint32_t TransparentColour = 0x00FEFE00;
constexpr uint32_t DarkerColour = 0x00FDFD00;
constexpr uint32_t LighterColour = 0x00FCFC00;
constexpr int MaxTiles = 1024;
constexpr int TileSide = 13;
constexpr int TilePixels = TileSide * TileSide;

struct TTile {
    // Column by column: the 13 pixels of column 1 top to bottom, then column 2, ...
    std::array<uint32_t, TilePixels> Pixels{};
    std::string Name;
    std::string Source;
    uint8_t Kill = 0;
    uint8_t NoCtrl = 0;
    uint8_t Push = 0;  // 0..4
    uint8_t Float = 0; // 0..4
    uint8_t Switch = 0;

    uint32_t Pixel(int x, int y) const { return Pixels[size_t(x * TileSide + y)]; } // 0-based
};

// Tiles 1..TileCount are loaded; tile 0 is blank. Large: hold it by unique_ptr or in a state
// struct on the heap.
struct TileTable {
    std::array<TTile, MaxTiles + 1> Tiles{};
    uint16_t TileCount = 0;

    TileTable() { Tiles[0].Pixels.fill(TransparentColour); }
    // A layer value names a tile only when it is 1..TileCount.
    const TTile* Get(uint32_t number) const {
        return number >= 1 && number <= TileCount ? &Tiles[number] : nullptr;
    }
};

// Sets the five attributes from keywords found anywhere in the text, any letter case.
void ParseAttributes(TTile& tile, std::string_view text);
// Adds the next tile and reads its 169 pixels from a tile file (header not checked).
// Does nothing at 1024 tiles. Throws IoError when the file is missing or short; the tile count
// is then unchanged.
void LoadTileFile(TileTable& table, std::string_view name, const std::string& fileName,
                  std::string_view attributes);
// Adds the next tile without pixels (the caller fills them from the load cache).
// Returns its number, or 0 when the table is full.
uint16_t RegisterCachedTile(TileTable& table, std::string_view name, std::string_view attributes);
// Last tile whose trimmed, upper-cased name equals the trimmed, upper-cased name; 0 when none.
uint16_t FindTileByName(const TileTable& table, std::string_view name);

} // namespace core
