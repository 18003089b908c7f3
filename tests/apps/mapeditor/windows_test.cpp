// The small windows: tag editor, map name, palette, about box, checksum and check windows.
#include "fixture.h"

#include "core/fileio.h"
#include "core/sprites.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>

// Opens each of the editor's smaller windows, works its controls and checks both what the window
// shows and what it changes in the shared editor state. Each test has its own EditorFixture, and
// most call New first because the windows work on a field. Data goes both ways: moving over a cell
// or changing the map fills the windows, while their buttons, lists and pictures write back to the
// state. Where drawing matters, the test grabs pixels and relies on the dark plain colours that
// the fixture gives its tiles.
class WindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // Help > Keyboard short cuts, chosen with the mouse: every menu key and field gesture in a
    // table that shows; Escape closes it, and so does its Close button.
    void keyboardShortCutsListEveryKeyAndClose() {
        EditorFixture f;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        QMenu* help = f.main()->HelpMenu;
        help->popup(f.main()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(help->isVisible());
        QTest::mouseClick(help, Qt::LeftButton, {},
                          help->actionGeometry(f.main()->KeysItem).center());
        quoxedit::TKeysWindow* w = f.main()->KeysWindow();
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Keyboard short cuts"));
        // Turns the table round, from description in column 1 to keys in column 0, so that a
        // command can be looked up by its text whatever its row.
        QMap<QString, QString> rows;
        for (int r = 0; r < w->KeyTable->rowCount(); ++r)
            rows[w->KeyTable->item(r, 1)->text()] = w->KeyTable->item(r, 0)->text();
        QCOMPARE(rows.value("Init/New"), QString("F4, Ctrl+N"));
        QCOMPARE(rows.value("Save as..."), QString("Ctrl+Shift+S"));
        QVERIFY(rows.value("Flood fill at the pointer (held layers)").startsWith("B (with"));
        for (QAction* a : f.main()->Commands()) {
            QString text = a->text();
            // remove() changes text itself, so the table is searched without the mnemonic marks:
            // "&Undo" is looked up as "Undo".
            QVERIFY2(rows.contains(text.remove('&')), qPrintable(text));
        }
        QVERIFY(rows.value("put the current sprite on the cell under the pointer") == "s");
        QVERIFY(rows.contains("pick up the cell's tiles and sprite as the current ones"));
        const QImage shown = w->KeyTable->viewport()->grab().toImage();
        QSet<QRgb> colours;
        // Every second pixel each way is enough to find the colours of drawn text and costs a
        // quarter of the reads.
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                colours.insert(shown.pixel(x, y));
        // An empty table would be little more than a flat background, so more than two colours
        // show that its contents were painted.
        QVERIFY(colours.size() > 2);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        // Opened again through the action, since Escape has closed it and the Close button needs a
        // visible window.
        f.main()->KeysItem->trigger();
        QVERIFY(w->isVisible());
        QTest::mouseClick(w->ButtonClose, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    void tagEditorFollowsTheCellAndSetsTheCorner() {
        EditorFixture f;
        editor::New(f.s());
        quoxedit::TTagEdit* tags = f.program->TagEdit;
        QCOMPARE(tags->windowTitle(), QString("Tag Editor"));
        for (QSpinBox* spin : {tags->SpinEditHT, tags->SpinEditLT, tags->SpinEditST}) {
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), 999);
        }
        QCOMPARE(tags->ButtonSet->toolTip(), QString("Set left-top"));
        QCOMPARE(tags->ButtonMul->toolTip(), QString("Set to all selected fields, if not 999"));
        f.s().EditCells[7][7].HT = 12;
        // The value was written straight into the cell, so the tag editor learns of it only when
        // the pointer moves over that cell.
        f.Move(f.main()->GroundImg, f.CellPoint(7, 7));
        QCOMPARE(tags->SpinEditHT->value(), 12);

        // A press and release on the same cell selects just that one, and the buttons below act on
        // it.
        QTest::mousePress(f.main()->GroundImg, Qt::LeftButton, {}, f.CellPoint(7, 7));
        QTest::mouseRelease(f.main()->GroundImg, Qt::LeftButton, {}, f.CellPoint(7, 7));
        tags->SpinEditLT->setValue(34);
        tags->SpinEditST->setValue(1500); // kept within 0..999
        // Set writes all three numbers. HT was not typed but still shows the 12 taken from the
        // cell, so it stays 12, while the 1500 typed for ST has become 999 and is stored as such.
        QTest::mouseClick(tags->ButtonSet, Qt::LeftButton);
        QCOMPARE(int(f.s().EditCells[7][7].LT), 34);
        QCOMPARE(int(f.s().EditCells[7][7].ST), 999);
        QCOMPARE(int(f.s().EditCells[7][7].HT), 12);
        tags->SpinEditHT->setValue(999);
        tags->SpinEditLT->setValue(5);
        // For this button 999 means "leave as it is": LT goes from 34 to 5, but HT keeps 12
        // although its box says 999.
        QTest::mouseClick(tags->ButtonMul, Qt::LeftButton);
        QCOMPARE(int(f.s().EditCells[7][7].LT), 5);
        QCOMPARE(int(f.s().EditCells[7][7].HT), 12);

        f.main()->FillTagnumbersClick();
        // The fixture has already shown the tag editor, so this checks that the command leaves it
        // open.
        QVERIFY(tags->isVisible());
    }

    void mapNameWindowSetsAndRestores() {
        EditorFixture f;
        quoxedit::TFormMapName* w = f.program->FormMapName;
        QCOMPARE(w->windowTitle(), QString("Map Name"));
        QCOMPARE(w->EditMapName->text(), QString("MapName"));
        QCOMPARE(w->EditMapName->maxLength(), 20);
        w->show();
        // Typed keys are added to the text already there, so the box is emptied first.
        w->EditMapName->setText("");
        QTest::keyClicks(w->EditMapName, "The Long Winding Road Home");
        // The box takes 20 characters: "The Long Winding " is 17, and "Roa" fills it up.
        QCOMPARE(w->EditMapName->text(), QString("The Long Winding Roa"));
        QTest::mouseClick(w->ButtonSet, Qt::LeftButton);
        QCOMPARE(f.s().MapName, std::string("The Long Winding Roa"));
        QVERIFY(!w->isVisible());
        w->show();
        w->EditMapName->setText("typed, not set");
        QTest::mouseClick(w->ButtonClose, Qt::LeftButton);
        // Close drops what was typed and puts back the name held in the state, so the window does
        // not show a name the map lacks.
        QCOMPARE(w->EditMapName->text(), QString("The Long Winding Roa"));
        QCOMPARE(f.s().MapName, std::string("The Long Winding Roa"));
    }

    void palettePicksWithTheHeldLayersAndHandsOnKeys() {
        EditorFixture f;
        editor::New(f.s());
        quoxedit::TFormPalette* p = f.program->FormPalette;
        QCOMPARE(p->windowTitle(), QString("Palette"));
        QCOMPARE(p->ImageTil->size(), QSize(275, 666));
        QCOMPARE(p->ImageSpr->size(), QSize(275, 91));
        QCOMPARE(p->ScrollBox1->height(), 81);
        // Slots are 13 pixels wide, 21 to a row, and the first one stands for tile 0, so row 1,
        // column 1 is 21 + 1 = 22. The 6 aims at the middle of the slot.
        const QPoint slot22(13 + 6, 13 + 6); // second slot of the second row: tile 22
        // The keys go to the palette and not to the main window: it must pass them on for Shift to
        // hold the ground layer and Alt the cover layer.
        QTest::keyPress(p, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyPress(p, Qt::Key_Alt, Qt::ShiftModifier | Qt::AltModifier);
        f.Move(p->ImageTil, slot22);
        QTest::mouseClick(p->ImageTil, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, slot22);
        QCOMPARE(int(f.s().CurrentGround), 22);
        QCOMPARE(int(f.s().CurrentCover), 22);
        // The Builds layer was not held, so the click must leave it alone.
        QCOMPARE(int(f.s().CurrentBuilds), 0);
        QCOMPARE(p->ImageTil->toolTip(), QString("22: t22"));
        QTest::keyRelease(p, Qt::Key_Alt, Qt::ShiftModifier);
        QTest::keyRelease(p, Qt::Key_Shift, Qt::NoModifier);
        QVERIFY(!f.s().PaintGround && !f.s().PaintCover);

        // Sprites start at slot 0 too, so 3 * 13 + 2 = 41 falls in the slot of sprite 3. No layer
        // key is needed to pick one.
        f.Move(p->ImageSpr, QPoint(3 * 13 + 2, 2));
        QTest::mouseClick(p->ImageSpr, Qt::LeftButton, {}, QPoint(3 * 13 + 2, 2));
        QCOMPARE(int(f.s().CurrentSprite), 3);
        QCOMPARE(p->ImageSpr->toolTip(), QString("3: sprite3"));

        QTest::keyClick(p, Qt::Key_BracketRight);
        // The bracket key, too, is handed on by the palette: ground 22 steps up to 23.
        QCOMPARE(int(f.s().CurrentGround), 23);
    }

    void paletteKeepsNoDrawingNoticeUnderShrunkTiles() {
        EditorFixture f;
        f.program->ResizePicture(700, 500); // cells of 11 pixels: tiles shrink in their slots
        editor::New(f.s());
        QCOMPARE(int(f.s().TileSize), 11);
        const QImage& tiles = f.program->tiles->Image();
        int bright = 0; // the tiles here are all dark: anything light is the notice's text
        // Tiles 1 to 30 take two rows of 13 pixels, so 40 lines cover them and the start of the
        // empty space below.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < editor::PaletteWidth; ++x)
                bright += qGray(tiles.pixel(x, y)) > 100;
        QCOMPARE(bright, 0);
    }

    void aboutBoxSaysWhatItIs() {
        EditorFixture f;
        quoxedit::TForm_AboutBox* a = f.program->AboutBox;
        QCOMPARE(a->windowTitle(), QString("About"));
        QCOMPARE(a->ProductName->text(), QString("Quoxel Editor"));
        QCOMPARE(a->Version->text(), QString("for Quoxel v. 0.6 or later"));
        QVERIFY(a->OKButton->isDefault());
        // The program's icon in the box and on every window.
        auto* icon = a->findChild<QLabel*>("ProgramIcon");
        QVERIFY(icon && !icon->pixmap().isNull());
        // The list's type is written out because the windows are of different classes, and the
        // compiler could not settle on one pointer type by itself.
        for (QWidget* w : std::initializer_list<QWidget*>{f.main(), f.program->FormPalette,
                                                          f.program->TagEdit, a})
            QVERIFY2(!w->windowIcon().isNull(), qPrintable(w->objectName()));
        a->show();
        QTest::mouseClick(a->OKButton, Qt::LeftButton);
        QVERIFY(!a->isVisible());
    }

    void levelTableCommandsWriteTheirFiles() {
        EditorFixture f;
        const QString old = QDir::currentPath();
        // The checksum command asks for no output name and writes chksum.dat to the current
        // folder, so that folder is the temporary one until the end of the test.
        QDir::setCurrent(f.dir.path());
        core::WriteFileAtomic(f.Path("b.qmf").toStdString(), "B");
        core::WriteFileAtomic(f.Path("a.qmf").toStdString(), "AA");
        // Queued as b, then a, to show that the list comes out in order of name. OpenMaps() hands
        // over the whole queue at once, so later answers must be added after this command.
        f.dialogs->files << f.Path("b.qmf") << f.Path("a.qmf");
        f.main()->ChksumsClick();
        QListWidget* list = f.program->ChksumForm->ListBox1;
        QCOMPARE(f.program->ChksumForm->windowTitle(), QString("Chksum"));
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QString("Creating chksums ..."));
        // The checksum here is the sum of the bytes: "AA" gives 65 + 65 = 130 and "B" gives 66.
        QCOMPARE(list->item(1)->text(), f.Path("a.qmf") + " 130");
        QCOMPARE(list->item(2)->text(), f.Path("b.qmf") + " 66");
        QVERIFY(QFile::exists(f.Path("chksum.dat")));

        f.dialogs->files << f.Path("password.dat");
        f.main()->PasswordsClick();
        QCOMPARE(QFileInfo(f.Path("password.dat")).size(), 1603);
        QCOMPARE(f.dialogs->messages.value(0),
                 "passwords were generated and saved to file " + f.Path("password.dat"));

        f.dialogs->files << "";
        f.main()->GraphicsIniClick(); // cancelled: nothing
        f.dialogs->files << f.Path("tilesatt.dat");
        f.main()->GraphicsIniClick();
        QVERIFY(core::ReadFileBytes(f.Path("tilesatt.dat").toStdString())
                    .starts_with("# Quoxel tile attribscheck file\r\n"));
        // The current folder belongs to the whole process, so it is put back for the tests that
        // follow.
        QDir::setCurrent(old);
    }

    void checkMapListsFindingsAndSelectsTheirCell() {
        EditorFixture f;
        editor::New(f.s());
        f.main()->CheckMapClick();
        QListWidget* list = f.program->CheckWindow->FindingList;
        QVERIFY(list->count() > 0); // a new map has no worm starts yet
        // A number above the highest known sprite gives a finding tied to one cell, whose line
        // begins with "9,8:".
        f.s().EditCells[9][8].Sprite = core::sprites::Highest + 6; // no special of the game
        f.main()->CheckMapClick();
        // Stays -1 if no line matches, and the check below then stops the test before a row is
        // chosen.
        int row = -1;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith("9,8:")) row = i;
        QVERIFY(row >= 0);
        // Choosing a finding selects its cell on the field, and Corner1 shows which one.
        list->setCurrentRow(row);
        QVERIFY(f.s().HasSelection);
        QCOMPARE(f.s().Corner1, (editor::CellPos{9, 8}));
    }

    // The window follows New, and closes with Escape and with its Close button.
    void checkWindowFollowsNewAndCloses() {
        EditorFixture f;
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        QTest::keyClick(f.main(), Qt::Key_F4);
        f.s().EditCells[9][8].Sprite = core::sprites::Gate;
        // A gate with LT 4 on a map without a switch for 4 is a finding that New must make
        // disappear.
        f.s().EditCells[9][8].LT = 4;
        editor::SetMapName(f.s(), "gate"); // unsaved, so New asks
        f.main()->CheckMapItem->trigger();
        quoxedit::TCheckWindow* w = f.program->CheckWindow;
        // Reads the list anew at each call, so the same lambda serves before and after New.
        auto lines = [&] {
            QStringList all;
            for (int i = 0; i < w->FindingList->count(); ++i)
                all << w->FindingList->item(i)->text();
            return all;
        };
        QVERIFY(lines().contains("9,8: gate LT 4: no switch uses LT 4"));
        f.dialogs->answers << ScriptedDialogs::Answer::Discard;
        // Opening the check window may have made it the active one, and F4 works only in an active
        // main window.
        f.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main()));
        QTest::keyClick(f.main(), Qt::Key_F4);
        QVERIFY(w->isVisible());
        // The lines are joined to search for part of a line; contains() on the list itself, as
        // above, matches whole lines only.
        QVERIFY(!lines().join("\n").contains("9,8:"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->FindingList, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        // Shown again after Escape so that the Close button can be tried as well.
        f.main()->CheckMapItem->trigger();
        QVERIFY(w->isVisible());
        QTest::mouseClick(w->ButtonClose, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    // Sprite 128, in the last row of the sprite box: scrolled to and clicked.
    void theLastSpriteCanBeClicked() {
        EditorFixture f;
        f.s().Sprites->SpriteCount = 40;
        editor::New(f.s());
        // The fixture makes 40 sprites; raising the count after New lets the last row be picked
        // without loading any pictures.
        f.s().Sprites->SpriteCount = 128;
        quoxedit::TFormPalette* p = f.program->FormPalette;
        QScrollBar* bar = p->ScrollBox2->verticalScrollBar();
        bar->setValue(bar->maximum());
        // 128 = 6 * 21 + 2, so the sprite sits in column 2 of row 6, and the point is (32, 84) in
        // the picture.
        const QPoint slot128(2 * 13 + 6, 6 * 13 + 6);
        const QPoint inBox = p->ImageSpr->mapTo(p->ScrollBox2->viewport(), slot128);
        // QTest sends the click straight to the picture even where it is scrolled out of sight, so
        // this check is what proves that a user could reach the slot.
        QVERIFY(p->ScrollBox2->viewport()->rect().contains(inBox));
        f.Move(p->ImageSpr, slot128);
        QTest::mouseClick(p->ImageSpr, Qt::LeftButton, Qt::NoModifier, slot128);
        QCOMPARE(int(f.s().CurrentSprite), 128);
    }

    // Typed into the filter box, a name dims the slots of the other tiles; the window can be
    // made taller by hand, and its tile box grows with it.
    void paletteFiltersByNameAndResizes() {
        EditorFixture f;
        editor::New(f.s());
        quoxedit::TFormPalette* p = f.program->FormPalette;
        // Adds up the colour in the middle of the slot of tile n as it is shown: tile 12 is read
        // at (162, 6), and tile 30, in column 9 of the second row, at (123, 19).
        auto brightness = [&](int n) {
            const QImage shown = p->ImageTil->grab().toImage();
            const QColor c = shown.pixelColor((n % 21) * 13 + 6, (n / 21) * 13 + 6);
            return c.red() + c.green() + c.blue();
        };
        // Measured before the filter is typed, to give each tile its own undimmed value to compare
        // with.
        const int t12 = brightness(12), t5 = brightness(5);
        QTest::mouseClick(p->EditFilter, Qt::LeftButton);
        // The capital T must still find "t12", so the case of letters does not count. "t5" does
        // not contain "t1" and is dimmed.
        QTest::keyClicks(p->EditFilter, "T1");
        QCOMPARE(p->EditFilter->text(), QString("T1")); // not taken as the editor's keys
        QCOMPARE(brightness(12), t12);                  // "t12"
        QVERIFY(brightness(5) < t5 / 2);                // "t5"
        p->EditFilter->clear();
        QCOMPARE(brightness(5), t5);
        const int tilesBox = p->ScrollBox1->height();
        p->resize(p->width(), p->height() + 130);
        // Of the 130 pixels added, more than 60 must go to the tile box; the rest may go to other
        // parts of the window.
        QVERIFY(p->ScrollBox1->height() > tilesBox + 60);
        // The filter box must still lie inside the window after the others have grown.
        QVERIFY(p->EditFilter->geometry().bottom() < p->height());
    }

    void freeLTAndMessages() {
        EditorFixture f;
        editor::New(f.s());
        f.main()->FreeLTClick();
        // No cell of a new map uses an LT number yet, and the search offers 1 as the first, not 0.
        QCOMPARE(f.dialogs->messages.value(0), QString("first free LT tagnumber is 1"));
    }
};

// The windows need a running QApplication, which this macro creates before it calls the slots in
// turn.
QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
