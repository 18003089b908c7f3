// The main window: its menus and short cuts, the mouse and keys handed to the editor, and the
// question that keeps unsaved changes.
#include "fixture.h"

#include "core/fileio.h"
#include "core/mapfile.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using Answer = quoxedit::Dialogs::Answer;

// Drives the editor's main window with key presses, mouse events and menu commands, then checks
// the map, titles, files and dialogs that result. Each test builds its own EditorFixture, so no
// map, undo history or file passes from one to the next. The usual path is New to get a field, an
// edit through the state or the widgets, then a command whose effect is read back from the state,
// the window title or the disk. Answers for the dialogs must be queued before the command that
// asks for them, because the scripted dialogs return at once.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs this with menus() by the _data suffix and runs menus() once for each row.
    void menus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        const char* rows[][3] = {
            {"New1", "Init/&New", "F4"},
            {"Open1", "&Open...", "F3"},
            {"Save1", "&Save", "F2"},
            {"SaveAs1", "Save &as...", "Ctrl+Shift+S"},
            {"TestPlay1", "&Test play", "F5"},
            {"MapName1", "M&ap name", "F9"},
            {"Minimize1", "Minimize", "Alt+Backspace"},
            {"Exit1", "E&xit", "Ctrl+Q"},
            {"Undo1", "&Undo", "Ctrl+Z"},
            {"Redo1", "&Redo", "Ctrl+Shift+Z"},
            {"Clear1", "C&lear", "Ctrl+X"},
            {"Copy1", "&Copy", "Ctrl+C"},
            {"Paste1", "&Paste", "Ctrl+V"},
            {"PasteBorder1", "P&aste border", "Ctrl+W"},
            {"Cut1", "Cu&t", "Ctrl+Shift+X"},
            {"FillRect1", "Fill &rectangle (held layers)", "R"},
            {"Flood1", "&Flood fill at the pointer (held layers)", "B"},
            {"Line1", "&Line to the pointer (held layers)", "L"},
            {"ZoomIn1", "Zoom &in", "Ctrl++"},
            {"ZoomOut1", "Zoom &out", "Ctrl+-"},
            {"ZoomFit1", "&Fit", "Ctrl+0"},
            {"TagEditor1", "&Tag editor", "F11"},
            {"Palette1", "&Palette", "F12"},
            {"FillTagnumbers1", "Fill Tagnumbers", "Ins"},
            {"Border1", "&1 Border", "Ctrl+F1"},
            {"Change1", "&2 Change", "Ctrl+F2"},
            {"Circle1", "&3 Circle", "Ctrl+F3"},
            {"EraseTags1", "&4 Erase unused tags", "Ctrl+F4"},
            {"FreeLT1", "&5 Find first free LT", "Ctrl+F5"},
            {"CheckMap1", "Check &map", ""},
            {"Chksums1", "&1 Chksums", ""},
            {"Passwords1", "&2 Passwords", ""},
            {"GraphicsIni1", "&3 Graphics ini", ""},
            {"Contents1", "&Contents", "F1"},
            {"About1", "&About...", ""},
        };
        // The first string serves twice: as the label of the row in the test's output and as the
        // object name by which menus() finds the action. Renaming an action's object therefore
        // breaks its row.
        for (auto& r : rows)
            QTest::newRow(r[0]) << r[0] << r[1] << r[2];
    }
    void menus() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        EditorFixture f;
        auto* action = f.main()->findChild<QAction*>(name);
        // QVERIFY returns from the test on failure, so a command that is not found ends here and
        // the null pointer is not used below.
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        // shortcut() gives only the first key of an action. New1 also answers to Ctrl+N, yet its
        // row holds just F4, so the order in which keys are given to an action matters here. An
        // action without a key gives an empty string.
        QCOMPARE(action->shortcut().toString(), shortcut);
    }

    void menuTitlesAndWindow() {
        EditorFixture f;
        QStringList titles;
        for (QAction* a : f.main()->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "F&orms", "&Specials", "&GRPA....",
                                      "&Help"}));
        // This is the title before any map is shown; after New it names the map instead, as the
        // test of the file keys checks.
        QCOMPARE(f.main()->windowTitle(), QString("EditMain"));
        QVERIFY(f.main()->windowFlags() & Qt::FramelessWindowHint);
        // Ctrl+Y is a second key of Redo1, so it has to be looked up in the whole list; shortcut()
        // would give Ctrl+Shift+Z.
        QVERIFY(
            f.main()->findChild<QAction*>("Redo1")->shortcuts().contains(QKeySequence("Ctrl+Y")));
    }

    void shortcutsRunTheirCommands() {
        EditorFixture f;
        f.main()->activateWindow();
        // Qt runs a window's short cuts only while that window is active, and the fixture shows
        // the palette and the tag editor after the main window. Without this wait the keys below
        // could do nothing.
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        QTest::keyClick(f.main(), Qt::Key_F4);
        QVERIFY(f.s().MapShown);
        // The cell holds a tile number, so the name is looked up through the tile table: New puts
        // tile 2, "block000", in the corner.
        QCOMPARE(f.s().Tiles->Tiles[f.s().EditCells[1][1].Builds].Name, std::string("block000"));
        QTest::keyClick(f.main(), Qt::Key_F12);
        // F12 switches the palette on and off. The fixture has already shown it, so the first
        // press hides it and the second brings it back.
        QVERIFY(!f.program->FormPalette->isVisible());
        QTest::keyClick(f.main(), Qt::Key_F12);
        QVERIFY(f.program->FormPalette->isVisible());
        QTest::keyClick(f.main(), Qt::Key_F1, Qt::ControlModifier); // Border with tile 0s
        QCOMPARE(int(f.s().EditCells[1][1].Builds), 0);
        QTest::keyClick(f.main(), Qt::Key_Z, Qt::ControlModifier);
        // Undo takes back only the border command, not the New before it: the corner goes from 0
        // back to block tile 2, and redo makes it 0 again.
        QCOMPARE(int(f.s().EditCells[1][1].Builds), 2);
        QTest::keyClick(f.main(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(int(f.s().EditCells[1][1].Builds), 0);
    }

    void paintingWithShiftHeldAndPicking() {
        EditorFixture f;
        editor::New(f.s());
        f.s().CurrentGround = 5;
        QWidget* view = f.main()->GroundImg;
        // The held key is what chooses the layer: Shift sets PaintGround until its release. The
        // mouse events below carry the same modifier, so that keys and mouse agree as they would
        // with a real keyboard.
        f.Key(Qt::Key_Shift, true, Qt::ShiftModifier);
        QVERIFY(f.s().PaintGround);
        f.Move(view, f.CellPoint(10, 10));
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(10, 10));
        // The press paints cell 10 and each move with the button held paints one more, so the
        // stroke covers 10 to 13 in row 10.
        for (int x = 11; x <= 13; ++x)
            f.Move(view, f.CellPoint(x, 10), Qt::LeftButton, Qt::ShiftModifier);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, f.CellPoint(13, 10));
        f.Key(Qt::Key_Shift, false);
        QVERIFY(!f.s().PaintGround);
        // Cell 14 lies just past the end of the stroke and must still have the ground that New
        // gave it, tile 1.
        QCOMPARE(int(f.s().EditCells[14][10].Ground), 1);
        for (int x = 10; x <= 13; ++x)
            QCOMPARE(int(f.s().EditCells[size_t(x)][10].Ground), 5);
        // All four cells of the stroke make one undo step, so a single Undo takes back the whole
        // drag.
        QCOMPARE(f.s().history.undo.size(), size_t(1));
        QVERIFY(f.main()->findChild<QAction*>("Undo1")->isEnabled());

        // The right button picks up the tiles of the cell under the pointer. Cell (1, 1) is on the
        // border, so its Builds tile is 2.
        f.Move(view, f.CellPoint(1, 1));
        QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, f.CellPoint(1, 1));
        QCOMPARE(int(f.s().CurrentBuilds), 2);
        QTest::keyClick(f.main(), Qt::Key_BracketRight);
        // The bracket key steps the ground tile up by one, as 22 becomes 23 in the palette's test.
        // A result of 1 and not 6 shows that the pick also replaced the ground 5 chosen earlier.
        QCOMPARE(int(f.s().CurrentGround), 1);
    }

    // The answer goes through the table as an int and is cast back to Answer when it is queued.
    // The other two columns say whether New may replace the map and whether a file must appear.
    void unsavedChangesQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel keeps the map") << int(Answer::Cancel) << false << false;
        QTest::newRow("discard replaces it") << int(Answer::Discard) << true << false;
        QTest::newRow("save writes it first") << int(Answer::Save) << true << true;
    }
    void unsavedChangesQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, saved);
        EditorFixture f;
        editor::New(f.s());
        // A fresh map counts as saved, so this change is needed to bring up the question.
        editor::SetMapName(f.s(), "changed");
        f.s().CurrentSprite = 3;
        f.Move(f.main()->GroundImg, f.CellPoint(5, 5));
        // Plain S puts the current sprite on the cell under the pointer, which is why the move
        // comes first. Sprite 3 on (5, 5) then marks the old map.
        QTest::keyClick(f.main(), Qt::Key_S);
        f.dialogs->answers << Answer(answer);
        // The file name is queued for all three answers, but only Save may use it; after Cancel or
        // Discard the file must not exist.
        f.dialogs->files << f.Path("kept.qmf");
        f.main()->NewClick();
        QCOMPARE(f.dialogs->asked.value(0), QString("save changes"));
        QCOMPARE(int(f.s().EditCells[5][5].Sprite), replaced ? 0 : 3);
        QCOMPARE(QFile::exists(f.Path("kept.qmf")), saved);
        // Finding the old name in the file proves that the map was written before New replaced it.
        if (saved)
            QCOMPARE(core::ReadFileBytes(f.Path("kept.qmf").toStdString()).find("changed") !=
                         std::string::npos,
                     true);
    }

    void noQuestionWithoutChangesAndOnClose() {
        EditorFixture f;
        editor::New(f.s());
        f.main()->NewClick();
        QVERIFY(f.dialogs->asked.isEmpty());
        editor::SetMapName(f.s(), "changed");
        f.dialogs->answers << Answer::Cancel;
        // close() returns false when the window refuses to close, which is how Cancel reaches the
        // caller.
        QVERIFY(!f.main()->close());
        QVERIFY(f.main()->isVisible());
        editor::Undo(f.s()); // back to the saved state: nothing to ask
        // Drops the question recorded by close(), so that the next check speaks only of the click
        // after it.
        f.dialogs->asked.clear();
        f.main()->NewClick();
        QVERIFY(f.dialogs->asked.isEmpty());
    }

    void saveProposesTheMapsOwnFileAndOpenReadsIt() {
        EditorFixture f;
        editor::New(f.s());
        // No file name is queued, so the dialog counts as cancelled, but it still records the name
        // it was offered.
        f.main()->SaveClick();
        QCOMPARE(QFileInfo(f.dialogs->proposed).fileName(), QString("noname.qmf"));
        const QString file = f.Path("level.qmf");
        core::WriteMapFile(file.toStdString(), f.s().EditCells, *f.s().Tiles, "Opened map");
        f.dialogs->files << file;
        f.main()->OpenClick();
        QCOMPARE(f.s().MapName, std::string("Opened map"));
        // The map name window must follow an opened map, or its Set button would put the old name
        // back.
        QCOMPARE(f.program->FormMapName->EditMapName->text(), QString("Opened map"));
        f.main()->SaveAsClick();
        QCOMPARE(f.dialogs->proposed, file);
        f.dialogs->files << f.Path("missing.qmf");
        f.main()->OpenClick();
        QVERIFY(f.dialogs->messages.value(0).contains("missing.qmf"));
        // A damaged map is refused with its fault, and the map in the field stays that file's.
        const QString cut = f.Path("cut.qmf");
        const std::string whole = core::ReadFileBytes(file.toStdString());
        // Half of a sound file gives a map whose beginning reads well and whose end is cut off, so
        // the fault shows up only after reading has begun.
        core::WriteFileAtomic(cut.toStdString(), whole.substr(0, whole.size() / 2));
        f.dialogs->files << cut;
        f.main()->OpenClick();
        // Index 1, because the missing file above left the first message.
        QVERIFY(f.dialogs->messages.value(1).contains("cut.qmf: ends inside"));
        QCOMPARE(f.s().MapName, std::string("Opened map"));
        QCOMPARE(QString::fromStdString(f.s().MapFile), file);
    }

    // Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+Shift+S typed on the field; Save writes the map's own
    // file without asking once it has one; the title names map and file, "*" while unsaved.
    void fileKeysSaveToTheMapsOwnFileAndTheTitleShowsIt() {
        EditorFixture f;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        QTest::keyClick(f.main(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(f.s().MapShown);
        QCOMPARE(f.main()->windowTitle(), QString("Untitled - Quoxel editor"));
        editor::SetMapName(f.s(), "Dunes");
        // SetMapName is called on the state, past the window, so the title has to be brought up to
        // date by hand.
        f.program->Refresh();
        QCOMPARE(f.main()->windowTitle(), QString("Dunes * - Quoxel editor"));
        const QString first = f.Path("dunes.qmf");
        f.dialogs->files << first;
        QTest::keyClick(f.main(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.dialogs->asked, QStringList{"save"});
        QVERIFY(QFile::exists(first));
        QCOMPARE(f.main()->windowTitle(), QString("Dunes (dunes.qmf) - Quoxel editor"));
        f.s().CurrentSprite = 3;
        f.Move(f.main()->GroundImg, f.CellPoint(5, 5));
        QTest::keyClick(f.main(), Qt::Key_S);
        QCOMPARE(f.main()->windowTitle(), QString("Dunes (dunes.qmf) * - Quoxel editor"));
        QTest::keyClick(f.main(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.dialogs->asked, QStringList{"save"}); // not asked again
        // Comparing the whole file with the text of the present cells shows that the second save
        // wrote the new sprite as well.
        QCOMPARE(core::ReadFileBytes(first.toStdString()),
                 core::MapText(f.s().EditCells, *f.s().Tiles, "Dunes"));
        const QString second = f.Path("copy.qmf");
        f.dialogs->files << second;
        QTest::keyClick(f.main(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.dialogs->asked, (QStringList{"save", "save"}));
        QCOMPARE(f.dialogs->proposed, first);
        QVERIFY(QFile::exists(second));
        f.dialogs->files << first;
        QTest::keyClick(f.main(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.dialogs->asked.last(), QString("open"));
        // Save as had made copy.qmf the map's own file; opening the first one must switch back to
        // it.
        QCOMPARE(QString::fromStdString(f.s().MapFile), first);
        QCOMPARE(f.main()->windowTitle(), QString("Dunes (dunes.qmf) - Quoxel editor"));
    }

    // The last 8 maps opened or saved, newest first, kept in the user's own file for the next
    // start; choosing one with the mouse opens it; a map that is gone leaves the list.
    void recentMapsListTheLastEightAndOpenThem() {
        EditorFixture f;
        editor::New(f.s());
        QStringList files;
        // Nine maps are one more than the list holds. files[8] is m9, the newest, and files[1] is
        // m2, the oldest kept; m1 falls out.
        for (int n = 1; n <= 9; ++n) {
            files << f.Path(QString("m%1.qmf").arg(n));
            core::WriteMapFile(files.last().toStdString(), f.s().EditCells, *f.s().Tiles,
                               "map " + std::to_string(n));
            f.dialogs->files << files.last();
            f.main()->OpenClick();
        }
        QMenu* recent = f.main()->RecentMenu;
        QCOMPARE(recent->actions().size(), 8);
        QCOMPARE(recent->actions().first()->text(), "&1 " + files[8]);
        QCOMPARE(recent->actions().last()->text(), "&8 " + files[1]);
        // Chosen with the mouse from the open menu.
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        // popup() returns at once, while exec() would wait here for a choice and the clicks below
        // would not be sent.
        f.main()->FileMenu->popup(f.main()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(f.main()->FileMenu->isVisible());
        QAction* recentItem = recent->menuAction();
        QTest::mouseClick(f.main()->FileMenu, Qt::LeftButton, {},
                          f.main()->FileMenu->actionGeometry(recentItem).center());
        QTRY_VERIFY(recent->isVisible());
        // The list runs m9, m8, m7, so index 2 is map 7. Opening it moves it to the front and
        // leaves m9 second.
        QAction* third = recent->actions()[2];
        QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(third).center());
        QCOMPARE(f.s().MapName, std::string("map 7"));
        QCOMPARE(recent->actions().first()->text(), "&1 " + files[6]);
        // The next start finds the same list; a map removed since is dropped when chosen.
        QFile::remove(files[8]);
        quoxedit::Program next;
        // Set before Create, as in the fixture, so that the second program starts with the list
        // the first one left.
        next.recentMapsFile = f.program->recentMapsFile;
        next.dialogs = std::make_unique<ScriptedDialogs>();
        next.Create(false);
        QCOMPARE(next.EditMain->RecentMenu->actions().size(), 8);
        // The removed map is still listed after the start, because a missing file is found out
        // only when it is chosen.
        QCOMPARE(next.EditMain->RecentMenu->actions()[1]->text(), "&2 " + files[8]);
        next.EditMain->RecentMenu->actions()[1]->trigger();
        QCOMPARE(next.EditMain->RecentMenu->actions().size(), 7);
        QVERIFY(!next.EditMain->RecentMenu->actions()[1]->text().contains("m9.qmf"));
    }

    void zoomEnlargesThePicturesAndKeepsTheField() {
        EditorFixture f;
        editor::New(f.s());
        f.s().EditCells[5][5].Sprite = 3;
        f.program->SetZoom(2);
        // At zoom 2 the widget is twice as wide as the picture it shows, so the picture keeps its
        // own pixels and is only enlarged on screen.
        QCOMPARE(f.program->ground->Width(), f.main()->GroundImg->width() / 2);
        QCOMPARE(int(f.s().EditCells[5][5].Sprite), 3);
        // Zoom leaves the cell size alone; CellPoint() relies on this when it multiplies by Zoom()
        // itself.
        QCOMPARE(int(f.s().TileSize), 13);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class stands in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
