/*
 * Keeps the canvas in a QImage and draws on it either by touching its pixels directly or through a
 * QPainter that lives for one call. Colours arrive with red in the lowest byte and are converted
 * on the way in and out. Drawing alone shows nothing: Repaint and Flip call onPresent, when it is
 * set, to bring the picture to the screen.
 */
#include "platform/imagesurface.h"

#include "platform/codepage.h"

#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace platform {

// Red is the lowest byte: 0x112233 gives red 0x33, green 0x22 and blue 0x11. The top byte is
// ignored.
QRgb ToQRgb(uint32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

uint32_t FromQRgb(QRgb rgb) {
    return uint32_t(qRed(rgb)) | uint32_t(qGreen(rgb)) << 8 | uint32_t(qBlue(rgb)) << 16;
}

QFont ShellFont(const std::string& family, int pixelHeight, bool bold, bool fixedPitch) {
    QFont font(QString::fromStdString(family));
    // The Windows faces are metric twins of fonts we have; the hints pick a sensible
    // stand-in when the alias is missing.
    if (family == "Courier" || family == "Courier New" || fixedPitch) {
        // Another fixed-pitch family keeps its own name and has only this hint to fall back on.
        font.setStyleHint(QFont::TypeWriter);
        if (family == "Courier")
            font.setFamilies({"Courier", "Courier New", "Liberation Mono"});
        else if (family == "Courier New")
            font.setFamilies({"Courier New", "Liberation Mono"});
    } else if (family == "Arial") {
        font.setStyleHint(QFont::SansSerif);
        font.setFamilies({"Arial", "Liberation Sans"});
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    // Pixels, not points, keep the text the same size at every screen resolution.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setFixedPitch(fixedPitch);
    return font;
}

namespace {
QFont EngineFont(const engine::Font& f) {
    return ShellFont(f.family, f.pixelHeight, f.bold, f.fixedPitch);
}
} // namespace

// Format_RGB32 stores four bytes a pixel, which the QRgb casts on scan lines below depend on. A
// new QImage is uninitialised, hence the fill.
ImageSurface::ImageSurface(int width, int height) : image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::black);
}

void ImageSurface::SetPixel(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToQRgb(colour);
}

uint32_t ImageSurface::GetPixel(int x, int y) const {
    // Outside the image the answer is 0, the same as for a black pixel.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
    return FromQRgb(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void ImageSurface::FillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
    // x2 and y2 lie outside the rectangle, but QRect includes both its corner points, hence the
    // -1: x from 10 to 14 fills columns 10 to 13. Equal edges fill nothing.
    QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).intersected(image_.rect());
    if (r.isEmpty()) return;
    QPainter p(&image_);
    p.fillRect(r, QColor(ToQRgb(colour)));
}

void ImageSurface::Line(int x1, int y1, int x2, int y2, uint32_t colour) {
    QPainter p(&image_);
    // Width 0 makes a cosmetic pen, one pixel wide.
    p.setPen(QPen(QColor(ToQRgb(colour)), 0));
    p.drawLine(x1, y1, x2, y2);
}

void ImageSurface::Text(int x, int y, const std::string& text, const engine::Font& font,
                        uint32_t colour) {
    QString s = FromCodePage(text);
    QFont qf = EngineFont(font);
    QFontMetrics fm(qf);
    QPainter p(&image_);
    p.setFont(qf);
    // Text cells are opaque: the canvas's background is black.
    p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), Qt::black);
    p.setPen(QColor(ToQRgb(colour)));
    // y is the top of the cell while drawText wants the baseline: with y 10 and an ascent of 12 it
    // is 22.
    p.drawText(x, y + fm.ascent(), s);
}

// Uses the same font and conversion as Text, so the result is the width of the cell that Text
// blackens.
int ImageSurface::TextWidth(const std::string& text, const engine::Font& font) const {
    return QFontMetrics(EngineFont(font)).horizontalAdvance(FromCodePage(text));
}

void ImageSurface::CopyRect(int sx, int sy, int w, int h, int dx, int dy) {
    // Clip the source and the target together; rows are moved directly, since the field's
    // redraw copies thousands of small squares.
    const int W = image_.width(), H = image_.height();
    // Works on one axis and moves source and target by the same amount, so the pixels still
    // correspond. With s -3, d 5, n 10 and limit 100, the cut is 3, giving s 0, d 8, n 7.
    auto clip = [](int& s, int& d, int& n, int limit) {
        int cut = std::max({0, -s, -d});
        s += cut;
        d += cut;
        n -= cut;
        n = std::min({n, limit - s, limit - d});
    };
    clip(sx, dx, w, W);
    clip(sy, dy, h, H);
    // A block wholly outside leaves a zero or negative size, which must not reach the cast to
    // size_t.
    if (w <= 0 || h <= 0) return;
    const size_t bytes = size_t(w) * sizeof(QRgb);
    // Overlapping rows: walk away from the overlap.
    if (dy > sy) {
        // Moving down, the bottom row goes first; otherwise a target row would overwrite a source
        // row not yet read. Overlap within a row is left to memmove.
        for (int r = h - 1; r >= 0; --r)
            std::memmove(reinterpret_cast<QRgb*>(image_.scanLine(dy + r)) + dx,
                         reinterpret_cast<const QRgb*>(image_.constScanLine(sy + r)) + sx, bytes);
    } else {
        for (int r = 0; r < h; ++r)
            std::memmove(reinterpret_cast<QRgb*>(image_.scanLine(dy + r)) + dx,
                         reinterpret_cast<const QRgb*>(image_.constScanLine(sy + r)) + sx, bytes);
    }
}

void ImageSurface::Repaint() {
    if (onPresent) onPresent();
}

void ImageSurface::Flip() {
    // Counts even when no onPresent is set; Repaint leaves the count alone.
    ++flips;
    if (onPresent) onPresent();
}

bool ParseSurfaceSize(const QString& text, int& width, int& height) {
    // At most four digits a side, so toInt cannot overflow; "9000x10" matches here but fails the
    // range check below.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,4})[xX](\\d{1,4})$"));
    auto m = re.match(text);
    if (!m.hasMatch()) return false;
    int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    // The outputs are written only on success, so a caller's defaults survive a bad text.
    width = w;
    height = h;
    return true;
}

} // namespace platform
