/*
 * Writes the tiles' attributes as one unbroken run of decimal values, each led by its digit count
 * so a reader can split them: 101 becomes "3101" and 0 becomes "10".
 */
#include "core/tileattrs.h"

#include "core/fileio.h"
#include "core/text.h"

namespace core {

int32_t TileAttributeValue(const TTile& tile) {
    // Digits stay separable only while the first four attributes are 0..9.
    return tile.Kill + 10 * tile.NoCtrl + 100 * tile.Push + 1000 * tile.Float + 10000 * tile.Switch;
}

std::string TileAttributesText(const TileTable& table) {
    std::string text = "# Quoxel tile attribscheck file\r\n";
    int32_t sum = 0;
    for (uint16_t t = 1; t <= table.TileCount; ++t) {
        const int32_t value = TileAttributeValue(table.Tiles[t]);
        const std::string digits = IntToText(value);
        text += IntToText(int32_t(digits.size())) + digits;
        sum += value;
    }
    return text + "\r\n#t_" + IntToText(sum) + "\r\n";
}

void WriteTileAttributes(const std::string& path, const TileTable& table) {
    WriteFileAtomic(path, TileAttributesText(table));
}

} // namespace core
