#pragma once
// The map editor program: its one state (editor::EditorState), the three pictures it draws on,
// its windows, and the questions it asks through dialogs. Every window hands its events to the
// editor library and then asks the program to show what changed.
#include "editor/editor.h"
#include "platform/imagesurface.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quoxedit {

class TEditMain;
class TFormPalette;
class TTagEdit;
class TChksumForm;
class TForm_AboutBox;
class TFormMapName;
class TCheckWindow;

inline constexpr const char* ProgramIconId = "org.quoxel.QuoxEdit";

// What the program asks the user. The default shows Qt's dialogs; tests answer for the user.
struct Dialogs {
    enum class Answer { Save, Discard, Cancel };
    virtual ~Dialogs() = default;
    // Each returns "" (or an empty list) when the user cancels.
    virtual QString OpenMap(QWidget* parent);
    virtual QString SaveMap(QWidget* parent, const QString& proposed);
    virtual QStringList OpenMaps(QWidget* parent);
    virtual QString SavePasswords(QWidget* parent);
    virtual QString SaveTileAttributes(QWidget* parent);
    // "Make level set...": the maps to add, and the set's file (in the folder "levels").
    virtual QStringList OpenSetMaps(QWidget* parent);
    virtual QString SaveLevelSet(QWidget* parent);
    virtual Answer AskSaveChanges(QWidget* parent);
    virtual void Message(QWidget* parent, const QString& text);
};

class Program {
  public:
    Program();
    ~Program();

    // Creates the windows in their order: main window (which loads the tiles and sprites),
    // palette, tag editor, checksum window, about box, map name window, check window.
    void Create(bool load = true);
    // Shows the main window maximised with the palette and the tag editor on top beside the field.
    void ShowWindows();
    // The palette and the tag editor beside the field where the screen has room, else over the
    // field's lower right; always on the screen.
    void PlaceToolWindows();

    // Lets every window show the state after an event: pictures, tag spin values, menus.
    void Refresh();
    // The main window's picture area has a new size. At zoom 1 the picture is as large as the
    // area allows for cells of up to 13 pixels (the strip of current tiles right under the
    // field); zoomed in, it has cells of 13 pixels enlarged by the zoom, scrolled when larger
    // than the area. The first call chooses the zoom that fits the screen.
    void ViewResized(int width, int height);
    // The picture of the main window at a new size, in its own pixels.
    void ResizePicture(int width, int height);
    // Zoom factor of the field picture on the screen; the palette's is the same as far as the
    // screen has room for it.
    double Zoom() const { return zoom_; }
    int PaletteZoom() const;
    // Kept within 1..4 and to half steps.
    void SetZoom(double k);
    // View > Zoom in / Zoom out: the next whole factor above or below.
    void ZoomIn();
    void ZoomOut();
    // View > Fit: the zoom chosen at start.
    void ZoomToFit();
    // The largest whole or half zoom at which the field with its strips, the menu bar and the
    // palette beside it fit a screen of this size (at least 1).
    static double FittingZoom(int width, int height);
    // The picture's size in a picture area of this size at zoom 1.
    static QSize FittingPicture(int width, int height);
    // The size of the zoomed-in picture (cells of 13 pixels).
    static QSize FullPicture();

    // The layer switches become the modifier keys given (a mouse event's, or those held now).
    void SetSwitches(Qt::KeyboardModifiers held);
    // Reads the modifier keys held now: after a box closed or a window became active.
    void SyncModifiers();

    // Runs a command that may fail on a file: the error goes to a message box.
    bool Guard(const std::function<void()>& command);
    // Before New, Open and leaving: true when the map may be replaced (saved or given up).
    bool MayDiscardMap();
    // Save as: saves to the proposed file after asking for a name; false when cancelled or
    // failed.
    bool SaveWithDialog();
    // Save: to the map's own file once it has one, else as Save as.
    bool Save();
    // Open with `file` chosen (the dialog, File > Recent maps, the command line): makes a field
    // first when there is none. A map opened is noted in the recent maps; a recent map that is
    // gone leaves the list.
    void OpenMap(const QString& file);
    // The main window's title: the map's name and file, "*" while unsaved.
    QString WindowTitle() const;
    // The recent maps' file, beside the user's other settings; tests point it elsewhere before
    // Create.
    QString recentMapsFile;
    std::vector<std::string> recentMaps;
    // The help pages in the desktop's browser.
    void OpenHelp();
    // The executable of the game: beside ours, else on the PATH; "" when there is none.
    static QString GameExecutable();
    // What Test play starts; GameExecutable() when empty (tests put a stand-in here).
    QString testPlayGame;

    editor::EditorState state;
    std::unique_ptr<platform::ImageSurface> ground, tiles, sprites;
    // View > Show ...: the layers the main window shows, and the picture it shows while some
    // are hidden (GroundImg with the field drawn again from those layers).
    editor::LayerView layers;
    std::unique_ptr<platform::ImageSurface> layered;
    std::unique_ptr<Dialogs> dialogs = std::make_unique<Dialogs>();
    QString loadError; // what went wrong while loading the tiles and sprites

    TEditMain* EditMain = nullptr;
    TFormPalette* FormPalette = nullptr;
    TTagEdit* TagEdit = nullptr;
    TChksumForm* ChksumForm = nullptr;
    TForm_AboutBox* AboutBox = nullptr;
    TFormMapName* FormMapName = nullptr;
    TCheckWindow* CheckWindow = nullptr;

  private:
    void NoteRecentMap(const std::string& file);
    // The view shows `ground`, or `layered` drawn anew while a layer is hidden.
    void ShowLayers();
    double zoom_ = 1;
    bool zoomChosen_ = false;
};

int RunEditor(int argc, char** argv);

} // namespace quoxedit
