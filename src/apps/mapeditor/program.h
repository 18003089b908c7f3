#pragma once
// The map editor program: its one state (editor::EditorState), the three pictures it draws on,
// its windows, and the questions it asks through dialogs. Every window hands its events to the
// editor library and then asks the program to show what changed.
#include "editor/editor.h"
#include "platform/imagesurface.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quoxedit {

class TEditMain;
class TFormPalette;
class TTagEdit;
class TChksumForm;
class TForm_AboutBox;
class TFormMapName;
class TCheckWindow;

// The command line: quoxedit [--data DIR] [--help] [--version] [FILE.qmf].
struct Options {
    QString dataDir;
    QString mapFile; // absolute: opened on a new field at start
    bool help = false;
    bool version = false;
    QString error; // not empty: the line was wrong; this says why
    QString usage; // the help text
};
Options ParseOptions(const QStringList& arguments);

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
    // Shows the main window maximised with the palette and the tag editor on top at its right.
    void ShowWindows();

    // Lets every window show the state after an event: pictures, tag spin values, menus.
    void Refresh();
    // The main window's picture area has a new size: the picture becomes that size divided by
    // the zoom (chosen on the first call as the largest that keeps cells of 13 pixels).
    void ViewResized(int width, int height);
    // The picture of the main window at a new size, in its own pixels.
    void ResizePicture(int width, int height);
    // Zoom factor of all three pictures on the screen.
    int Zoom() const { return zoom_; }
    void SetZoom(int k);
    // The largest zoom that still gives cells of 13 pixels in a window of this size.
    static int FittingZoom(int width, int height);

    // Runs a command that may fail on a file: the error goes to a message box.
    bool Guard(const std::function<void()>& command);
    // Before New, Open and leaving: true when the map may be replaced (saved or given up).
    bool MayDiscardMap();
    // Saves to the proposed file after asking for a name; false when cancelled or failed.
    bool SaveWithDialog();
    // The help pages in the desktop's browser.
    void OpenHelp();
    // The executable of the game: beside ours, else on the PATH; "" when there is none.
    static QString GameExecutable();

    editor::EditorState state;
    std::unique_ptr<platform::ImageSurface> ground, tiles, sprites;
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
    int zoom_ = 1;
    bool zoomChosen_ = false;
};

int RunEditor(int argc, char** argv);

} // namespace quoxedit
