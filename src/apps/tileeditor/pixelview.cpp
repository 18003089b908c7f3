#include "apps/tileeditor/pixelview.h"

#include <QMouseEvent>
#include <QPainter>

namespace tileeditor {

QImage ToQImage(const tilepaint::PixelImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.Get(x, y);
            line[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    return out;
}

PixelView::PixelView(QWidget* parent, const QString& name, const tilepaint::PixelImage& image)
    : QWidget(parent), image(image) {
    setObjectName(name);
    setFixedSize(image.width, image.height);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PixelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, ToQImage(image));
}

void PixelView::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    emit pressed(at.x(), at.y(), e->button());
}

void PixelView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    emit moved(at.x(), at.y());
}

void PixelView::mouseReleaseEvent(QMouseEvent*) {
    emit released();
}

} // namespace tileeditor
