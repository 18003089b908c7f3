#include "core/error.h"
#include "core/tilefile.h"

#include <string_view>

// Any bytes as a tile file: refused with IoError, or read into the 30 x 30 table so that writing
// the picture again gives back the bytes that were read (the magic aside).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    core::TilePicture picture;
    try {
        core::ParseTileFile(bytes, picture);
    } catch (const core::IoError&) {
        return 0;
    }
    if (picture.MaxX >= core::PictureSide || picture.MaxY >= core::PictureSide) __builtin_trap();
    const std::string again = core::TileFileBytes(picture);
    if (again.size() > size ||
        bytes.substr(4, again.size() - 4) != std::string_view(again).substr(4))
        __builtin_trap();
    return 0;
}
