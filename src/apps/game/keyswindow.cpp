/*
 * Edits one player's four steering keys and computer flag, which take effect only on OK. SetKeys
 * opens the window, notes the player in KeysPlayer and copies that player's row of Controls into
 * KeysDraft. A key pressed in a box travels by signal to SetKey, which changes the draft, the
 * box's text and the clash warning. ButtonOKClick writes the draft back to the row KeysPlayer
 * names, so SetKeys must have run first. Directions are the indices 0 to 3 for up, down, left and
 * right throughout.
 */
#include "apps/game/keyswindow.h"

#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "platform/imagesurface.h"
#include "platform/keys.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

namespace quoxel {

KeyCaptureEdit::KeyCaptureEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setFont(platform::ShellFont("Courier", 11));
    setStyleSheet("QLineEdit { background: black; color: white; border: 1px solid #808080; }"
                  "QLineEdit:focus { border-color: #00c000; }");
}

bool KeyCaptureEdit::event(QEvent* e) {
    // Tab and Backtab would otherwise move the focus before any key handler sees them.
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    // Qt asks this before it runs a shortcut. Accepting claims the key for the box, so it arrives
    // as an ordinary key press instead of setting off a shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

// QLineEdit's own handler is not called, so nothing is typed; the text changes when SetKey answers
// the signal. Accepting the event keeps the key from going on to the parent widgets.
void KeyCaptureEdit::keyPressEvent(QKeyEvent* e) {
    e->accept();
    emit keyCaptured(platform::VirtualKeyCode(*e));
}

TKeysWindow::TKeysWindow(Program& program)
    : platform::ShellWindow("KeysWindow", 248, 212), program_(program) {
    LabelTitle =
        platform::WhiteLabel(this, "StaticText1", "WORM CONTROLS",
                             platform::ShellFont("Courier", 20, true), QRect(44, 16, 160, 27));
    LabelTitle->setAlignment(Qt::AlignCenter);
    PanelKeys = platform::BlackPanel(this, "Panel2", QRect(16, 40, 217, 61), false);
    const QFont small = platform::ShellFont("Courier", 11);
    struct Place {
        const char* label;
        QRect labelRect;
        const char* box;
        QRect boxRect;
    };
    // Labels are right-aligned, their right edges just left of their boxes.
    const Place places[4] = {
        {"UP", QRect(19, 12, 18, 14), "EditUp", QRect(40, 8, 57, 21)},
        {"DOWN", QRect(117, 12, 32, 14), "EditDown", QRect(152, 8, 57, 21)},
        {"LEFT", QRect(5, 36, 32, 14), "EditLeft", QRect(40, 32, 57, 21)},
        {"RIGHT", QRect(110, 36, 39, 14), "EditRight", QRect(152, 32, 57, 21)},
    };
    // Addresses of the members, so that the loop can fill them. The order must match places and
    // Box, because d also becomes the direction passed to SetKey.
    KeyCaptureEdit** boxes[4] = {&EditUp, &EditDown, &EditLeft, &EditRight};
    for (int d = 0; d < 4; ++d) {
        QLabel* l = platform::WhiteLabel(PanelKeys, QString("Label") + places[d].label,
                                         places[d].label, small, places[d].labelRect);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new KeyCaptureEdit(PanelKeys);
        box->setObjectName(places[d].box);
        box->setGeometry(places[d].boxRect);
        // The lambda takes d by value: it runs long after the loop variable is gone.
        connect(box, &KeyCaptureEdit::keyCaptured, this, [this, d](int vk) { SetKey(d, vk); });
        *boxes[d] = box;
    }
    CheckBoxComputer = new QCheckBox("Computer", this);
    CheckBoxComputer->setObjectName("CheckBoxComputer");
    CheckBoxComputer->setFont(small);
    // White text on the black face; the indicator keeps a white box with a black mark.
    QPalette pal = CheckBoxComputer->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    CheckBoxComputer->setPalette(pal);
    // Without this the palette's Window colour would not be painted behind the check box.
    CheckBoxComputer->setAutoFillBackground(true);
    CheckBoxComputer->setGeometry(20, 114, 200, 20);
    PanelButtons = platform::BlackPanel(this, "Panel1", QRect(80, 136, 153, 41), false);
    ButtonCancel =
        platform::FlatButton(PanelButtons, "ButtonCancel", "Cancel", QRect(8, 8, 65, 25));
    ButtonOK = platform::FlatButton(PanelButtons, "ButtonOK", "OK", QRect(80, 8, 65, 25));
    // In the strip between the keys and the buttons, the only room the window has.
    LabelGamepad = platform::WhiteLabel(this, "LabelGamepad", "No gamepad",
                                        platform::ShellFont("Courier", 9), QRect(16, 101, 217, 11));
    LabelGamepad->setAlignment(Qt::AlignCenter);
    // Above the title, inside the frames.
    LabelPlayer = platform::WhiteLabel(
        this, "LabelPlayer", "", platform::ShellFont("Courier", 9, true), QRect(8, 5, 232, 11));
    LabelPlayer->setAlignment(Qt::AlignCenter);
    // Below the buttons, in the strip the window grew by.
    LabelWarning = platform::WhiteLabel(this, "LabelWarning", "", platform::ShellFont("Courier", 9),
                                        QRect(16, 180, 217, 24));
    LabelWarning->setWordWrap(true);
    LabelWarning->setAlignment(Qt::AlignCenter);
    QPalette warn = LabelWarning->palette();
    warn.setColor(QPalette::WindowText, QColor(255, 230, 0));
    LabelWarning->setPalette(warn);
    connect(ButtonCancel, &QPushButton::clicked, this, &TKeysWindow::ButtonCancelClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TKeysWindow::ButtonOKClick);
}

// Does not check its argument: direction must be 0 to 3. SetKey tests the range before it calls
// this, and the other caller loops over exactly those values.
KeyCaptureEdit* TKeysWindow::Box(int direction) const {
    KeyCaptureEdit* const boxes[4] = {EditUp, EditDown, EditLeft, EditRight};
    return boxes[direction];
}

// A number outside 1 to MaxPlayers changes nothing. Calling this while the window is already open
// replaces the draft, so keys not yet confirmed with OK are dropped.
void TKeysWindow::SetKeys(int n) {
    if (n < 1 || n > engine::MaxPlayers) return;
    ShowCentred();
    program_.state.KeysPlayer = uint8_t(n);
    program_.state.KeysDraft = program_.state.Controls[size_t(n)];
    for (int d = 0; d < 4; ++d)
        Box(d)->setText(
            QString::fromStdString(platform::KeyName(int(program_.state.KeysDraft[size_t(d)]))));
    CheckBoxComputer->setChecked(program_.state.Computer[size_t(n)] != 0);
    const QString name = program_.QuoxelMenu ? program_.QuoxelMenu->Edit_PlrName[n]->text()
                                             : QString("Player %1").arg(n);
    // The default name is not repeated: player 2 named "Player 2" gives "Player 2", while the name
    // "Ann" gives "Player 2: Ann".
    const QString title =
        name == QString("Player %1").arg(n) ? name : QString("Player %1: %2").arg(n).arg(name);
    LabelPlayer->setText(
        LabelPlayer->fontMetrics().elidedText(title, Qt::ElideRight, LabelPlayer->width()));
    // This and ShowGamepad read KeysPlayer, and this one the draft too, so both come after those
    // are set.
    ShowSharedKeys();
    ShowGamepad();
    // The first key pressed after opening goes to the up box. Tab is caught as a key, so it does
    // not lead on to the next box.
    EditUp->setFocus();
}

void TKeysWindow::ShowGamepad() {
    const QString name = program_.gamepads.PadName(program_.state.KeysPlayer);
    const QString text = name.isEmpty() ? QString("No gamepad") : "Gamepad: " + name;
    // A long name is cut short with an ellipsis rather than running over the frame.
    LabelGamepad->setText(
        LabelGamepad->fontMetrics().elidedText(text, Qt::ElideRight, LabelGamepad->width()));
    // The tooltip holds the full text, even when the label had to shorten it.
    LabelGamepad->setToolTip(text);
}

void TKeysWindow::SetKey(int direction, int virtualKey) {
    // A key known neither by its symbol nor by its place would store 0, which steers nothing:
    // the box keeps its key.
    if (direction < 0 || direction > 3 || virtualKey <= 0) return;
    // Only the draft changes here; Controls keeps the old key until OK.
    program_.state.KeysDraft[size_t(direction)] = uint32_t(virtualKey);
    Box(direction)->setText(QString::fromStdString(platform::KeyName(virtualKey)));
    ShowSharedKeys();
}

// Compares each key of the draft with the stored keys of the other players, whether or not they
// are ticked to play. It only warns: the key stays in the draft and OK accepts it.
void TKeysWindow::ShowSharedKeys() {
    const engine::ControlTable& own = program_.state.Controls;
    const int player = program_.state.KeysPlayer;
    const char* directions[4] = {"up", "down", "left", "right"};
    QStringList shared;
    for (int d = 0; d < 4; ++d) {
        const uint32_t key = program_.state.KeysDraft[size_t(d)];
        for (int m = 1; m <= engine::MaxPlayers; ++m) {
            // The player's own row still holds the keys from before the edit, so unchanged keys
            // would be reported as clashing with themselves.
            if (m == player) continue;
            for (int e = 0; e < 4; ++e) {
                if (own[size_t(m)][size_t(e)] != key) continue;
                const QString name = program_.QuoxelMenu
                                         ? program_.QuoxelMenu->Edit_PlrName[m]->text()
                                         : QString("Player %1").arg(m);
                // The three texts go in with one call, so a player name that contains "%1" is not
                // itself filled in.
                shared << QString("%1 is %2's %3 key too")
                              .arg(QString::fromStdString(platform::KeyName(int(key))), name,
                                   directions[e]);
            }
        }
    }
    // The first clash in full; more are counted.
    QString text = shared.isEmpty() ? QString() : shared.first();
    // Three clashes show the first one followed by "(and 2 more)". The first is the lowest
    // direction of the draft, then the lowest player number.
    if (shared.size() > 1) text += QString(" (and %1 more)").arg(shared.size() - 1);
    LabelWarning->setText(text);
}

void TKeysWindow::ButtonOKClick() {
    hide();
    // The keys and the computer flag are stored before the calls below: ShowComputerPlayers
    // redraws the menu's key pictures from the Computer table, and the menu's CurrentSettings
    // reads both tables.
    program_.state.Controls[program_.state.KeysPlayer] = program_.state.KeysDraft;
    program_.state.Computer[program_.state.KeysPlayer] = CheckBoxComputer->isChecked() ? 1 : 0;
    if (program_.QuoxelMenu) program_.QuoxelMenu->ShowComputerPlayers();
    program_.SettingsChanged();
}

// Nothing needs undoing, since Controls and Computer were not touched; the leftover draft is
// overwritten by the next SetKeys.
void TKeysWindow::ButtonCancelClick() {
    hide();
}

} // namespace quoxel
