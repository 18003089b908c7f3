/*
 * Builds the palette window: a tile picture and a sprite picture in two scroll boxes above a name
 * filter, both drawn from surfaces the program owns. Mouse moves hand the pointer's place to the
 * editor state and set the tool tip; a press carries no place, so it acts on the slot of the last
 * move. LayOut takes the sizes from the program's zoom and must run again when that changes, while
 * PlaceBoxes divides whatever height the window then has. Key events go on to the main window.
 */
#include "apps/mapeditor/palettewindow.h"

#include "apps/mapeditor/mainwindow.h"
#include "apps/mapeditor/program.h"
#include "platform/codepage.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace quoxedit {

// Makes the parts and their callbacks but attaches no picture: until LayOut has run, both views
// paint plain black.
TFormPalette::TFormPalette(Program& program)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      program_(program) {
    setObjectName("FormPalette");
    setWindowTitle("Palette");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    EditFilter = new QLineEdit(this);
    EditFilter->setObjectName("EditFilter");
    EditFilter->setPlaceholderText("Filter by name");
    EditFilter->setClearButtonEnabled(true);
    connect(EditFilter, &QLineEdit::textChanged, this, [this] { FilterChanged(); });
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox2 = new QScrollArea(this);
    ScrollBox2->setObjectName("ScrollBox2");
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageTil = new PictureView("ImageTil", nullptr);
    ImageSpr = new PictureView("ImageSpr", nullptr);
    // The views were made without a parent; setWidget gives them to the scroll boxes, which delete
    // them.
    ScrollBox1->setWidget(ImageTil);
    ScrollBox2->setWidget(ImageSpr);
    for (QScrollArea* box : {ScrollBox1, ScrollBox2}) {
        box->setFrameShape(QFrame::NoFrame);
        box->setPalette(pal);
    }

    ImageTil->onOverlay = [this](QPainter& p) { PaintFilter(p, true); };
    ImageSpr->onOverlay = [this](QPainter& p) { PaintFilter(p, false); };
    editor::EditorState& s = program.state;
    // A click picks with the modifier keys it carries, whichever window had the keyboard.
    ImageTil->onMove = [this, &s](int px, int py, Qt::KeyboardModifiers) {
        editor::PaletteTileMove(s, px, py);
        Hint(ImageTil, true, px, py);
    };
    ImageTil->onPress = [this, &s](Qt::MouseButton b, Qt::KeyboardModifiers held) {
        if (b != Qt::LeftButton) return;
        // The switches must match the click's own modifiers before the pick, because a tile goes
        // to the layers held at that moment.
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

// Works from PaletteZoom, a whole factor that may differ from the field's zoom.
void TFormPalette::LayOut() {
    const int k = program_.PaletteZoom();
    ImageTil->SetPicture(program_.tiles.get(), k);
    ImageSpr->SetPicture(program_.sprites.get(), k);
    ImageTil->setFixedSize(editor::PaletteWidth * k, editor::TilePictureHeight * k);
    ImageSpr->setFixedSize(editor::PaletteWidth * k, editor::SpritePictureHeight * k);
    // Room for the vertical scroll bar beside the picture, as the client width allows.
    const int bar = ScrollBox1->verticalScrollBar()->sizeHint().width();
    const int width = std::max(291 * k, editor::PaletteWidth * k + bar);
    const int filter = EditFilter->sizeHint().height();
    // Narrower would cut slots off; taller is the user's to choose.
    setMinimumSize(width, filter + 127 * k);
    setMaximumWidth(width);
    resize(width, filter + 127 * k);
    // resize sends no event at once while the window is hidden, or when the size stays the same,
    // so the boxes are placed here directly too.
    PlaceBoxes();
}

void TFormPalette::PlaceBoxes() {
    const int filter = EditFilter->sizeHint().height();
    const int rest = std::max(height() - filter, 2);
    // The boxes keep the window's first proportions, 81 of 127 for the tiles; the filter sits
    // under them, so the grids keep their place at the window's top left.
    const int sprites = rest * 46 / 127;
    // The tiles take what the sprites leave, rounding included: at factor 2 rest is 254, sprites
    // 254 * 46 / 127 = 92, and the tiles get 162.
    ScrollBox1->setGeometry(0, 0, width(), rest - sprites);
    ScrollBox2->setGeometry(0, rest - sprites, width(), sprites);
    EditFilter->setGeometry(0, rest, width(), filter);
}

void TFormPalette::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlaceBoxes();
}

void TFormPalette::PaintFilter(QPainter& p, bool tiles) const {
    const QString text = EditFilter->text();
    if (text.isEmpty()) return;
    const editor::EditorState& s = program_.state;
    const std::vector<bool> match = editor::PaletteMatches(s, tiles, platform::ToCodePage(text));
    const int perRow = tiles ? s.TilesPerRow : s.SpritesPerRow;
    if (perRow <= 0) return;
    // LayOut passes a whole factor, so the cast to int loses nothing.
    const int k = int((tiles ? ImageTil : ImageSpr)->Zoom()), slot = editor::PaletteSlot * k;
    // Slot n lies in column n % perRow and row n / perRow, the same numbering Hint uses: with 20
    // in a row, slot 43 is column 3 of row 2.
    for (size_t n = 0; n < match.size(); ++n)
        if (!match[n])
            p.fillRect(int(n % size_t(perRow)) * slot, int(n / size_t(perRow)) * slot, slot, slot,
                       QColor(0, 0, 0, 200));
}

// Runs at every change of the text. The tile box scrolls to its first match; the sprite box is
// just repainted and keeps its place.
void TFormPalette::FilterChanged() {
    const std::string text = platform::ToCodePage(EditFilter->text());
    const editor::EditorState& s = program_.state;
    const std::vector<bool> match = editor::PaletteMatches(s, true, text);
    // The search starts at 1, since slot 0 stands for "no tile".
    if (!text.empty() && s.TilesPerRow > 0)
        for (size_t n = 1; n < match.size(); ++n)
            if (match[n]) {
                const int slot = editor::PaletteSlot * int(ImageTil->Zoom());
                // Aims at the middle of the row with a margin of one slot, so the whole row comes
                // into view and not just its edge.
                ScrollBox1->ensureVisible(0, int(n / size_t(s.TilesPerRow)) * slot + slot / 2, 0,
                                          slot);
                break;
            }
    ImageTil->update();
    ImageSpr->update();
}

// Takes picture pixels, already divided by the zoom.
void TFormPalette::Hint(PictureView* view, bool tiles, int px, int py) {
    const editor::EditorState& s = program_.state;
    const int perRow = tiles ? s.TilesPerRow : s.SpritesPerRow;
    if (perRow <= 0) return;
    // With 13-pixel slots and 20 in a row, px 40 and py 30 give 2 * 20 + 3 = 43.
    const int n = (py / editor::PaletteSlot) * perRow + px / editor::PaletteSlot;
    QString text;
    // Numbers run from 0 to TileCount inclusive, 0 being the empty choice; beyond that the text
    // stays empty, which removes the tool tip.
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

// The layer keys must work while the palette has the keyboard. EditMain has to exist by then, so
// Program::Create makes it first.
void TFormPalette::keyPressEvent(QKeyEvent* e) {
    program_.EditMain->HandleKey(e, true);
}
void TFormPalette::keyReleaseEvent(QKeyEvent* e) {
    program_.EditMain->HandleKey(e, false);
}

} // namespace quoxedit
