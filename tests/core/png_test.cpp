#include "core/png.h"

#include "core/error.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint32_t> Noise(size_t n, uint32_t mask) {
    std::vector<uint32_t> pixels(n);
    for (size_t i = 0; i < n; ++i)
        pixels[i] = uint32_t(i * 2654435761u) & mask;
    return pixels;
}

TEST(Png, PixelsRoundTripThroughTheReader) {
    struct Case {
        int w, h;
        bool alpha;
    };
    for (Case c : {Case{1, 1, false}, Case{3, 2, false}, Case{200, 120, false}, Case{5, 4, true},
                   Case{30, 30, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<uint32_t> pixels =
            Noise(size_t(c.w * c.h), c.alpha ? 0xFFFFFFFFu : 0x00FFFFFFu);
        const std::string bytes =
            c.alpha ? core::EncodePngRgba(c.w, c.h, pixels) : core::EncodePng(c.w, c.h, pixels);
        const core::PngPicture got = core::DecodePng(bytes);
        ASSERT_EQ(got.width, c.w);
        ASSERT_EQ(got.height, c.h);
        for (size_t i = 0; i < pixels.size(); ++i)
            // An RGB file reads back opaque; Windows colour values keep red in the low byte.
            ASSERT_EQ(got.pixels[i], c.alpha ? pixels[i] : pixels[i] | 0xFF000000u) << i;
    }
}

TEST(Png, FlatPicturesAreCompressed) {
    // 800 x 600 of one colour: raw RGB scanlines would take 1.4 MB. (The round trip above covers
    // both the indexed form, up to 256 colours, and the full one.)
    const std::string bytes = core::EncodePng(800, 600, std::vector<uint32_t>(800 * 600, 0x336699));
    EXPECT_LT(bytes.size(), 20000u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST(Png, OtherColourTypesExpandToRgba) {
    struct Case {
        const char* file;
        std::vector<uint32_t> pixels;
        uint32_t mask;
    };
    const Case cases[] = {
        {"grey8.png", {0xFF323232u, 0xFF323232u}, 0xFFFFFFFFu},
        {"palette.png", {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u}, 0xFFFFFFFFu},
        // 16 bits a channel; the fully transparent pixel's colour is libpng's business.
        {"rgba16.png", {0xFF0000FFu, 0x00000000u}, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const core::PngPicture got = core::ReadPng(std::string(QUOX_TEST_DATA "/png/") + c.file);
        ASSERT_EQ(got.width * got.height, int(c.pixels.size()));
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(got.pixels[i] & c.mask, c.pixels[i] & c.mask) << i;
    }
}

TEST(Png, BadFilesRaiseTheIoErrorWithAReason) {
    const std::string good = core::EncodePng(40, 30, Noise(40 * 30, 0xFFFFFF));
    std::string badCrc = good;
    badCrc[good.find("IDAT") + 10] ^= 0x55;
    // A header claiming 100000 x 100000 pixels, its CRC made right so only the size is wrong.
    std::string huge = good;
    huge.replace(16, 8, std::string("\0\x01\x86\xa0\0\x01\x86\xa0", 8));
    const uint32_t crc = [&] {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 12; i < 29; ++i) {
            c ^= uint8_t(huge[i]);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    }();
    for (int i = 0; i < 4; ++i)
        huge[size_t(29 + i)] = char(crc >> (24 - 8 * i));
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "not a PNG"},
        {"text", "hello, this is no picture", "not a PNG"},
        {"signature only", good.substr(0, 8), "unreadable PNG"},
        {"truncated data", good.substr(0, good.size() / 2), "unreadable PNG"},
        {"damaged data", badCrc, "unreadable PNG"},
        // A chunk length of 1.9 GB after the header: refused before anything is set aside.
        {"chunk past the end", good.substr(0, 33) + std::string("ssssssss", 8) + good.substr(33),
         "a chunk reaches past the end"},
        {"huge", huge, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            core::DecodePng(c.bytes, "in.png");
            ADD_FAILURE() << "no error";
        } catch (const core::IoError& e) {
            EXPECT_EQ(e.file(), "in.png");
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
        }
    }
}

TEST(Png, MismatchedSizeIsRefused) {
    EXPECT_THROW(core::EncodePng(2, 2, std::vector<uint32_t>(3)), std::invalid_argument);
    EXPECT_THROW(core::EncodePngRgba(0, 0, {}), std::invalid_argument);
}

} // namespace
