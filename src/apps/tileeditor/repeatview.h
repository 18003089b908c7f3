#pragma once
// "Repeat preview": the picture three times across and down, beside the main window, redrawn
// with every change so that seams show while they are painted.
#include "apps/tileeditor/pixelview.h"

#include <QWidget>

namespace tileeditor {

class TForm_Repeat : public QWidget {
    Q_OBJECT
  public:
    TForm_Repeat(tilepaint::TileEditor& editor, QWidget* parent);
    void Redraw();
    void SetZoom(int factor);
    // Shows the window at the main window's left side (its right side when there is no room).
    void ShowBeside(const QWidget* main);

    PixelView* Image_Repeat;

  private:
    tilepaint::TileEditor& editor_;
    tilepaint::PixelImage repeat_{tilepaint::RepeatSide, tilepaint::RepeatSide};
};

} // namespace tileeditor
