#pragma once
// The game's drawing surface: an engine::Surface over a QImage. Colours stay Windows colour
// values (0x00BBGGRR) in the engine and are converted only here, where they meet the image.
#include "engine/surface.h"

#include <QFont>
#include <QImage>
#include <functional>

namespace platform {

// 0x00BBGGRR <-> opaque QRgb.
QRgb ToQRgb(uint32_t colour);
uint32_t FromQRgb(QRgb rgb);

// The Qt font for a font request of the engine or a window: the family by its Windows name,
// a pixel height, weight and pitch.
QFont ShellFont(const std::string& family, int pixelHeight, bool bold = false,
                bool fixedPitch = false);

class ImageSurface : public engine::Surface {
  public:
    ImageSurface(int width, int height); // black at first
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void SetPixel(int x, int y, uint32_t colour) override;
    uint32_t GetPixel(int x, int y) const override;
    void FillRect(int x1, int y1, int x2, int y2, uint32_t colour) override;
    void Line(int x1, int y1, int x2, int y2, uint32_t colour) override;
    void Text(int x, int y, const std::string& text, const engine::Font& font,
              uint32_t colour) override;
    int TextWidth(const std::string& text, const engine::Font& font) const override;
    void CopyRect(int sx, int sy, int w, int h, int dx, int dy) override;
    void Repaint() override;
    void Flip() override;

    const QImage& Image() const { return image_; }
    // Becomes a copy of `other`'s picture (and size).
    void CopyFrom(const ImageSurface& other) { image_ = other.image_; }
    // Called by Repaint and Flip: the window that presents the image schedules an update.
    std::function<void()> onPresent;
    int flips = 0;

  private:
    QImage image_;
};

// Parses "WxH" (each 1..8192); false for anything else.
bool ParseSurfaceSize(const QString& text, int& width, int& height);

} // namespace platform
