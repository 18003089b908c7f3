/*
 * Paints text onto small in-memory pixel surfaces and reads the pixels back to check the bitmap
 * font. Painted text is checked for its box and ink, for the effect of bold and of empty text, and
 * for clipping at the edges; the last test compares the glyph pictures directly, without a
 * surface. Measured widths and heights are held against what was painted, so a mismatch between
 * measuring and painting shows up as a failure.
 */
#include "engine/bitmapfont.h"
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::Font;
using engine::PixelSurface;

// Must differ from Ink and from 0: untouched pixels, letter strokes and the black box behind them
// are told apart by value alone.
constexpr uint32_t Background = 0x224466;
constexpr uint32_t Ink = 0x33CCFF;

Font MakeFont(int height, bool bold, bool fixedPitch) {
    Font f;
    f.pixelHeight = height;
    f.bold = bold;
    f.fixedPitch = fixedPitch;
    return f;
}

size_t LitCount(const PixelSurface& s) {
    size_t n = 0;
    for (const uint32_t p : s.Pixels())
        n += p == Ink;
    return n;
}

TEST(BitmapFont, TextPaintsExactlyItsBoxInItsColourOnBlack) {
    struct Case {
        std::string text;
        Font font;
    };
    const Case cases[] = {
        {"QUOXEL", MakeFont(15, true, true)},
        {"level 12: Tunnels", MakeFont(15, true, true)},
        {"You need a key !", MakeFont(15, true, false)},
        {"pts:1234", MakeFont(15, false, false)},
        {"gjpqy|{}", MakeFont(9, false, false)},
        {"Wide Mw", MakeFont(20, true, false)},
        {"tiny", MakeFont(3, false, false)},
        {std::string("\x01\xe9~", 3), MakeFont(12, true, false)},
    };
    for (const Case& c : cases) {
        PixelSurface s(320, 40);
        s.FillRect(0, 0, 320, 40, Background);
        const int x = 11, y = 7;
        s.Text(x, y, c.text, c.font, Ink);
        const int w = s.TextWidth(c.text, c.font);
        const int h = engine::bitmapfont::Height(c.font);
        ASSERT_GE(h, c.font.pixelHeight);
        // Stays -1 if no ink is found, which makes the width check after the loops fail.
        int right = -1;
        for (int py = 0; py < 40; ++py)
            for (int px = 0; px < 320; ++px) {
                const uint32_t p = s.GetPixel(px, py);
                const bool inBox = px >= x && px < x + w && py >= y && py < y + h;
                if (!inBox) {
                    ASSERT_EQ(p, Background) << c.text << " at " << px << "," << py;
                    continue;
                }
                ASSERT_TRUE(p == Ink || p == 0) << c.text << " at " << px << "," << py;
                if (p == Ink) right = std::max(right, px);
            }
        // The width holds the glyphs and at most one scale step of spacing after the last.
        EXPECT_GE(right, x + w - 1 - h / engine::bitmapfont::GlyphRows) << c.text;
        ASSERT_EQ(s.texts.size(), 1u);
        EXPECT_EQ(s.texts[0].text, c.text);
    }
}

TEST(BitmapFont, BoldIsWiderAndHeavierAndEmptyTextIsNothing) {
    for (const bool fixed : {false, true}) {
        PixelSurface normal(300, 30), bold(300, 30);
        normal.Text(0, 0, "Bold 42", MakeFont(15, false, fixed), Ink);
        bold.Text(0, 0, "Bold 42", MakeFont(15, true, fixed), Ink);
        EXPECT_GT(bold.TextWidth("Bold 42", MakeFont(15, true, fixed)),
                  normal.TextWidth("Bold 42", MakeFont(15, false, fixed)));
        EXPECT_GT(LitCount(bold), LitCount(normal));
        EXPECT_GT(LitCount(normal), 0u);
    }
    // Bold still parts the strokes of an m when its glyph pixels are one screen pixel wide.
    PixelSurface m(20, 20);
    const Font boldFont = MakeFont(15, true, false);
    m.Text(0, 0, "m", boldFont, Ink);
    const int row = engine::bitmapfont::LayoutOf(boldFont).top + 5 * 2;
    // Ink and gap alternate over the first four columns; a bold that smeared a stroke over its
    // neighbour would fill columns 1 and 3.
    EXPECT_EQ(m.GetPixel(0, row), Ink);
    EXPECT_EQ(m.GetPixel(1, row), 0u);
    EXPECT_EQ(m.GetPixel(2, row), Ink);
    EXPECT_EQ(m.GetPixel(3, row), 0u);

    PixelSurface s(10, 10);
    s.FillRect(0, 0, 10, 10, Background);
    // Empty text has width 0 and paints no black box, yet the surface still records the call.
    s.Text(2, 2, "", Font{}, Ink);
    EXPECT_EQ(s.TextWidth("", Font{}), 0);
    EXPECT_EQ(s.Pixels(), std::vector<uint32_t>(100, Background));
    EXPECT_EQ(s.texts.size(), 1u);
}

// The big surface is the reference: its margin of 200 pixels takes the text that the small one
// cuts off, so small pixel (px, py) must equal big pixel (px + 200, py + 200). A start at x = -7
// becomes 193 there. The places at -1000 and 1000 miss both surfaces, so both windows must stay
// background.
TEST(BitmapFont, TextOffTheEdgesShowsTheSamePixelsClipped) {
    const std::string text = "Edge Wq!";
    const Font font = MakeFont(15, true, false);
    const int pad = 200;
    const std::pair<int, int> places[] = {{-7, -3},   {30, 12},  {-40, 5}, {50, -10},
                                          {-1000, 0}, {0, 1000}, {70, 20}};
    for (const auto& [x, y] : places) {
        PixelSurface small(64, 24), big(64 + 2 * pad, 24 + 2 * pad);
        small.FillRect(0, 0, 64, 24, Background);
        big.FillRect(0, 0, big.Width(), big.Height(), Background);
        small.Text(x, y, text, font, Ink);
        big.Text(x + pad, y + pad, text, font, Ink);
        for (int py = 0; py < 24; ++py)
            for (int px = 0; px < 64; ++px)
                ASSERT_EQ(small.GetPixel(px, py), big.GetPixel(px + pad, py + pad))
                    << x << "," << y << " at " << px << "," << py;
    }
}

TEST(BitmapFont, EveryPrintableCharacterHasAPictureOfItsOwn) {
    std::set<engine::bitmapfont::GlyphBits> seen;
    for (int c = 33; c <= 126; ++c) {
        const auto& bits = engine::bitmapfont::Glyph(static_cast<unsigned char>(c));
        EXPECT_NE(bits, engine::bitmapfont::GlyphBits{}) << char(c);
        // insert reports false when an equal picture is already in the set, so a single pass finds
        // two characters that share one.
        EXPECT_TRUE(seen.insert(bits).second) << char(c) << " looks like another character";
        EXPECT_NE(bits, engine::bitmapfont::Glyph(0x7F)) << char(c) << " looks like the box";
    }
}

} // namespace
