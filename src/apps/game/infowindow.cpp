#include "apps/game/infowindow.h"

#include "apps/game/mainwindow.h"
#include "apps/game/program.h"
#include "engine/scores.h"
#include "platform/codepage.h"
#include "platform/imagesurface.h"
#include "platform/keys.h"

#include <QKeyEvent>
#include <QLabel>

namespace quoxel {

TInfoWindow::TInfoWindow(Program& program)
    : platform::ShellWindow("InfoWindow", 283, 98), program_(program) {
    QFont bold = platform::ShellFont("Courier New", 12, true);
    LabelMapNumber = platform::WhiteLabel(this, "Label2", "Map num", bold, QRect(8, 18, 120, 16));
    LabelPassword = platform::WhiteLabel(this, "Label1", "Password", bold, QRect(8, 42, 120, 16));
    LabelPassword->hide();
    LabelMapNumber->hide();
    PanelButtons = platform::BlackPanel(this, "Panel1", QRect(192, 48, 81, 41), false);
    ButtonOK = platform::FlatButton(PanelButtons, "Button1", "OK", QRect(8, 8, 65, 25));
    connect(ButtonOK, &QPushButton::clicked, this, &TInfoWindow::CloseMessage);
}

void TInfoWindow::ShowMessage(const engine::InfoMessage& message) {
    // Stored first, because DrawMessage, Rescaled and CloseMessage read message_ and not the
    // argument.
    message_ = message;
    LabelPassword->hide();
    LabelMapNumber->hide();
    ShowCentred();
    DrawMessage();
}

void TInfoWindow::DrawMessage() {
    Face->PaintItBlack();
    const QFont font = platform::ShellFont("Courier New", 12);
    // The menu's default names already say "Player": the victory line does not say it twice.
    const bool victory = message_.method == "ShowVictorious";
    for (const auto& line : message_.lines)
        Face->WriteText(
            10, line.y,
            platform::FromCodePage(victory ? engine::WithoutDoubledPlayer(line.text) : line.text),
            font);
}

void TInfoWindow::Rescaled() {
    DrawMessage();
}

void TInfoWindow::CloseMessage() {
    if (program_.InPlayback()) return; // the replay closes it as it was closed
    // Over the network the OK goes to every machine; the window closes as it lands.
    if (program_.InNetworkGame()) return program_.netGame->InfoOk();
    // It goes at once, so a second Enter cannot answer it twice; the game goes on at the
    // next tick, as the answer lands.
    hide();
    program_.Press({engine::TickPress::Kind::InfoOk});
    // The play window takes the keys again.
    if (program_.QuoxelMain) program_.QuoxelMain->activateWindow();
}

void TInfoWindow::keyPressEvent(QKeyEvent* e) {
    // In playback even Enter and Escape go to the replay's key handling.
    if (program_.InPlayback()) {
        program_.PlaybackKey(platform::VirtualKeyCode(*e));
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        CloseMessage();
        return;
    }
    e->ignore();
}

} // namespace quoxel
