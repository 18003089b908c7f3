#pragma once
// A widget that shows one of the tile editor's pixel images 1:1 and reports the mouse over it.
#include "tilepaint/tilepaint.h"

#include <QImage>
#include <QWidget>

namespace tileeditor {

// Windows colour values (0x00BBGGRR) into a QImage.
QImage ToQImage(const tilepaint::PixelImage& image);

class PixelView : public QWidget {
    Q_OBJECT
  public:
    PixelView(QWidget* parent, const QString& name, const tilepaint::PixelImage& image);
    const tilepaint::PixelImage& image;

  signals:
    void pressed(int x, int y, Qt::MouseButton button);
    void moved(int x, int y);
    void released();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace tileeditor
