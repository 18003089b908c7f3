#include "engine/surface.h"

#include <gtest/gtest.h>

namespace {

// The copy as a reference: source pixels off the surface read as black, destination pixels off
// the surface are dropped, and the whole square is read before anything is written.
std::vector<uint32_t> Reference(const engine::PixelSurface& s, int sx, int sy, int w, int h, int dx,
                                int dy) {
    std::vector<uint32_t> out = s.Pixels();
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int x = dx + i, y = dy + j;
            if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) continue;
            out[size_t(y * s.Width() + x)] = s.GetPixel(sx + i, sy + j);
        }
    return out;
}

TEST(PixelSurface, CopyRectMatchesTheReferenceInsideOverlappingAndAtTheEdges) {
    struct Case {
        int sx, sy, w, h, dx, dy;
    };
    const Case cases[] = {
        {0, 0, 3, 3, 5, 4},   // apart
        {1, 1, 4, 4, 2, 3},   // overlapping, destination below and right
        {2, 3, 4, 4, 1, 1},   // overlapping, destination above and left
        {0, 2, 6, 2, 2, 2},   // same rows, shifted right
        {5, 5, 4, 4, 0, 0},   // source partly off the surface
        {0, 0, 4, 4, 6, -2},  // destination partly off the surface
        {-3, -3, 2, 2, 1, 1}, // source wholly off: black
        {0, 0, 0, 3, 1, 1},   // empty
    };
    for (const Case& c : cases) {
        engine::PixelSurface s(8, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 8; ++x)
                s.SetPixel(x, y, uint32_t(100 * y + x + 1));
        const std::vector<uint32_t> want = Reference(s, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
        s.CopyRect(c.sx, c.sy, c.w, c.h, c.dx, c.dy);
        EXPECT_EQ(s.Pixels(), want)
            << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " -> " << c.dx << "," << c.dy;
    }
}

} // namespace
