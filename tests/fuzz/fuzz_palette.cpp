#include "core/error.h"
#include "core/tilefile.h"

#include <string_view>

// Any bytes as a palette file: refused with IoError, or read within the 1024 positions so that
// writing it again gives back the count and the colours that were read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    core::TilePalette palette;
    try {
        core::ParsePaletteFile(bytes, palette);
    } catch (const core::IoError&) {
        return 0;
    }
    if (palette.Count < 0 || palette.Count > core::PaletteSize) __builtin_trap();
    const std::string again = core::PaletteFileBytes(palette);
    const size_t colours = 8 + 4 * size_t(palette.Count);
    if (again.size() != colours + size_t(palette.Count) || again.size() > size ||
        bytes.substr(4, colours - 4) != std::string_view(again).substr(4, colours - 4))
        __builtin_trap();
    for (int i = 1; i <= palette.Count; ++i)
        if ((palette.Marks[size_t(i)] != 0) != (bytes[colours + size_t(i) - 1] != 0))
            __builtin_trap();
    return 0;
}
