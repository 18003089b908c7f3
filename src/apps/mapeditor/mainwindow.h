#pragma once
// The main window "EditMain": borderless and maximised, its whole client area the picture
// GroundImg, every command in its main menu.
#include "apps/mapeditor/pictureview.h"

#include <QMainWindow>

class QAction;
class QMenu;

namespace quoxedit {

class Program;

class TEditMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TEditMain(Program& program);
    PictureView* GroundImg;

    QMenu *FileMenu, *EditMenu, *ViewMenu, *FormsMenu, *SpecialsMenu, *GrpaMenu, *HelpMenu;
    QAction *NewItem, *OpenItem, *SaveItem, *TestPlayItem, *MapNameItem, *MinimizeItem, *ExitItem;
    QAction *UndoItem, *RedoItem, *ClearItem, *CopyItem, *PasteItem, *PasteBorderItem;
    QAction *ZoomInItem, *ZoomOutItem;
    QAction *TagEditorItem, *PaletteItem, *FillTagnumbersItem;
    QAction *BorderItem, *ChangeItem, *CircleItem, *EraseTagsItem, *FreeLTItem, *CheckMapItem;
    QAction *ChksumsItem, *PasswordsItem, *GraphicsIniItem;
    QAction* MakeLevelSetItem; // File > Make level set...
    QAction *ContentsItem, *AboutItem;

    // The commands, as the menu runs them.
    void NewClick();
    void OpenClick();
    void SaveClick();
    void TestPlayClick();
    void ExitClick();
    void ChksumsClick();
    void PasswordsClick();
    void GraphicsIniClick();
    void FreeLTClick();
    void CheckMapClick();
    void FillTagnumbersClick();

    // Key handling shared with the palette window.
    void HandleKey(QKeyEvent* e, bool down);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    QAction* Item(QMenu* menu, const QString& name, const QString& text,
                  const QKeySequence& shortcut, const std::function<void()>& run);
    Program& program_;
    bool closing_ = false;
};

} // namespace quoxedit
