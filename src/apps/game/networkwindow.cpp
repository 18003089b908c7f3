/*
 * Turns the choices of a small form into an open session, then redraws the lobby from that session
 * until a game starts. ConnectClick opens the session through Program and starts LobbyTimer; each
 * timeout services the session, takes its notices and has ShowLobby bring the controls in line. A
 * host leaves by StartClick, a joiner when LobbyTimerTimer sees the phase turn to Playing; both
 * stop the timer and hide the window before BeginNetworkGame. Program owns the session and
 * CloseNetwork destroys it, so no pointer to it is kept between calls.
 */
#include "apps/game/networkwindow.h"

#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "net/session.h"
#include "platform/codepage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace quoxel {

namespace {

QString SettingsText(const net::GameSettings& s) {
    static const char* const names[6] = {"", "Easiest", "Easy", "Moderate", "Difficult", "Inhuman"};
    // The remainder keeps the index inside the six names whatever number the settings carry: 2
    // gives "Easy", 7 gives "Easiest" again. Level 3 at difficulty 2 with fight and sounds set
    // reads "Level 3, Easy, Fight, Sounds".
    QString t = QString("Level %1, %2").arg(s.level).arg(names[s.difficulty % 6]);
    if (!s.setFile.empty()) t += ", " + platform::FromCodePage(s.setTitle);
    if (s.fight) t += ", Fight";
    if (s.ilmatch) t += ", ILmatch";
    if (s.trainer) t += ", Trainer";
    t += s.sounds ? ", Sounds" : ", no sounds";
    return t;
}

// White text on black; the radio buttons' circles white, so that both show.
void WhiteText(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

} // namespace

TNetworkWindow::TNetworkWindow(Program& program)
    : platform::ShellWindow("NetworkWindow", 361, 289), program_(program) {
    const QFont font = platform::ShellFont("MS Sans Serif", 11);
    HostButton = new QRadioButton("Host", this);
    HostButton->setObjectName("HostButton");
    HostButton->setGeometry(16, 16, 60, 18);
    JoinButton = new QRadioButton("Join", this);
    JoinButton->setObjectName("JoinButton");
    JoinButton->setGeometry(80, 16, 60, 18);
    for (QRadioButton* r : {HostButton, JoinButton}) {
        r->setFont(font);
        WhiteText(r);
    }
    HostButton->setChecked(true);
    AddressEdit = new QLineEdit(this);
    AddressEdit->setObjectName("AddressEdit");
    AddressEdit->setPlaceholderText("address of the host");
    AddressEdit->setGeometry(16, 40, 177, 21);
    // Matches Host being chosen at the start; from then on the toggled connection and ShowLobby
    // switch it.
    AddressEdit->setEnabled(false);
    PortSpin = new QSpinBox(this);
    PortSpin->setObjectName("PortSpin");
    PortSpin->setRange(1, 65535);
    PortSpin->setValue(net::DefaultPort);
    PortSpin->setGeometry(200, 40, 73, 21);
    ButtonConnect = platform::FlatButton(this, "ButtonConnect", "Connect", QRect(280, 38, 65, 25));
    // The boxes stand out from the black face, also when greyed.
    for (QWidget* box : std::initializer_list<QWidget*>{AddressEdit, PortSpin})
        box->setStyleSheet("QLineEdit, QSpinBox { background: white; color: black; }"
                           "QLineEdit:disabled, QSpinBox:disabled { background: #606060; }");
    MachineList = new QListWidget(this);
    MachineList->setObjectName("MachineList");
    MachineList->setGeometry(16, 72, 329, 113);
    // The list is there to be read, so it takes no keyboard focus from the fields.
    MachineList->setFocusPolicy(Qt::NoFocus);
    LabelSettings = platform::WhiteLabel(this, "LabelSettings", "", font, QRect(16, 192, 329, 16));
    LabelStatus = platform::WhiteLabel(this, "LabelStatus", "", font, QRect(16, 212, 329, 32));
    LabelStatus->setWordWrap(true);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName("PasswordEdit");
    PasswordEdit->setPlaceholderText("password of a level");
    PasswordEdit->setMaxLength(8);
    PasswordEdit->setGeometry(16, 254, 177, 21);
    PasswordEdit->setStyleSheet("QLineEdit { background: white; color: black; }"
                                "QLineEdit:disabled { background: #606060; }");
    ButtonStart = platform::FlatButton(this, "ButtonStart", "Start", QRect(208, 252, 65, 25));
    ButtonClose = platform::FlatButton(this, "ButtonClose", "Close", QRect(280, 252, 65, 25));
    LobbyTimer = new QTimer(this);
    LobbyTimer->setObjectName("LobbyTimer");
    // Runs only while a session is in its lobby: ConnectClick starts it, and it then services the
    // session about fifty times a second.
    LobbyTimer->setInterval(20);
    // The two radio buttons share a parent and so exclude each other: Join's signal alone reports
    // both changes. The connections come after all controls exist, because ShowLobby touches
    // nearly all of them.
    connect(JoinButton, &QRadioButton::toggled, AddressEdit, &QLineEdit::setEnabled);
    connect(JoinButton, &QRadioButton::toggled, this, [this] { ShowLobby(); });
    connect(ButtonConnect, &QPushButton::clicked, this, &TNetworkWindow::ConnectClick);
    connect(ButtonStart, &QPushButton::clicked, this, &TNetworkWindow::StartClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TNetworkWindow::CloseClick);
    connect(LobbyTimer, &QTimer::timeout, this, &TNetworkWindow::LobbyTimerTimer);
}

void TNetworkWindow::ShowNetwork() {
    ShowLobby();
    ShowCentred();
}

void TNetworkWindow::ConnectClick() {
    if (program_.netSession) return;
    const bool host = HostButton->isChecked();
    // OpenNetwork has already told the player what went wrong when it returns false; the form
    // stays as it was for another try.
    if (!program_.OpenNetwork(host, AddressEdit->text().trimmed(), PortSpin->value())) return;
    LobbyTimer->start();
    ShowLobby();
}

void TNetworkWindow::StartClick() {
    net::Session* s = program_.netSession.get();
    if (!s || !s->IsHost() || s->phase() != net::Phase::Lobby) return;
    // The settings are read afresh here, so a password typed since the last timeout still counts.
    s->StartGame(program_.MenuNetworkSettings(), program_.netInputDelay, program_.netLockstep);
    // From here NetworkTick services the session, so the lobby's timer must not take its notices
    // too. The window hides first because a failed start brings the menu back from within
    // BeginNetworkGame.
    LobbyTimer->stop();
    hide();
    program_.BeginNetworkGame();
}

void TNetworkWindow::CloseClick() {
    LobbyTimer->stop();
    if (program_.netSession && program_.netSession->phase() == net::Phase::Connecting) {
        // Cancel: the address may be typed again.
        program_.CloseNetwork();
        // ShowLobby leaves the status alone when no session is open, so "Connecting..." would
        // otherwise stay.
        LabelStatus->clear();
        ShowLobby();
        return;
    }
    program_.CloseNetwork();
    hide();
    if (program_.QuoxelMenu) program_.QuoxelMenu->ShowMenu();
}

void TNetworkWindow::LobbyTimerTimer() {
    net::Session* s = program_.netSession.get();
    if (!s) {
        LobbyTimer->stop();
        return;
    }
    s->Service(0);
    // The password field can change the level at any moment, so the host's settings are handed
    // over again on each timeout. An unknown password counts as level 1 here, but ShowLobby keeps
    // Start disabled for it.
    if (s->IsHost()) s->SetSettings(program_.MenuNetworkSettings());
    for (const std::string& n : s->TakeNotices())
        LabelStatus->setText(QString::fromStdString(n));
    if (s->phase() == net::Phase::Ended) {
        LobbyTimer->stop();
        // The message is copied out before CloseNetwork, which destroys the session that s points
        // to; s must not be used after that.
        const QString why = QString::fromStdString(s->EndMessage());
        program_.CloseNetwork();
        ShowLobby();
        LabelStatus->setText(why);
        return;
    }
    // The host never starts from here: its StartClick has stopped the timer already.
    if (!s->IsHost() && s->phase() == net::Phase::Playing) {
        LobbyTimer->stop();
        hide();
        program_.BeginNetworkGame();
        return;
    }
    ShowLobby();
}

void TNetworkWindow::ShowLobby() {
    const net::Session* s = program_.netSession.get();
    const bool open = s != nullptr;
    for (QWidget* w :
         std::initializer_list<QWidget*>{HostButton, JoinButton, PortSpin, ButtonConnect})
        w->setEnabled(!open);
    // The address can be typed only by a joiner that has no session yet.
    AddressEdit->setEnabled(!open && JoinButton->isChecked());
    // Without a session the host's controls show but Start is disabled; a joiner loses them once
    // its session is open.
    ButtonStart->setVisible(!open || s->IsHost());
    PasswordEdit->setVisible(!open || s->IsHost());
    PasswordEdit->setEnabled(HostButton->isChecked() || (open && s->IsHost()));
    // A password no level has starts nothing.
    const bool known = PasswordEdit->text().trimmed().isEmpty() || program_.PasswordLevel() > 0;
    ButtonStart->setEnabled(open && s->IsHost() && s->phase() == net::Phase::Lobby && known);
    QStringList rows;
    if (open) {
        for (const net::Machine& m : s->Machines()) {
            QStringList players;
            // Slots count from 1. A host with two players reads "pc (host): 1 Red, 2 Blue (CPU)";
            // another machine's row ends with its round trip, such as ", 40 ms".
            for (int n = 1; n <= net::MaxSlots; ++n) {
                const net::Slot& slot = s->Slots()[size_t(n)];
                if (slot.owner != m.id) continue;
                players << QString("%1 %2%3")
                               .arg(n)
                               .arg(platform::FromCodePage(slot.name))
                               .arg(slot.computer ? " (CPU)" : "");
            }
            QString row = platform::FromCodePage(m.name) + (m.id == 1 ? " (host)" : "") + ": " +
                          (players.isEmpty() ? QString("no players") : players.join(", "));
            if (m.id != 1) row += QString(", %1 ms").arg(m.rtt);
            rows << row;
        }
        // Nothing is known of the host's settings before its lobby arrives.
        const bool connecting = s->phase() == net::Phase::Connecting;
        LabelSettings->setText(connecting ? QString()
                               : known    ? SettingsText(s->Settings())
                                          : QString("No level has this password."));
        // Outside the connecting phase a text already there stays, so a notice from
        // LobbyTimerTimer is not wiped by the refresh that follows it.
        if (LabelStatus->text().isEmpty() || s->phase() == net::Phase::Connecting)
            LabelStatus->setText(
                s->phase() == net::Phase::Connecting ? "Connecting..."
                : s->IsHost()
                    ? QString("Waiting for machines on port %1 (UDP).").arg(PortSpin->value())
                    : QString("Waiting for the host to start."));
    } else {
        LabelSettings->clear();
    }
    ButtonClose->setText(open && s->phase() == net::Phase::Connecting ? "Cancel" : "Close");
    QStringList shown;
    for (int i = 0; i < MachineList->count(); ++i)
        shown << MachineList->item(i)->text();
    // The list is refilled only when a row has changed; otherwise each timeout would clear and
    // rebuild it.
    if (shown != rows) {
        MachineList->clear();
        MachineList->addItems(rows);
    }
}

void TNetworkWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape follows the button: it cancels an attempt to connect, and otherwise closes the
        // session and returns to the menu.
        CloseClick();
        return;
    }
    ShellWindow::keyPressEvent(e);
}

} // namespace quoxel
