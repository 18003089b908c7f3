#pragma once
// A small editor for the model tests: a catalogue of a few named tiles with solid colours,
// a few sprites with a see-through border, and in-memory pictures of the window's default sizes.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace editor::test {

// Counts what reaches the picture, so a test can tell drawing from copying.
struct CountingSurface : engine::PixelSurface {
    using engine::PixelSurface::PixelSurface;
    void SetPixel(int x, int y, uint32_t colour) override {
        ++pixelsSet;
        engine::PixelSurface::SetPixel(x, y, colour);
    }
    void CopyRect(int sx, int sy, int w, int h, int dx, int dy) override {
        ++copies;
        engine::PixelSurface::CopyRect(sx, sy, w, h, dx, dy);
    }
    void Reset() { pixelsSet = copies = 0; }
    int pixelsSet = 0;
    int copies = 0;
};

// Tile n is a solid square of colour TileColour(n); sprites have a transparent outer ring.
inline uint32_t TileColour(int n) {
    return 0x00100000u + uint32_t(n) * 0x010101u;
}
inline uint32_t SpriteColour(int n) {
    return 0x00002000u + uint32_t(n);
}

// Tiles: 1 "grass000", 2 "block000", 3 "water000", 4 "sand000", 5 "GRASS000 " (a second
// grass: the later one wins lookups), then "t6".. up to `tiles`.
struct Editor {
    explicit Editor(int tiles = 8, int sprites = 40, int width = 800, int height = 580)
        : ground(width, height), til(PaletteWidth, TilePictureHeight),
          spr(PaletteWidth, SpritePictureHeight) {
        const char* names[] = {"", "grass000", "block000", "water000", "sand000", "GRASS000 "};
        s->Tiles->TileCount = uint16_t(tiles);
        for (int n = 1; n <= tiles; ++n) {
            core::TTile& t = s->Tiles->Tiles[size_t(n)];
            t.Name = n <= 5 ? names[n] : std::string(1, 't').append(std::to_string(n));
            t.Pixels.fill(TileColour(n));
        }
        s->Sprites->SpriteCount = uint16_t(sprites);
        for (int n = 1; n <= sprites; ++n) {
            core::TSpriteImage& p = s->Sprites->SpriteImages[size_t(n)];
            p.Name = "sprite" + std::to_string(n);
            for (int i = 0; i < 13; ++i)
                for (int j = 0; j < 13; ++j)
                    p.Pixels[size_t(i * 13 + j)] = (i == 0 || j == 0 || i == 12 || j == 12)
                                                       ? core::TransparentColour
                                                       : SpriteColour(n);
        }
        s->GroundImg = &ground;
        s->ImageTil = &til;
        s->ImageSpr = &spr;
    }

    EditorState& operator*() { return *s; }
    EditorState* operator->() { return s.get(); }
    core::TCell& cell(int x, int y) { return s->EditCells[size_t(x)][size_t(y)]; }

    // The pointer to the centre of a cell, as `quoxtool edit` moves it.
    void Point(int x, int y) {
        const int t = s->TileSize;
        MouseMove(*s, (x - 1) * t + t / 2, TopStrip + (y - 1) * t + t / 2);
    }
    void Click(int x, int y, MouseButton b = MouseButton::Left) {
        Point(x, y);
        MouseDown(*s, b);
        MouseUp(*s);
    }
    void Select(int x1, int y1, int x2, int y2) {
        Point(x1, y1);
        MouseDown(*s, MouseButton::Left);
        Point(x2, y2);
        MouseUp(*s);
    }
    // Colour at a pixel of cell (x, y), 0-based within the cell.
    uint32_t CellPixel(int x, int y, int i = 6, int j = 6) {
        const int t = s->TileSize;
        return ground.GetPixel((x - 1) * t + i, TopStrip + (y - 1) * t + j);
    }

    std::unique_ptr<EditorState> s = std::make_unique<EditorState>();
    CountingSurface ground;
    CountingSurface til;
    CountingSurface spr;
};

} // namespace editor::test
