/*
 * Holds the editor together: it owns the pictures and windows, opens and saves maps, and decides
 * zoom, sizes and window places. Commands change the shared editor state, and Refresh then brings
 * titles, menu items and views into line with it. The state and the views hold plain pointers to
 * surfaces owned here, so a surface is freed only after both have been moved to its successor.
 * RunEditor sets the order of a start: command line, application, data folder, windows, then the
 * map named by the user.
 */
#include "apps/mapeditor/program.h"

#include "apps/mapeditor/mainwindow.h"
#include "apps/mapeditor/palettewindow.h"
#include "apps/mapeditor/smallwindows.h"
#include "core/error.h"
#include "editor/recent.h"
#include "platform/codepage.h"
#include "platform/commandline.h"
#include "platform/datafolder.h"
#include "platform/icon.h"
#include "quox_version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace quoxedit {

namespace {
const QString MapFilter = "Quoxel maps (*.qmf)";
// The zoomed picture: cells of 13 pixels with the strips above and below the field.
constexpr int FullPictureWidth = 800;
constexpr int FullPictureHeight = 580;
// The strip under the field holds the current tiles (16 pixels) and two status lines.
constexpr int MinBottomStrip = 24;
constexpr int FullBottomStrip = 30;
constexpr int PaletteClientWidth = 291;
constexpr int PaletteClientHeight = 127;
constexpr int ToolGap = 8;
// The menu bar and what a window system keeps for itself.
constexpr int MenuAllowance = 40;
constexpr int MaxZoom = 4;
} // namespace

QString Dialogs::OpenMap(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, "Open", ".", MapFilter);
}

// Returns an empty string when the user cancels, which SaveWithDialog takes as "not saved".
QString Dialogs::SaveMap(QWidget* parent, const QString& proposed) {
    QFileDialog dialog(parent, "Save", QFileInfo(proposed).absolutePath(), MapFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("qmf");
    dialog.selectFile(QFileInfo(proposed).fileName());
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QStringList Dialogs::OpenMaps(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, "Chksums", ".", MapFilter);
}

QString Dialogs::SavePasswords(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, "Passwords", editor::PasswordFileName,
                                        "Passwords (password.dat)");
}

QString Dialogs::SaveTileAttributes(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, "Graphics ini", editor::TileAttributesFileName,
                                        "Tileset attributes checksum (tilesatt.dat)");
}

QStringList Dialogs::OpenSetMaps(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, "Maps of the level set", ".", MapFilter);
}

QString Dialogs::SaveLevelSet(QWidget* parent) {
    // Sets live in the data folder's "levels", where the game's menu finds them.
    QDir().mkpath("levels");
    QFileDialog dialog(parent, "Save level set", "levels", "Level sets (*.grpa)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("grpa");
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// Closing the box or pressing Escape counts as the Cancel button, so it ends in Answer::Cancel.
Dialogs::Answer Dialogs::AskSaveChanges(QWidget* parent) {
    const auto b = QMessageBox::question(
        parent, "Quoxel editor", "Save changes to the map?",
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return b == QMessageBox::Save      ? Answer::Save
           : b == QMessageBox::Discard ? Answer::Discard
                                       : Answer::Cancel;
}

void Dialogs::Message(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, "Quoxel editor", text);
}

// The state gets plain pointers to the three surfaces, which must stay valid as long as it draws.
// The size of the ground is a first guess that ResizePicture replaces.
Program::Program()
    : ground(std::make_unique<platform::ImageSurface>(800, 580)),
      tiles(std::make_unique<platform::ImageSurface>(editor::PaletteWidth,
                                                     editor::TilePictureHeight)),
      sprites(std::make_unique<platform::ImageSurface>(editor::PaletteWidth,
                                                       editor::SpritePictureHeight)) {
    state.GroundImg = ground.get();
    state.ImageTil = tiles.get();
    state.ImageSpr = sprites.get();
    state.random.Seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

// Deletes the windows in the reverse order of Create, while the state and pictures they refer to
// still exist; those members go after this body has run.
Program::~Program() {
    delete CheckWindow;
    delete FormMapName;
    delete AboutBox;
    delete ChksumForm;
    delete TagEdit;
    delete FormPalette;
    delete EditMain;
}

// With load false the tiles and sprites are not read. A failure to read them does not stop the
// start: its text waits in loadError until RunEditor has a window to show it over.
void Program::Create(bool load) {
    if (load) {
        try {
            editor::LoadTilesAndSprites(state);
        } catch (const std::exception& e) {
            loadError = platform::FromCodePage(e.what());
        }
    }
    platform::SetProgramIcon(ProgramIconId);
    // A path set before Create is kept, so a caller can put the list elsewhere.
    if (recentMapsFile.isEmpty())
        recentMapsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         "/quoxedit/recent-maps";
    recentMaps = editor::ReadRecentMaps(recentMapsFile.toLocal8Bit().toStdString());
    // The main window comes first: the palette sends its keys there, and the short cuts added
    // below are its actions.
    EditMain = new TEditMain(*this);
    EditMain->GroundImg->SetPicture(ground.get(), zoom_);
    FormPalette = new TFormPalette(*this);
    FormPalette->LayOut();
    TagEdit = new TTagEdit(*this);
    ChksumForm = new TChksumForm();
    AboutBox = new TForm_AboutBox();
    FormMapName = new TFormMapName(*this);
    CheckWindow = new TCheckWindow(*this);
    // Whenever a window of the editor (or a box over it) becomes active, the layer switches
    // are the modifier keys held at that moment: their key up may have gone to another window.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, EditMain, [this](QWindow* w) {
        // w is null when the focus leaves the application; the switches then keep their last
        // values until a window becomes active again.
        if (w) SyncModifiers();
    });
    // The palette and the tag editor take the main menu's short cuts as their own.
    for (QWidget* w : {static_cast<QWidget*>(FormPalette), static_cast<QWidget*>(TagEdit)})
        w->addActions(EditMain->Commands());
    Refresh();
}

// Call this after a change to the state. It skips windows that are not there, so it can also run
// before they have been made.
void Program::Refresh() {
    if (TagEdit) TagEdit->ShowValues();
    if (EditMain) {
        // Before the first map the window keeps its own caption.
        if (state.MapShown) EditMain->setWindowTitle(WindowTitle());
        ShowLayers();
        EditMain->UndoItem->setEnabled(editor::CanUndo(state));
        EditMain->RedoItem->setEnabled(editor::CanRedo(state));
        EditMain->GroundImg->update();
    }
    if (FormPalette) {
        FormPalette->ImageTil->update();
        FormPalette->ImageSpr->update();
    }
}

// With all layers on, or no map yet, the view shows the ground itself. Otherwise it shows a copy
// redrawn with the chosen layers, so the ground stays complete for the editor to draw on.
void Program::ShowLayers() {
    if (!ground) return;
    if (layers.All() || !state.MapShown) {
        // SetPicture is called just when the surface changes, not at every refresh.
        if (EditMain->GroundImg->Picture() != ground.get())
            EditMain->GroundImg->SetPicture(ground.get(), zoom_);
        return;
    }
    if (!layered) layered = std::make_unique<platform::ImageSurface>(1, 1);
    layered->CopyFrom(*ground);
    editor::DrawLayerView(state, *layered, layers);
    if (EditMain->GroundImg->Picture() != layered.get())
        EditMain->GroundImg->SetPicture(layered.get(), zoom_);
}

QSize Program::FullPicture() {
    return FittingPicture(FullPictureWidth, FullPictureHeight);
}

// Finds the largest whole cell size whose field, with the top strip and the smaller bottom strip,
// fits the given size. The cell never goes below 1, so a tiny view gets a picture larger than
// itself.
QSize Program::FittingPicture(int width, int height) {
    const int t =
        std::clamp(std::min(width / core::FieldColumns,
                            (height - editor::TopStrip - MinBottomStrip) / core::FieldRows),
                   1, int(editor::MaxTileSize));
    // The cell was chosen with 24 pixels kept below the field, and up to 30 are used if the height
    // allows. If the field ends at 550, a height of 576 leaves a strip of 26, and a height of 600
    // gives a picture of 580.
    const int field = editor::TopStrip + core::FieldRows * t;
    // Wide enough for the strips' texts where there is room; the strip under the field holds
    // the current tiles and the status lines, and nothing more.
    return QSize(std::max(core::FieldColumns * t, std::min(width, FullPictureWidth)),
                 std::min(height, field + FullBottomStrip));
}

// Tries half steps from 1 up to 4 and keeps the last that fits with the palette beside the
// picture. On 1920 by 1080, 1.5 needs 800 * 1.5 + 291 + 8 = 1499 pixels across and fits; 2 needs
// 1600 + 582 + 8 = 2190 and does not, so the result is 1.5.
double Program::FittingZoom(int width, int height) {
    const QSize picture = FullPicture();
    // The palette is enlarged by whole factors only.
    auto fits = [&](double k) {
        return picture.width() * k + PaletteClientWidth * std::floor(k) + ToolGap <= width &&
               picture.height() * k + MenuAllowance <= height;
    };
    // A zoom of 1 is not tested: it is the answer even on a screen too small for it.
    double k = 1;
    while (k < MaxZoom && fits(k + 0.5))
        k += 0.5;
    return k;
}

// Example: at zoom 1.5 on a screen 1920 wide the field takes 1200, and the palette at 2 brings the
// sum to 1200 + 16 + 8 + 582 = 1806, so it gets factor 2.
int Program::PaletteZoom() const {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Beside the field at the field's zoom, else at a smaller one that still stands beside it;
    // when none does, as large as the screen allows (it then stands over the field).
    const int field =
        zoom_ == 1 ? (ground ? ground->Width() : FullPictureWidth) : int(FullPictureWidth * zoom_);
    const int bar = 16; // a scroll bar the zoomed field may show
    // At a half zoom the palette may take the next whole factor: larger slots where it fits.
    const int whole = int(std::ceil(zoom_));
    for (int k = whole; k >= 1; --k)
        if (field + bar + ToolGap + PaletteClientWidth * k <= screen.width()) return k;
    // Standing over the field, the palette may take up to half the screen each way. At zoom 2 on
    // 1600 by 900 not even factor 1 fits beside, yet 582 by 254 is within 800 by 450, so it stays
    // at 2.
    int k = whole;
    while (k > 1 && (PaletteClientWidth * k > screen.width() / 2 ||
                     PaletteClientHeight * k > screen.height() / 2))
        --k;
    return k;
}

// The first call picks the zoom from the screen, unless SetZoom has already chosen one; later
// calls leave it alone.
void Program::ViewResized(int width, int height) {
    if (!zoomChosen_) {
        zoomChosen_ = true;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        zoom_ = FittingZoom(screen.width(), screen.height());
        if (FormPalette) FormPalette->LayOut();
    }
    // At zoom 1 the picture follows the window's size. Above that it keeps its full size and the
    // scroll area shows a part of it.
    const QSize picture = zoom_ == 1 ? FittingPicture(width, height) : FullPicture();
    ResizePicture(picture.width(), picture.height());
}

// Replaces the ground by one of the new size and has the editor redraw it. The width and height
// are picture pixels, before the zoom.
void Program::ResizePicture(int width, int height) {
    if (width < 1 || height < 1) return;
    if (EditMain) EditMain->GroundImg->setFixedSize(int(width * zoom_), int(height * zoom_));
    // An unchanged size keeps the surface, which saves a full redraw.
    if (ground && ground->Width() == width && ground->Height() == height) {
        // The zoom chosen at start may find the picture at its size already.
        if (EditMain && EditMain->GroundImg->Zoom() != zoom_) {
            EditMain->GroundImg->SetPicture(ground.get(), zoom_);
            Refresh();
        }
        return;
    }
    auto picture = std::make_unique<platform::ImageSurface>(width, height);
    state.GroundImg = picture.get();
    if (EditMain) EditMain->GroundImg->SetPicture(picture.get(), zoom_);
    // The old surface is freed here, so the state and the view must have the new one by now. The
    // pointer they were given stays valid, as the move hands over the same object.
    ground = std::move(picture);
    editor::PictureResized(state);
    // Refresh comes last because it may put the layer view back in place of the ground set above.
    Refresh();
}

// Goes to the next whole factor, so 1.5 becomes 2 and 2 becomes 3.
void Program::ZoomIn() {
    SetZoom(std::floor(zoom_) + 1);
}

// Goes to the whole factor below: 1.5 becomes 1 and 3 becomes 2. From 1 it asks for 0, which
// SetZoom raises to 1 again.
void Program::ZoomOut() {
    SetZoom(std::ceil(zoom_) - 1);
}

void Program::ZoomToFit() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    SetZoom(FittingZoom(screen.width(), screen.height()));
}

void Program::SetZoom(double k) {
    // Rounds to the nearest half within 1 to 4: 1.3 doubles to 2.6, rounds to 3 and gives 1.5.
    k = std::clamp(std::round(k * 2) / 2, 1.0, double(MaxZoom));
    if (k == zoom_) return;
    // Must be set before LayOut, which reads it through PaletteZoom.
    zoom_ = k;
    zoomChosen_ = true;
    if (FormPalette) FormPalette->LayOut();
    if (EditMain) {
        EditMain->GroundImg->SetPicture(ground.get(), zoom_);
        EditMain->GroundImg->setFixedSize(int(ground->Width() * zoom_),
                                          int(ground->Height() * zoom_));
        // The picture's own size depends on whether the zoom is 1, so it is worked out again for
        // the present view.
        ViewResized(EditMain->FieldScroll->width(), EditMain->FieldScroll->height());
    }
    if (FormPalette && FormPalette->isVisible()) PlaceToolWindows();
}

// Shift stands for the ground layer, Ctrl for the builds and Alt for the cover. Key and mouse
// events may repeat the same state, so an unchanged one returns before any repaint.
void Program::SetSwitches(Qt::KeyboardModifiers held) {
    const bool shift = held & Qt::ShiftModifier, ctrl = held & Qt::ControlModifier,
               alt = held & Qt::AltModifier;
    editor::EditorState& s = state;
    if (s.PaintGround == shift && s.PaintBuilds == ctrl && s.PaintCover == alt) return;
    editor::KeyChange(s, shift, ctrl, alt);
    Refresh();
}

void Program::SyncModifiers() {
    // Asks the window system for the keys down now; keyboardModifiers() would give the state of
    // the last event received, which may be out of date.
    SetSwitches(QGuiApplication::queryKeyboardModifiers());
}

// Runs a command that may throw, shows the error as a message, and returns whether it went
// through. Callers use the result to skip the steps that follow a success.
bool Program::Guard(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const core::IoError& e) {
        dialogs->Message(EditMain, platform::FromCodePage(e.file()) + ": " +
                                       platform::FromCodePage(e.reason()));
    } catch (const std::exception& e) {
        dialogs->Message(EditMain, platform::FromCodePage(e.what()));
    }
    return false;
}

// True means the caller may drop the map. A save that fails or is cancelled gives false, so the
// changes are not lost.
bool Program::MayDiscardMap() {
    if (!editor::Modified(state)) return true;
    switch (dialogs->AskSaveChanges(EditMain)) {
    case Dialogs::Answer::Save:
        return Save();
    case Dialogs::Answer::Discard:
        return true;
    case Dialogs::Answer::Cancel:
        break;
    }
    return false;
}

// Returns true only when the file was written. A cancelled dialog and a failed write both give
// false, and neither touches the recent list.
bool Program::SaveWithDialog() {
    if (!state.MapShown) return false;
    const QString proposed = state.MapFile.empty()
                                 ? QDir::current().filePath(editor::DefaultSaveName)
                                 : QString::fromLocal8Bit(state.MapFile.c_str());
    const QString file = dialogs->SaveMap(EditMain, proposed);
    if (file.isEmpty()) return false;
    const std::string path = file.toLocal8Bit().toStdString();
    if (!Guard([&] { editor::Save(state, path); })) return false;
    NoteRecentMap(path);
    return true;
}

bool Program::Save() {
    if (!state.MapShown) return false;
    if (state.MapFile.empty()) return SaveWithDialog();
    // A copy, because Save receives the whole state along with the path and could change MapFile
    // while it runs.
    const std::string path = state.MapFile;
    if (!Guard([&] { editor::Save(state, path); })) return false;
    NoteRecentMap(path);
    return true;
}

// Used at the start too. On success the map goes to the recent list; on failure its entry is
// removed if the file no longer exists, while a file that is there but cannot be read keeps its
// entry.
void Program::OpenMap(const QString& file) {
    // Before the first New there is no field to read into: make one, as New would.
    if (!state.MapShown) editor::New(state);
    const std::string path = file.toLocal8Bit().toStdString();
    if (Guard([&] { editor::Open(state, path); })) {
        NoteRecentMap(path);
    } else if (!QFileInfo::exists(file)) {
        editor::ForgetRecentMap(recentMaps, path);
        editor::WriteRecentMaps(recentMapsFile.toLocal8Bit().toStdString(), recentMaps);
        if (EditMain) EditMain->FillRecentMaps();
    }
    // Runs after a failure as well, since New above may have changed the map.
    if (FormMapName) FormMapName->ShowName();
    Refresh();
    // An open check window would still show the results for the previous map, so the check runs
    // again.
    if (EditMain && CheckWindow && static_cast<QWidget*>(CheckWindow)->isVisible())
        EditMain->CheckMapClick();
}

// Writes the list to disk and rebuilds the menu at once, so both agree after every open or save.
void Program::NoteRecentMap(const std::string& file) {
    // The same map reached by another way (a relative name) is still one entry.
    editor::NoteRecentMap(recentMaps, QFileInfo(QString::fromLocal8Bit(file.c_str()))
                                          .absoluteFilePath()
                                          .toLocal8Bit()
                                          .toStdString());
    editor::WriteRecentMaps(recentMapsFile.toLocal8Bit().toStdString(), recentMaps);
    if (EditMain) EditMain->FillRecentMaps();
}

// A changed map named Garden in garden.qmf gives "Garden (garden.qmf) * - Quoxel editor". The file
// part is left out until the map has a file.
QString Program::WindowTitle() const {
    QString title = platform::FromCodePage(state.MapName);
    if (!state.MapFile.empty())
        title += " (" + QFileInfo(QString::fromLocal8Bit(state.MapFile.c_str())).fileName() + ")";
    if (editor::Modified(state)) title += " *";
    return title + " - Quoxel editor";
}

void Program::OpenHelp() {
    const QString page = platform::FindHelpPage("editor.html");
    if (page.isEmpty())
        dialogs->Message(EditMain, "The help pages (help/editor.html) are missing.");
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        dialogs->Message(EditMain, "No browser could open " + page);
}

// Prefers a game beside the editor to one on the search path; the result is empty when neither is
// found.
QString Program::GameExecutable() {
    const QString beside = QCoreApplication::applicationDirPath() + "/quoxel";
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStandardPaths::findExecutable("quoxel");
}

void Program::ShowWindows() {
    // Placed by hand as well: without a window manager "maximised" alone does nothing.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EditMain->setGeometry(screen);
    EditMain->showMaximized();
    FormPalette->show();
    // The tag editor is sized before PlaceToolWindows measures it.
    TagEdit->adjustSize();
    TagEdit->show();
    // Comes after the windows are shown, because frameSize includes the window system's frame only
    // from then on.
    PlaceToolWindows();
    // Showing the tool windows may have taken the keyboard, so the main window asks for it back
    // last.
    EditMain->activateWindow();
}

// Puts the palette and the tag editor in one column, the palette on top, beside the visible field
// if there is room. Also called after a zoom change, as both the field and the palette may have a
// new size.
void Program::PlaceToolWindows() {
    if (!EditMain || !FormPalette || !TagEdit) return;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget* view = EditMain->FieldScroll;
    // The part of the field the window shows, on the screen.
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const QRect field(origin, QSize(std::min(view->width(), EditMain->GroundImg->width()),
                                    std::min(view->height(), EditMain->GroundImg->height())));
    QWidget* palette = FormPalette;
    QWidget* tags = TagEdit;
    const QSize p = palette->frameSize(), t = tags->frameSize();
    // The wider of the two decides, so that neither runs off the screen.
    const int column = std::max(p.width(), t.width());
    QPoint at;
    if (field.right() + ToolGap + column <= screen.right()) {
        at = QPoint(field.right() + ToolGap, field.top());
    } else {
        // No room beside: over the field's lower right, above the strip of current tiles.
        at = QPoint(screen.right() - column - ToolGap, std::min(field.bottom(), screen.bottom()) -
                                                           p.height() - t.height() - 3 * ToolGap);
    }
    auto onScreen = [&](QPoint q, QSize size) {
        // QRect::right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919 a
        // window 600 wide may start at 1320 at most.
        return QPoint(std::clamp(q.x(), screen.left(), screen.right() - size.width() + 1),
                      std::clamp(q.y(), screen.top(), screen.bottom() - size.height() + 1));
    };
    palette->move(onScreen(at, p));
    // Starts from where the palette really went after clamping, not from the place first wanted.
    tags->move(onScreen(QPoint(palette->x(), palette->y() + p.height() + ToolGap), t));
}

int RunEditor(int argc, char** argv) {
    QCommandLineParser parser;
    const QCommandLineOption data("data", "Work in DIR, the folder of the game's data.", "DIR");
    const platform::CommandLine line =
        platform::ParseCommandLine(parser, "quoxedit", "The map editor of the Quoxel worm game.",
                                   {data}, "FILE.qmf", argc, argv);
    // A status of 0 or more means the command line is already dealt with, and the program ends
    // before any window system is needed.
    if (const int status = platform::AnswerCommandLine(line, "quoxedit"); status >= 0)
        return status;
    // The map is named from where the program was started, before --data changes the folder.
    const QString mapFile = parser.positionalArguments().isEmpty()
                                ? QString()
                                : QFileInfo(parser.positionalArguments()[0]).absoluteFilePath();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quoxel editor");
    QApplication::setApplicationVersion(QUOX_VERSION);
    // Must come before Create, as the editor uses relative names such as "levels" from here on.
    if (!platform::EnterDataFolder("quoxedit", parser.value(data))) return 1;
    // Declared after app, so it is destroyed first: its windows must be gone before the
    // QApplication is.
    Program program;
    program.Create();
    program.ShowWindows();
    if (!program.loadError.isEmpty()) program.dialogs->Message(program.EditMain, program.loadError);
    // Opened after the windows are up, so that an error message has a window to stand over.
    if (!mapFile.isEmpty()) program.OpenMap(mapFile);
    return app.exec();
}

} // namespace quoxedit
