#pragma once
// The key setup: one player's four steering keys, each caught by pressing it in its box, and
// the gamepad that player has, if any.
#include "platform/look.h"

#include <QLineEdit>

class QCheckBox;
class QLabel;

namespace quoxel {

class Program;

// A box that takes whatever key goes down in it (Tab, Escape and Enter included) and shows
// its name instead of typing.
class KeyCaptureEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit KeyCaptureEdit(QWidget* parent);

  signals:
    void keyCaptured(int virtualKey);

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TKeysWindow : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TKeysWindow(Program& program);
    QLabel* LabelTitle;
    QFrame* PanelKeys;
    KeyCaptureEdit* EditUp;
    KeyCaptureEdit* EditDown;
    KeyCaptureEdit* EditLeft;
    KeyCaptureEdit* EditRight;
    QFrame* PanelButtons;
    QPushButton* ButtonCancel;
    QPushButton* ButtonOK;
    QCheckBox* CheckBoxComputer; // the computer steers this player
    // "Gamepad: <name>" or "No gamepad" for the player being set up.
    QLabel* LabelGamepad;
    // Whose keys these are: "Player 2: Ann" (the menu's name).
    QLabel* LabelPlayer;
    // Empty, or which key of the draft another player steers with too.
    QLabel* LabelWarning;

    // The menu's key picture of player n (1..4).
    void SetKeys(int n);
    // The key handlers of the four boxes: direction 0..3 = up, down, left, right. A key without
    // a code (0) is refused.
    void SetKey(int direction, int virtualKey);
    void ButtonOKClick();
    void ButtonCancelClick();
    // Shows the player's gamepad again (pads come and go while the window is open).
    void ShowGamepad();

  private:
    KeyCaptureEdit* Box(int direction) const;
    // Says which key of the draft is another player's too (a key steers every worm that has it).
    void ShowSharedKeys();
    Program& program_;
};

} // namespace quoxel
