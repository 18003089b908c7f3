#pragma once
// The about box of the menu's "?": who made the game, its licence, and the help.
#include "platform/look.h"

class QLabel;
class QListWidget;

namespace quoxel {

class Program;

class TAboutBox : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TAboutBox(Program& program);
    QLabel* LabelTitle;
    QListWidget* ListAbout;
    QFrame* PanelButtons;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;

    void ShowAbout();
    void CloseClick();
    void HelpClick();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    Program& program_;
};

} // namespace quoxel
