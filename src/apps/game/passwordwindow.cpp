/*
 * Takes a typed password, looks it up among the game's passwords and starts the game at the level
 * it belongs to. The input mask holds the entry to digits, EntryText turns it into the fixed-width
 * text that CheckPassword compares, and the event filter passes Enter and Escape from the edit
 * field to keyPressEvent. A wrong password leads back to the menu.
 */
#include "apps/game/passwordwindow.h"

#include "apps/game/mainwindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "core/leveltables.h"
#include "platform/imagesurface.h"

#include <QKeyEvent>

namespace quoxel {

TPasswordWindow::TPasswordWindow(Program& program)
    : platform::ShellWindow("PasswordWindow", 283, 107), program_(program) {
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName("MaskEdit1");
    EditPassword->setGeometry(8, 74, 65, 19);
    EditPassword->setFrame(false);
    EditPassword->setFont(platform::ShellFont("Courier", 11));
    EditPassword->setStyleSheet("QLineEdit { background: black; color: white; border: none; }");
    // Eight positions that take only digits; an empty position shows "_".
    EditPassword->setInputMask("00000000;_");
    EditPassword->setMaxLength(8);
    // The filter sees the field's keys before the field itself does.
    EditPassword->installEventFilter(this);
    PanelButtons = platform::BlackPanel(this, "Panel1", QRect(120, 56, 153, 41), false);
    ButtonCancel =
        platform::FlatButton(PanelButtons, "ButtonCancel", "Cancel", QRect(8, 8, 65, 25));
    ButtonOK = platform::FlatButton(PanelButtons, "ButtonOK", "OK", QRect(80, 8, 65, 25));
    connect(ButtonCancel, &QPushButton::clicked, this, &TPasswordWindow::CancelClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TPasswordWindow::CheckPassword);
}

void TPasswordWindow::PasswordSelect() {
    ShowCentred();
    DrawFace();
    EditPassword->setFocus();
    // The entry holds the last level's password: typing replaces it rather than being refused
    // by a full mask.
    EditPassword->selectAll();
}

void TPasswordWindow::DrawFace() {
    Face->PaintItBlack();
    const QFont font = platform::ShellFont("Courier", 12);
    Face->WriteText(10, 6, "Please enter the password.", font);
    Face->WriteText(10, 21, "Correct password will take you", font);
    Face->WriteText(10, 36, "directly to the game.", font);
}

// The text is painted on the face rather than held by labels, so it has to be drawn again after a
// change of scale.
void TPasswordWindow::Rescaled() {
    DrawFace();
}

std::string TPasswordWindow::EntryText() const {
    // Unfilled positions are blanks: a short entry can never equal an eight-digit password.
    QString shown = EditPassword->displayText();
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    return shown.toStdString();
}

void TPasswordWindow::SetEntryText(const std::string& text) {
    EditPassword->setText(QString::fromStdString(text));
}

void TPasswordWindow::CheckPassword() {
    hide();
    engine::GameState& g = program_.state.game;
    int level = core::MatchPassword(g.Passwords, EntryText());
    // A match gives a level above 0, which must be in the game state before the menu starts the
    // game.
    if (level <= 0) {
        // Silence here left the player before a still field with no way back but Escape.
        platform::ShowMessage(program_.QuoxelMain, "Wrong password");
        if (program_.QuoxelMenu) program_.QuoxelMenu->ShowMenu();
        return;
    }
    g.Level = uint16_t(level);
    if (program_.QuoxelMenu) program_.QuoxelMenu->StartGame();
}

void TPasswordWindow::CancelClick() {
    if (program_.QuoxelMenu) program_.QuoxelMenu->ShowMenu();
    hide();
}

void TPasswordWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        CheckPassword();
    else if (e->key() == Qt::Key_Escape)
        hide(); // the menu is not shown again
    else
        e->ignore();
}

bool TPasswordWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == EditPassword && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Returning true ends these keys here, so they act once; all other keys go on to the edit
        // field.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return platform::ShellWindow::eventFilter(watched, e);
}

} // namespace quoxel
