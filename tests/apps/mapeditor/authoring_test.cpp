// The editor as an author drives it: modifier keys released while a box or another window had
// the keyboard, short cuts in every editor window, the zoom, gap-free strokes, and what the view
// shows over the picture (selection outline, tags, status lines).
#include "fixture.h"

#include "apps/mapeditor/fieldoverlay.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/sprites.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <cmath>
#include <functional>

namespace {

// Scripted file answers, but the messages are real boxes.
struct BoxDialogs : ScriptedDialogs {
    // The qualified call steps past the scripted base class to the real box. The text is noted
    // first, so the record exists even while the box is still open.
    void Message(QWidget* parent, const QString& text) override {
        messages << text;
        quoxedit::Dialogs::Message(parent, text);
    }
    // Returns what the real box yields, so the answer depends on the button that AnswerBox clicks.
    Answer AskSaveChanges(QWidget* parent) override {
        asked << "save changes";
        return quoxedit::Dialogs::AskSaveChanges(parent);
    }
};

// Once the modal box is up: the modifier key goes up while the box has the keyboard, then the
// button is clicked with the mouse. Polls for the box for at most ten seconds.
void AnswerBox(QMessageBox::StandardButton button, Qt::Key released, QElapsedTimer* clock,
               bool* answered) {
    // An open menu is a popup, not a modal widget, so while the Alt+G menu is up this finds
    // nothing and the polling goes on until the chosen item has opened its box.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box that lacks the wanted button counts as not there yet. The test then fails by timeout
    // instead of clicking on a null button.
    if (!box || !box->isVisible() || !box->button(button)) {
        if (clock->elapsed() < 10000)
            QTimer::singleShot(20, [=] { AnswerBox(button, released, clock, answered); });
        return;
    }
    // The release goes to the box and not to the main window, and it must come before the click,
    // because the click closes the box and gives the keyboard back.
    QTest::keyRelease(box, released, Qt::NoModifier);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
    *answered = true;
}

// True when the top left 250 x 16 pixels of the picture are all black, which is how that strip
// looks when no layer switch is on. The mask drops the alpha byte, so opaque black, 0xFF000000,
// compares as 0.
bool StripShowsNoLayer(const quoxedit::Program& program) {
    const QImage& image = program.ground->Image();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 250; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
}

// Counts the pixels of r that have the given colour, with alpha ignored on both sides. QRect's
// right() and bottom() are the last column and row inside it, hence the <= in the loops: a
// rectangle t wide and 1 high gives t pixels. The rectangle must lie within the image.
int CountColour(const QImage& image, QRect r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

} // namespace

// Each private slot is a test that Qt Test runs by itself, and a slot ending in _data supplies the
// rows for the test of the same name. Apart from startZoomFitsTheScreen, which calls only static
// functions, the tests build their own EditorFixture, so no map, zoom or window state passes from
// one to the next.
class AuthoringTest : public QObject {
    Q_OBJECT
  private slots:
    // The enum values are stored as int because QFETCH must name the same type as the column; the
    // test casts them back. An item of 0 means that the key opens its box without a menu in
    // between.
    void switchesFollowTheKeysAfterABoxCloses_data() {
        QTest::addColumn<int>("modifier"); // the modifier key held, let go in the box
        QTest::addColumn<int>("key");      // pressed with it
        QTest::addColumn<int>("item");     // then pressed in the menu that opened, if any
        QTest::addColumn<int>("button");
        QTest::newRow("Ctrl+F5, OK")
            << int(Qt::Key_Control) << int(Qt::Key_F5) << 0 << int(QMessageBox::Ok);
        // Cancel keeps the editor open, which the test relies on when it goes on to check that the
        // main window is visible and to click in the field.
        QTest::newRow("Ctrl+Q, Cancel")
            << int(Qt::Key_Control) << int(Qt::Key_Q) << 0 << int(QMessageBox::Cancel);
        QTest::newRow("Alt+G, 2, OK")
            << int(Qt::Key_Alt) << int(Qt::Key_G) << int(Qt::Key_2) << int(QMessageBox::Ok);
    }
    // Presses the modifier in the main window, lets it go inside the box, and then expects the
    // layer switches to be off although the main window was not sent the release.
    void switchesFollowTheKeysAfterABoxCloses() {
        QFETCH(int, modifier);
        QFETCH(int, key);
        QFETCH(int, item);
        QFETCH(int, button);
        EditorFixture f;
        auto* dialogs = new BoxDialogs;
        // The program takes over the object through reset; the plain pointer is kept only to queue
        // the file answer below.
        f.program->dialogs.reset(dialogs);
        dialogs->files << f.Path("password.dat");
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        editor::New(f.s());
        editor::SetMapName(f.s(), "changed"); // so that Exit asks first
        // The wall's tile number before anything happens. If a switch stayed on, the click at the
        // end would paint over this cell instead of selecting it.
        const uint16_t wall = f.s().EditCells[1][5].Builds;
        const Qt::KeyboardModifier held =
            modifier == Qt::Key_Alt ? Qt::AltModifier : Qt::ControlModifier;
        QTest::keyPress(f.main(), Qt::Key(modifier), held);
        // The rows hold different modifiers, which turn on different layers, so either switch will
        // do here. Without this check the test could pass with switches that had not come on at
        // all.
        QVERIFY(f.s().PaintBuilds || f.s().PaintCover);
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        // The timer has to be set before the key press below. That press may not return until the
        // box is closed, and only the box's own event loop then runs the polling that closes it.
        QTimer::singleShot(0, [&] {
            AnswerBox(QMessageBox::StandardButton(button), Qt::Key(modifier), &clock, &answered);
        });
        QTest::keyPress(f.main(), Qt::Key(key), held);
        if (item) {
            // The menu has the keyboard now: the modifier goes up there, then the item's key.
            QTRY_VERIFY(QApplication::activePopupWidget());
            QWidget* menu = QApplication::activePopupWidget();
            QTest::keyRelease(menu, Qt::Key(modifier), Qt::NoModifier);
            QTest::keyClick(menu, Qt::Key(item));
        }
        // First wait until the button was clicked, then until the box is gone; only after that is
        // the main window back in charge and its switches worth reading.
        QTRY_VERIFY(answered);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(f.main()->isVisible());
        QVERIFY(!f.s().PaintBuilds && !f.s().PaintCover);
        QVERIFY(StripShowsNoLayer(*f.program));
        // The next plain click on the wall selects it and leaves it standing.
        QWidget* view = f.main()->GroundImg;
        f.Move(view, f.CellPoint(1, 5));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, f.CellPoint(1, 5));
        QVERIFY(f.s().HasSelection);
        QCOMPARE(f.s().EditCells[1][5].Builds, wall);
    }

    // Covers a release that goes to a window outside the editor. Whichever editor window is
    // activated next, the main one included, must bring the switches back in line with the
    // keyboard.
    void switchesAreReadAgainWhenAnEditorWindowBecomesActive() {
        EditorFixture f;
        editor::New(f.s());
        QWidget elsewhere; // another program's window
        elsewhere.show();
        for (QWidget* w :
             {static_cast<QWidget*>(f.program->FormPalette),
              static_cast<QWidget*>(f.program->TagEdit), static_cast<QWidget*>(f.main())}) {
            // Each round starts in the main window, since Ctrl is pressed there to turn the Builds
            // switch on again after the round before has cleared it.
            f.main()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.main()));
            QTest::keyPress(f.main(), Qt::Key_Control, Qt::ControlModifier);
            QVERIFY(f.s().PaintBuilds);
            // Away to another window, where Ctrl goes up unseen by the editor.
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            QTest::keyRelease(&elsewhere, Qt::Key_Control, Qt::NoModifier);
            // Still on: the release really did pass the editor by, so when the switch goes off
            // below, it is the activation that did it.
            QVERIFY(f.s().PaintBuilds);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            // Retried, because the switches may be read a little after the window has become
            // active. The message names the window whose round failed.
            QTRY_VERIFY2(!f.s().PaintBuilds, qPrintable(w->objectName()));
            QVERIFY(StripShowsNoLayer(*f.program));
        }
    }

    // With the keyboard in a number box, the main window does not get the Shift press. The
    // modifiers that come with the mouse events must then choose the layer, both in the palette
    // and on the field.
    void mouseCarriesTheKeysWhileTheTagEditorHasTheKeyboard() {
        EditorFixture f;
        editor::New(f.s());
        quoxedit::TTagEdit* tags = f.program->TagEdit;
        tags->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tags));
        tags->FocusHT();
        QTest::keyClicks(tags->SpinEditHT, "12");
        QTest::keyPress(tags->SpinEditHT, Qt::Key_Shift, Qt::ShiftModifier);
        // Shift+click in the palette picks the tile for Ground.
        quoxedit::TFormPalette* p = f.program->FormPalette;
        // Palette slots are 13 pixels wide, so slot 7 starts at 7 * 13 = 91 and its middle is at x
        // = 97, in the first row.
        const QPoint slot7(7 * 13 + 6, 6);
        f.Move(p->ImageTil, slot7, Qt::NoButton, Qt::ShiftModifier);
        QTest::mouseClick(p->ImageTil, Qt::LeftButton, Qt::ShiftModifier, slot7);
        QCOMPARE(int(f.s().CurrentGround), 7);
        // Shift+drag on the field paints.
        QWidget* view = f.main()->GroundImg;
        f.Move(view, f.CellPoint(10, 10), Qt::NoButton, Qt::ShiftModifier);
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(10, 10));
        f.Move(view, f.CellPoint(11, 10), Qt::LeftButton, Qt::ShiftModifier);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(11, 10));
        // A plain drag would have left a selection; none here means that the drag was taken as
        // painting.
        QVERIFY(!f.s().HasSelection);
        QCOMPARE(int(f.s().EditCells[10][10].Ground), 7);
        QCOMPARE(int(f.s().EditCells[11][10].Ground), 7);
    }

    void shortcutsWorkInEveryEditorWindow() {
        EditorFixture f;
        editor::New(f.s());
        quoxedit::TFormPalette* palette = f.program->FormPalette;
        quoxedit::TTagEdit* tags = f.program->TagEdit;
        // Select an area, Shift+click a tile in the palette, then Ctrl+X there.
        QWidget* view = f.main()->GroundImg;
        // A plain drag marks the cells (5, 5) to (7, 6). The selection must outlive the change to
        // the palette window, where the fill key is pressed.
        f.Move(view, f.CellPoint(5, 5));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, f.CellPoint(5, 5));
        f.Move(view, f.CellPoint(7, 6), Qt::LeftButton);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, f.CellPoint(7, 6));
        palette->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(palette));
        const QPoint slot4(4 * 13 + 6, 6);
        f.Move(palette->ImageTil, slot4, Qt::NoButton, Qt::ShiftModifier);
        QTest::mouseClick(palette->ImageTil, Qt::LeftButton, Qt::ShiftModifier, slot4);
        QTest::keyClick(palette, Qt::Key_X, Qt::ControlModifier);
        // Row 6 is the lower row of the selection, so the fill reached beyond the row where the
        // drag began. The 4 is the tile just picked at x = 4 * 13 + 6 = 58.
        for (int x = 5; x <= 7; ++x)
            QCOMPARE(int(f.s().EditCells[size_t(x)][6].Ground), 4);

        // One key press: the window to activate, the widget in it that gets the key, and a check
        // of the effect.
        struct Case {
            QWidget* window;
            QWidget* target;
            Qt::Key key;
            std::function<bool()> done;
        };
        // The order matters. F11 and F12 come in pairs, the first hiding a window and the second
        // showing it again, so that later rows can activate it. The bracket row expects 5 because
        // the palette click above left CurrentGround at 4, and the W row leaves CurrentSprite at 1
        // for the check after the loop.
        const Case cases[] = {
            {palette, palette, Qt::Key_F2, [&] { return f.dialogs->asked.contains("save"); }},
            {palette, palette, Qt::Key_F11, [&] { return !tags->isVisible(); }},
            {palette, palette, Qt::Key_F11, [&] { return tags->isVisible(); }},
            {tags, tags->SpinEditLT, Qt::Key_F12, [&] { return !palette->isVisible(); }},
            {tags, tags->SpinEditLT, Qt::Key_F12, [&] { return palette->isVisible(); }},
            {tags, tags->SpinEditLT, Qt::Key_BracketRight,
             [&] { return f.s().CurrentGround == 5; }},
            {tags, tags->SpinEditLT, Qt::Key_W, [&] { return f.s().CurrentSprite == 1; }},
        };
        for (const Case& c : cases) {
            c.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(c.window));
            c.target->setFocus();
            QTest::keyClick(c.target, c.key);
            QVERIFY2(c.done(),
                     qPrintable(QKeySequence(c.key).toString() + " in " + c.window->objectName()));
        }
        // The number boxes keep the digits and nothing else.
        tags->SpinEditLT->selectAll();
        QTest::keyClicks(tags->SpinEditLT, "4q2");
        QCOMPARE(tags->SpinEditLT->value(), 42);
        // The q does not get into the number but still works as a short cut: it steps
        // CurrentSprite back from the 1 that the W row left to 0.
        QCOMPARE(int(f.s().CurrentSprite), 0);
    }

    void startZoomFitsTheScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("zoom");
        QTest::newRow("800x600") << QSize(800, 600) << 1.0;
        QTest::newRow("1024x768") << QSize(1024, 768) << 1.0;
        QTest::newRow("1600x1200") << QSize(1600, 1200) << 1.5;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.5;
        QTest::newRow("2560x1440") << QSize(2560, 1440) << 2.0;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << 3.5;
    }
    // Checks the zoom from both sides: the chosen factor fits the screen and the next half step
    // does not. Only the screen's size is passed in, so the result does not depend on the
    // machine's own display.
    void startZoomFitsTheScreen() {
        QFETCH(QSize, screen);
        QFETCH(double, zoom);
        const double k = quoxedit::Program::FittingZoom(screen.width(), screen.height());
        QCOMPARE(k, zoom);
        // The field, its strips and the palette beside it (at a whole factor) fit; one more
        // half step would not.
        const QSize picture = quoxedit::Program::FullPicture();
        // Zoom 1 is the smallest factor and is used even where the picture does not fit, so there
        // is nothing to prove for it. For larger ones the palette's 291 pixels count at the whole
        // factor: 291 * 1 at zoom 1.5, 291 * 3 = 873 at 3.5.
        if (k > 1) {
            QVERIFY(picture.height() * k < screen.height());
            QVERIFY(picture.width() * k + 291 * std::floor(k) < screen.width());
        }
        const double next = k + 0.5;
        QVERIFY(picture.width() * next + 291 * std::floor(next) > screen.width() ||
                picture.height() * next + 24 > screen.height());
        // At zoom 1 the strip of current tiles sits right under the field.
        const QSize fit = quoxedit::Program::FittingPicture(screen.width(), screen.height() - 30);
        // The cell size that fits: 61 cells across, 41 down below the 17 pixels above the field,
        // and at most 13. With t = 13 the field ends at 17 + 41 * 13 = 550, so the picture must be
        // 566 to 580 pixels high.
        const int t = std::min({fit.width() / 61, (fit.height() - 17) / 41, 13});
        QVERIFY(fit.height() - (17 + 41 * t) <= 30);
        QVERIFY(fit.height() - (17 + 41 * t) >= 16);
    }

    // Fit takes half factors where a whole one would not fit: 1.5 on 1920 x 1080. At 1.5 the
    // pointer still lands on the cell it is over, and Zoom in / out go to the whole factors.
    void fitZoomTakesHalfFactors() {
        QCOMPARE(quoxedit::Program::FittingZoom(1920, 1080), 1.5);
        QCOMPARE(quoxedit::Program::FittingZoom(1024, 768), 1.0);
        QCOMPARE(quoxedit::Program::FittingZoom(2560, 1440), 2.0);
        EditorFixture f;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        editor::New(f.s());
        f.program->SetZoom(1.5);
        QCOMPARE(f.program->Zoom(), 1.5);
        QWidget* view = f.main()->GroundImg;
        // The cast cuts off a half pixel, so an odd picture width gives a view that is rounded
        // down.
        QCOMPARE(view->width(), int(f.program->ground->Width() * 1.5));
        f.s().CurrentGround = 3;
        // Two cells far apart: an error in scaling the pointer's position grows with the distance
        // from the corner and might not show at (10, 10) alone.
        for (auto [x, y] : {std::pair{10, 10}, {41, 30}}) {
            f.Move(view, f.CellPoint(x, y), Qt::NoButton, Qt::ShiftModifier);
            QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(x, y));
            QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(x, y));
            QCOMPARE(f.s().CursorCell, (editor::CellPos{int8_t(x), int8_t(y)}));
            QCOMPARE(int(f.s().EditCells[size_t(x)][size_t(y)].Ground), 3);
            // The pixel is read at the very point that was clicked, so drawing and pointer must
            // agree on where the cell lies. Tile 3 shows as red 3, green 3, blue 16 + 3 = 19.
            QCOMPARE(view->grab().toImage().pixel(f.CellPoint(x, y)) & 0xFFFFFF,
                     qRgb(3, 3, 19) & 0xFFFFFF);
        }
        QTest::keyClick(f.main(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.program->Zoom(), 2.0);
        f.program->SetZoom(1.5);
        QTest::keyClick(f.main(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.program->Zoom(), 1.0);
        // Ctrl+0 depends on the real screen, so the expected factor is worked out from the same
        // available area instead of being a fixed number.
        const QRect screen = f.main()->screen()->availableGeometry();
        QTest::keyClick(f.main(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(f.program->Zoom(),
                 quoxedit::Program::FittingZoom(screen.width(), screen.height()));
    }

    void zoomInEnlargesAndZoomOutShrinks() {
        EditorFixture f;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        QTest::keyClick(f.main(), Qt::Key_F4);
        const QRect screen = f.main()->screen()->availableGeometry();
        // The size of a cell as seen on the screen, which is the cell size in the picture times
        // the view's factor.
        auto shownCell = [&] { return f.s().TileSize * f.main()->GroundImg->Zoom(); };
        auto cellColour = [&](int x, int y) {
            return f.main()->GroundImg->grab().toImage().pixel(f.CellPoint(x, y));
        };
        const int before = shownCell();
        QTest::keyClick(f.main(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.program->Zoom(), 2);
        QVERIFY(shownCell() > before);
        QCOMPARE(f.main()->GroundImg->width(), 2 * f.program->ground->Width());
        // The grabbed view shows the field where the enlarged cells now lie.
        QVERIFY((cellColour(30, 20) & 0xFFFFFF) != 0);
        // The enlarged main window must not push the other two off the screen. frameGeometry
        // includes the title bar, so they also have to stay within reach of the mouse.
        for (QWidget* w : {static_cast<QWidget*>(f.program->FormPalette),
                           static_cast<QWidget*>(f.program->TagEdit)})
            QVERIFY2(screen.contains(w->frameGeometry()), qPrintable(w->objectName()));
        QTest::keyClick(f.main(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.program->Zoom(), 1);
        QCOMPARE(shownCell(), before);
        // At zoom 1 another step out changes nothing; 1 is the lower limit.
        QTest::keyClick(f.main(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.program->Zoom(), 1);
    }

    void checkWindowOpensOverTheField() {
        EditorFixture f;
        editor::New(f.s());
        f.main()->CheckMapClick();
        QWidget* check = f.program->CheckWindow;
        QVERIFY(check->isVisible());
        // The field's rectangle in global coordinates, since the check window is a top-level
        // window and its geometry is global too.
        const QRect field(f.main()->FieldScroll->mapToGlobal(QPoint(0, 0)),
                          f.main()->FieldScroll->size());
        QVERIFY(check->geometry().top() >= field.top());
        // The centres may differ by up to two pixels in all, as halving odd sizes rounds each
        // coordinate.
        QVERIFY((check->geometry().center() - field.center()).manhattanLength() <= 2);
    }

    void testPlayStartsTheGameAndTheEditorComesBackWhenItEnds() {
        EditorFixture f;
        // A stand-in for the game: it notes how it was started and ends a moment later.
        const QString game = f.Path("game.sh"), args = f.Path("args.txt");
        core::WriteFileAtomic(game.toStdString(),
                              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toStdString() +
                                  ".part'\nsleep 0.3\nmv '" + args.toStdString() + ".part' '" +
                                  args.toStdString() + "'\n");
        QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        f.program->testPlayGame = game;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        // Any name other than Untitled will do, so that the check after F4 shows that the new map
        // really reset it.
        editor::SetMapName(f.s(), "Before");
        QTest::keyClick(f.main(), Qt::Key_F4);
        QCOMPARE(f.s().MapName, std::string("Untitled"));
        QCOMPARE(f.program->FormMapName->EditMapName->text(), QString("Untitled"));
        QTest::keyClick(f.main(), Qt::Key_F5);
        // The author looks at another window while the game runs.
        f.program->TagEdit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.program->TagEdit));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args), 5000);
        // The map handed to the game is written to the current directory, and the game gets its
        // absolute path.
        const std::string work = QDir::current().absoluteFilePath("testplay.qmf").toStdString();
        QCOMPARE(core::ReadFileBytes(args.toStdString()), "--map\n" + work + "\n--test-play\n");
        QCOMPARE(core::ReadFileBytes(work),
                 core::MapText(f.s().EditCells, *f.s().Tiles, "Untitled"));
        QTRY_VERIFY_WITH_TIMEOUT(f.main()->isActiveWindow(), 5000);
        // The file lies in the current directory, not under the fixture's path, so the test
        // removes it itself.
        QFile::remove(QString::fromStdString(work));
    }

    // Leaves out editor::New on purpose of the case: F3 is the first command, and opening alone
    // must turn MapShown on and put the name into both the state and the name window.
    void openBeforeNewOpensTheMap() {
        EditorFixture f;
        const QString file = f.Path("first.qmf");
        core::WriteMapFile(file.toStdString(), f.s().EditCells, *f.s().Tiles, "First map");
        f.dialogs->files << file;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        QTest::keyClick(f.main(), Qt::Key_F3);
        QVERIFY(f.s().MapShown);
        QCOMPARE(f.s().MapName, std::string("First map"));
        QCOMPARE(f.program->FormMapName->EditMapName->text(), QString("First map"));
    }

    // Mouse moves arrive with cells left out between them when the hand is fast, so the stroke has
    // to fill in the cells from the last position to the new one.
    void aFastStrokeLeavesNoGaps() {
        EditorFixture f;
        editor::New(f.s());
        f.s().CurrentGround = 3;
        QWidget* view = f.main()->GroundImg;
        f.Move(view, f.CellPoint(10, 10), Qt::NoButton, Qt::ShiftModifier);
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(10, 10));
        f.Move(view, f.CellPoint(29, 10), Qt::LeftButton, Qt::ShiftModifier);
        // Over 4 columns the row rises by 2, a half for each column: 10.5, 11, 11.5, 12, which
        // rounds to rows 11, 11, 12, 12.
        f.Move(view, f.CellPoint(33, 12), Qt::LeftButton, Qt::ShiftModifier);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(33, 12));
        for (int x = 10; x <= 29; ++x)
            QCOMPARE(int(f.s().EditCells[size_t(x)][10].Ground), 3);
        // (29, 10) to (33, 12): halves round away from zero.
        for (auto [x, y] : {std::pair{30, 11}, {31, 11}, {32, 12}, {33, 12}})
            QCOMPARE(int(f.s().EditCells[size_t(x)][size_t(y)].Ground), 3);
        // Cell (31, 10) lies just beside the slanted part and keeps the new map's tile 1, so the
        // stroke is one cell wide there.
        QCOMPARE(int(f.s().EditCells[31][10].Ground), 1);
        // Press, moves and release together make a single undo step.
        QCOMPARE(f.s().history.undo.size(), size_t(1));
    }

    // Flood (B), line (L) and rectangle (R) from their keys typed with the layer's modifier
    // held; Cut (Ctrl+Shift+X); then the copied block's outline follows the pointer.
    void toolsPaintTheHeldLayersAndPasteShowsWhereItWouldLand() {
        EditorFixture f;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        editor::New(f.s());
        // A 3 x 2 patch of tile 3 in a field of tile 1 gives the flood an area with a border. The
        // cells are written directly, so they add nothing to the undo history but need the redraw
        // below.
        for (int x = 20; x <= 22; ++x)
            for (int y = 20; y <= 21; ++y)
                f.s().EditCells[size_t(x)][size_t(y)].Ground = 3;
        editor::RedrawEditField(f.s());
        QWidget* view = f.main()->GroundImg;
        // Tile n of the fixture shows as red n, green n, blue 16 + n.
        auto shown = [&](int x, int y) {
            return view->grab().toImage().pixel(f.CellPoint(x, y)) & 0xFFFFFF;
        };
        auto tile = [](int n) { return qRgb(n, n, 16 + n) & 0xFFFFFF; };
        f.s().CurrentGround = 4;
        f.Move(view, f.CellPoint(21, 20));
        QTest::keyPress(f.main(), Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(f.main(), Qt::Key_B, Qt::ShiftModifier);
        QTest::keyRelease(f.main(), Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(shown(20, 20), tile(4));
        QCOMPARE(shown(22, 21), tile(4));
        QCOMPARE(shown(23, 20), tile(1));

        // A line on Ground from the flood's cell (21, 20) to (25, 20).
        f.Move(view, f.CellPoint(25, 20));
        QTest::keyPress(f.main(), Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(f.main(), Qt::Key_L, Qt::ShiftModifier);
        QTest::keyRelease(f.main(), Qt::Key_Shift, Qt::NoModifier);
        // Columns 21 and 22 already have tile 4 from the flood, so only 23 to 25 can show that the
        // line was drawn.
        for (int x = 23; x <= 25; ++x)
            QCOMPARE(shown(x, 20), tile(4));

        // A selection (5, 5)-(7, 6) filled on Builds with Ctrl held.
        f.Move(view, f.CellPoint(5, 5));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, f.CellPoint(5, 5));
        f.Move(view, f.CellPoint(7, 6), Qt::LeftButton);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, f.CellPoint(7, 6));
        f.s().CurrentBuilds = 6;
        QTest::keyPress(f.main(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(f.main(), Qt::Key_R, Qt::ControlModifier);
        QTest::keyRelease(f.main(), Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(shown(5, 5), tile(6));
        QCOMPARE(shown(7, 6), tile(6));
        QCOMPARE(shown(8, 6), tile(1));
        // One step each for the flood, the line and the rectangle.
        QCOMPARE(f.s().history.undo.size(), size_t(3));

        // Cut the selection; the 3 x 2 outline then follows the pointer, over the view only.
        f.s().CurrentGround = 2;
        f.s().CurrentBuilds = 0;
        QTest::keyClick(f.main(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        // The selection's columns 5 to 7 make a block 3 wide. The rectangle had set Builds to 6 in
        // (6, 6), so the 0 below shows that the cut took effect on that layer.
        QCOMPARE(f.s().BufferWidth, 3);
        QCOMPARE(f.s().EditCells[6][6].Builds, 0);
        f.Move(view, f.CellPoint(30, 30));
        const int t = f.s().TileSize;
        // Cells count from 1 and the field starts 17 pixels down, so cell (30, 30), the block's
        // top left corner, begins at (29 * t, 17 + 29 * t).
        const QRect outline(29 * t, 17 + 29 * t, 3 * t, 2 * t);
        const QRgb dash = qRgb(255, 255, 0);
        // Counts yellow pixels along one row just inside the top edge. The outline is dashed, so
        // the test asks for more than a few and not for the full width.
        auto onEdge = [&](const QImage& image) {
            int n = 0;
            for (int x = outline.left(); x <= outline.right(); ++x)
                n += (image.pixel(x, outline.top() + 1) & 0xFFFFFF) == (dash & 0xFFFFFF);
            return n;
        };
        QVERIFY(onEdge(view->grab().toImage()) > 5);
        QCOMPARE(onEdge(f.program->ground->Image()), 0);
    }

    // With Show tags on, a cyan line joins a switch to the door of its LT, in the view only.
    void showTagsDrawsTheLinksBetweenCells() {
        EditorFixture f;
        editor::New(f.s());
        // Puts a cell in row 12. Both cells get LT 3, and this shared number is what links them.
        auto put = [&](int x, int sprite, int ht) {
            core::TCell& c = f.s().EditCells[size_t(x)][12];
            c.Sprite = uint16_t(sprite);
            c.HT = uint16_t(ht);
            c.LT = 3;
        };
        put(5, core::sprites::Switch, 0);
        put(15, core::sprites::SwitchedCell, core::sprites::LayerBuilds);
        editor::RedrawEditField(f.s());
        quoxedit::PictureView* view = f.main()->GroundImg;
        const int t = f.s().TileSize;
        // The columns 5 and 15 have their middle at (5 + 15) / 2 = 10, and cell 10 starts at 9 *
        // t.
        const QRect between(9 * t, 17 + 11 * t, t, t); // cell (10, 12), half way
        const QRgb cyan = qRgb(0, 255, 255);
        QCOMPARE(CountColour(view->grab().toImage(), between, cyan), 0);
        f.main()->ShowTagsItem->trigger();
        // A level line crosses the whole cell, so it gives about one cyan pixel per column, with
        // one to spare.
        QVERIFY(CountColour(view->grab().toImage(), between, cyan) >= t - 1);
        QCOMPARE(CountColour(f.program->ground->Image(), between, cyan), 0);
        f.main()->ShowTagsItem->trigger();
        QCOMPARE(CountColour(view->grab().toImage(), between, cyan), 0);
    }

    // View > Show Cover and Show Sprites, unticked with the mouse: the view shows what lies
    // under them; the picture, the map and its undo history stay as they were.
    void hiddenLayersLeaveTheViewOnly() {
        EditorFixture f;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        editor::New(f.s());
        // Each of the two cells has a known Ground tile under another layer: Cover 7 over Ground 3
        // here, and a sprite over Ground 4 in (14, 12).
        core::TCell& c = f.s().EditCells[12][12];
        c.Ground = 3;
        c.Cover = 7;
        f.s().EditCells[14][12].Ground = 4;
        f.s().EditCells[14][12].Sprite = 9;
        editor::RedrawEditField(f.s());
        // The map as text before any layer is hidden, to be compared once both are.
        const std::string map = core::MapText(f.s().EditCells, *f.s().Tiles, f.s().MapName);
        QWidget* view = f.main()->GroundImg;
        auto shown = [&](int x, int y) {
            return view->grab().toImage().pixel(f.CellPoint(x, y)) & 0xFFFFFF;
        };
        auto inPicture = [&](int x, int y) {
            return f.program->ground->Image().pixel(f.CellPoint(x, y)) & 0xFFFFFF;
        };
        auto tile = [](int n) { return qRgb(n, n, 16 + n) & 0xFFFFFF; };
        auto untick = [&](QAction* item) {
            QMenu* menu = f.main()->ViewMenu;
            menu->popup(f.main()->mapToGlobal(QPoint(0, 0)));
            QTRY_VERIFY(menu->isVisible());
            // actionGeometry gives the item's place within the menu, so the click goes through the
            // menu as an author's would, and not straight to the action.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        };
        QCOMPARE(shown(12, 12), tile(7));
        untick(f.main()->ShowCoverItem);
        QVERIFY(!f.main()->ShowCoverItem->isChecked());
        QCOMPARE(shown(12, 12), tile(3));
        QCOMPARE(inPicture(12, 12), tile(7));
        QVERIFY(shown(14, 12) != tile(4)); // the sprite still covers its middle
        untick(f.main()->ShowSpritesItem);
        QCOMPARE(shown(14, 12), tile(4));
        QCOMPARE(core::MapText(f.s().EditCells, *f.s().Tiles, f.s().MapName), map);
        // The cells were set directly and not by an edit, so the map counts as unmodified; hiding
        // layers must not change that.
        QVERIFY(!editor::Modified(f.s()));
        f.main()->ShowCoverItem->trigger();
        f.main()->ShowSpritesItem->trigger();
        QCOMPARE(shown(12, 12), tile(7));
        QVERIFY(shown(14, 12) != tile(4));
    }

    void viewDrawsSelectionTagsAndStatusOverThePicture() {
        EditorFixture f;
        editor::New(f.s());
        f.s().EditCells[20][15].LT = 5;
        f.s().EditCells[20][15].HT = 3;
        quoxedit::PictureView* view = f.main()->GroundImg;
        // A selection from (5, 5) to (9, 8): white dashes along its top edge, while dragging
        // and after, and none in the picture.
        f.Move(view, f.CellPoint(5, 5));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, f.CellPoint(5, 5));
        f.Move(view, f.CellPoint(9, 8), Qt::LeftButton);
        const int t = f.s().TileSize;
        // Cell 7 starts at 6 * t and row 5 at 17 + 4 * t. One pixel row is enough, as the top edge
        // runs along it.
        const QRect topEdge(6 * t, 17 + 4 * t, 2 * t, 1); // cells 7 and 8 of row 5
        QVERIFY(CountColour(view->grab().toImage(), topEdge, qRgb(255, 255, 255)) > 2);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, f.CellPoint(9, 8));
        QVERIFY(CountColour(view->grab().toImage(), topEdge, qRgb(255, 255, 255)) > 2);
        QCOMPARE(CountColour(f.program->ground->Image(), topEdge, qRgb(255, 255, 255)), 0);

        // Show tags marks the tagged cell; the picture stays as it was.
        const QRect cell(19 * t, 17 + 14 * t, t, t);
        const QRgb mark = qRgb(255, 216, 0);
        QCOMPARE(CountColour(view->grab().toImage(), cell, mark), 0);
        f.main()->ShowTagsItem->trigger();
        QVERIFY(f.main()->ShowTagsItem->isChecked());
        QVERIFY(CountColour(view->grab().toImage(), cell, mark) > 0);
        QCOMPARE(CountColour(f.program->ground->Image(), cell, mark), 0);
        f.program->SetZoom(2); // room for the numbers
        // At zoom 2 both the corner and the size of the cell double in the view.
        const QRect big(cell.topLeft() * 2, cell.size() * 2);
        // The digits: light yellow, blended at their edges, unlike the mark's pure yellow.
        const QImage zoomed = view->grab().toImage();
        int digits = 0;
        for (int y = big.top(); y <= big.bottom(); ++y)
            for (int x = big.left(); x <= big.right(); ++x) {
                const QColor c = zoomed.pixelColor(x, y);
                // The mark has no blue at all, so blue above 40 leaves it out, while the red and
                // green limits leave out the dark ground tile. The comparison adds 1 or 0.
                digits += c.red() > 120 && c.green() > 100 && c.blue() > 40;
            }
        QVERIFY(digits > 5);
        // Back to 1, so that the strip below, given in picture pixels, matches the grabbed view.
        f.program->SetZoom(1);

        // The status lines name the cell under the pointer and the current tiles.
        f.s().CurrentBuilds = 2;
        f.Move(view, f.CellPoint(20, 15));
        const QStringList lines = quoxedit::FieldOverlay::StatusLines(f.s());
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("20, 15 ") && lines[0].contains("Ground grass000") &&
                     lines[0].contains("HT 3  LT 5  ST 0"),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("Builds block000"), qPrintable(lines[1]));
        const int h = f.program->ground->Height();
        // The area under the field from x = 200 on. Its top plus its height, 17 + 41 * t + 1 + h -
        // 18 - 41 * t, is h, so it ends exactly at the picture's last row.
        const QRect strip(200, 17 + 41 * t + 1, f.program->ground->Width() - 200, h - 18 - 41 * t);
        const QImage shown = view->grab().toImage();
        // The area less its black pixels is what the view has drawn there. The same area of the
        // picture must be black throughout, so the text belongs to the view alone.
        QVERIFY(strip.width() * strip.height() - CountColour(shown, strip, qRgb(0, 0, 0)) > 0);
        QCOMPARE(CountColour(f.program->ground->Image(), strip, qRgb(0, 0, 0)),
                 strip.width() * strip.height());
    }
};

// Supplies main with a QApplication, which the windows need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(AuthoringTest)
#include "authoring_test.moc"
