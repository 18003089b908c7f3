#pragma once
// PNG pictures through libpng. Pixels are Windows colour values (0x00BBGGRR) row by row; where a
// picture carries transparency, the top byte holds its alpha (0xAABBGGRR, 0xFF = opaque).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The largest picture the reader accepts, in pixels: a bound on what one file can make us
// allocate, far above any sheet of tiles.
constexpr uint64_t PngMaxPixels = uint64_t(1) << 24;

struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAABBGGRR, width * height, row by row
};

// The PNG file (8-bit RGB, compressed) for width x height pixels; the top byte of each pixel is
// ignored. pixels.size() must be width * height, both sides at least 1; otherwise throws
// std::invalid_argument.
std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels);
// The same as 8-bit RGBA: the top byte of each pixel is its alpha.
std::string EncodePngRgba(int width, int height, const std::vector<uint32_t>& pixels);

// EncodePng / EncodePngRgba written through AtomicFile. Throw IoError.
void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
void WritePngRgba(const std::string& path, int width, int height,
                  const std::vector<uint32_t>& pixels);

// Any PNG libpng can expand to 8-bit RGBA (grey, palette, 16-bit, with or without alpha).
// Throws IoError naming `file` with a one-line reason for bytes that are not a PNG, a truncated or
// corrupt file, or a picture of more than PngMaxPixels pixels; never crashes.
PngPicture DecodePng(std::string_view bytes, const std::string& file = "picture");
// DecodePng of a file's bytes. Throws IoError.
PngPicture ReadPng(const std::string& path);

} // namespace core
