#include "apps/tileeditor/mainwindow.h"
#include "core/archive.h"
#include "core/fileio.h"
#include "core/tilefile.h"
#include "platform/look.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using tileeditor::FileRequest;
using tileeditor::TForm_Main;

namespace {

// A window working in a fresh folder, with its dialogs answered from queues.
struct Fixture {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    tilepaint::TileEditor editor{7};
    std::unique_ptr<TForm_Main> w;
    QStringList files;                          // answers to file dialogs, in turn
    QList<FileRequest> requests;                // what they asked for
    QList<QMessageBox::StandardButton> answers; // answers to questions, in turn
    QStringList questions, messages;

    explicit Fixture(bool withPalette = true) {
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
        w->chooseFiles = [this](const FileRequest& r) {
            requests << r;
            return files.isEmpty() ? QStringList{} : QStringList{files.takeFirst()};
        };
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
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void windowPagesAndCaptions() {
        Fixture f;
        QCOMPARE(f.w->windowTitle().remove("[*]"), QString("ZIDA 24bit (VE24) editor"));
        QCOMPARE(f.w->size(), QSize(545, 405));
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
        QCOMPARE(f.editor.drawingArea.Get(20, 0), 0xAAAAAAu); // the grid is drawn
        f.w->StartUp();                                       // once per run
        QCOMPARE(f.editor.UndoCount(), size_t(0));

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
        QVERIFY(!f.w->isWindowModified());
        f.paint(2, 3);
        QCOMPARE(f.editor.picture.PictureCells[2][3], 44u);
        QVERIFY(f.w->isWindowModified());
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
        QCOMPARE(f.questions, QStringList{"Save changes?"});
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
        QVERIFY(!f.w->isWindowModified());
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
        f.w->Refresh();
        QCOMPARE(f.w->ScrollBar_Palette->value(), 2); // automatic seek
        f.click("Button_NewPalette");                 // loaded, unchanged: no question
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(f.editor.palette.Count, 0);
        QVERIFY(!f.w->removeColourButton->isEnabled());
        f.click("Button_AddColor");
        QVERIFY(f.w->removeColourButton->isEnabled());
        QTest::mouseClick(f.w->Image_Palette, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(f.editor.palette.Marks[1], 1);
        f.files = {f.path("p.p24")};
        f.click("Button_SavePalette");
        QCOMPARE(f.requests.last().title, QString("Save palette"));
        QCOMPARE(QFileInfo(f.path("p.p24")).size(), 8 + 5);
        f.w->specialColours->setCurrentIndex(1);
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
        QCOMPARE(f.editor.view.Get(1, 1), f.editor.picture.PictureCells[0][0]);
        QCOMPARE(f.editor.view.Get(2, 0), 0u);
        QTest::mouseClick(v->closeButton, Qt::LeftButton);
        QVERIFY(!v->isVisible());
        QCOMPARE(int(f.editor.zoomY), 2);
    }

    void miscPageSizeAndFragger() {
        Fixture f;
        QLineEdit* width = f.find<QLineEdit>("Edit_Width");
        width->setText("13");
        emit width->textEdited("13");
        QCOMPARE(f.find<QScrollBar>("UpDown_Width")->value(), 13);
        f.click("Button_ActualizePictureSize");
        QCOMPARE(f.editor.picture.MaxX, 12);
        QCOMPARE(f.editor.BlockWidth, 13);
        width->setText("0");
        emit width->textEdited("0");
        f.click("Button_ActualizePictureSize");
        QCOMPARE(f.messages.size(), 1); // refused with a message, nothing changed
        QCOMPARE(f.editor.picture.MaxX, 12);
        f.click("Button_GetActual");
        QCOMPARE(width->text(), QString("13"));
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
        QCOMPARE(f.w->Edit_RelativeDir->text(), f.path("data/"));
        f.files = {f.path("quoxel.grpa")};
        f.click("Button_CreateGroup");
        QCOMPARE(f.requests.last().title, QString("Where to create the group"));
        QCOMPARE(f.requests.last().defaultName, QString("group.grpa"));
        const auto entries = core::ArchiveList(f.path("quoxel.grpa").toStdString());
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(QString::fromStdString(entries[1].Name), QString("maps\\b.qmf"));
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
        QCOMPARE(f.w->RichEdit1->toPlainText(), QString("# GRPA grouper script\nx\ny"));
        f.click("Button_NewGroupScript");
        QCOMPARE(f.w->RichEdit1->toPlainText(), QString("# GRPA grouper script"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
