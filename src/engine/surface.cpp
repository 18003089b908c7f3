#include "engine/surface.h"

#include "engine/bitmapfont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine {

PixelSurface::PixelSurface(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(size_t(width_) * size_t(height_), 0) {}

void PixelSurface::SetPixel(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = colour;
}

uint32_t PixelSurface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void PixelSurface::FillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_);
    y2 = std::min(y2, height_);
    if (x1 >= x2) return; // wholly left or right of the surface (a text running off it)
    for (int y = y1; y < y2; ++y)
        std::fill(pixels_.begin() + y * width_ + x1, pixels_.begin() + y * width_ + x2, colour);
}

void PixelSurface::Line(int x1, int y1, int x2, int y2, uint32_t colour) {
    // Bresenham, both ends included.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        SetPixel(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void PixelSurface::Text(int x, int y, const std::string& text, const Font& font, uint32_t colour) {
    texts.push_back({x, y, text, font, colour});
    // The box goes black first, as the game's canvas paints text with a black brush: a text
    // drawn in black wipes one drawn before it at the same place.
    FillRect(x, y, x + bitmapfont::Width(text, font), y + bitmapfont::Height(font), 0);
    bitmapfont::ForEachPixel(x, y, text, font, [&](int px, int py) { SetPixel(px, py, colour); });
}

int PixelSurface::TextWidth(const std::string& text, const Font& font) const {
    return bitmapfont::Width(text, font);
}

void PixelSurface::CopyRect(int sx, int sy, int w, int h, int dx, int dy) {
    if (w <= 0 || h <= 0) return;
    const bool inside = sx >= 0 && sy >= 0 && dx >= 0 && dy >= 0 &&
                        w <= width_ - std::max(sx, dx) && h <= height_ - std::max(sy, dy);
    if (inside) {
        // The common case, every cell square of a redraw: whole rows, walking upwards when the
        // destination lies below the source so that an overlapping square is read before it is
        // overwritten.
        const size_t bytes = size_t(w) * sizeof(uint32_t);
        auto row = [&](int j) {
            std::memmove(&pixels_[size_t(dy + j) * size_t(width_) + size_t(dx)],
                         &pixels_[size_t(sy + j) * size_t(width_) + size_t(sx)], bytes);
        };
        if (dy > sy)
            for (int j = h - 1; j >= 0; --j)
                row(j);
        else
            for (int j = 0; j < h; ++j)
                row(j);
        return;
    }
    // Partly off the surface: source pixels outside read as black, destination pixels outside
    // are dropped.
    std::vector<uint32_t> square(size_t(w) * size_t(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            square[size_t(j) * size_t(w) + size_t(i)] = GetPixel(sx + i, sy + j);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            SetPixel(dx + i, dy + j, square[size_t(j) * size_t(w) + size_t(i)]);
}

} // namespace engine
