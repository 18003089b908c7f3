#pragma once
// TForm_Main: the tile editor's window. Every event goes to tilepaint::TileEditor; the window
// then shows the editor's state again (Refresh). The grouper page drives core/grouper.
#include "apps/tileeditor/pixelview.h"
#include "apps/tileeditor/viewwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <functional>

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

    // The first time the pages get the focus: grid, "default.p24", picture.
    void StartUp();
    // Shows the editor's state in every control.
    void Refresh();

    tilepaint::TileEditor& editor;
    QTabWidget* PageControl1;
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
    QCheckBox* CheckBox_Special;
    // ZIDA page: the transform glyph buttons
    QPushButton *moveUpButton, *moveDownButton, *moveLeftButton, *moveRightButton;
    QPushButton *flipHorizontalButton, *flipVerticalButton;
    QPushButton *rotateClockwiseButton, *rotateAnticlockwiseButton;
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
    QScrollBar *UpDown_Width, *UpDown_Height, *UpDown_FragWidth, *UpDown_FragHeight;
    QPushButton *actualizeSizeButton, *getActualSizeButton, *fragItButton;
    // Grouper page
    QPlainTextEdit* RichEdit1;
    QLineEdit* Edit_RelativeDir;
    QPushButton *addFilesButton, *saveScriptButton, *loadScriptButton, *newScriptButton;
    QPushButton *seekRelativeButton, *createGroupButton, *grouperExitButton;
    QProgressBar *Gauge_FileList, *Gauge_DataStoring, *Gauge_FilesStored;

    TForm_view5x5* Form_view5x5;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void BuildZidaPage();
    void BuildColourControls(QWidget* page);
    void BuildMiscPage();
    void BuildGrouperPage();
    // Runs one editor call, shows a refusal or file error in a message box, then Refresh().
    void Do(const std::function<void()>& action);
    // "Save changes?" for the picture or the palette when it has unsaved changes; false when
    // the user cancels (or cancels the save dialog).
    bool MaySpoilPicture();
    bool MaySpoilPalette();
    QString ChooseOne(const FileRequest& request);
    void CreateGroup();

    bool started_ = false;
};

} // namespace tileeditor
