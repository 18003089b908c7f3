#pragma once
// The menu's "Network...": host a game on a port or join one at an address, then the lobby
// (each machine with its players and round trip, the host's settings) until the host starts.
// The session itself lives in the Program; this window only shows it and passes the clicks on.
#include "platform/look.h"

#include <QTimer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quoxel {

class Program;

class TNetworkWindow : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TNetworkWindow(Program& program);

    QRadioButton* HostButton; // "Host"
    QRadioButton* JoinButton; // "Join"
    QLineEdit* AddressEdit;
    QSpinBox* PortSpin;
    QPushButton* ButtonConnect; // "Connect": hosts or joins, as chosen
    QListWidget* MachineList;
    QLabel* LabelSettings;
    QLabel* LabelStatus;
    // The host's: a level's password starts the game (and its level set) there, as the
    // Password window does at one keyboard; empty: level 1.
    QLineEdit* PasswordEdit;
    QPushButton* ButtonStart; // the host's "Start"
    QPushButton* ButtonClose; // "Close" (or "Cancel" while connecting): back to the menu
    QTimer* LobbyTimer;

    // Shows the window with no session open.
    void ShowNetwork();
    void ConnectClick();
    void StartClick();
    void CloseClick();
    // Services the lobby and shows it; the game begins here when the host starts it.
    void LobbyTimerTimer();

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void ShowLobby();
    Program& program_;
};

} // namespace quoxel
