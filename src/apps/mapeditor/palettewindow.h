#pragma once
// The palette window: every tile and sprite in a grid of 13-pixel slots; a click picks the
// current tile of each held layer, or the current sprite.
#include "apps/mapeditor/pictureview.h"

#include <QWidget>

class QLineEdit;
class QScrollArea;

namespace quoxedit {

class Program;

class TFormPalette : public QWidget {
    Q_OBJECT
  public:
    explicit TFormPalette(Program& program);
    QLineEdit* EditFilter; // slots whose names do not hold its text are dimmed
    QScrollArea *ScrollBox1, *ScrollBox2;
    PictureView *ImageTil, *ImageSpr;
    // Sizes the window and its pictures for the program's zoom; the window may then be made
    // larger by hand, and the boxes show more rows.
    void LayOut();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Hint(PictureView* view, bool tiles, int px, int py);
    // Dims the slots the filter leaves out, and scrolls to the first tile it keeps.
    void PaintFilter(QPainter& p, bool tiles) const;
    void FilterChanged();
    void PlaceBoxes();
    Program& program_;
};

} // namespace quoxedit
