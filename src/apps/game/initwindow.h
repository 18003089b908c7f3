#pragma once
// The start-up window: shows "Init ..." and each tile file while everything is loaded, the
// failed check's message when an essential file is missing.
#include "platform/look.h"

class QLabel;

namespace quoxel {

class Program;

class TInitWindow : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TInitWindow(Program& program);
    QLabel* LabelStatus;

    // Loads the level tables, tiles, coin tiles and sounds. False when start-up failed: the
    // message has been shown (label and message box) and the program is to end.
    bool Init();

  private:
    void SetLabel(const QString& text);
    Program& program_;
};

} // namespace quoxel
