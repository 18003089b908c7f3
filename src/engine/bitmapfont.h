#pragma once
// A small bitmap font of our own: 5 x 7 glyph cells for printable ASCII, scaled by whole pixels
// to a font's pixel height, so the in-memory surface shows text without any font library.
#include "engine/surface.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
namespace bitmapfont {

constexpr int GlyphColumns = 5;
constexpr int GlyphRows = 7;

// One row per entry, bit 4 the leftmost column. Bytes outside 32..126 get a small box.
using GlyphBits = std::array<uint8_t, GlyphRows>;
const GlyphBits& Glyph(unsigned char c);

// How a font's text is laid out: every glyph cell pixel becomes a scaleX x scaleY block, the
// glyphs sit `top` pixels below the top of a box `height` pixels high, a bold glyph is painted
// a second time `boldOffset` pixels to the right.
struct Layout {
    int scaleX;
    int scaleY;
    int height;
    int top;
    int boldOffset;
    int gap; // blank pixels after each glyph
};
Layout LayoutOf(const Font& font);

// The columns a glyph takes: all five in a fixed-pitch font, otherwise only its lit ones
// (a space keeps three).
struct Span {
    int first;
    int count;
};
Span SpanOf(unsigned char c, const Font& font);

// Exactly the width ForEachPixel paints into; 0 for "".
int Width(const std::string& text, const Font& font);
inline int Height(const Font& font) {
    return LayoutOf(font).height;
}

// Calls plot(x, y) for every lit pixel of the text with its box's top-left at (x, y); the same
// pixel may come twice in bold. Clipping is the caller's.
template <class Plot>
void ForEachPixel(int x, int y, const std::string& text, const Font& font, Plot&& plot) {
    const Layout l = LayoutOf(font);
    // A second copy a whole glyph pixel to the right would close the one-pixel gaps of m, w
    // and the like; then a pixel only spreads right where no lit pixel follows it.
    const bool smear = l.boldOffset >= l.scaleX;
    const int width = smear ? l.scaleX : l.scaleX + l.boldOffset;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const Span span = SpanOf(c, font);
        const GlyphBits& bits = Glyph(c);
        const int columns = span.count + (smear ? 1 : 0);
        for (int row = 0; row < GlyphRows; ++row) {
            // The span's columns, its first in the highest bit.
            unsigned lit = unsigned(bits[size_t(row)]) >> (GlyphColumns - span.first - span.count) &
                           ((1u << span.count) - 1);
            if (smear) {
                lit <<= 1;
                lit |= lit >> 1 & ~(lit << 1);
            }
            for (int col = 0; col < columns; ++col) {
                if (!(lit >> (columns - 1 - col) & 1)) continue;
                const int px = x + col * l.scaleX, py = y + l.top + row * l.scaleY;
                for (int j = 0; j < l.scaleY; ++j)
                    for (int i = 0; i < width; ++i)
                        plot(px + i, py + j);
            }
        }
        x += span.count * l.scaleX + l.boldOffset + l.gap;
    }
}

} // namespace bitmapfont
} // namespace engine
