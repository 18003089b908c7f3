#include "apps/tileeditor/cutdialog.h"
#include "apps/tileeditor/mainwindow.h"
#include "core/archive.h"
#include "core/fileio.h"
#include "core/png.h"
#include "core/tilefile.h"
#include "platform/look.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using tileeditor::FileRequest;
using tileeditor::PixelView;
using tileeditor::TForm_Main;

namespace {

// A window working in a fresh folder, with its dialogs answered from queues.
struct Fixture {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    tilepaint::TileEditor editor{7};
    std::unique_ptr<TForm_Main> w;
    QStringList files;                          // answers to file dialogs, in turn
    QList<QStringList> several;                 // answers to dialogs that choose several files
    QList<FileRequest> requests;                // what they asked for
    QList<QMessageBox::StandardButton> answers; // answers to questions, in turn
    QStringList questions, messages;
    QList<int> boxTypes; // the type size of each message box answered

    // With realBoxes the window's questions are real message boxes, answered with the mouse.
    explicit Fixture(bool withPalette = true, bool realBoxes = false) {
        QDir::setCurrent(dir.path());
        if (withPalette) {
            core::TilePalette p;
            p.Count = 3;
            p.Colours[1] = 0x0000FF;
            p.Colours[2] = 0x00FF00;
            p.Colours[3] = 0xFF0000;
            core::WritePaletteFile("default.p24", p);
        }
        platform::SetMessageHook([this](const QString& t) { messages << t; });
        w = std::make_unique<TForm_Main>(editor);
        w->SetZoom(1); // the tests point at zoom 1's pixels unless they zoom
        w->recentTilesFile = dir.filePath("recent-tiles");
        w->ReadRecentTiles();
        w->chooseFiles = [this](const FileRequest& r) {
            requests << r;
            if (r.multiple && !several.isEmpty()) return several.takeFirst();
            return files.isEmpty() ? QStringList{} : QStringList{files.takeFirst()};
        };
        if (!realBoxes)
            w->ask = [this](const QString& text, QMessageBox::StandardButtons) {
                questions << text;
                return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
            };
        w->show();
        QApplication::setActiveWindow(w.get()); // for the shortcuts
        w->StartUp();
    }
    ~Fixture() {
        w.reset();
        platform::SetMessageHook({});
        QDir::setCurrent(previous);
    }
    template <class T> T* find(const char* name) {
        T* t = w->findChild<T*>(name);
        if (!t) qWarning("no control %s", name);
        return t;
    }
    void click(const char* name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // A press and release over the centre of cell (x, y) in the drawing area.
    void paint(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        const QPoint at(x * (editor.BlockWidth + 1) + 3, y * (editor.BlockHeight + 1) + 3);
        QTest::mousePress(w->DrawingArea, b, {}, at);
        QTest::mouseRelease(w->DrawingArea, b, {}, at);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // A click on a control, which takes the keyboard as a person's click does.
    void clickOn(QWidget* widget, QPoint at = {}) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }
    // Clicks into a box, selects its text with the keyboard and types over it.
    void typeInto(QLineEdit* box, const QString& text) {
        clickOn(box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // Keys go to whatever has the keyboard, as a person's keys do.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        // A window manager gives the window back its activation when a box closes; offscreen
        // nothing does.
        if (!QApplication::activeModalWidget() && !QApplication::activeWindow())
            QApplication::setActiveWindow(w.get());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : w.get(), k, m);
    }
    void showPage(int index) {
        QTabBar* tabs = w->PageControl1->tabBar();
        clickOn(tabs, tabs->tabRect(index).center());
    }
    // The up or down arrow of an up-down, where the style draws it.
    void clickArrow(QSpinBox* upDown, bool up) {
        QStyleOptionSpinBox o;
        o.initFrom(upDown);
        o.rect = upDown->rect();
        o.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        o.buttonSymbols = upDown->buttonSymbols();
        o.frame = upDown->hasFrame();
        o.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect r = upDown->style()->subControlRect(
            QStyle::CC_SpinBox, &o, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, upDown);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(upDown, Qt::LeftButton, {}, r.center());
    }
    // One click on the trough of a scroll bar beyond its handle: a page step up.
    void pageUp(QScrollBar* bar) {
        QStyleOptionSlider o;
        o.initFrom(bar);
        o.orientation = bar->orientation();
        o.minimum = bar->minimum();
        o.maximum = bar->maximum();
        o.sliderPosition = o.sliderValue = bar->value();
        o.singleStep = bar->singleStep();
        o.pageStep = bar->pageStep();
        o.subControls = QStyle::SC_All;
        if (bar->orientation() == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
        const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &o,
                                                     QStyle::SC_ScrollBarAddPage, bar);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
    }
    // Opens a list with a click and chooses an entry in its popup with the keyboard.
    void chooseInList(QComboBox* box, int entry) {
        clickOn(box);
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        for (int i = box->currentIndex(); i < entry; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
    }
    // Answers the next message box by clicking its button with that text; keeps its question.
    void answerBox(const QString& button) {
        auto* timer = new QTimer(w.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer->stop();
            timer->deleteLater();
            questions << box->text();
            boxTypes << box->font().pixelSize();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == button) QTest::mouseClick(b, Qt::LeftButton);
        });
        timer->start();
    }
};

// What the screen shows of a control: its pixels in the window's backing store.
QImage OnScreen(QWidget* control) {
    // The grab takes coordinates relative to the window, while the control may sit several parents
    // deep.
    const QPoint at = control->mapTo(control->window(), QPoint(0, 0));
    return control->screen()
        ->grabWindow(control->window()->winId(), at.x(), at.y(), control->width(),
                     control->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A fresh control of the same kind, size and font holding `text`, drawn as it would be in the
// same window (placed out of sight there) over the plain `backdrop` colour.
template <class T> QImage Fresh(T* like, const QString& text, QRgb backdrop) {
    QImage image(like->size(), QImage::Format_RGB32);
    image.fill(backdrop);
    // As a child of the same window it takes on the same style and colours as the control it is
    // compared with.
    T fresh(like->window());
    fresh.setFont(like->font());
    fresh.setEnabled(like->isEnabled());
    fresh.setContentsMargins(like->contentsMargins());
    fresh.setGeometry(QRect(QPoint(-2 * like->width(), -2 * like->height()), like->size()));
    fresh.setText(text);
    fresh.show();
    // Empty flags leave out the window background, which is drawn by default, so the backdrop
    // colour remains wherever the control paints nothing.
    fresh.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Waits, bounded, until the screen shows `text` in the control. Its top-left pixel tells what
// lies behind it; the outermost pixels are left out, as a rounded frame's corners show the
// backdrop's own shading.
template <class T> bool Shows(T* control, const QString& text) {
    const QRect inside = control->rect().adjusted(3, 3, -3, -3);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        // The backdrop is read each time: a control whose window was just redrawn may not have
        // reached the screen yet.
        const QImage shown = OnScreen(control);
        if (shown.copy(inside) == Fresh(control, text, shown.pixel(0, 0)).copy(inside)) return true;
        QTest::qWait(20);
    }
    qWarning("%s does not show \"%s\" (its text is \"%s\")", qPrintable(control->objectName()),
             qPrintable(text), qPrintable(control->text()));
    return false;
}

void WriteBlankTile(const QString& path, int w, int h) {
    core::TilePicture t;
    // The file format stores the highest index, not the size: a width of 30 becomes 29. The index
    // must fit in one byte, so sizes from 1 to 256 can be given.
    t.MaxX = uint8_t(w - 1);
    t.MaxY = uint8_t(h - 1);
    core::WriteTileFile(path.toStdString(), t);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void windowPagesAndCaptions() {
        Fixture f;
        QCOMPARE(f.w->windowTitle(), QString("ZIDA 24bit (VE24) editor - new"));
        QCOMPARE(f.w->PageControl1->size(), QSize(545, 405));
        QCOMPARE(f.w->minimumSize(), f.w->maximumSize());
        QCOMPARE(f.w->PageControl1->tabText(0), QString("ZIDA"));
        QCOMPARE(f.w->PageControl1->tabText(1), QString("Misc"));
        QCOMPARE(f.w->PageControl1->tabText(2), QString("GRPA Grouper"));
        const std::pair<const char*, const char*> captions[] = {
            {"Button_LoadTile", "Load tile"},
            {"Button_SaveTile", "Save tile"},
            {"Button_NewTile", "New tile"},
            {"Button_RegenView", "Regen view"},
            {"Button_Exit", "Exit"},
            {"Button_NoAction", "No action"},
            {"Button_ChangeColor", "Change color"},
            {"Button_ColorAround", "Color around"},
            {"Button_Randomize", "Randomize"},
            {"Button_Show5x5", "Multiple vw"},
            {"Button_ActualizeColor", "Actualize color"},
            {"Button_AddColor", "Add color"},
            {"Button_Insert", "Insert"},
            {"Button_Remove", "Remove"},
            {"Button_SeekColor", "Seek color"},
            {"Button_LoadPalette", "Load palette"},
            {"Button_SavePalette", "Save palette"},
            {"Button_NewPalette", "New Palette"},
            {"Button_ActualizePictureSize", "Actualize"},
            {"Button_GetActual", "Get actual size"},
            {"Button_LoadTransparent", "Load Trnsprnt"},
            {"Button_FragIt", "Frag It !"},
            {"Button_AddFiles", "Add files"},
            {"Button_SaveGroupScript", "Save script"},
            {"Button_LoadGroupScript", "Load script"},
            {"Button_NewGroupScript", "New script"},
            {"Button_SeekRelative", "Seek relative"},
            {"Button_CreateGroup", "Create group"},
            {"Button_GrouperExit", "Exit"},
        };
        for (const auto& [name, caption] : captions)
            QCOMPARE(f.find<QAbstractButton>(name)->text(), QString(caption));
        QCOMPARE(f.w->multipleViewButton->toolTip(), QString("Show more tiles"));
        QCOMPARE(f.w->removeColourButton->toolTip(),
                 QString("Remove first color on Palette window from palette"));
        QCOMPARE(f.find<QLineEdit>("Edit_FragFile")->text(), QString("tile_#2.t24"));
        QCOMPARE(f.find<QLineEdit>("Edit_Width")->text(), QString("9"));
        QCOMPARE(f.w->RichEdit1->toPlainText(), QString("# GRPA grouper script"));
        QCOMPARE(f.w->DrawingArea->size(), QSize(188, 188));
        QCOMPARE(f.w->Image_Palette->size(), QSize(220, 20));
    }

    void startStatesAndTheStartUpPalette() {
        Fixture f;
        QCOMPARE(f.editor.palette.Count, 3);
        QCOMPARE(f.w->ScrollBar_Palette->maximum(), 3);
        QVERIFY(f.w->removeColourButton->isEnabled());
        QVERIFY(!f.w->Edit_RGB->isEnabled());
        QVERIFY(!f.w->actualizeColourButton->isEnabled());
        QVERIFY(!f.w->Label_DeltaRGB->isEnabled());
        QCOMPARE(f.w->Label_DeltaRGB->text(), QString("0%"));
        QVERIFY(!f.w->CheckBox_PersistentSpecial->isEnabled());
        QVERIFY(!f.w->TrackBar_Special->isEnabled());
        QVERIFY(!f.w->undoButton->isEnabled());
        QVERIFY(f.w->autoSeekCheck->isChecked());
        // The first cell covers pixels 0 to 19, so x = 20 is the line between the first two
        // columns.
        QCOMPARE(f.editor.drawingArea.Get(20, 0), 0xAAAAAAu); // the grid is drawn
        f.w->StartUp();                                       // once per run
        // The second StartUp() call must leave no undo step behind.
        QCOMPARE(f.editor.UndoCount(), size_t(0));

        // This fixture lives inside the first one's time: it takes over the message hook, and its
        // previous folder is the first one's. Being destroyed first, it leads the process back
        // there before f returns to the original folder.
        Fixture g(false); // no "default.p24": a message, an empty palette
        QCOMPARE(g.editor.palette.Count, 0);
        QCOMPARE(g.messages.size(), 1);
        QVERIFY(!g.w->removeColourButton->isEnabled());
    }

    void actionButtonsShowTheirSettings() {
        Fixture f;
        f.click("Button_Randomize");
        QCOMPARE(f.w->Label_Special->text(), QString("Randomize"));
        QCOMPARE(f.w->Label_SpecialTrack->text(), QString("Density"));
        QCOMPARE(f.w->TrackBar_Special->minimum(), 2);
        QCOMPARE(f.w->TrackBar_Special->maximum(), 20);
        QCOMPARE(f.w->TrackBar_Special->value(), 5);
        QCOMPARE(f.w->CheckBox_Special->text(), QString("Click fixed"));
        QVERIFY(f.w->CheckBox_Special->isEnabled());
        QVERIFY(f.w->CheckBox_PersistentSpecial->isEnabled());
        // The value belongs to the action: after a visit to Color around, which has another range,
        // Randomize shows 9 again and not its starting 5.
        f.w->TrackBar_Special->setValue(9);
        f.click("Button_ColorAround");
        QCOMPARE(f.w->CheckBox_Special->text(), QString("Diagonal"));
        QCOMPARE(f.w->TrackBar_Special->minimum(), -5);
        f.click("Button_Randomize");
        QCOMPARE(f.w->TrackBar_Special->value(), 9);
        f.click("Button_NoAction");
        QVERIFY(!f.w->CheckBox_Special->isEnabled());
    }

    void paintingUndoAndTheModifiedMark() {
        Fixture f;
        f.w->channelEdits[0]->setText("300");
        emit f.w->channelEdits[0]->textEdited("300");
        QCOMPARE(f.w->channelEdits[0]->text(), QString("44"));
        QCOMPARE(f.w->Edit_RGB->text(), QString("44"));
        QVERIFY(!f.w->windowTitle().contains('*'));
        f.paint(2, 3);
        QCOMPARE(f.editor.picture.PictureCells[2][3], 44u);
        QCOMPARE(f.w->windowTitle(), QString("ZIDA 24bit (VE24) editor - new*"));
        QVERIFY(f.w->undoButton->isEnabled());
        f.paint(2, 3, Qt::RightButton); // picks the colour again
        f.click("Button_Undo");
        QCOMPARE(f.editor.picture.PictureCells[2][3], 0u);
        QVERIFY(f.w->redoButton->isEnabled());
        QTest::keyClick(f.w.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.editor.picture.PictureCells[2][3], 44u);
        QTest::keyClick(f.w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor.picture.PictureCells[2][3], 0u);
        QTest::keyClick(f.w.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.editor.picture.PictureCells[2][3], 44u);
        // Percentage: the label and "Actualize color" follow it.
        f.w->ScrollBar_RGB->setValue(20);
        QCOMPARE(f.w->Label_DeltaRGB->text(), QString("+20%"));
        QVERIFY(f.w->actualizeColourButton->isEnabled());
        f.click("Button_ActualizeColor");
        QCOMPARE(f.w->channelEdits[0]->text(), QString("95"));
        QCOMPARE(f.w->ScrollBar_RGB->value(), 0);
    }

    // Every way the program sets the colour boxes shows at once on the screen.
    void colourBoxesShowWhatTheyHold() {
        Fixture f;
        QLineEdit* red = f.w->channelEdits[0];
        QLineEdit* green = f.w->channelEdits[1];
        QLineEdit* blue = f.w->channelEdits[2];
        // A swatch: the second palette colour, pure green.
        f.clickOn(f.w->Image_Palette, QPoint(25, 5));
        // The pixels are compared, not the text property, because the point is that the box is
        // repainted at once.
        QVERIFY(Shows(green, "255"));
        QVERIFY(Shows(f.w->Edit_RGB, QString::number(0x00FF00)));
        // A right-click pick of a painted cell.
        f.typeInto(red, "44");
        f.typeInto(green, "138");
        f.typeInto(blue, "54");
        f.paint(1, 1);
        // Another colour is chosen in between, so that the pick has to change all three boxes to
        // show the painted cell's colour.
        f.clickOn(f.w->Image_Palette, QPoint(5, 5)); // red
        QVERIFY(Shows(blue, "0"));
        f.paint(1, 1, Qt::RightButton);
        QVERIFY(Shows(red, "44"));
        QVERIFY(Shows(green, "138"));
        QVERIFY(Shows(blue, "54"));
        // "Transparent", chosen in the list's popup.
        f.chooseInList(f.w->specialColours, 1);
        QVERIFY(Shows(red, "0"));
        QVERIFY(Shows(green, "254"));
        // In 0xFEFE00 blue and green are 254 and red is 0, which is what the channel boxes show.
        QVERIFY(Shows(f.w->Edit_RGB, QString::number(0xFEFE00)));
        // "Actualize color" after +20%.
        f.typeInto(red, "200");
        f.typeInto(green, "100");
        f.typeInto(blue, "0");
        // Each click on the trough moves the bar by 5, so four clicks give +20%.
        for (int i = 0; i < 4; ++i)
            f.pageUp(f.w->ScrollBar_RGB);
        QVERIFY(Shows(f.w->Label_DeltaRGB, "+20%"));
        f.click("Button_ActualizeColor");
        // 51 is added to each channel: 200, 100 and 0 become 251, 151 and 51.
        QVERIFY(Shows(red, "251"));
        QVERIFY(Shows(green, "151"));
        QVERIFY(Shows(blue, "51"));
    }

    // The arrows of the four up-downs: up raises, down lowers, and the boxes show it.
    void upDownsStepTheRightWay() {
        Fixture f;
        WriteBlankTile(f.path("big.t24"), 30, 30);
        f.files = {f.path("big.t24")};
        f.click("Button_LoadTile");
        f.showPage(1);
        // The size boxes do not follow a loaded tile by themselves; this button copies the 30 x 30
        // into them.
        f.click("Button_GetActual");
        QLineEdit* width = f.find<QLineEdit>("Edit_Width");
        QLineEdit* height = f.find<QLineEdit>("Edit_Height");
        QVERIFY(Shows(width, "30"));
        // One step down for the width and two for the height give different results, so swapped
        // controls would be noticed.
        f.clickArrow(f.find<QSpinBox>("UpDown_Width"), false);
        f.clickArrow(f.find<QSpinBox>("UpDown_Height"), false);
        f.clickArrow(f.find<QSpinBox>("UpDown_Height"), false);
        QVERIFY(Shows(width, "29"));
        QVERIFY(Shows(height, "28"));
        // The boxes are just a proposal until this button applies them to the picture.
        f.click("Button_ActualizePictureSize");
        f.files = {f.path("out.t24")};
        f.key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); // "Save tile as"
        // Reading the file back shows that the picture itself was resized, not merely the boxes.
        core::TilePicture saved;
        core::ReadTileFile(f.path("out.t24").toStdString(), saved);
        QCOMPARE(saved.MaxX + 1, 29);
        QCOMPARE(saved.MaxY + 1, 28);
        // The fragger's: 9 up to 10 and back down to 8.
        f.clickArrow(f.find<QSpinBox>("UpDown_FragWidth"), true);
        QVERIFY(Shows(f.find<QLineEdit>("Edit_FragWidth"), "10"));
        f.clickArrow(f.find<QSpinBox>("UpDown_FragHeight"), false);
        QVERIFY(Shows(f.find<QLineEdit>("Edit_FragHeight"), "8"));
        // The arrows must go on from typed text: 3 becomes 4, not one more than the earlier 10.
        f.typeInto(f.find<QLineEdit>("Edit_FragWidth"), "3");
        f.clickArrow(f.find<QSpinBox>("UpDown_FragWidth"), true);
        QVERIFY(Shows(f.find<QLineEdit>("Edit_FragWidth"), "4"));
    }

    // Ctrl+Z and the other short cuts belong to the picture wherever the keyboard is.
    void undoReachesThePictureFromEveryBox() {
        Fixture f;
        QLineEdit* red = f.w->channelEdits[0];
        f.typeInto(red, "255");
        f.paint(2, 2);
        QVERIFY(f.w->DrawingArea->hasFocus()); // the click took the keyboard
        QCOMPARE(f.editor.picture.PictureCells[2][2], 255u);
        // A text box has its own undo for Ctrl+Z and would normally take the key. The next checks
        // show that the picture changes and the box keeps its 255.
        f.clickOn(red);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor.picture.PictureCells[2][2], 0u);
        QVERIFY(Shows(red, "255")); // the paint colour stays
        f.key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.editor.picture.PictureCells[2][2], 255u);
        // A one-shot action whose track bar had the keyboard.
        f.typeInto(red, "0");
        f.typeInto(f.w->channelEdits[2], "255");
        // The action reaches beyond the clicked cell: a click on (0, 0) turns cell (5, 5) blue as
        // well, so that cell shows whether the whole action was undone and redone.
        f.click("Button_ChangeColor");
        f.clickOn(f.w->TrackBar_Special);
        f.paint(0, 0);
        QCOMPARE(f.editor.picture.PictureCells[5][5], 0xFF0000u);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor.picture.PictureCells[5][5], 0u);
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.editor.picture.PictureCells[5][5], 0xFF0000u);
        QVERIFY(Shows(f.w->channelEdits[2], "255"));
        // The file short cuts from a box that has its own meaning for Ctrl+E.
        f.clickOn(red);
        // Two answers serve three short cuts: opening and importing would replace the changed
        // picture and ask first, while exporting does not. No file is queued, so each dialog is
        // cancelled and the changes remain.
        f.answers = {QMessageBox::Discard, QMessageBox::Discard};
        const std::pair<Qt::Key, const char*> keys[] = {
            {Qt::Key_O, "Open Tile"}, {Qt::Key_I, "Import PNG"}, {Qt::Key_E, "Export PNG"}};
        for (const auto& [k, title] : keys) {
            f.key(k, Qt::ControlModifier);
            QCOMPARE(f.requests.last().title, QString(title));
        }
        const int asked = int(f.requests.size());
        f.key(Qt::Key_S, Qt::ControlModifier); // a new picture: "Save tile" asks for a name
        // With no file queued this save is cancelled, so the picture still has no name afterwards.
        QCOMPARE(f.requests.size(), asked + 1);
        QCOMPARE(f.requests.last().title, QString("Save tile"));
        f.files = {f.path("named.t24")};
        f.key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QFile::exists(f.path("named.t24")));
        // The file is removed so that its return proves that the plain save wrote it again.
        QFile::remove(f.path("named.t24"));
        f.paint(0, 0);
        f.key(Qt::Key_S, Qt::ControlModifier); // now it has a name: written there, no dialog
        // Since the count was taken, one dialog came from Save tile and one from Save tile as; the
        // last save added none.
        QCOMPARE(f.requests.size(), asked + 2);
        QVERIFY(QFile::exists(f.path("named.t24")));
        f.key(Qt::Key_N, Qt::ControlModifier); // "New tile" fills with the current colour
        QCOMPARE(f.editor.picture.PictureCells[8][8], 0xFF0000u);
    }

    // A picture that is no longer its file's tile (New, Import PNG, a new size) has no name:
    // Ctrl+S asks for one and the file it came from keeps its bytes.
    void newPicturesNeverOverwriteTheirFile() {
        Fixture f;
        core::TilePicture ring;
        ring.MaxX = ring.MaxY = 12;
        for (int i = 0; i < 13; ++i)
            ring.PictureCells[size_t(i)][0] = ring.PictureCells[0][size_t(i)] = 0x2060A0;
        core::WriteTileFile(f.path("ring.t24").toStdString(), ring);
        const std::string bytes = core::ReadFileBytes(f.path("ring.t24").toStdString());
        auto unchanged = [&] {
            return core::ReadFileBytes(f.path("ring.t24").toStdString()) == bytes;
        };
        core::WritePngRgba(f.path("pic.png").toStdString(), 2, 2, {0xFF0000FFu, 0, 0, 0});
        const QString title = "ZIDA 24bit (VE24) editor - ";
        f.files = {f.path("ring.t24")};
        f.key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.w->windowTitle(), title + "ring.t24");
        f.typeInto(f.w->channelEdits[0], "255");
        f.paint(3, 3);
        QCOMPARE(f.w->windowTitle(), title + "ring.t24*");
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.w->windowTitle(), title + "ring.t24");

        struct Step {
            const char* what;
            std::function<void()> make;
        };
        const Step steps[] = {
            {"New tile", [&] { f.key(Qt::Key_N, Qt::ControlModifier); }},
            {"Import PNG",
             [&] {
                 f.files = {f.path("pic.png")};
                 f.key(Qt::Key_I, Qt::ControlModifier);
             }},
            {"Actualize",
             [&] {
                 f.showPage(1);
                 f.typeInto(f.find<QLineEdit>("Edit_Width"), "12");
                 f.click("Button_ActualizePictureSize");
                 f.showPage(0);
             }},
        };
        for (const Step& step : steps) {
            qInfo("%s", step.what);
            step.make();
            QCOMPARE(f.w->windowTitle(), title + "new*");
            const int asked = int(f.requests.size());
            f.clickOn(f.w->DrawingArea, QPoint(187, 187));
            f.key(Qt::Key_S, Qt::ControlModifier); // cancelled
            QCOMPARE(f.requests.size(), asked + 1);
            QCOMPARE(f.requests.last().title, QString("Save tile"));
            QVERIFY(unchanged());
            // Undo brings back the tile and its name.
            f.key(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(f.w->windowTitle(), title + "ring.t24");
        }
        // Saved under a name of its own, the new picture is that file's from then on.
        f.key(Qt::Key_N, Qt::ControlModifier);
        f.files = {f.path("other.t24")};
        f.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.w->windowTitle(), title + "other.t24");
        QVERIFY(QFile::exists(f.path("other.t24")));
        QVERIFY(unchanged());
        // The same size again keeps the name; the palette and the script get stars of their own.
        f.showPage(1);
        f.click("Button_GetActual");
        f.click("Button_ActualizePictureSize");
        QCOMPARE(f.w->windowTitle(), title + "other.t24");
        f.showPage(0);
        f.click("Button_AddColor");
        QCOMPARE(f.w->windowTitle(), title + "other.t24, palette*");
        f.showPage(2);
        f.clickOn(f.w->RichEdit1);
        QTest::keyClicks(f.w->RichEdit1, "x");
        QCOMPARE(f.w->windowTitle(), title + "other.t24, palette*, grouper script*");
    }

    // Two mouse events far apart: every cell between them is painted, and shown, in one step.
    void aFastDragPaintsAGapFreeLine() {
        Fixture f;
        WriteBlankTile(f.path("big.t24"), 30, 30); // 5-pixel cells
        f.files = {f.path("big.t24")};
        f.click("Button_LoadTile");
        f.typeInto(f.w->channelEdits[0], "255");
        const size_t steps = f.editor.UndoCount();
        auto at = [](int x, int y) { return QPoint(x * 6 + 2, y * 6 + 2); };
        QTest::mousePress(f.w->DrawingArea, Qt::LeftButton, {}, at(1, 4));
        QTest::mouseMove(f.w->DrawingArea, at(20, 4));
        QTest::mouseMove(f.w->DrawingArea, at(0, 10));
        QTest::mouseMove(f.w->DrawingArea, at(10, 20));
        QTest::mouseRelease(f.w->DrawingArea, Qt::LeftButton, {}, at(10, 20));
        QCOMPARE(f.editor.UndoCount(), steps + 1);
        QTRY_COMPARE(OnScreen(f.w->DrawingArea).pixel(at(20, 4)), qRgb(255, 0, 0));
        const QImage shown = OnScreen(f.w->DrawingArea);
        for (int x = 1; x <= 20; ++x)
            QCOMPARE(shown.pixel(at(x, 4)), qRgb(255, 0, 0));
        for (int i = 0; i <= 10; ++i)
            QCOMPARE(shown.pixel(at(i, 10 + i)), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(at(0, 4)), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(at(21, 4)), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(at(5, 20)), qRgb(0, 0, 0));
    }

    // The colour boxes take digits only and step with Up and Down, as do the size boxes; the
    // "Special colors" list names the current colour.
    void colourAndSizeBoxesByKeyAndTheSpecialList() {
        Fixture f;
        QLineEdit* red = f.w->channelEdits[0];
        f.typeInto(red, "abc");
        f.key(Qt::Key_End);
        QVERIFY(Shows(red, "0"));
        f.typeInto(red, "12");
        QTest::keyClicks(red, "x");
        QVERIFY(Shows(red, "12"));
        for (int i = 0; i < 3; ++i)
            f.key(Qt::Key_Up);
        f.key(Qt::Key_Down);
        QVERIFY(Shows(red, "14"));
        QCOMPARE(f.w->channelScrollBars[0]->value(), 14);
        QVERIFY(Shows(f.w->Edit_RGB, "14"));
        f.showPage(1);
        f.clickOn(f.find<QLineEdit>("Edit_Width"));
        f.key(Qt::Key_Up);
        QVERIFY(Shows(f.find<QLineEdit>("Edit_Width"), "10"));
        QCOMPARE(f.find<QSpinBox>("UpDown_Width")->value(), 10);
        f.clickOn(f.find<QLineEdit>("Edit_FragHeight"));
        f.key(Qt::Key_Down);
        QVERIFY(Shows(f.find<QLineEdit>("Edit_FragHeight"), "8"));
        f.showPage(0);

        QComboBox* list = f.w->specialColours;
        f.chooseInList(list, 1);
        QCOMPARE(list->currentText(), QString("Transparent"));
        f.paint(0, 0);
        f.typeInto(red, "5");
        QCOMPARE(list->currentText(), QString("Special colors"));
        f.chooseInList(list, 2);
        QCOMPARE(list->currentText(), QString("Darker (~15%)"));
        f.paint(0, 0, Qt::RightButton); // picks the transparent cell
        QCOMPARE(list->currentText(), QString("Transparent"));
    }

    // Error boxes carry the editor's title; F1 opens the editor's help page.
    void errorBoxTitleAndHelp() {
        Fixture f;
        platform::SetMessageHook({});
        QString title, text;
        QTimer::singleShot(10, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        });
        f.files = {f.path("missing.t24")};
        f.click("Button_LoadTile");
        QCOMPARE(title, QString("ZIDA 24bit (VE24) editor"));
        QVERIFY(text.contains("missing.t24"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QApplication::setActiveWindow(f.w.get());

        platform::SetMessageHook([&f](const QString& t) { f.messages << t; });
        QList<QUrl> opened;
        f.w->openUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        f.key(Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].toLocalFile().endsWith("docs/help/tilepaint.html"));
        QVERIFY(QFile::exists(opened[0].toLocalFile()));
        f.w->helpPage = "gone.html";
        f.key(Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(f.messages.last(), QString("The help pages (help/gone.html) are missing."));
    }

    // "Frag It !" and "Create group" say on the status line what they wrote, and a fragger that
    // can write nothing says why.
    void theStatusLineNamesWhatWasWritten() {
        Fixture f;
        WriteBlankTile(f.path("big.t24"), 30, 30);
        f.files = {f.path("big.t24")};
        f.click("Button_LoadTile");
        f.showPage(1);
        f.typeInto(f.find<QLineEdit>("Edit_FragWidth"), "13");
        f.typeInto(f.find<QLineEdit>("Edit_FragHeight"), "13");
        f.click("Button_FragIt");
        QVERIFY(Shows(f.w->Label_Status, "4 tiles written: tile_00.t24 \u2026 tile_03.t24"));
        QVERIFY(QFile::exists(f.path("tile_03.t24")));
        QVERIFY(f.messages.isEmpty());
        f.typeInto(f.find<QLineEdit>("Edit_FragFile"), "big_#1.t24");
        f.typeInto(f.find<QLineEdit>("Edit_FragWidth"), "29");
        f.typeInto(f.find<QLineEdit>("Edit_FragHeight"), "30");
        f.click("Button_FragIt"); // 29 x 30 out of 30 x 30: one
        QVERIFY(Shows(f.w->Label_Status, "1 tile written: big_0.t24"));
        f.click("Button_ActualizePictureSize"); // the size boxes still say 9 x 9
        f.click("Button_FragIt");
        const QString nothing =
            "Nothing written: a fragment of 29 x 30 is larger than the picture (9 x 9)";
        QCOMPARE(f.messages, QStringList{nothing});
        QVERIFY(Shows(f.w->Label_Status, nothing));
        QVERIFY(!QFile::exists(f.path("big_1.t24")));

        f.showPage(2);
        f.w->RichEdit1->appendPlainText(f.path("tile_00.t24"));
        f.w->RichEdit1->appendPlainText(f.path("tile_01.t24"));
        f.click("Button_SeekRelative");
        f.files = {f.path("group.grpa")};
        f.click("Button_CreateGroup");
        QVERIFY(Shows(f.w->Label_Status, "group.grpa written: 2 files, 1.6 KiB"));
    }

    // A PNG larger than a tile is offered for cutting: the tile size and name pattern are asked
    // for, the files listed, and existing files replaced only after a question. Export sheet
    // puts tiles back into one PNG.
    void importPngCutsLargePicturesIntoTiles() {
        Fixture f;
        std::vector<uint32_t> pixels(40 * 30);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 977);
        core::WritePngRgba(f.path("sheet.png").toStdString(), 40, 30, pixels);
        WriteBlankTile(f.path("wall_01.t24"), 2, 2);
        const std::string before = core::ReadFileBytes(f.path("wall_01.t24").toStdString());
        QStringList listed, titles;
        QList<int> startWidths;
        // Fills in the dialog with the keyboard and the mouse, then presses its button.
        auto answerCut = [&](const QString& button) {
            auto* timer = new QTimer(f.w.get());
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, [&, timer, button] {
                auto* d =
                    qobject_cast<tileeditor::TForm_CutPng*>(QApplication::activeModalWidget());
                if (!d) return;
                timer->stop();
                timer->deleteLater();
                titles << d->windowTitle();
                startWidths << d->TileWidth();
                for (QSpinBox* box : {d->SpinEdit_TileWidth, d->SpinEdit_TileHeight}) {
                    QTest::mouseClick(box, Qt::LeftButton);
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(box, "13");
                }
                QTest::mouseClick(d->Edit_Pattern, Qt::LeftButton);
                QTest::keyClick(d->Edit_Pattern, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(d->Edit_Pattern, "wall_#2.t24");
                listed.clear();
                for (int i = 0; i < d->ListBox_Files->count(); ++i)
                    listed << d->ListBox_Files->item(i)->text();
                for (QAbstractButton* b : d->Buttons->buttons())
                    if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
            });
            timer->start();
        };
        answerCut("Cut");
        f.files = {f.path("sheet.png")};
        f.answers = {QMessageBox::No};
        f.key(Qt::Key_I, Qt::ControlModifier);
        const QStringList six = {"wall_00.t24", "wall_01.t24", "wall_02.t24",
                                 "wall_03.t24", "wall_04.t24", "wall_05.t24"};
        QCOMPARE(listed, six);
        QCOMPARE(f.questions, QStringList{"wall_01.t24 exists already. Replace it?"});
        QVERIFY(!QFile::exists(f.path("wall_00.t24"))); // "No": nothing written
        QCOMPARE(core::ReadFileBytes(f.path("wall_01.t24").toStdString()), before);
        answerCut("Cut");
        f.files = {f.path("sheet.png")};
        f.answers = {QMessageBox::Yes};
        f.key(Qt::Key_I, Qt::ControlModifier);
        QTest::mouseMove(f.w->Label_Status); // off the picture, whose cells the line would show
        QVERIFY(Shows(f.w->Label_Status, "6 tiles written: wall_00.t24 \u2026 wall_05.t24"));
        core::TilePicture t;
        core::ReadTileFile(f.path("wall_04.t24").toStdString(), t);
        QCOMPARE(t.MaxX, 12);
        QCOMPARE(t.PictureCells[0][0], (pixels[13 * 40 + 13] & 0xFFFFFF)); // row 1, column 1
        QCOMPARE(f.editor.picture.MaxX, 8); // the picture is left as it was
        QCOMPARE(f.find<QLineEdit>("Edit_FragFile")->text(), QString("wall_#2.t24"));
        answerCut("Cancel");
        f.files = {f.path("sheet.png")};
        f.key(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(f.questions.size(), 2);
        QCOMPARE(titles, QStringList(3, "Cut into tiles"));
        QCOMPARE(startWidths, (QList<int>{9, 9, 13})); // the fragger's, which follows the cut

        // The six tiles as one sheet: three to a row, two rows.
        QStringList tiles;
        for (const QString& n : six)
            tiles << f.path(n);
        f.several = {tiles};
        f.files = {f.path("back.png")};
        f.key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.requests.last().title, QString("Export sheet"));
        QVERIFY(Shows(f.w->Label_Status, "back.png written: 6 tiles, 39 x 26 pixels"));
        const core::PngPicture back = core::ReadPng(f.path("back.png").toStdString());
        QCOMPARE(back.pixels[size_t(13 * 39 + 13)], pixels[13 * 40 + 13]);
    }

    // The tools by their keys and buttons: fill, line and rectangle each one step, the second
    // colour on the right button, the picker and the swap; the chosen tool and action look
    // pressed, and letters typed into a box stay there.
    void toolsByKeysAndButtons() {
        Fixture f;
        auto button = [&](const char* name) { return f.find<QPushButton>(name); };
        const QImage brushUp = OnScreen(button("Button_Fill"));
        QVERIFY(button("Button_Brush")->isChecked());
        QVERIFY(button("Button_NoAction")->isChecked());
        f.typeInto(f.w->channelEdits[0], "255"); // red
        f.clickOn(f.w->DrawingArea, QPoint(187, 187));
        f.key(Qt::Key_G);
        QVERIFY(button("Button_Fill")->isChecked());
        QVERIFY(!button("Button_Brush")->isChecked());
        QTRY_VERIFY(OnScreen(button("Button_Fill")) != brushUp); // drawn pressed
        const size_t steps = f.editor.UndoCount();
        f.paint(4, 4); // the whole black picture
        QCOMPARE(f.editor.UndoCount(), steps + 1);
        QCOMPARE(f.editor.picture.PictureCells[8][0], 0x0000FFu);
        f.paint(0, 0, Qt::RightButton); // the second colour, white
        QCOMPARE(f.editor.picture.PictureCells[8][8], 0xFFFFFFu);
        // A line dragged from (0, 0) to (8, 4), shown on the way and one step.
        f.key(Qt::Key_L);
        auto at = [&](int x, int y) { return QPoint(x * 21 + 3, y * 21 + 3); };
        QTest::mousePress(f.w->DrawingArea, Qt::LeftButton, {}, at(0, 0));
        QTest::mouseMove(f.w->DrawingArea, at(8, 8));
        QTest::mouseMove(f.w->DrawingArea, at(8, 4));
        QTest::mouseRelease(f.w->DrawingArea, Qt::LeftButton, {}, at(8, 4));
        QCOMPARE(f.editor.UndoCount(), steps + 3);
        QCOMPARE(f.editor.picture.PictureCells[4][2], 0x0000FFu);
        QCOMPARE(f.editor.picture.PictureCells[4][4], 0xFFFFFFu); // the first way it went
        QTRY_COMPARE(OnScreen(f.w->DrawingArea).pixel(at(8, 4)), qRgb(255, 0, 0));
        // R: the outline, R again: filled; the button shows which.
        f.key(Qt::Key_R);
        QVERIFY(button("Button_Rect")->isChecked());
        f.typeInto(f.w->channelEdits[1], "255"); // yellow
        f.clickOn(f.w->DrawingArea, QPoint(187, 187));
        QTest::mousePress(f.w->DrawingArea, Qt::LeftButton, {}, at(1, 5));
        QTest::mouseRelease(f.w->DrawingArea, Qt::LeftButton, {}, at(3, 7));
        QCOMPARE(f.editor.picture.PictureCells[3][7], 0x00FFFFu);
        QCOMPARE(f.editor.picture.PictureCells[2][6], 0xFFFFFFu);
        f.key(Qt::Key_R);
        QVERIFY(button("Button_FilledRect")->isChecked());
        f.paint(6, 6);
        QCOMPARE(f.editor.picture.PictureCells[6][6], 0x00FFFFu);
        // I picks, X swaps; a special action chosen afterwards is what looks pressed.
        f.key(Qt::Key_I);
        f.paint(0, 0); // red
        QVERIFY(Shows(f.w->channelEdits[1], "0"));
        f.key(Qt::Key_X);
        QVERIFY(Shows(f.w->channelEdits[1], "255")); // the second colour, white
        QCOMPARE(f.editor.secondColour, 0x0000FFu);
        f.click("Button_ChangeColor");
        QVERIFY(button("Button_ChangeColor")->isChecked());
        QVERIFY(!button("Button_NoAction")->isChecked());
        f.click("Button_Brush"); // a tool puts the action back to "No action"
        QVERIFY(button("Button_NoAction")->isChecked());
        QVERIFY(button("Button_Brush")->isChecked());
        // Letters typed into a box are the box's.
        f.showPage(1);
        f.typeInto(f.find<QLineEdit>("Edit_FragFile"), "grill_#2.t24");
        QCOMPARE(f.find<QLineEdit>("Edit_FragFile")->text(), QString("grill_#2.t24"));
        QCOMPARE(f.editor.tool, tilepaint::Tool::Brush);
    }

    // The wheel magnifies the drawing area around the pointer (1 to 8 times) and the mouse
    // paints what is shown there; transparent cells show a light checkerboard; View > Grid hides
    // the grid.
    void theCanvasMagnifiesShowsTransparencyAndHidesTheGrid() {
        Fixture f;
        auto wheel = [&](QPoint at, int steps) {
            for (int i = 0; i < std::abs(steps); ++i) {
                QWheelEvent e(at, f.w->DrawingArea->mapToGlobal(at), {},
                              {0, steps > 0 ? 120 : -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
                QApplication::sendEvent(f.w->DrawingArea, &e);
            }
        };
        f.chooseInList(f.w->specialColours, 1); // transparent
        f.paint(4, 4);
        QTRY_VERIFY(OnScreen(f.w->DrawingArea).pixel(4 * 21 + 1, 4 * 21 + 1) ==
                    qRgb(255, 255, 255));
        const QImage plain = OnScreen(f.w->DrawingArea);
        QSet<QRgb> shades;
        for (int x = 84; x < 104; ++x)
            for (int y = 84; y < 104; ++y)
                shades << plain.pixel(x, y);
        QCOMPARE(shades, (QSet<QRgb>{qRgb(255, 255, 255), qRgb(204, 204, 204)}));
        // Twice around the centre of cell (4, 4): it fills much of the area, which paints it.
        wheel(QPoint(94, 94), 2);
        QCOMPARE(f.w->DrawingArea->Magnification(), 3);
        f.typeInto(f.w->channelEdits[0], "255");
        f.typeInto(f.w->channelEdits[1], "0");
        f.typeInto(f.w->channelEdits[2], "0");
        QTest::mouseClick(f.w->DrawingArea, Qt::LeftButton, {}, QPoint(20, 20)); // cell (3, 3)
        QCOMPARE(f.editor.picture.PictureCells[3][3], 0x0000FFu);
        QTRY_COMPARE(OnScreen(f.w->DrawingArea).pixel(10, 10), qRgb(255, 0, 0));
        wheel(QPoint(94, 94), 9);
        QCOMPARE(f.w->DrawingArea->Magnification(), 8);
        wheel(QPoint(10, 10), -9);
        QCOMPARE(f.w->DrawingArea->Magnification(), 1);
        QTRY_COMPARE(OnScreen(f.w->DrawingArea).pixel(3 * 21 + 5, 3 * 21 + 5), qRgb(255, 0, 0));
        // The grid: shown, then hidden under the cells' colours.
        QCOMPARE(OnScreen(f.w->DrawingArea).pixel(3 * 21 + 20, 3 * 21 + 5), qRgb(0xAA, 0xAA, 0xAA));
        f.key(Qt::Key_G, Qt::ControlModifier);
        QVERIFY(!f.w->gridItem->isChecked());
        QTRY_COMPARE(OnScreen(f.w->DrawingArea).pixel(3 * 21 + 20, 3 * 21 + 5), qRgb(255, 0, 0));
        f.key(Qt::Key_G, Qt::ControlModifier);
        QTRY_COMPARE(OnScreen(f.w->DrawingArea).pixel(3 * 21 + 20, 3 * 21 + 5),
                     qRgb(0xAA, 0xAA, 0xAA));
        // What is saved as the drawing area's picture keeps the marker dot.
        QCOMPARE(f.editor.drawingArea.Get(4 * 21 + 2, 4 * 21 + 2), 0xFF0000u);
    }

    // The hex box shows and sets the colour, the recent row gives back colours painted with,
    // and the strip draws positions beyond the palette empty.
    void hexBoxRecentColoursAndEmptySwatches() {
        Fixture f; // a palette of three colours: swatches 3 to 10 are empty
        QLineEdit* hex = f.find<QLineEdit>("Edit_Hex");
        f.typeInto(hex, "#12z34ab56");
        QCOMPARE(hex->text(), QString("#1234ab")); // what is not a hex digit is refused
        QVERIFY(Shows(f.w->channelEdits[0], "18"));
        QVERIFY(Shows(f.w->channelEdits[2], "171"));
        f.typeInto(f.w->channelEdits[1], "255");
        QVERIFY(Shows(hex, "#12FFAB"));
        f.paint(0, 0);
        f.clickOn(f.w->Image_Palette, QPoint(5, 5)); // red
        f.paint(1, 0);
        PixelView* recent = f.find<PixelView>("Image_Recent");
        QTRY_COMPARE(OnScreen(recent).pixel(3, 3), qRgb(255, 0, 0)); // the newest first
        QCOMPARE(OnScreen(recent).pixel(14 + 3, 3), qRgb(0x12, 0xFF, 0xAB));
        QTest::mouseClick(recent, Qt::LeftButton, {}, QPoint(14 + 3, 3));
        QVERIFY(Shows(hex, "#12FFAB"));
        QTest::mouseClick(recent, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(f.editor.secondColour, 0x0000FFu);
        const QImage strip = OnScreen(f.w->Image_Palette);
        QCOMPARE(strip.pixel(45, 10), qRgb(0, 0, 255));                       // the third colour
        QCOMPARE(strip.pixel(70, 10), f.w->palette().window().color().rgb()); // empty
        QCOMPARE(f.editor.strip.Get(70, 10), 0u); // the strip's own pixels stay black
    }

    // File > Recent tiles lists the tiles opened and saved, the newest first, and opens them;
    // a tile, palette or PNG dropped on the window opens as its command would.
    void recentTilesAndDroppedFiles() {
        Fixture f;
        QVERIFY(!f.w->recentMenu->isEnabled());
        WriteBlankTile(f.path("a.t24"), 3, 3);
        f.files = {f.path("a.t24"), f.path("b.t24")};
        f.key(Qt::Key_O, Qt::ControlModifier);
        f.key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        f.key(Qt::Key_N, Qt::ControlModifier);
        // Through the menus with the mouse: File, Recent tiles, the second entry.
        QMenu* file = f.find<QMenu>("FileMenu");
        QTest::mouseClick(f.w->MainMenu, Qt::LeftButton, {},
                          f.w->MainMenu->actionGeometry(file->menuAction()).center());
        QTRY_VERIFY(file->isVisible());
        QTest::mouseClick(file, Qt::LeftButton, {},
                          file->actionGeometry(f.w->recentMenu->menuAction()).center());
        QTRY_VERIFY(f.w->recentMenu->isVisible());
        const QList<QAction*> entries = f.w->recentMenu->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0]->text(), QString("&1 b.t24"));
        QCOMPARE(entries[1]->text(), QString("&2 a.t24"));
        f.answers = {QMessageBox::Discard}; // the new picture
        QTest::mouseClick(f.w->recentMenu, Qt::LeftButton, {},
                          f.w->recentMenu->actionGeometry(entries[1]).center());
        QTRY_COMPARE(f.w->windowTitle(), QString("ZIDA 24bit (VE24) editor - a.t24"));
        // Kept for the next run.
        tilepaint::TileEditor other;
        TForm_Main next(other);
        next.recentTilesFile = f.w->recentTilesFile;
        next.ReadRecentTiles();
        QCOMPARE(next.recentMenu->actions().size(), 2);
        QCOMPARE(next.recentMenu->actions()[0]->text(), QString("&1 a.t24"));

        auto drop = [&](const QString& name) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(f.path(name))});
            const QPoint at = f.w->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(f.w.get(), &enter);
            if (!enter.isAccepted()) return false;
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(f.w.get(), &dropped);
            return dropped.isAccepted();
        };
        WriteBlankTile(f.path("c.t24"), 5, 2);
        QVERIFY(drop("c.t24"));
        QCOMPARE(f.w->windowTitle(), QString("ZIDA 24bit (VE24) editor - c.t24"));
        QCOMPARE(f.editor.picture.MaxX, 4);
        core::TilePalette p;
        p.Count = 1;
        p.Colours[1] = 0x123456;
        core::WritePaletteFile(f.path("p.p24").toStdString(), p);
        QVERIFY(drop("p.p24"));
        QCOMPARE(f.editor.palette.Count, 1);
        core::WritePngRgba(f.path("small.png").toStdString(), 2, 2,
                           std::vector<uint32_t>(4, 0xFF0000FFu));
        QVERIFY(drop("small.png"));
        QCOMPARE(f.editor.picture.PictureCells[1][1], 0x0000FFu);
        core::WriteFileAtomic(f.path("notes.txt").toStdString(), "x");
        QVERIFY(!drop("notes.txt"));
    }

    // View > Palette grid shows every colour at once, the empty places empty; its clicks take
    // a colour or mark one.
    void thePaletteGridShowsEveryColour() {
        Fixture f; // three colours: red, green, blue
        for (int i = 0; i < 17; ++i)
            f.click("Button_AddColor"); // the current colour, black, 17 times: 20 in all
        f.key(Qt::Key_P, Qt::ControlModifier);
        tileeditor::TForm_PaletteGrid* grid = f.w->Form_PaletteGrid;
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->windowTitle(), QString("Palette grid"));
        PixelView* swatches = grid->Image_Grid;
        const int side = tilepaint::GridSide;
        QTRY_COMPARE(OnScreen(swatches).pixel(side + 7, 7), qRgb(0, 255, 0)); // position 2
        const QImage shown = OnScreen(swatches);
        QCOMPARE(shown.pixel(2 * side + 7, 7), qRgb(0, 0, 255));
        QCOMPARE(shown.pixel(3 * side + 10, side + 3),
                 qRgb(0, 0, 0)); // 20: black, beside its cross
        QCOMPARE(shown.pixel(4 * side + 7, side + 7), grid->palette().window().color().rgb()); // 21
        QTest::mouseClick(swatches, Qt::LeftButton, {}, QPoint(side + 7, 7));
        QVERIFY(Shows(f.w->channelEdits[1], "255"));
        QCOMPARE(f.w->ScrollBar_Palette->value(), 2); // the strip shows it first
        QTest::mouseClick(swatches, Qt::RightButton, {}, QPoint(2 * side + 7, 7));
        QCOMPARE(f.editor.palette.Marks[3], 1);
        QTRY_COMPARE(OnScreen(swatches).pixel(2 * side + 2, 2), qRgb(255, 255, 255)); // its tick
        f.click("Button_AddColor"); // the main window's changes show there at once
        QTRY_COMPARE(OnScreen(swatches).pixel(4 * side + 10, side + 3), qRgb(0, 255, 0));
    }

    // View > Repeat preview shows the picture 3 x 3 beside the window and follows each stroke
    // while it is painted; "Multiple vw" stays as it was.
    void theRepeatPreviewFollowsEveryStroke() {
        Fixture f;
        f.key(Qt::Key_R, Qt::ControlModifier);
        tileeditor::TForm_Repeat* repeat = f.w->Form_Repeat;
        QVERIFY(repeat->isVisible());
        QCOMPARE(repeat->windowTitle(), QString("Repeat preview"));
        QVERIFY(!repeat->frameGeometry().intersects(f.w->frameGeometry()));
        f.typeInto(f.w->channelEdits[0], "255");
        // 9 x 9 cells of 6 pixels: a copy is 54 pixels across.
        const QPoint cell(8 * 21 + 3, 0 * 21 + 3);
        QTest::mousePress(f.w->DrawingArea, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_COMPARE(OnScreen(repeat->Image_Repeat).pixel(54 + 2, 54 + 2), qRgb(255, 0, 0));
        QTest::mouseMove(f.w->DrawingArea, cell); // still held: the copies follow at once
        QTRY_COMPARE(OnScreen(repeat->Image_Repeat).pixel(2 * 54 + 8 * 6 + 2, 2), qRgb(255, 0, 0));
        QTest::mouseRelease(f.w->DrawingArea, Qt::LeftButton, {}, cell);
        QCOMPARE(OnScreen(repeat->Image_Repeat).pixel(3 * 54 + 2, 2),
                 repeat->palette().window().color().rgb()); // beyond the nine copies
        QVERIFY(!f.w->Form_view5x5->isVisible());
    }

    // One question, naming what would be lost, with Save, Discard and Cancel.
    void oneQuestionNamesTheUnsavedWork() {
        Fixture f(true, true);
        f.clickOn(f.w->Image_Palette, QPoint(5, 5)); // red
        // The picture, the palette and the script are each changed by a step of their own, so that
        // the one question has to name all three.
        f.paint(0, 0);
        f.click("Button_AddColor");
        f.showPage(2);
        f.clickOn(f.w->RichEdit1);
        QTest::keyClick(f.w->RichEdit1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(f.w->RichEdit1, Qt::Key_Return);
        QTest::keyClicks(f.w->RichEdit1, "maps/level01.qmf");
        // The answer is arranged before Esc is pressed, because the key click does not return
        // until the box is closed.
        f.answerBox("Cancel");
        QTest::keyClick(f.w->RichEdit1, Qt::Key_Escape);
        QCOMPARE(f.questions, QStringList{"Save changes to the picture (new), the palette "
                                          "(default.p24) and the grouper script (new)?"});
        QVERIFY(f.w->isVisible());
        // Import PNG asks like Load tile; Save writes the picture and goes on.
        f.showPage(0);
        // One file name for two dialogs: the save takes it, and the import that follows finds the
        // queue empty and is cancelled.
        f.files = {f.path("kept.t24")};
        f.answerBox("Save");
        f.click("Button_ImportPng");
        QCOMPARE(f.questions.last(), QString("Save changes to the picture (new)?"));
        QVERIFY(QFile::exists(f.path("kept.t24")));
        QCOMPARE(f.requests.last().title, QString("Import PNG")); // then cancelled
        // New Palette and New script ask about their own work only.
        f.answerBox("Discard");
        f.click("Button_NewPalette");
        QCOMPARE(f.questions.last(), QString("Save changes to the palette (default.p24)?"));
        QCOMPARE(f.editor.palette.Count, 0);
        f.showPage(2);
        f.answerBox("Cancel");
        f.click("Button_NewGroupScript");
        QCOMPARE(f.questions.last(), QString("Save changes to the grouper script (new)?"));
        // Cancel must leave the script's text as it was.
        QVERIFY(f.w->RichEdit1->toPlainText().contains("level01"));
        f.answerBox("Discard");
        f.click("Button_GrouperExit");
        // The picture is missing from the list because it was saved above. The palette is named
        // again, now as new: replacing it counts as an unsaved change.
        QCOMPARE(f.questions.last(),
                 QString("Save changes to the palette (new) and the grouper script (new)?"));
        QVERIFY(!f.w->isVisible());
    }

    // View > Zoom enlarges the window, its type and its pictures by whole factors.
    void zoomGrowsTheWindow() {
        Fixture f;
        const QSize small = f.w->size();
        QCheckBox* tick = f.w->channelChecks[0];
        // Measures the tick box as the style draws it, so the test can tell whether the indicator
        // grows and not just the text beside it.
        auto box = [tick] {
            return tick->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tick);
        };
        const int smallBox = box();
        f.clickOn(f.w->DrawingArea, QPoint(190, 190)); // outside the picture's cells
        f.key(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.w->Zoom(), 2);
        QCOMPARE(f.w->PageControl1->size(), QSize(1090, 810));
        QCOMPARE(f.w->font().pixelSize(), 22);
        QCOMPARE(f.w->channelEdits[0]->font().pixelSize(), 22);
        QVERIFY(f.w->width() >= 2 * small.width() - 1 && f.w->height() > 2 * 405);
        QCOMPARE(f.w->DrawingArea->size(), QSize(376, 376));
        QCOMPARE(f.w->Image_2to1->size(), QSize(120, 120));
        QCOMPARE(f.w->Form_view5x5->size(), QSize(242, 300));
        QCOMPARE(box(), 2 * smallBox);
        // A cell is painted where it is shown, and shown twice as large.
        f.typeInto(f.w->channelEdits[0], "255");
        // At zoom 2 the cells are 42 pixels apart: the point (131, 47) halves to about (65, 23),
        // which lies in column 3 and row 1.
        QTest::mouseClick(f.w->DrawingArea, Qt::LeftButton, {},
                          QPoint(2 * 21 * 3 + 5, 2 * 21 * 1 + 5));
        QCOMPARE(f.editor.picture.PictureCells[3][1], 255u);
        // The editor's picture stays 188 pixels wide; plain scaling to 376 doubles each pixel, so
        // the screen can be compared exactly.
        const QImage model = tileeditor::ToQImage(f.editor.drawingArea);
        QTRY_COMPARE(OnScreen(f.w->DrawingArea),
                     model.scaled(376, 376).convertToFormat(QImage::Format_RGB32));
        QVERIFY(Shows(f.w->channelEdits[0], "255"));
        // More presses than there are zoom steps, to show that zooming out stops at 1.
        for (int i = 0; i < 5; ++i)
            f.key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.w->Zoom(), 1);
        QCOMPARE(f.w->size(), small);
        QCOMPARE(f.w->DrawingArea->size(), QSize(188, 188));
        QCOMPARE(f.editor.drawingArea.width, 188); // what is saved as a PNG stays
    }

    // The window starts at the largest zoom that fits the screen, never grows past it, and its
    // menus, boxes and gauges are enlarged with it.
    void zoomStopsAtTheScreensEdge() {
        Fixture f(true, true);
        tilepaint::TileEditor other;
        TForm_Main fresh(other);
        QCOMPARE(fresh.Zoom(), 2);
        f.key(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.w->Zoom(), 2);
        QVERIFY(f.w->zoomInItem->isEnabled() == false);
        f.key(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.w->Zoom(), 2);
        const QRect room = f.w->screen()->availableGeometry();
        QVERIFY2(room.contains(f.w->frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                     .arg(f.w->x())
                                                                     .arg(f.w->y())
                                                                     .arg(f.w->width())
                                                                     .arg(f.w->height())));
        QCOMPARE(f.find<QMenu>("FileMenu")->font().pixelSize(), 22);
        QCOMPARE(f.w->Gauge_FileList->font().pixelSize(), 22);
        f.typeInto(f.w->channelEdits[0], "255");
        f.paint(0, 0);
        f.answerBox("Cancel");
        f.click("Button_LoadTile"); // asks about the painted picture
        QCOMPARE(f.boxTypes, QList<int>{22});
        QApplication::setActiveWindow(f.w.get()); // offscreen, no window manager gives it back
        f.key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.w->Zoom(), 1);
        QVERIFY(f.w->zoomInItem->isEnabled());
        QCOMPARE(f.find<QMenu>("FileMenu")->font().pixelSize(), 11);
    }

    // The status line names the cell under the pointer and its colour; the track bar its value.
    void statusLineAndTrackValue() {
        Fixture f;
        f.typeInto(f.w->channelEdits[0], "36");
        f.typeInto(f.w->channelEdits[1], "86");
        f.typeInto(f.w->channelEdits[2], "31");
        f.paint(3, 5);
        QTest::mouseMove(f.w->DrawingArea, QPoint(3 * 21 + 4, 5 * 21 + 4));
        // The colour number is 36 + 86 * 256 + 31 * 65536 = 2053668.
        QVERIFY(Shows(f.w->Label_Status, "Cell (3, 5): colour 2053668 = R 36, G 86, B 31"));
        f.chooseInList(f.w->specialColours, 1);
        f.paint(4, 5);
        QTest::mouseMove(f.w->DrawingArea, QPoint(4 * 21 + 4, 5 * 21 + 4));
        // 0xFEFE00 is a special colour, so its name is added after the channel values.
        QVERIFY(Shows(f.w->Label_Status,
                      "Cell (4, 5): colour 16711168 = R 0, G 254, B 254, Transparent"));
        f.click("Button_Randomize");
        QVERIFY(Shows(f.w->Label_TrackValue, "5"));
        QSlider* track = f.w->TrackBar_Special;
        const QPoint nearRightEnd(track->width() - 3, track->height() / 2);
        f.clickOn(track, nearRightEnd);
        // How far one click moves the handle is left to the style, so the test asks for a rise and
        // not for a certain value.
        QVERIFY(track->value() > 5);
        QVERIFY(Shows(f.w->Label_TrackValue, QString::number(track->value())));
        f.click("Button_ChangeColor");
        f.clickOn(track, nearRightEnd);
        QVERIFY(track->value() > 0);
        // Change color takes values on both sides of 0 and shows a plus sign, unlike the density
        // of Randomize.
        QVERIFY(Shows(f.w->Label_TrackValue, "+" + QString::number(track->value())));
    }

    void unsavedChangesAreAskedAbout() {
        Fixture f;
        core::TilePicture t;
        t.MaxX = t.MaxY = 12;
        core::WriteTileFile(f.path("t.t24").toStdString(), t);
        f.paint(0, 0);
        f.editor.SelectColor(5);
        f.paint(0, 0);
        // Cancel: nothing happens.
        f.click("Button_LoadTile");
        QCOMPARE(f.questions, QStringList{"Save changes to the picture (new)?"});
        QVERIFY(f.requests.isEmpty());
        // Save: the save dialog first, then the load.
        f.answers = {QMessageBox::Save};
        f.files = {f.path("kept.t24"), f.path("t.t24")};
        f.click("Button_LoadTile");
        QCOMPARE(f.requests[0].title, QString("Save tile"));
        QCOMPARE(f.requests[1].title, QString("Open Tile"));
        QCOMPARE(f.requests[1].filter, QString("ZIDA 24bit (*.t24)"));
        QVERIFY(QFile::exists(f.path("kept.t24")));
        QCOMPARE(f.editor.picture.MaxX, 12);
        QCOMPARE(f.find<QLineEdit>("Edit_Width")->text(), QString("9"));
        QCOMPARE(f.w->windowTitle(), QString("ZIDA 24bit (VE24) editor - t.t24"));
        // Closing with changes: Cancel keeps the window, Discard closes it; Esc is "Exit".
        f.paint(1, 1);
        QTest::keyClick(f.w.get(), Qt::Key_Escape);
        QVERIFY(f.w->isVisible());
        f.answers = {QMessageBox::Discard};
        f.click("Button_GrouperExit");
        QVERIFY(!f.w->isVisible());
    }

    void paletteControls() {
        Fixture f;
        f.editor.SelectColor(0x00FF00);
        // The colour was set on the editor directly, past the window, which has to be told to show
        // it.
        f.w->Refresh();
        // Green is the second palette entry, and automatic seek moves the scroll bar to it.
        QCOMPARE(f.w->ScrollBar_Palette->value(), 2); // automatic seek
        f.click("Button_NewPalette");                 // loaded, unchanged: no question
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(f.editor.palette.Count, 0);
        QVERIFY(!f.w->removeColourButton->isEnabled());
        f.click("Button_AddColor");
        QVERIFY(f.w->removeColourButton->isEnabled());
        QTest::mouseClick(f.w->Image_Palette, Qt::RightButton, {}, QPoint(5, 5));
        // A right click on the first swatch marks its palette entry, again counted from 1.
        QCOMPARE(f.editor.palette.Marks[1], 1);
        f.files = {f.path("p.p24")};
        f.click("Button_SavePalette");
        QCOMPARE(f.requests.last().title, QString("Save palette"));
        QCOMPARE(QFileInfo(f.path("p.p24")).size(), 8 + 5);
        f.w->specialColours->setCurrentIndex(1);
        // Setting the index by code does not send activated, the signal of a user's choice, so the
        // test sends it.
        emit f.w->specialColours->activated(1);
        QCOMPARE(f.w->Edit_RGB->text(), QString::number(0xFEFE00));
    }

    void multipleViewWindow() {
        Fixture f;
        f.paint(0, 0);
        f.click("Button_Show5x5");
        tileeditor::TForm_view5x5* v = f.w->Form_view5x5;
        QVERIFY(v->isVisible());
        QCOMPARE(v->windowTitle(), QString("Multiple tile view"));
        QCOMPARE(v->size(), QSize(121, 150));
        QVERIFY(v->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(v->Image_5x5view->size(), QSize(121, 110));
        QTest::mouseClick(v->zoomInButton, Qt::LeftButton);
        QCOMPARE(int(f.editor.zoomX), 2);
        // At zoom 2 the first cell covers the view's pixels 0 and 1 in both directions; pixel 2
        // already belongs to the next cell, which is empty.
        QCOMPARE(f.editor.view.Get(1, 1), f.editor.picture.PictureCells[0][0]);
        QCOMPARE(f.editor.view.Get(2, 0), 0u);
        QTest::mouseClick(v->closeButton, Qt::LeftButton);
        QVERIFY(!v->isVisible());
        // Closing the window keeps the zoom for the next time it is opened.
        QCOMPARE(int(f.editor.zoomY), 2);
    }

    void miscPageSizeAndFragger() {
        Fixture f;
        QLineEdit* width = f.find<QLineEdit>("Edit_Width");
        width->setText("13");
        emit width->textEdited("13");
        // The up-down must take over typed text, so that its arrows continue from there.
        QCOMPARE(f.find<QSpinBox>("UpDown_Width")->value(), 13);
        f.click("Button_ActualizePictureSize");
        QCOMPARE(f.editor.picture.MaxX, 12);
        // More cells mean smaller blocks: 13 cells of 13 pixels take 13 * 14 - 1 = 181 pixels of
        // the 188, while blocks of 14 would need 194.
        QCOMPARE(f.editor.BlockWidth, 13);
        width->setText("0");
        emit width->textEdited("0");
        f.click("Button_ActualizePictureSize");
        QCOMPARE(f.messages.size(), 1); // refused with a message, nothing changed
        QCOMPARE(f.editor.picture.MaxX, 12);
        f.click("Button_GetActual");
        // The refused 0 is replaced by the picture's real width, which shows that the box and the
        // picture are separate until applied.
        QCOMPARE(width->text(), QString("13"));
        // Just whole fragments are written: the 4 columns left over after the first 9 make no
        // second file. The #2 in the name pattern becomes a number of two digits.
        f.click("Button_FragIt"); // 13 x 9 into 9 x 9: one fragment
        QVERIFY(QFile::exists(f.path("tile_00.t24")));
        QVERIFY(!QFile::exists(f.path("tile_01.t24")));
    }

    void grouperPageBuildsAnArchive() {
        Fixture f;
        QDir(f.dir.path()).mkpath("data/maps");
        core::WriteFileAtomic(f.path("data/a.t24").toStdString(), std::string(20000, 'a'));
        core::WriteFileAtomic(f.path("data/maps/b.qmf").toStdString(), "bb");
        f.w->RichEdit1->appendPlainText(f.path("data/a.t24"));
        f.w->RichEdit1->appendPlainText(f.path("data/maps/b.qmf"));
        f.click("Button_SeekRelative");
        // The folder proposed is the deepest one that holds both files, with its closing slash.
        QCOMPARE(f.w->Edit_RelativeDir->text(), f.path("data/"));
        f.files = {f.path("quoxel.grpa")};
        f.click("Button_CreateGroup");
        QCOMPARE(f.requests.last().title, QString("Where to create the group"));
        QCOMPARE(f.requests.last().defaultName, QString("group.grpa"));
        const auto entries = core::ArchiveList(f.path("quoxel.grpa").toStdString());
        QCOMPARE(entries.size(), size_t(2));
        // Names in the archive are relative to that folder and use a backslash between the parts.
        QCOMPARE(QString::fromStdString(entries[1].Name), QString("maps\\b.qmf"));
        // The progress bar is back at its start once the archive is done.
        QCOMPARE(f.w->Gauge_DataStoring->value(), 0);
        QVERIFY(f.questions.isEmpty()); // a new file: nothing to warn about
        // Replacing the game's archive here asks first; "No" leaves it.
        f.w->RichEdit1->setPlainText("# GRPA grouper script");
        f.files = {f.path("quoxel.grpa")};
        f.answers = {QMessageBox::No};
        f.click("Button_CreateGroup");
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(core::ArchiveList(f.path("quoxel.grpa").toStdString()).size(), size_t(2));
        // "New script" keeps the first line; "Load script" appends.
        core::WriteFileAtomic(f.path("s.grs").toStdString(), "x\r\ny\r\n");
        f.files = {f.path("s.grs")};
        f.click("Button_LoadGroupScript");
        f.click("Button_LoadGroupScript"); // cancelled
        // The loaded lines are added below the first one, and their line ends become plain
        // newlines in the text box. The cancelled second load adds nothing.
        QCOMPARE(f.w->RichEdit1->toPlainText(), QString("# GRPA grouper script\nx\ny"));
        // No answer is queued, so a question here would be answered with Cancel and the loaded
        // lines would still be there.
        f.click("Button_NewGroupScript");
        QCOMPARE(f.w->RichEdit1->toPlainText(), QString("# GRPA grouper script"));
    }
};

int main(int argc, char** argv) {
    // One screen of 1920 x 1080 for the offscreen platform, where zoom 2 fits and 3 does not.
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"({"screens": [{"name": "hd", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true); // the recent tiles' list is not the user's
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "mainwindow_test.moc"
