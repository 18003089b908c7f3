#pragma once
// The password window: an eight-digit password takes the players straight to its level.
#include "platform/look.h"

#include <QLineEdit>

namespace quoxel {

class Program;

class TPasswordWindow : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TPasswordWindow(Program& program);
    QLineEdit* EditPassword;
    QFrame* PanelButtons;
    QPushButton* ButtonCancel;
    QPushButton* ButtonOK;

    // The menu's "Password" (the menu has hidden itself).
    void PasswordSelect();
    // OK and Enter: the level whose password the entry holds starts.
    void CheckPassword();
    void CancelClick();
    // The entry's text as the password check reads it: the digits typed, in place.
    std::string EntryText() const;
    void SetEntryText(const std::string& text);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void Rescaled() override;

  private:
    void DrawFace();
    Program& program_;
};

} // namespace quoxel
