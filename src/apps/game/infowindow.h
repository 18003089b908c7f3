#pragma once
// The message window: the level with its password, the dead players, the winner, a bad
// checksum and the resolution notice. Closing it resumes the game, returns to the menu, or both
// stay as they were, as the message's flags say.
#include "engine/shell.h"
#include "platform/look.h"

class QLabel;

namespace quoxel {

class Program;

class TInfoWindow : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TInfoWindow(Program& program);
    QLabel* LabelPassword;  // "Password", kept hidden
    QLabel* LabelMapNumber; // "Map num", kept hidden
    QFrame* PanelButtons;
    QPushButton* ButtonOK; // "OK"

    // Shows a message: hides the two labels, draws the face and writes the lines.
    void ShowMessage(const engine::InfoMessage& message);
    // OK, Enter and Escape.
    void CloseMessage();
    const engine::InfoMessage& Message() const { return message_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void Rescaled() override;

  private:
    void DrawMessage();
    Program& program_;
    engine::InfoMessage message_;
};

} // namespace quoxel
