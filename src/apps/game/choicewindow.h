#pragma once
// The quit confirmation of the play window's Escape key: "Back" (or Escape) goes on playing,
// "Quit" (or Enter) returns to the menu.
#include "platform/look.h"

class QLabel;

namespace quoxel {

class Program;

class TChoiceWindow : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TChoiceWindow(Program& program);
    QLabel* LabelQuestion;
    QFrame* PanelButtons;
    QPushButton* ButtonBack;
    QPushButton* ButtonQuit;

    void ShowChoice();
    void BackClick();
    void QuitClick();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The question is fitted to its box again at the new size.
    void Rescaled() override;

  private:
    Program& program_;
};

} // namespace quoxel
