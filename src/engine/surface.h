#pragma once
// What the engine needs of a drawing surface. The game implements it over a QImage; tests and
// quoxtool use PixelSurface. Colours are Windows colour values (0x00BBGGRR) throughout.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Font {
    std::string family = "Arial"; // "Arial", "Courier", "Courier New", "MS Sans Serif"
    int pixelHeight = 15;
    bool bold = true;
    bool fixedPitch = false;
};

class Surface {
  public:
    virtual ~Surface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Pixels outside the surface are ignored by every drawing call.
    virtual void SetPixel(int x, int y, uint32_t colour) = 0;
    virtual uint32_t GetPixel(int x, int y) const = 0;
    // The rectangle from (x1, y1) up to but not including (x2, y2).
    virtual void FillRect(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
    // A one-pixel line, both ends included.
    virtual void Line(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
    // Text with its top-left corner at (x, y) on a black background.
    virtual void Text(int x, int y, const std::string& text, const Font& font, uint32_t colour) = 0;
    virtual int TextWidth(const std::string& text, const Font& font) const = 0;
    // Copies the w x h square at (sx, sy) to (dx, dy) on the same surface.
    virtual void CopyRect(int sx, int sy, int w, int h, int dx, int dy) = 0;
    virtual void Repaint() = 0; // the window shows what has been drawn so far
    virtual void Flip() = 0;    // the step is finished: present it
};

// An in-memory surface: pixels in a vector, for tests and the headless tools. Text is painted
// with the built-in bitmap font (engine/bitmapfont.h) and every text call is also recorded.
class PixelSurface : public Surface {
  public:
    struct TextCall {
        int x, y;
        std::string text;
        Font font;
        uint32_t colour;
    };

    PixelSurface(int width, int height);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPixel(int x, int y, uint32_t colour) override;
    uint32_t GetPixel(int x, int y) const override;
    void FillRect(int x1, int y1, int x2, int y2, uint32_t colour) override;
    void Line(int x1, int y1, int x2, int y2, uint32_t colour) override;
    void Text(int x, int y, const std::string& text, const Font& font, uint32_t colour) override;
    int TextWidth(const std::string& text, const Font& font) const override;
    void CopyRect(int sx, int sy, int w, int h, int dx, int dy) override;
    void Repaint() override { ++repaints; }
    void Flip() override { ++flips; }

    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    std::vector<TextCall> texts;
    int repaints = 0;
    int flips = 0;

  private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

} // namespace engine
