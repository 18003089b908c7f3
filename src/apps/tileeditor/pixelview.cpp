#include "apps/tileeditor/pixelview.h"

#include <QAbstractSpinBox>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>
#include <algorithm>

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

void KeepDesignedGeometry(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        if (!w->property("designedGeometry").isValid())
            w->setProperty("designedGeometry", w->geometry());
}

void ApplyZoom(const QList<QWidget*>& widgets, int factor) {
    for (QWidget* w : widgets) {
        const QRect g = w->property("designedGeometry").toRect();
        const int width = qobject_cast<QAbstractSpinBox*>(w) ? g.width() : g.width() * factor;
        w->setGeometry(g.x() * factor, g.y() * factor, width, g.height() * factor);
    }
}

PixelView::PixelView(QWidget* parent, const QString& name, const tilepaint::PixelImage& image)
    : QWidget(parent), image(image) {
    setObjectName(name);
    resize(image.width, image.height);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPoint PixelView::ImagePoint(QPointF at) const {
    // Each image pixel is a whole block of the widget's pixels.
    const int kx = std::max(1, width() / std::max(1, image.width));
    const int ky = std::max(1, height() / std::max(1, image.height));
    const QPoint p = at.toPoint();
    return {p.x() >= 0 ? p.x() / kx : -1, p.y() >= 0 ? p.y() / ky : -1};
}

void PixelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage shown = ToQImage(image);
    p.drawImage(QRect(QPoint(0, 0), shown.size().scaled(size(), Qt::KeepAspectRatio)), shown);
}

void PixelView::mousePressEvent(QMouseEvent* e) {
    const QPoint at = ImagePoint(e->position());
    emit pressed(at.x(), at.y(), e->button());
}

void PixelView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = ImagePoint(e->position());
    emit moved(at.x(), at.y());
}

void PixelView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = ImagePoint(e->position());
    emit released(at.x(), at.y());
}

void PixelView::leaveEvent(QEvent*) {
    emit left();
}

} // namespace tileeditor
