/*
 * Draws a borrowed surface enlarged by the zoom and turns mouse positions back into picture pixels
 * for its callbacks. SetPicture also hooks the surface's onPresent, so a newly presented picture
 * repaints the view.
 */
#include "apps/mapeditor/pictureview.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace quoxedit {

PictureView::PictureView(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Without tracking, moves would arrive only while a button is down.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

// The view does not own the picture: give it another before freeing this one.
void PictureView::SetPicture(platform::ImageSurface* picture, double zoom) {
    picture_ = picture;
    zoom_ = std::max(zoom, 1.0);
    if (picture_) picture_->onPresent = [this] { update(); };
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The opaque attribute stops Qt from clearing the background, so every pixel must be filled
    // here.
    p.fillRect(rect(), Qt::black);
    if (!picture_) return;
    const QImage& image = picture_->Image();
    p.drawImage(QRect(0, 0, int(image.width() * zoom_), int(image.height() * zoom_)), image);
    if (onOverlay) onOverlay(p);
}

void PictureView::mouseMoveEvent(QMouseEvent* e) {
    // Floor division: a pointer dragged past the left or top edge stays outside the field.
    const QPoint at = e->position().toPoint();
    // At zoom 2, -1 becomes -1; truncation would give 0, inside the picture.
    auto floorDiv = [this](int v) { return int(std::floor(v / zoom_)); };
    if (onMove) onMove(floorDiv(at.x()), floorDiv(at.y()), e->modifiers());
}

void PictureView::mousePressEvent(QMouseEvent* e) {
    if (onPress) onPress(e->button(), e->modifiers());
}

void PictureView::mouseReleaseEvent(QMouseEvent* e) {
    if (onRelease) onRelease(e->modifiers());
}

} // namespace quoxedit
