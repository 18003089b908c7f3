/*
 * Converts the editor's images for Qt, scales widget layouts, and shows an image while reporting
 * the mouse over it. Painting and mouse input share Scale() and origin_, so a reported point is
 * the pixel drawn there. The image is held by reference and converted at each paint: whoever
 * changes its pixels calls update(). KeepDesignedGeometry must run before ApplyZoom, which reads
 * what it stored.
 */
#include "apps/tileeditor/pixelview.h"

#include <QAbstractSpinBox>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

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
    // A later call, made when widgets are already enlarged, keeps the first geometry as the base.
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
    // Qt then skips erasing the background, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double PixelView::Scale() const {
    // Each image pixel is a whole block of the widget's pixels, times the magnification.
    const int k = std::max(
        1, std::min(width() / std::max(1, image.width), height() / std::max(1, image.height)));
    // A 300 by 200 widget on a 100 by 100 image has k = min(3, 2) = 2; magnified 3 times, the
    // scale is 6.
    return double(k * magnification_);
}

QPoint PixelView::ImagePoint(QPointF at) const {
    // Tested before the cast, which would turn -0.5 into pixel 0.
    if (at.x() < 0 || at.y() < 0) return {-1, -1};
    const QPointF p = origin_ + at / Scale();
    return {int(p.x()), int(p.y())};
}

void PixelView::Magnify(int factor, QPointF at) {
    factor = std::clamp(factor, 1, MaxMagnification);
    // Taken at the old scale, before magnification_ changes. On a 100-pixel image at scale 1,
    // going to 2 at x = 50 gives 50 - 50 / 2 = 25 as the new left edge, within the limit 100 - 50.
    const QPointF fixed = origin_ + at / Scale();
    magnification_ = factor;
    // Whole image pixels at the corner, and never beyond the image's edge.
    const QPointF seen = QPointF(width(), height()) / Scale();
    const QPointF o = fixed - at / Scale();
    origin_ = QPointF(std::clamp(std::round(o.x()), 0.0, std::max(0.0, image.width - seen.x())),
                      std::clamp(std::round(o.y()), 0.0, std::max(0.0, image.height - seen.y())));
    update();
}

void PixelView::wheelEvent(QWheelEvent* e) {
    // The base class ignores the event, so a parent such as a scroll area can use it.
    if (!wheelMagnifies || e->angleDelta().y() == 0) return QWidget::wheelEvent(e);
    Magnify(magnification_ + (e->angleDelta().y() > 0 ? 1 : -1), e->position());
    // The pointer now lies over another pixel.
    const QPoint at = ImagePoint(e->position());
    emit moved(at.x(), at.y());
    e->accept();
}

void PixelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.scale(Scale(), Scale());
    // Follows the scaling, so origin_ counts in image pixels; the overlay inherits both.
    p.translate(-origin_);
    p.drawImage(QPoint(0, 0), ToQImage(image));
    if (overlay) overlay(p);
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
