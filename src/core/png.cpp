/*
 * Turns pixel arrays into PNG bytes and back through libpng's simplified png_image interface. The
 * public encoders and file writers all lead to one private encoder, which picks an indexed or a
 * direct colour layout and hands the buffer to a two-pass writer. Decoding checks the signature,
 * the chunk lengths and the picture size before it allocates pixel buffers, then packs the RGBA
 * bytes into 32-bit values. Encoding faults throw standard exceptions, while input the decoder
 * rejects throws IoError naming the file.
 */
#include "core/png.h"

#include "core/error.h"
#include "core/fileio.h"

#include <png.h>

#include <stdexcept>
#include <unordered_map>

namespace core {

namespace {

// `image` must already have its version, size and format set, and colormap_entries too when a
// colour map is passed. The row stride of 0 tells libpng that rows follow each other without
// padding.
std::string Run(png_image& image, const void* buffer, const void* colormap) {
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, colormap))
        throw std::runtime_error(std::string("EncodePng: ") + image.message);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, colormap))
        throw std::runtime_error(std::string("EncodePng: ") + image.message);
    // The second call stores the number of bytes it wrote in `size`, so the string is cut to
    // exactly that.
    out.resize(size);
    return out;
}

// The low byte goes first, so 0x00102030 is stored as 30 20 10 in R, G, B order. `at` needs room
// for four bytes with alpha, three without.
void PutChannels(uint8_t* at, uint32_t c, bool alpha) {
    at[0] = uint8_t(c & 0xFF);
    at[1] = uint8_t((c >> 8) & 0xFF);
    at[2] = uint8_t((c >> 16) & 0xFF);
    if (alpha) at[3] = uint8_t(c >> 24);
}

std::string Encode(int width, int height, const std::vector<uint32_t>& pixels, bool alpha) {
    // The sides are tested before the casts, which would turn a negative side into a huge size_t.
    if (width < 1 || height < 1 || pixels.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("EncodePng: pixel count does not match the size");
    // Without alpha the top byte is masked off, so pixels that differ only there share one colour
    // map entry.
    const uint32_t mask = alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const size_t channels = alpha ? 4 : 3;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);

    // Screenshots and tiles rarely hold more than 256 colours: then an indexed picture, in the
    // order the colours first appear so the bytes depend only on the pixels.
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint8_t> indices(pixels.size());
    bool indexed = true;
    for (size_t i = 0; i < pixels.size() && indexed; ++i) {
        const uint32_t c = pixels[i] & mask;
        auto found = index.find(c);
        if (found == index.end()) {
            // Indices are single bytes, so a 257th distinct colour ends the attempt and the direct
            // layout below is used.
            if (index.size() == 256) {
                indexed = false;
                break;
            }
            // The new index is the map's size before the insertion: 0 for the first colour, at
            // most 255, so the cast loses nothing.
            found = index.emplace(c, uint8_t(index.size())).first;
        }
        indices[i] = found->second;
    }
    if (indexed) {
        std::vector<uint8_t> colormap(index.size() * channels);
        // The hash map's iteration order does not matter, because each colour goes to the slot of
        // its own index.
        for (const auto& [colour, at] : index)
            PutChannels(&colormap[at * channels], colour, alpha);
        image.format = alpha ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = png_uint_32(index.size());
        return Run(image, indices.data(), colormap.data());
    }
    std::vector<uint8_t> rows(pixels.size() * channels);
    for (size_t i = 0; i < pixels.size(); ++i)
        PutChannels(&rows[i * channels], pixels[i], alpha);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    return Run(image, rows.data(), nullptr);
}

} // namespace

std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels) {
    return Encode(width, height, pixels, false);
}

std::string EncodePngRgba(int width, int height, const std::vector<uint32_t>& pixels) {
    return Encode(width, height, pixels, true);
}

void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    WriteFileAtomic(path, EncodePng(width, height, pixels));
}

void WritePngRgba(const std::string& path, int width, int height,
                  const std::vector<uint32_t>& pixels) {
    WriteFileAtomic(path, EncodePngRgba(width, height, pixels));
}

namespace {

// libpng sets aside a chunk's stated length before reading it, so a damaged length could ask for
// gigabytes: every chunk up to IEND must fit in the bytes there are. A cut-off chunk header is
// left to libpng to report.
bool ChunksFit(std::string_view bytes) {
    // The 12 bytes are length, type and checksum around the data. In a 33-byte file the first
    // chunk has 25 bytes left, so a length of 13 just fits and 14 fails. `bytes` must hold the
    // 8-byte signature, or the subtraction wraps.
    for (size_t at = 8; bytes.size() - at >= 12;) {
        uint64_t length = 0;
        for (size_t i = 0; i < 4; ++i)
            length = length << 8 | uint8_t(bytes[at + i]);
        if (length > bytes.size() - at - 12) return false;
        if (bytes.substr(at + 4, 4) == "IEND") break;
        at += 12 + size_t(length);
    }
    return true;
}

} // namespace

PngPicture DecodePng(std::string_view bytes, const std::string& file) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8))
        throw IoError(file, "not a PNG picture");
    if (!ChunksFit(bytes)) throw IoError(file, "unreadable PNG: a chunk reaches past the end");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The simplified interface reports faults through its return value and message, so no
    // longjmp crosses our frames.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw IoError(file, std::string("unreadable PNG: ") + image.message);
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 and pass below the limit.
    const uint64_t count = uint64_t(image.width) * image.height;
    if (count == 0 || count > PngMaxPixels) {
        png_image_free(&image);
        throw IoError(file, "PNG picture of " + std::to_string(image.width) + " x " +
                                std::to_string(image.height) + " pixels is too large");
    }
    // Set between begin and finish: it asks libpng to convert the picture to four 8-bit channels,
    // which is what the buffer size relies on.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(size_t(count) * 4);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw IoError(file, "unreadable PNG: " + reason);
    }
    PngPicture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.resize(size_t(count));
    // The inverse of PutChannels with alpha: bytes 30 20 10 FF become 0xFF102030.
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = uint32_t(rgba[4 * i]) | uint32_t(rgba[4 * i + 1]) << 8 |
                            uint32_t(rgba[4 * i + 2]) << 16 | uint32_t(rgba[4 * i + 3]) << 24;
    return picture;
}

PngPicture ReadPng(const std::string& path) {
    return DecodePng(ReadFileBytes(path), path);
}

} // namespace core
