#pragma once
// A widget that shows one of the tile editor's pixel images 1:1 and reports the mouse over it.
#include "tilepaint/tilepaint.h"

#include <QImage>
#include <QList>
#include <QWidget>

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

  private:
    QPoint ImagePoint(QPointF at) const;
};

} // namespace tileeditor
