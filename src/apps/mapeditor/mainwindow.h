#pragma once
// The main window "EditMain": borderless and maximised, the picture GroundImg in its client
// area (scrolled when zoomed beyond it), every command in its main menu.
#include "apps/mapeditor/pictureview.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QMenu;
class QScrollArea;

namespace quoxedit {

class Program;
class TKeysWindow;

class TEditMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TEditMain(Program& program);
    QScrollArea* FieldScroll;
    PictureView* GroundImg;

    QMenu *FileMenu, *EditMenu, *ViewMenu, *FormsMenu, *SpecialsMenu, *GrpaMenu, *HelpMenu;
    QAction *NewItem, *OpenItem, *SaveItem, *SaveAsItem, *TestPlayItem, *MapNameItem, *MinimizeItem,
        *ExitItem;
    QMenu* RecentMenu; // File > Recent maps
    QAction *UndoItem, *RedoItem, *ClearItem, *CopyItem, *PasteItem, *PasteBorderItem, *CutItem;
    QAction *FillRectItem, *FloodItem, *LineItem; // the tools, on the held layers
    QAction *ZoomInItem, *ZoomOutItem, *ZoomFitItem, *ShowTagsItem;
    QAction *ShowGroundItem, *ShowBuildsItem, *ShowCoverItem, *ShowSpritesItem;
    QAction *TagEditorItem, *PaletteItem, *FillTagnumbersItem;
    QAction *BorderItem, *ChangeItem, *CircleItem, *EraseTagsItem, *FreeLTItem, *CheckMapItem;
    QAction *ChksumsItem, *PasswordsItem, *GraphicsIniItem;
    QAction* MakeLevelSetItem; // File > Make level set...
    QAction *ContentsItem, *AboutItem, *KeysItem;

    // The commands, as the menu runs them.
    void NewClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    // File > Recent maps from the program's list, newest first.
    void FillRecentMaps();
    void TestPlayClick();
    void ExitClick();
    void ChksumsClick();
    void PasswordsClick();
    void GraphicsIniClick();
    void FreeLTClick();
    void CheckMapClick();
    void FillTagnumbersClick();

    // Key handling shared with the palette window and the tag editor.
    void HandleKey(QKeyEvent* e, bool down);
    // Every command that has a short cut: the other editor windows carry them too.
    QList<QAction*> Commands() const { return commands_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QAction* Item(QMenu* menu, const QString& name, const QString& text,
                  const QKeySequence& shortcut, const std::function<void()>& run);
    void PaintOverlay(QPainter& p);
    Program& program_;
    QList<QAction*> commands_;
    bool closing_ = false;
    TKeysWindow* keysWindow_ = nullptr;

  public:
    TKeysWindow* KeysWindow() const { return keysWindow_; }
};

} // namespace quoxedit
