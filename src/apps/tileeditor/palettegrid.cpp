/*
 * Turns clicks on a scrolling sheet of swatches into editor calls. Redraw has the editor paint
 * into grid_, which Image_Grid shows by reference, so a repaint brings the new pixels up. A press
 * comes back as image coordinates, becomes a colour number for the editor, and changed() follows.
 */
#include "apps/tileeditor/palettegrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tileeditor {

TForm_PaletteGrid::TForm_PaletteGrid(tilepaint::TileEditor& editor, QWidget* parent)
    : QWidget(parent, Qt::Tool), editor_(editor) {
    setObjectName("Form_PaletteGrid");
    setWindowTitle("Palette grid");
    Image_Grid = new PixelView(nullptr, "Image_Grid", grid_);
    Image_Grid->setToolTip("Left click: take the colour; right click: mark it");
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox_Grid");
    ScrollBox->setWidget(Image_Grid);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ScrollBox);
    connect(Image_Grid, &PixelView::pressed, this, [this](int x, int y, Qt::MouseButton b) {
        // A negative coordinate would divide to 0 and pass for the first row or column.
        if (x < 0 || y < 0) return;
        // Numbers start at 1 and run row by row: with 16 columns, the third swatch of the second
        // row is 1 * 16 + 2 + 1 = 19.
        const int q =
            y / tilepaint::GridSide * tilepaint::GridColumns + x / tilepaint::GridSide + 1;
        if (b == Qt::LeftButton) editor_.SelectPaletteColour(q);
        if (b == Qt::RightButton && !editor_.MarkPaletteColour(q)) QApplication::beep();
        emit changed();
    });
    SetZoom(1);
}

void TForm_PaletteGrid::SetZoom(int factor) {
    zoom_ = factor;
    Image_Grid->resize(tilepaint::GridWidth * factor, tilepaint::GridHeight * factor);
    const int bar = ScrollBox->verticalScrollBar()->sizeHint().width();
    // The bar is always on, so its width belongs to the fixed size; eight rows show at once.
    setFixedSize(tilepaint::GridWidth * factor + bar + 2 * ScrollBox->frameWidth(),
                 8 * tilepaint::GridSide * factor + 2 * ScrollBox->frameWidth());
}

void TForm_PaletteGrid::Redraw() {
    // Positions beyond the palette's end show the window's own colour: nothing is there.
    const QColor w = palette().window().color();
    editor_.DrawPaletteGrid(grid_, uint32_t(w.red()) | uint32_t(w.green()) << 8 |
                                       uint32_t(w.blue()) << 16);
    Image_Grid->update();
}

} // namespace tileeditor
