#pragma once
// TForm_Main: the tile editor's window. Every event goes to tilepaint::TileEditor; the window
// then shows the editor's state again (Refresh). The grouper page drives core/grouper.
#include "apps/tileeditor/palettegrid.h"
#include "apps/tileeditor/pixelview.h"
#include "apps/tileeditor/repeatview.h"
#include "apps/tileeditor/viewwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QMimeData;

namespace core {
class IoError;
}

namespace tileeditor {

// What a file dialog is asked for; tests answer it through TForm_Main::chooseFiles.
struct FileRequest {
    bool save = false;
    QString title;
    QString filter;
    QString defaultName;
    QString defaultSuffix;
    bool multiple = false;
    int selectedFilter = 0;
};
inline FileRequest OpenRequest(const QString& title, const QString& filter) {
    FileRequest r;
    r.title = title;
    r.filter = filter;
    return r;
}
inline FileRequest SaveRequest(const QString& title, const QString& filter, const QString& name,
                               const QString& suffix) {
    FileRequest r = OpenRequest(title, filter);
    r.save = true;
    r.defaultName = name;
    r.defaultSuffix = suffix;
    return r;
}

class TForm_Main : public QWidget {
    Q_OBJECT
  public:
    explicit TForm_Main(tilepaint::TileEditor& editor, QWidget* parent = nullptr);

    // The chosen files, empty when cancelled. Defaults to Qt's file dialogs.
    std::function<QStringList(const FileRequest&)> chooseFiles;
    // A question with the given buttons; defaults to a message box.
    std::function<QMessageBox::StandardButton(const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        ask;
    // Opens a page in the desktop's browser; false when none could. Tests watch it.
    std::function<bool(const QUrl&)> openUrl;
    // The help page that Help > Contents (F1) opens, looked for as the other programs do.
    QString helpPage = "tilepaint.html";
    void OpenHelp();
    // Where File > Recent tiles is kept, one path a line; read again by ReadRecentTiles.
    QString recentTilesFile;
    void ReadRecentTiles();
    static constexpr size_t RecentTiles = 8;
    QMenu* recentMenu;

    // The first time the pages get the focus: grid, "default.p24", picture.
    void StartUp();
    // Shows the editor's state in every control.
    void Refresh();
    // Enlarges the window, its type, controls and pictures by a whole factor (1 to MaxZoom); the
    // editor's pictures keep their sizes and are only shown larger. A factor at which the window
    // would not fit on the screen is not taken.
    void SetZoom(int factor);
    // Whether the window at that factor fits in the screen's available area.
    bool Fits(int factor) const;
    int Zoom() const { return zoom_; }
    static constexpr int MaxZoom = 4;

    tilepaint::TileEditor& editor;
    QMenuBar* MainMenu;
    QAction *loadTileItem, *saveTileItem, *saveTileAsItem, *newTileItem, *importPngItem;
    QAction *exportPngItem, *exitItem, *undoItem, *redoItem, *zoomInItem, *zoomOutItem;
    QAction *contentsItem = nullptr, *exportSheetItem = nullptr, *gridItem = nullptr;
    QAction *paletteGridItem = nullptr, *repeatItem = nullptr;
    QTabWidget* PageControl1;
    // The status line: the cell under the pointer and its colour, or what a command wrote.
    QLabel* Label_Status;
    QWidget *TabSheet_Zida, *TabSheet_Misc, *TabSheet_Grouper;

    // ZIDA page: painting
    PixelView* DrawingArea;
    PixelView* image_1to1;
    PixelView* Image_2to1;
    QPushButton *loadTileButton, *saveTileButton, *newTileButton, *regenViewButton, *exitButton;
    QPushButton *loadTransparentButton, *importPngButton, *exportPngButton;
    QPushButton *undoButton, *redoButton, *multipleViewButton;
    QPushButton *noActionButton, *changeColorButton, *colorAroundButton, *randomizeButton;
    QGroupBox* specialActionGroup;
    QLabel* Label_Special;
    QCheckBox* CheckBox_PersistentSpecial;
    QLabel* Label_SpecialTrack;
    QSlider* TrackBar_Special;
    QLabel* Label_TrackValue; // the track bar's position
    QCheckBox* CheckBox_Special;
    // ZIDA page: the transform glyph buttons
    QPushButton *moveUpButton, *moveDownButton, *moveLeftButton, *moveRightButton;
    QPushButton *flipHorizontalButton, *flipVerticalButton;
    QPushButton *rotateClockwiseButton, *rotateAnticlockwiseButton;
    // ZIDA page: the tools, the second colour and its swap
    std::vector<std::pair<QPushButton*, tilepaint::Tool>> toolButtons;
    QLabel* Shape_Second;
    QPushButton* swapButton;
    static constexpr int RecentSide = 14; // one recent colour's swatch, a gap at its right
    tilepaint::PixelImage recentImage{int(tilepaint::TileEditor::RecentCount) * RecentSide,
                                      RecentSide};
    PixelView* Image_Recent;
    QLineEdit* Edit_Hex;
    // ZIDA page: colour and palette
    std::array<QLineEdit*, 3> channelEdits;       // Edit_Red, Edit_Green, Edit_Blue
    std::array<QCheckBox*, 3> channelChecks;      // CheckBox_Red ...
    std::array<QLabel*, 3> channelSwatches;       // Shape_Red ...
    std::array<QScrollBar*, 3> channelScrollBars; // ScrollBar_Red ...
    QLineEdit* Edit_RGB;
    QLabel* Shape_RGB;
    QScrollBar* ScrollBar_RGB;
    QLabel* Label_DeltaRGB;
    QPushButton* actualizeColourButton;
    QComboBox* specialColours;
    PixelView* Image_Palette;
    QScrollBar* ScrollBar_Palette;
    QPushButton *addColourButton, *insertColourButton, *removeColourButton, *seekColourButton;
    QCheckBox* autoSeekCheck;
    QPushButton *loadPaletteButton, *savePaletteButton, *newPaletteButton;
    // Misc page
    QLineEdit *Edit_Width, *Edit_Height, *Edit_FragWidth, *Edit_FragHeight, *Edit_FragFile;
    QSpinBox *UpDown_Width, *UpDown_Height, *UpDown_FragWidth, *UpDown_FragHeight;
    QPushButton *actualizeSizeButton, *getActualSizeButton, *fragItButton;
    // Grouper page
    QPlainTextEdit* RichEdit1;
    QLineEdit* Edit_RelativeDir;
    QPushButton *addFilesButton, *saveScriptButton, *loadScriptButton, *newScriptButton;
    QPushButton *seekRelativeButton, *createGroupButton, *grouperExitButton;
    QProgressBar *Gauge_FileList, *Gauge_DataStoring, *Gauge_FilesStored;

    TForm_view5x5* Form_view5x5;
    TForm_PaletteGrid* Form_PaletteGrid;
    TForm_Repeat* Form_Repeat;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // A .t24, .p24 or .png dropped on the window is opened as its menu command would.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    void BuildZidaPage();
    void BuildColourControls(QWidget* page);
    void BuildTools(QWidget* page);
    void BuildMiscPage();
    void BuildGrouperPage();
    void BuildMenu();
    // Runs one editor call, shows a refusal or file error in a message box, then Refresh().
    // False when it failed.
    bool Do(const std::function<void()>& action);
    // A message box, or a file error, under the editor's own title.
    void Tell(const QString& text);
    void TellIoError(const core::IoError& e);
    // The work that unsaved changes can hold.
    enum Work { PictureWork = 1, PaletteWork = 2, ScriptWork = 4 };
    int UnsavedWork(int which) const;
    // One question naming every unsaved piece of `which` with its file name, answered with
    // Save, Discard or Cancel; true when the caller may go on (nothing unsaved, discarded, or
    // saved). Cancel, or a cancelled save dialog, gives false.
    bool MaySpoil(int which);
    QString ChooseOne(const FileRequest& request);
    // Up or Down in a colour or size box; false when `box` is none of them.
    bool StepBox(QObject* box, int delta);
    void LoadTileClick();
    void OpenTile(const QString& file);
    void RememberTile(const QString& file);
    void ShowRecentTiles();
    static QString DroppedFile(const QMimeData* data);
    // "Save tile" writes to the picture's own file and asks for a name only when it has none;
    // "Save tile as" always asks. True when the picture was written.
    bool SaveTile(bool askName);
    bool SavePalette(bool askName);
    bool SaveScript(bool askName);
    void ImportPngClick();
    void ExportPngClick();
    // A picture larger than a tile: cut into tiles, as the fragger would, after asking how.
    // A PNG of at most a tile's size becomes the picture; a larger one is offered for cutting.
    void ImportPng(const QString& file);
    void CutPng(const QString& name, const core::PngPicture& png);
    void ExportSheetClick();
    void CreateGroup();
    void ShowStatus();
    // A message on the status line, shown whenever the pointer is not over the picture, until
    // the next message.
    void Say(const QString& message);

    QRect Room() const; // the available area of the window's screen

    bool started_ = false;
    int zoom_ = 1;
    QSize designed_;               // the window's size at zoom 1
    QList<QWidget*> placed_;       // the controls laid out by hand, enlarged by SetZoom
    QStyle* indicators_ = nullptr; // a child, so it outlives the check boxes that use it
    // The files the palette and script were last read from or written to; empty while new
    // (the picture's is the editor's).
    QString paletteFile_, scriptFile_;
    std::vector<std::string> recentTiles_; // the newest first
    bool pointerOnDrawing_ = false;
    QString statusMessage_;
    QPoint drawingPointer_;
};

} // namespace tileeditor
