/*
 * Fills the tile table one entry at a time and finds entries by name. Both ways of adding a tile
 * check for room first and then go through AddTile, which takes the next number, resets the entry
 * and derives its attributes from text; only the file route also reads pixels here. Numbers start
 * at 1, which leaves 0 free to mean "none" or "full" in results.
 */
#include "core/tiles.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"

namespace core {

void ParseAttributes(TTile& tile, std::string_view text) {
    const std::string upper = UpCaseStr(text);
    auto has = [&](const char* word) { return upper.find(word) != std::string::npos; };
    tile.Kill = has("KILL");
    tile.NoCtrl = has("NOCTRL");
    tile.Switch = has("SWITCH");
    tile.Push = 0;
    tile.Float = 0;
    // A later keyword overrides an earlier one, whatever their order in the text.
    for (uint8_t n = 1; n <= 4; ++n) {
        // The digit must follow the word directly: "push2 float3" gives Push 2 and Float 3, while
        // a bare "PUSH" sets nothing.
        if (has(("PUSH" + std::to_string(n)).c_str())) tile.Push = n;
        if (has(("FLOAT" + std::to_string(n)).c_str())) tile.Float = n;
    }
}

namespace {
// The caller must have checked for room: the count is raised before it serves as the index, so a
// call at MaxTiles would write past the array.
TTile& AddTile(TileTable& table, std::string_view name, std::string_view attributes) {
    TTile& tile = table.Tiles[++table.TileCount];
    tile = TTile{};
    tile.Name = std::string(name.substr(0, 255));
    ParseAttributes(tile, attributes);
    return tile;
}
} // namespace

void LoadTileFile(TileTable& table, std::string_view name, const std::string& fileName,
                  std::string_view attributes) {
    if (table.TileCount >= MaxTiles) return;
    const std::string bytes = ReadFileBytes(fileName);
    // 12 header bytes and 169 pixels of 4 bytes: 688.
    constexpr size_t Needed = 12 + TilePixels * 4;
    if (bytes.size() < Needed)
        throw IoError(fileName, "tile file too short (" + std::to_string(bytes.size()) +
                                    " bytes, needs " + std::to_string(Needed) + ")");
    TTile& tile = AddTile(table, name, attributes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 12;
    for (int i = 0; i < TilePixels; ++i)
        tile.Pixels[size_t(i)] = GetU32LE(p + 4 * i);
}

uint16_t RegisterCachedTile(TileTable& table, std::string_view name, std::string_view attributes) {
    if (table.TileCount >= MaxTiles) return 0;
    AddTile(table, name, attributes);
    return table.TileCount;
}

uint16_t FindTileByName(const TileTable& table, std::string_view name) {
    const std::string wanted = UpCaseStr(TrimLeadingSpaces(TrimTrailingSpaces(name)));
    uint16_t found = 0;
    for (uint16_t t = 1; t <= table.TileCount; ++t)
        if (UpCaseStr(TrimLeadingSpaces(TrimTrailingSpaces(table.Tiles[t].Name))) == wanted)
            found = t;
    return found;
}

} // namespace core
