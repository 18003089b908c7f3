#include "core/error.h"
#include "core/png.h"

#include <string_view>

// Any bytes as a PNG: refused with IoError, or read into a picture whose pixel count matches its
// size and which the writer takes back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    core::PngPicture picture;
    try {
        picture = core::DecodePng(bytes);
    } catch (const core::IoError&) {
        return 0;
    }
    if (picture.width < 1 || picture.height < 1 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
        __builtin_trap();
    if (picture.pixels.size() <= 4096) {
        const core::PngPicture again =
            core::DecodePng(core::EncodePngRgba(picture.width, picture.height, picture.pixels));
        if (again.pixels != picture.pixels) __builtin_trap();
    }
    return 0;
}
