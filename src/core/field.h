#pragma once
// The cell record shared by the game's play field and the editor's field.
#include <array>
#include <cstdint>

namespace core {

struct TCell {
    uint16_t HT = 0;
    uint16_t LT = 0;
    uint16_t ST = 0;
    uint16_t Sprite = 0;
    uint16_t Ground = 0;
    uint16_t Builds = 0;
    uint16_t Cover = 0;
    uint8_t Mark = 0;
    uint8_t Occupant = 0;
    bool operator==(const TCell&) const = default;
};

constexpr int FieldColumns = 61; // playable x = 1..61
constexpr int FieldRows = 41;    // playable y = 1..41
// Storage keeps one column and one row beyond the field, so (62, 42) exists for the game's
// trigger cell.
constexpr int StorageColumns = FieldColumns + 1;
constexpr int StorageRows = FieldRows + 1;

// Indexed [x][y], 1-based; index 0 is unused.
using CellGrid = std::array<std::array<TCell, StorageRows + 1>, StorageColumns + 1>;

inline bool InField(int x, int y) {
    return x >= 1 && x <= FieldColumns && y >= 1 && y <= FieldRows;
}

} // namespace core
