#include "core/png.h"

#include <gtest/gtest.h>

namespace {

uint32_t BE(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

// Walks the chunks (checking every CRC) and undoes the stored blocks: the raw scanlines.
std::string DecodeStored(const std::string& png, int& width, int& height) {
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    std::string z;
    for (size_t at = 8; at < png.size();) {
        const uint32_t len = BE(png, at);
        const std::string type = png.substr(at + 4, 4);
        EXPECT_EQ(BE(png, at + 8 + len), core::Crc32(png, at + 4, len + 4)) << type;
        if (type == "IHDR") {
            width = int(BE(png, at + 8));
            height = int(BE(png, at + 12));
            EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x02\x00\x00\x00", 5));
        }
        if (type == "IDAT") z += png.substr(at + 8, len);
        at += 12 + len;
    }
    std::string raw;
    size_t pos = 2;
    for (bool last = false; !last;) {
        last = z[pos] & 1;
        const size_t n = uint8_t(z[pos + 1]) | size_t(uint8_t(z[pos + 2])) << 8;
        EXPECT_EQ(n ^ 0xFFFF, uint8_t(z[pos + 3]) | size_t(uint8_t(z[pos + 4])) << 8);
        raw += z.substr(pos + 5, n);
        pos += 5 + n;
    }
    EXPECT_EQ(BE(z, pos), core::Adler32(raw));
    EXPECT_EQ(pos + 4, z.size());
    return raw;
}

TEST(Png, ChecksumsMatchKnownValues) {
    EXPECT_EQ(core::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(core::Adler32("Wikipedia"), 0x11E60398u);
}

TEST(Png, PixelsRoundTripAsRgbScanlines) {
    // 200 x 120 needs more than one stored block (each holds at most 65535 bytes).
    struct Case {
        int w, h;
    };
    for (Case c : {Case{1, 1}, Case{3, 2}, Case{200, 120}}) {
        std::vector<uint32_t> pixels(size_t(c.w * c.h));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
        int w = 0, h = 0;
        const std::string raw = DecodeStored(core::EncodePng(c.w, c.h, pixels), w, h);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        ASSERT_EQ(raw.size(), size_t(c.h) * size_t(1 + 3 * c.w));
        for (int y = 0; y < c.h; ++y) {
            const size_t row = size_t(y) * size_t(1 + 3 * c.w);
            EXPECT_EQ(raw[row], 0);
            for (int x = 0; x < c.w; ++x) {
                const uint32_t p = pixels[size_t(y * c.w + x)];
                // Windows colour values keep red in the low byte; PNG wants R, G, B.
                EXPECT_EQ(uint8_t(raw[row + 1 + 3 * size_t(x)]), p & 0xFF);
                EXPECT_EQ(uint8_t(raw[row + 2 + 3 * size_t(x)]), (p >> 8) & 0xFF);
                EXPECT_EQ(uint8_t(raw[row + 3 + 3 * size_t(x)]), (p >> 16) & 0xFF);
            }
        }
    }
}

TEST(Png, MismatchedSizeIsRefused) {
    EXPECT_THROW(core::EncodePng(2, 2, std::vector<uint32_t>(3)), std::invalid_argument);
}

} // namespace
