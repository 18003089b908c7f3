#pragma once
// A widget that shows one of the tile editor's pixel images 1:1 and reports the mouse over it.
#include "tilepaint/tilepaint.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace tileeditor {

// Windows colour values (0x00BBGGRR) into a QImage.
QImage ToQImage(const tilepaint::PixelImage& image);

// Remembers each widget's geometry as designed (at zoom 1), once.
void KeepDesignedGeometry(const QList<QWidget*>& widgets);
// Places each widget at its designed geometry times a whole factor. Up-downs keep their designed
// width: their arrows do not grow sideways.
void ApplyZoom(const QList<QWidget*>& widgets, int factor);

// Shows the image enlarged to the widget's size (a whole multiple of the image's) and reports
// the mouse in the image's own pixels.
class PixelView : public QWidget {
    Q_OBJECT
  public:
    PixelView(QWidget* parent, const QString& name, const tilepaint::PixelImage& image);
    const tilepaint::PixelImage& image;

    // The mouse wheel magnifies the view itself (1 to 8 times) around the pointer, when allowed.
    bool wheelMagnifies = false;
    static constexpr int MaxMagnification = 8;
    int Magnification() const { return magnification_; }
    // Magnifies so that the image point under the widget point `at` stays where it is.
    void Magnify(int factor, QPointF at);
    // Drawn over the image, in the image's own pixel coordinates (the painter is scaled).
    std::function<void(QPainter&)> overlay;

  signals:
    void pressed(int x, int y, Qt::MouseButton button);
    void moved(int x, int y);
    void released(int x, int y);
    void left();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    QPoint ImagePoint(QPointF at) const;
    double Scale() const; // widget pixels per image pixel
    int magnification_ = 1;
    QPointF origin_; // the image point at the widget's top-left corner
};

} // namespace tileeditor
