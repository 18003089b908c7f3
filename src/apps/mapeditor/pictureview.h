#pragma once
// A picture of the editor on the screen: an ImageSurface enlarged by a whole factor, whose mouse
// events arrive in the picture's own pixels.
#include "platform/imagesurface.h"

#include <QWidget>
#include <functional>

namespace quoxedit {

class PictureView : public QWidget {
    Q_OBJECT
  public:
    PictureView(const QString& name, QWidget* parent);
    void SetPicture(platform::ImageSurface* picture, int zoom);
    platform::ImageSurface* Picture() const { return picture_; }
    int Zoom() const { return zoom_; }

    std::function<void(int px, int py)> onMove;
    std::function<void(Qt::MouseButton button)> onPress;
    std::function<void()> onRelease;
    std::function<void(QSize)> onResize;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    platform::ImageSurface* picture_ = nullptr;
    int zoom_ = 1;
};

} // namespace quoxedit
