/*
 * Shows the tile and sprite pictures in two scroll boxes, one above the other, and turns clicks on
 * them into the editor's current tiles or sprite. A move tells the editor where the pointer is and
 * updates the tool tip; a click then picks from that place, after the modifier switches have been
 * set from the event. Both views stay black until LayOut has given them their pictures, and it has
 * to run again when the palette zoom changes. Keys go to the main window's handler.
 */
#include "apps/mapeditor/palettewindow.h"

#include "apps/mapeditor/mainwindow.h"
#include "apps/mapeditor/program.h"
#include "platform/codepage.h"

#include <QScrollArea>
#include <QScrollBar>

namespace quoxedit {

TFormPalette::TFormPalette(Program& program)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      program_(program) {
    setObjectName("FormPalette");
    setWindowTitle("Palette");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox2 = new QScrollArea(this);
    ScrollBox2->setObjectName("ScrollBox2");
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageTil = new PictureView("ImageTil", nullptr);
    ImageSpr = new PictureView("ImageSpr", nullptr);
    ScrollBox1->setWidget(ImageTil);
    ScrollBox2->setWidget(ImageSpr);
    for (QScrollArea* box : {ScrollBox1, ScrollBox2}) {
        box->setFrameShape(QFrame::NoFrame);
        box->setPalette(pal);
    }

    editor::EditorState& s = program.state;
    // A click picks with the modifier keys it carries, whichever window had the keyboard.
    ImageTil->onMove = [this, &s](int px, int py, Qt::KeyboardModifiers) {
        editor::PaletteTileMove(s, px, py);
        Hint(ImageTil, true, px, py);
    };
    ImageTil->onPress = [this, &s](Qt::MouseButton b, Qt::KeyboardModifiers held) {
        // Other buttons pick nothing and leave the switches alone.
        if (b != Qt::LeftButton) return;
        program_.SetSwitches(held);
        editor::PaletteTileClick(s);
        program_.Refresh();
    };
    ImageSpr->onMove = [this, &s](int px, int py, Qt::KeyboardModifiers) {
        editor::PaletteSpriteMove(s, px, py);
        Hint(ImageSpr, false, px, py);
    };
    ImageSpr->onPress = [this, &s](Qt::MouseButton b, Qt::KeyboardModifiers held) {
        if (b != Qt::LeftButton) return;
        program_.SetSwitches(held);
        editor::PaletteSpriteClick(s);
        program_.Refresh();
    };
}

// All sizes are in unzoomed pixels times the palette zoom k, so the layout keeps its proportions
// at each zoom.
void TFormPalette::LayOut() {
    const int k = program_.PaletteZoom();
    ImageTil->SetPicture(program_.tiles.get(), k);
    ImageSpr->SetPicture(program_.sprites.get(), k);
    // The scroll box takes its range from this size, so it has to match the zoomed picture.
    ImageTil->setFixedSize(editor::PaletteWidth * k, editor::TilePictureHeight * k);
    ImageSpr->setFixedSize(editor::PaletteWidth * k, editor::SpritePictureHeight * k);
    // Room for the vertical scroll bar beside the picture, as the client width allows.
    const int bar = ScrollBox1->verticalScrollBar()->sizeHint().width();
    // The larger of the two wins, so that the bar never covers the last slots of a row. At zoom 2
    // the window is at least 582 pixels wide.
    const int width = std::max(291 * k, editor::PaletteWidth * k + bar);
    setFixedSize(width, 127 * k);
    ScrollBox1->setGeometry(0, 0, width, 81 * k);
    // Heights of 81 and 46 add up to the window's 127; change one and the others have to follow.
    ScrollBox2->setGeometry(0, 81 * k, width, 46 * k);
}

// Sets the tool tip to the number and name of the slot under the pointer. Slots count from 0, left
// to right and then down: with 13-pixel slots and 20 in a row, the point (30, 15) is in row 1,
// column 2, which is number 22.
void TFormPalette::Hint(PictureView* view, bool tiles, int px, int py) {
    const editor::EditorState& s = program_.state;
    const int perRow = tiles ? s.TilesPerRow : s.SpritesPerRow;
    if (perRow <= 0) return;
    const int n = (py / editor::PaletteSlot) * perRow + px / editor::PaletteSlot;
    QString text;
    // The count itself is a valid index, because 0 stands for no tile and the tiles start at 1.
    // Past the last one the text stays empty, which clears the tip.
    if (tiles && n >= 0 && n <= s.Tiles->TileCount)
        text = n == 0 ? "0: no tile"
                      : QString("%1: %2").arg(n).arg(
                            platform::FromCodePage(s.Tiles->Tiles[size_t(n)].Name));
    if (!tiles && n >= 0 && n <= s.Sprites->SpriteCount)
        text = n == 0 ? "0: no sprite"
                      : QString("%1: %2").arg(n).arg(
                            platform::FromCodePage(s.Sprites->SpriteImages[size_t(n)].Name));
    view->setToolTip(text);
}

void TFormPalette::keyPressEvent(QKeyEvent* e) {
    program_.EditMain->HandleKey(e, true);
}
void TFormPalette::keyReleaseEvent(QKeyEvent* e) {
    program_.EditMain->HandleKey(e, false);
}

} // namespace quoxedit
