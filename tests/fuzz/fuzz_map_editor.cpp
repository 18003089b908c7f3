#include "map_fuzz.h"

#include "core/sprites.h"

// The editor's reader over any bytes; then what the writer makes of the result must read back
// into the same layers, sprites and first two tags (a tile reference in ST to a tile that is
// not loaded cannot survive, so ST is left out). The layout check takes any bytes, and passes
// whatever the writer writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mapfuzz::ReadOverSentinels(data, size, core::MapReader::Editor);

    auto cells = std::make_unique<core::CellGrid>();
    std::string name;
    core::ReadMapText(std::string_view(reinterpret_cast<const char*>(data), size), mapfuzz::Tiles(),
                      *cells, name, core::MapReader::Editor);
    (void)core::MapLayoutFault(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = core::MapText(*cells, mapfuzz::Tiles(), name);
    if (!core::MapLayoutFault(text).empty()) __builtin_trap();
    auto back = std::make_unique<core::CellGrid>();
    std::string backName;
    core::ReadMapText(text, mapfuzz::Tiles(), *back, backName, core::MapReader::Editor);
    if (backName != name) __builtin_trap();
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& a = (*cells)[size_t(x)][size_t(y)];
            const core::TCell& b = (*back)[size_t(x)][size_t(y)];
            if (a.Ground != b.Ground || a.Builds != b.Builds || a.Cover != b.Cover ||
                a.Sprite != b.Sprite ||
                (a.Sprite != core::sprites::Plain && (a.HT != b.HT || a.LT != b.LT)))
                __builtin_trap();
        }
    return 0;
}
