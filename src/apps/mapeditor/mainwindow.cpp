/*
 * Builds the map editor's main window: its menus with their shortcuts, the scrolling view of the
 * field and the handlers behind them. Menu commands are made by Item, which reads the modifier
 * keys again after a command has run; most editing commands are also wrapped in program_.Guard and
 * followed by a Refresh. Mouse and key events set the layer switches in the shared program_.state,
 * call the editor's functions on it and refresh. New, Open, the recent maps and closing ask
 * MayDiscardMap before the present map is given up.
 */
#include "apps/mapeditor/mainwindow.h"

#include "apps/mapeditor/fieldoverlay.h"
#include "apps/mapeditor/levelsetdialog.h"
#include "apps/mapeditor/palettewindow.h"
#include "apps/mapeditor/program.h"
#include "apps/mapeditor/smallwindows.h"
#include "core/mapfile.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>

namespace quoxedit {

TEditMain::TEditMain(Program& program)
    : QMainWindow(nullptr, Qt::Window | Qt::FramelessWindowHint), program_(program) {
    setObjectName("EditMain");
    setWindowTitle("EditMain");
    // The window itself must be able to take the keyboard focus for keyPressEvent and
    // keyReleaseEvent to be called.
    setFocusPolicy(Qt::StrongFocus);
    FieldScroll = new QScrollArea(this);
    FieldScroll->setObjectName("FieldScroll");
    FieldScroll->setFrameShape(QFrame::NoFrame);
    // A picture smaller than the view sits in its top left corner; CheckMapClick relies on this
    // when it works out where the picture ends.
    FieldScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette black = FieldScroll->palette();
    black.setColor(QPalette::Window, Qt::black);
    FieldScroll->setPalette(black);
    FieldScroll->setBackgroundRole(QPalette::Window);
    // Made without a parent, since setWidget below hands it to the scroll area, which then owns
    // it.
    GroundImg = new PictureView("GroundImg", nullptr);
    FieldScroll->setWidget(GroundImg);
    // Resizes of the scroll area arrive in eventFilter, which tells the program the new size of
    // the view.
    FieldScroll->installEventFilter(this);
    setCentralWidget(FieldScroll);
    // The commands below capture this reference and run long after the constructor has returned.
    // That works because it refers to the program's own state, which must live as long as the
    // window.
    editor::EditorState& s = program.state;
    // Wraps an editing command: Guard runs it, and the refresh follows whatever Guard returns. The
    // function is captured by value, because the menu action keeps it after the constructor's
    // temporaries are gone.
    auto run = [this](const std::function<void()>& f) {
        return [this, f] {
            program_.Guard(f);
            program_.Refresh();
        };
    };

    FileMenu = menuBar()->addMenu("&File");
    FileMenu->setObjectName("File1");
    NewItem = Item(FileMenu, "New1", "Init/&New", Qt::Key_F4, [this] { NewClick(); });
    // setShortcuts replaces the key that Item has set, so F4 has to be named again. The key given
    // to Item is still needed: it is what puts the command into the list of short cuts.
    NewItem->setShortcuts({Qt::Key_F4, QKeySequence(Qt::CTRL | Qt::Key_N)});
    OpenItem = Item(FileMenu, "Open1", "&Open...", Qt::Key_F3, [this] { OpenClick(); });
    OpenItem->setShortcuts({Qt::Key_F3, QKeySequence(Qt::CTRL | Qt::Key_O)});
    // The entries come from FillRecentMaps at the end of the constructor.
    RecentMenu = FileMenu->addMenu("&Recent maps");
    RecentMenu->setObjectName("RecentMaps1");
    SaveItem = Item(FileMenu, "Save1", "&Save", Qt::Key_F2, [this] { SaveClick(); });
    SaveItem->setShortcuts({Qt::Key_F2, QKeySequence(Qt::CTRL | Qt::Key_S)});
    SaveAsItem = Item(FileMenu, "SaveAs1", "Save &as...",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SaveAsClick(); });
    TestPlayItem =
        Item(FileMenu, "TestPlay1", "&Test play", Qt::Key_F5, [this] { TestPlayClick(); });
    // With an empty key sequence the command stays out of commands_, and so out of the window that
    // lists the keys.
    MakeLevelSetItem = Item(FileMenu, "MakeLevelSet1", "Make &level set...", QKeySequence(),
                            [this] { TLevelSetDialog::ShowFor(program_, this); });
    MapNameItem = Item(FileMenu, "MapName1", "M&ap name", Qt::Key_F9, [this] {
        // The same command shows the window and hides it again.
        QWidget* w = static_cast<QWidget*>(program_.FormMapName);
        w->setVisible(!w->isVisible());
    });
    MinimizeItem = Item(FileMenu, "Minimize1", "Minimize",
                        QKeySequence(Qt::ALT | Qt::Key_Backspace), [this] { showMinimized(); });
    ExitItem = Item(FileMenu, "Exit1", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q),
                    [this] { ExitClick(); });

    EditMenu = menuBar()->addMenu("&Edit");
    EditMenu->setObjectName("Edit1");
    UndoItem = Item(EditMenu, "Undo1", "&Undo", QKeySequence::Undo, run([&s] { editor::Undo(s); }));
    RedoItem = Item(EditMenu, "Redo1", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                    run([&s] { editor::Redo(s); }));
    RedoItem->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    EditMenu->addSeparator();
    // Ctrl+X belongs to Clear here; Cut has Ctrl+Shift+X.
    ClearItem = Item(EditMenu, "Clear1", "C&lear", QKeySequence(Qt::CTRL | Qt::Key_X),
                     run([&s] { editor::Clear(s); }));
    CopyItem = Item(EditMenu, "Copy1", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C),
                    run([&s] { editor::Copy(s); }));
    PasteItem = Item(EditMenu, "Paste1", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V),
                     run([&s] { editor::Paste(s); }));
    PasteBorderItem =
        Item(EditMenu, "PasteBorder1", "P&aste border", QKeySequence(Qt::CTRL | Qt::Key_W),
             run([&s] { editor::PasteBorder(s); }));
    CutItem = Item(EditMenu, "Cut1", "Cu&t", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X),
                   run([&s] { editor::Cut(s); }));
    EditMenu->addSeparator();
    // The tools paint the layers whose switches are held, so their key works with any of
    // Shift, Ctrl and Alt down.
    auto anyLayers = [](Qt::Key key) {
        QList<QKeySequence> keys;
        // The three bits of m stand for Shift, Ctrl and Alt, so 0 to 7 covers every combination: m
        // = 5 is Shift and Alt together. The plain key comes first and is the one that the menu
        // shows.
        for (int m = 0; m < 8; ++m)
            keys << QKeySequence(
                QKeyCombination((m & 1 ? Qt::ShiftModifier : Qt::NoModifier) |
                                    (m & 2 ? Qt::ControlModifier : Qt::NoModifier) |
                                    (m & 4 ? Qt::AltModifier : Qt::NoModifier),
                                key));
        return keys;
    };
    FillRectItem = Item(EditMenu, "FillRect1", "Fill &rectangle (held layers)", Qt::Key_R,
                        run([&s] { editor::FillRectangle(s); }));
    // All eight combinations of the key are taken by this. Another command given, say, Ctrl+R
    // would make the key ambiguous, and Qt would then trigger neither action; the same goes for B
    // and L below.
    FillRectItem->setShortcuts(anyLayers(Qt::Key_R));
    FloodItem = Item(EditMenu, "Flood1", "&Flood fill at the pointer (held layers)", Qt::Key_B,
                     run([&s] { editor::FloodFill(s); }));
    FloodItem->setShortcuts(anyLayers(Qt::Key_B));
    LineItem = Item(EditMenu, "Line1", "&Line to the pointer (held layers)", Qt::Key_L,
                    run([&s] { editor::PaintLine(s); }));
    LineItem->setShortcuts(anyLayers(Qt::Key_L));

    ViewMenu = menuBar()->addMenu("&View");
    ViewMenu->setObjectName("View1");
    ZoomInItem = Item(ViewMenu, "ZoomIn1", "Zoom &in", QKeySequence(Qt::CTRL | Qt::Key_Plus),
                      [this] { program_.ZoomIn(); });
    // On many keyboards the plus sign needs Shift, and the same key without it gives the equals
    // sign, so both zoom in.
    ZoomInItem->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOutItem = Item(ViewMenu, "ZoomOut1", "Zoom &out", QKeySequence(Qt::CTRL | Qt::Key_Minus),
                       [this] { program_.ZoomOut(); });
    ZoomFitItem = Item(ViewMenu, "ZoomFit1", "&Fit", QKeySequence(Qt::CTRL | Qt::Key_0),
                       [this] { program_.ZoomToFit(); });
    ViewMenu->addSeparator();
    // Tags are painted over the picture by PaintOverlay, which reads the check mark, so a repaint
    // of the view is enough.
    ShowTagsItem =
        Item(ViewMenu, "ShowTags1", "Show &tags", QKeySequence(), [this] { GroundImg->update(); });
    ShowTagsItem->setCheckable(true);
    ViewMenu->addSeparator();
    // What the view shows of each cell; the picture, the map and the game keep every layer.
    auto layer = [this](const char* name, const char* text, bool editor::LayerView::*shown) {
        // The command given to Item is empty because the work hangs on toggled, which is also sent
        // when code changes the check mark.
        QAction* a = Item(ViewMenu, name, text, QKeySequence(), [] {});
        a->setCheckable(true);
        // Set before the connection is made, so building the menu causes no refresh. It also means
        // that program_.layers is not written here: its fields must start as true to agree with
        // the check marks.
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [this, shown](bool on) {
            program_.layers.*shown = on;
            program_.Refresh();
        });
        return a;
    };
    ShowGroundItem = layer("ShowGround1", "Show &Ground", &editor::LayerView::ground);
    ShowBuildsItem = layer("ShowBuilds1", "Show &Builds", &editor::LayerView::builds);
    ShowCoverItem = layer("ShowCover1", "Show &Cover", &editor::LayerView::cover);
    ShowSpritesItem = layer("ShowSprites1", "Show &Sprites", &editor::LayerView::sprites);

    FormsMenu = menuBar()->addMenu("F&orms");
    FormsMenu->setObjectName("Forms1");
    TagEditorItem = Item(FormsMenu, "TagEditor1", "&Tag editor", Qt::Key_F11, [this] {
        QWidget* w = static_cast<QWidget*>(program_.TagEdit);
        w->setVisible(!w->isVisible());
    });
    PaletteItem = Item(FormsMenu, "Palette1", "&Palette", Qt::Key_F12, [this] {
        QWidget* w = static_cast<QWidget*>(program_.FormPalette);
        w->setVisible(!w->isVisible());
    });
    FillTagnumbersItem = Item(FormsMenu, "FillTagnumbers1", "Fill Tagnumbers", Qt::Key_Insert,
                              [this] { FillTagnumbersClick(); });

    SpecialsMenu = menuBar()->addMenu("&Specials");
    SpecialsMenu->setObjectName("Specials1");
    BorderItem = Item(SpecialsMenu, "Border1", "&1 Border", QKeySequence(Qt::CTRL | Qt::Key_F1),
                      run([&s] { editor::Border(s); }));
    ChangeItem = Item(SpecialsMenu, "Change1", "&2 Change", QKeySequence(Qt::CTRL | Qt::Key_F2),
                      run([&s] { editor::Change(s); }));
    CircleItem = Item(SpecialsMenu, "Circle1", "&3 Circle", QKeySequence(Qt::CTRL | Qt::Key_F3),
                      run([&s] { editor::Circle(s); }));
    EraseTagsItem =
        Item(SpecialsMenu, "EraseTags1", "&4 Erase unused tags",
             QKeySequence(Qt::CTRL | Qt::Key_F4), run([&s] { editor::EraseUnusedTags(s); }));
    FreeLTItem = Item(SpecialsMenu, "FreeLT1", "&5 Find first free LT",
                      QKeySequence(Qt::CTRL | Qt::Key_F5), [this] { FreeLTClick(); });
    SpecialsMenu->addSeparator();
    CheckMapItem =
        Item(SpecialsMenu, "CheckMap1", "Check &map", QKeySequence(), [this] { CheckMapClick(); });

    GrpaMenu = menuBar()->addMenu("&GRPA....");
    GrpaMenu->setObjectName("GRPA1");
    ChksumsItem =
        Item(GrpaMenu, "Chksums1", "&1 Chksums", QKeySequence(), [this] { ChksumsClick(); });
    PasswordsItem =
        Item(GrpaMenu, "Passwords1", "&2 Passwords", QKeySequence(), [this] { PasswordsClick(); });
    GraphicsIniItem = Item(GrpaMenu, "GraphicsIni1", "&3 Graphics ini", QKeySequence(),
                           [this] { GraphicsIniClick(); });

    HelpMenu = menuBar()->addMenu("&Help");
    HelpMenu->setObjectName("Help1");
    ContentsItem =
        Item(HelpMenu, "Contents1", "&Contents", Qt::Key_F1, [this] { program_.OpenHelp(); });
    KeysItem = Item(HelpMenu, "KeyboardShortcuts1", "&Keyboard short cuts", QKeySequence(), [this] {
        // Made when first asked for, so it lists every command there is.
        if (!keysWindow_) keysWindow_ = new TKeysWindow(commands_, this);
        // A window that is already open but covered is brought to the front as well.
        keysWindow_->show();
        keysWindow_->raise();
        keysWindow_->activateWindow();
    });
    AboutItem = Item(HelpMenu, "About1", "&About...", QKeySequence(),
                     [this] { static_cast<QWidget*>(program_.AboutBox)->show(); });

    // The layer switches are the modifiers each mouse event carries: a key released while
    // another window had the keyboard cannot leave a switch on.
    GroundImg->onMove = [this](int px, int py, Qt::KeyboardModifiers held) {
        // The switches are set before the editor is called, so it works with the keys held at this
        // very event. The press and release handlers keep the same order.
        program_.SetSwitches(held);
        editor::MouseMove(program_.state, px, py);
        program_.Refresh();
    };
    GroundImg->onPress = [this](Qt::MouseButton b, Qt::KeyboardModifiers held) {
        // Any button other than left and right counts as the middle one, the side buttons of a
        // mouse included.
        const editor::MouseButton button = b == Qt::LeftButton    ? editor::MouseButton::Left
                                           : b == Qt::RightButton ? editor::MouseButton::Right
                                                                  : editor::MouseButton::Middle;
        program_.SetSwitches(held);
        editor::MouseDown(program_.state, button);
        program_.Refresh();
    };
    GroundImg->onRelease = [this](Qt::KeyboardModifiers held) {
        program_.SetSwitches(held);
        editor::MouseUp(program_.state);
        program_.Refresh();
    };
    GroundImg->onOverlay = [this](QPainter& p) { PaintOverlay(p); };
    // RecentMenu must exist by now, as this fills it.
    FillRecentMaps();
}

// Runs at a repaint of the view, with an overlay made for that moment from the present state and
// zoom. What is painted later lies on top, so tag boxes can cover the outlines.
void TEditMain::PaintOverlay(QPainter& p) {
    const FieldOverlay overlay{program_.state, GroundImg->Zoom()};
    overlay.PaintSelection(p);
    overlay.PaintPastePreview(p);
    if (ShowTagsItem->isChecked()) overlay.PaintTags(p);
    overlay.PaintStatus(p);
}

QAction* TEditMain::Item(QMenu* menu, const QString& name, const QString& text,
                         const QKeySequence& shortcut, const std::function<void()>& run) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    // A box the command showed may have taken the key up of a modifier: read them again.
    connect(a, &QAction::triggered, this, [this, run] {
        run();
        program_.SyncModifiers();
    });
    // Kept for the window that lists the keys, which is why commands without a shortcut are left
    // out.
    if (!shortcut.isEmpty()) commands_ << a;
    return a;
}

// Serves both key events. Keys that belong to a menu shortcut are normally taken by Qt first and
// do not arrive as a press here.
void TEditMain::HandleKey(QKeyEvent* e, bool down) {
    Qt::KeyboardModifiers held = e->modifiers();
    // The modifier key of this very event may not be in the modifiers yet (or still be there).
    auto adjust = [&](int key, Qt::KeyboardModifier m) {
        // When Shift goes down, the event may not report Shift as held yet, so it is added; when
        // Shift goes up, it is taken out. The other modifiers keep what the event says.
        if (e->key() == key) held = down ? (held | m) : (held & ~Qt::KeyboardModifiers(m));
    };
    adjust(Qt::Key_Shift, Qt::ShiftModifier);
    adjust(Qt::Key_Control, Qt::ControlModifier);
    adjust(Qt::Key_Alt, Qt::AltModifier);
    editor::KeyChange(program_.state, held & Qt::ShiftModifier, held & Qt::ControlModifier,
                      held & Qt::AltModifier);
    // Keys such as the arrows carry no text and are not passed on. The limit of 0x80 keeps the
    // conversion to char exact: "a" goes through, while "é" is dropped.
    if (down && e->text().size() == 1 && e->text()[0].unicode() < 0x80)
        editor::KeyPress(program_.state, char(e->text()[0].unicode()));
    program_.Refresh();
}

void TEditMain::keyPressEvent(QKeyEvent* e) {
    HandleKey(e, true);
}
void TEditMain::keyReleaseEvent(QKeyEvent* e) {
    HandleKey(e, false);
}

bool TEditMain::eventFilter(QObject* watched, QEvent* e) {
    // The size is already the new one when this event arrives. The event is only watched: it goes
    // on to the base class, and the scroll area still handles it.
    if (watched == FieldScroll && e->type() == QEvent::Resize)
        program_.ViewResized(FieldScroll->width(), FieldScroll->height());
    return QMainWindow::eventFilter(watched, e);
}

void TEditMain::closeEvent(QCloseEvent* e) {
    // With closing_ set, the question is skipped and the window closes at once.
    if (!closing_ && !program_.MayDiscardMap()) {
        e->ignore();
        return;
    }
    e->accept();
    // Other windows of the editor may still be open and would keep the application running, so it
    // is ended explicitly.
    QApplication::quit();
}

void TEditMain::NewClick() {
    // A refusal leaves everything as it was, as nothing has been touched yet.
    if (!program_.MayDiscardMap()) return;
    editor::New(program_.state);
    // The name window holds a text of its own, which has to be brought in line with the new map.
    program_.FormMapName->ShowName();
    program_.Refresh();
    // An open Check map window speaks of the map now in the field.
    if (static_cast<QWidget*>(program_.CheckWindow)->isVisible()) CheckMapClick();
}

void TEditMain::OpenClick() {
    // Asked before the file dialog, so nobody picks a file only to be stopped afterwards.
    if (!program_.MayDiscardMap()) return;
    const QString file = program_.dialogs->OpenMap(this);
    // An empty name means that the dialog was cancelled.
    if (file.isEmpty()) return;
    program_.OpenMap(file);
}

void TEditMain::SaveClick() {
    program_.Save();
    program_.Refresh();
}

void TEditMain::SaveAsClick() {
    // The refresh follows whether or not the map was written.
    program_.SaveWithDialog();
    program_.Refresh();
}

void TEditMain::FillRecentMaps() {
    // The menu owns its entries, so clearing it also deletes the old actions.
    RecentMenu->clear();
    int n = 0;
    for (const std::string& map : program_.recentMaps) {
        const QString file = QString::fromLocal8Bit(map.c_str());
        // Numbers start at 1, and the ampersand makes the digit the entry's menu key: the first
        // map reads "1" and its path, and is named RecentMap1.
        QAction* a = RecentMenu->addAction(QString("&%1 %2").arg(++n).arg(file));
        a->setObjectName(QString("RecentMap%1").arg(n));
        // The path is captured by value, so an entry does not depend on the list it came from.
        // These actions are not made by Item, so they have to read the modifiers again themselves.
        connect(a, &QAction::triggered, this, [this, file] {
            if (program_.MayDiscardMap()) program_.OpenMap(file);
            program_.SyncModifiers();
        });
    }
    // An empty list greys the submenu out.
    RecentMenu->setEnabled(n > 0);
}

void TEditMain::TestPlayClick() {
    editor::EditorState& s = program_.state;
    if (!s.MapShown) return;
    // A game set in testPlayGame goes before the one that GameExecutable finds.
    const QString game =
        program_.testPlayGame.isEmpty() ? Program::GameExecutable() : program_.testPlayGame;
    if (game.isEmpty()) {
        program_.dialogs->Message(this, "The game (quoxel) was not found beside the editor or on "
                                        "the PATH.");
        return;
    }
    // A work file of its own: the author's map file is only written by Save.
    const QString work = QDir::current().absoluteFilePath("testplay.qmf");
    // The file is written from the cells being edited, so changes not yet saved are played too. If
    // writing fails, the game is not started.
    if (!program_.Guard([&] {
            core::WriteMapFile(work.toLocal8Bit().toStdString(), s.EditCells, *s.Tiles, s.MapName);
        }))
        return;
    // The game ends itself when the test play is over; the editor then comes back to the front.
    auto* play = new QProcess(this);
    play->setObjectName("TestPlayProcess");
    play->setWorkingDirectory(QDir::currentPath());
    // Also sent after a crash of a running game, so this handler deletes the object in every case
    // where the game did start.
    connect(play, &QProcess::finished, this, [this, play] {
        play->deleteLater();
        raise();
        activateWindow();
    });
    connect(play, &QProcess::errorOccurred, this, [this, play, game](QProcess::ProcessError e) {
        // Without a start there is no finished signal, so this case has to delete the object
        // itself. Other errors are left to the handler above.
        if (e != QProcess::FailedToStart) return;
        play->deleteLater();
        program_.dialogs->Message(this, "The game could not be started: " + game);
    });
    // Both signals are connected before this call, as a failed start can be reported right away.
    play->start(game, {"--map", work, "--test-play"});
}

void TEditMain::ExitClick() {
    // Goes through closeEvent, so the question about unsaved work is asked there and not here.
    close();
}

void TEditMain::ChksumsClick() {
    const QStringList files = program_.dialogs->OpenMaps(this);
    // Nothing chosen leaves the form and its earlier lines as they are.
    if (files.isEmpty()) return;
    TChksumForm* form = program_.ChksumForm;
    form->show();
    form->ListBox1->clear();
    std::vector<std::string> maps;
    for (const QString& f : files)
        maps.push_back(f.toLocal8Bit().toStdString());
    program_.Guard([&] {
        editor::MakeChecksums(program_.state, maps, [form](const std::string& line) {
            form->ListBox1->addItem(platform::FromCodePage(line));
            // The work keeps the event loop busy, so the list is painted at once after each line;
            // otherwise the lines would appear together at the end.
            form->ListBox1->repaint();
        });
    });
}

void TEditMain::PasswordsClick() {
    const QString file = program_.dialogs->SavePasswords(this);
    if (file.isEmpty()) return;
    std::string message;
    // The message is filled inside the guarded call and shown only if that succeeded; after a
    // failure it would be empty.
    if (program_.Guard([&] {
            message = editor::MakePasswords(program_.state, file.toLocal8Bit().toStdString());
        }))
        program_.dialogs->Message(this, platform::FromCodePage(message));
}

void TEditMain::GraphicsIniClick() {
    const QString file = program_.dialogs->SaveTileAttributes(this);
    if (file.isEmpty()) return;
    program_.Guard(
        [&] { editor::MakeTileAttributes(program_.state, file.toLocal8Bit().toStdString()); });
}

void TEditMain::FreeLTClick() {
    program_.dialogs->Message(this,
                              QString::fromStdString(editor::FindFirstFreeLT(program_.state)));
}

void TEditMain::CheckMapClick() {
    if (!program_.state.MapShown) return;
    std::vector<core::MapFinding> findings;
    // The findings are collected before the window is touched, so after a failure it keeps its
    // place and its old list.
    if (!program_.Guard([&] { findings = editor::CheckFindings(program_.state); })) return;
    QWidget* w = program_.CheckWindow;
    // Only a hidden window is placed; one that is already open stays where the user has moved it.
    if (!w->isVisible()) {
        // Beside the field, under the palette and the tag editor, where the screen has room;
        // else over the field, below the menu bar, rather than wherever the window system puts
        // it.
        const QRect screen = this->screen()->availableGeometry();
        const QPoint origin = FieldScroll->mapToGlobal(QPoint(0, 0));
        // The picture's right edge on the screen, or the view's if the picture is wider: a picture
        // of 640 in a view of 800 ends 640 right of the origin.
        const int right = origin.x() + std::min(FieldScroll->width(), GroundImg->width());
        const QWidget* tags = program_.TagEdit;
        // Without the tag editor, the window lines up with the top of the field.
        const int below = tags->isVisible() ? tags->frameGeometry().bottom() + 8 : origin.y();
        // Both directions must fit: with the edge at 900 and a window 300 wide, the screen has to
        // reach at least 1208.
        if (right + 8 + w->width() <= screen.right() && below + w->height() <= screen.bottom()) {
            w->move(right + 8, below);
        } else {
            const QPoint centre = FieldScroll->mapToGlobal(FieldScroll->rect().center());
            // move sets the top left corner, so half of the window's size is taken off to centre
            // it.
            w->move(centre - QPoint(w->width() / 2, w->height() / 2));
        }
    }
    program_.CheckWindow->ShowFindings(findings);
}

void TEditMain::FillTagnumbersClick() {
    QWidget* w = static_cast<QWidget*>(program_.TagEdit);
    // Unlike the Tag editor command, this never hides the window. It is shown and activated before
    // the field gets the focus, because typing reaches a field only in the active window.
    w->show();
    w->activateWindow();
    program_.TagEdit->FocusHT();
}

} // namespace quoxedit
