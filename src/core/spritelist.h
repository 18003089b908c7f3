#pragma once
// The map editor's sprite list "sprites.ini": one picture per sprite number, so the author sees
// what a cell's special is. Lines are cut like catalogue lines (name, file, unused rest); a file
// "@entry" is taken out of the archive. The game never reads this list.
#include "core/catalogue.h"

#include <array>
#include <cstdint>
#include <string>

namespace core {

inline constexpr const char* SpriteListFileName = "sprites.ini";
constexpr int MaxSprites = 128;

struct TSpriteImage {
    std::array<uint32_t, TilePixels> Pixels{}; // column by column, as a tile
    std::string Name;
};

// Sprites 1..SpriteCount are loaded; [0] is unused.
struct SpriteTable {
    std::array<TSpriteImage, MaxSprites + 1> SpriteImages{};
    uint16_t SpriteCount = 0;
    const TSpriteImage* Get(uint32_t number) const {
        return number >= 1 && number <= SpriteCount ? &SpriteImages[number] : nullptr;
    }
};

// Loads the list in the options' folder into `table` (SpriteCount restarts at 0); lines beyond
// the 128th are ignored. Throws IoError for a missing list or a missing or short picture file;
// the sprites loaded before the fault stay in the table.
void LoadSprites(SpriteTable& table, const CatalogueOptions& options = {});

} // namespace core
