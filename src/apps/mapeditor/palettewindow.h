#pragma once
// The palette window: every tile and sprite in a grid of 13-pixel slots; a click picks the
// current tile of each held layer, or the current sprite.
#include "apps/mapeditor/pictureview.h"

#include <QWidget>

class QScrollArea;

namespace quoxedit {

class Program;

class TFormPalette : public QWidget {
    Q_OBJECT
  public:
    explicit TFormPalette(Program& program);
    QScrollArea *ScrollBox1, *ScrollBox2;
    PictureView *ImageTil, *ImageSpr;
    // Sizes the window and its pictures for the program's zoom.
    void LayOut();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

  private:
    void Hint(PictureView* view, bool tiles, int px, int py);
    Program& program_;
};

} // namespace quoxedit
