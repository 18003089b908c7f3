#pragma once
// "Palette grid": every colour of the palette at once, 16 to a row, beside the main window.
#include "apps/tileeditor/pixelview.h"

#include <QScrollArea>
#include <QWidget>

namespace tileeditor {

class TForm_PaletteGrid : public QWidget {
    Q_OBJECT
  public:
    TForm_PaletteGrid(tilepaint::TileEditor& editor, QWidget* parent);
    // Draws the grid again from the palette.
    void Redraw();
    void SetZoom(int factor);

    PixelView* Image_Grid;
    QScrollArea* ScrollBox;

  signals:
    // A swatch was clicked and the editor changed: the main window shows it.
    void changed();

  private:
    tilepaint::TileEditor& editor_;
    tilepaint::PixelImage grid_{tilepaint::GridWidth, tilepaint::GridHeight};
    int zoom_ = 1;
};

} // namespace tileeditor
