/*
 * Has the editor draw the repeated picture into repeat_ and shows it in a fixed-size tool window.
 * Image_Repeat refers to repeat_, so Redraw fills it and asks for a repaint.
 */
#include "apps/tileeditor/repeatview.h"

#include <QScreen>

namespace tileeditor {

TForm_Repeat::TForm_Repeat(tilepaint::TileEditor& editor, QWidget* parent)
    : QWidget(parent, Qt::Tool), editor_(editor) {
    setObjectName("Form_Repeat");
    setWindowTitle("Repeat preview");
    Image_Repeat = new PixelView(this, "Image_Repeat", repeat_);
    SetZoom(1);
}

void TForm_Repeat::SetZoom(int factor) {
    Image_Repeat->resize(tilepaint::RepeatSide * factor, tilepaint::RepeatSide * factor);
    setFixedSize(Image_Repeat->size());
}

void TForm_Repeat::Redraw() {
    const QColor w = palette().window().color();
    editor_.DrawRepeat(repeat_,
                       uint32_t(w.red()) | uint32_t(w.green()) << 8 | uint32_t(w.blue()) << 16);
    Image_Repeat->update();
}

void TForm_Repeat::ShowBeside(const QWidget* main) {
    Redraw();
    // A window already open stays where the user moved it.
    if (!isVisible()) {
        const QRect outer = main->frameGeometry();
        const QRect room = main->screen() ? main->screen()->availableGeometry() : QRect();
        int x = outer.left() - width() - 8;
        // At 300 wide beside a main window at 200, x is 200 - 300 - 8 = -108, left of a screen
        // starting at 0, so the right side is taken.
        if (x < room.left()) x = std::min(outer.right() + 8, room.right() - width());
        move(std::max(x, room.left()), outer.top());
        show();
    }
    raise();
}

} // namespace tileeditor
