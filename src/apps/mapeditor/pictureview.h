#pragma once
// A picture of the editor on the screen: an ImageSurface enlarged by a whole or half factor
// (each picture pixel a square of whole screen pixels as far as the factor allows), whose mouse
// events arrive in the picture's own pixels with the modifier keys held at that moment. Marks
// that are not part of the picture (selection outline, tags, status) are painted over it by
// `onOverlay`, so the picture itself stays exactly what the editor drew.
#include "platform/imagesurface.h"

#include <QWidget>
#include <functional>

class QPainter;

namespace quoxedit {

class PictureView : public QWidget {
    Q_OBJECT
  public:
    PictureView(const QString& name, QWidget* parent);
    void SetPicture(platform::ImageSurface* picture, double zoom);
    platform::ImageSurface* Picture() const { return picture_; }
    double Zoom() const { return zoom_; }

    std::function<void(int px, int py, Qt::KeyboardModifiers held)> onMove;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers held)> onPress;
    std::function<void(Qt::KeyboardModifiers held)> onRelease;
    // Paints over the enlarged picture, in the view's own pixels.
    std::function<void(QPainter& painter)> onOverlay;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    platform::ImageSurface* picture_ = nullptr;
    double zoom_ = 1;
};

} // namespace quoxedit
