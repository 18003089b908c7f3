#include "apps/game/choicewindow.h"

#include "apps/game/mainwindow.h"
#include "apps/game/program.h"
#include "platform/imagesurface.h"
#include "platform/keys.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <cmath>

namespace quoxel {

namespace {

// The stand-in for Courier sets the question a few pixels wider than its box at 12 px. Rather
// than a smaller size, the letters move closer by whole tenths of a pixel until it fits.
QFont FittedFont(QFont font, const QString& text, int width) {
    const qreal excess = QFontMetricsF(font).horizontalAdvance(text) - width;
    // The excess is spread over the letters and rounded up to a tenth, so that the text fits: 14.5
    // px too much over 37 letters is 3.92 tenths, rounded to 0.4 px each, which takes off 14.8 px.
    // The empty check avoids a division by zero.
    if (excess > 0 && !text.isEmpty())
        font.setLetterSpacing(QFont::AbsoluteSpacing, -std::ceil(excess * 10 / text.size()) / 10);
    return font;
}

} // namespace

TChoiceWindow::TChoiceWindow(Program& program)
    : platform::ShellWindow("ChoiceWindow", 283, 111), program_(program) {
    const QString question = "Do you really want to end the game ??";
    const QRect box(8, 24, 263, 19);
    LabelQuestion = platform::WhiteLabel(this, "StaticText1", question, QFont(), box);
    // The label was made with a default font; this sets the real one, so LabelQuestion must exist
    // by now.
    Rescaled();
    LabelQuestion->setAlignment(Qt::AlignCenter);
    PanelButtons = platform::BlackPanel(this, "Panel1", QRect(120, 56, 153, 41), false);
    ButtonBack = platform::FlatButton(PanelButtons, "ButtonBack", "Back", QRect(8, 8, 65, 25));
    ButtonQuit = platform::FlatButton(PanelButtons, "ButtonQuit", "Quit", QRect(80, 8, 65, 25));
    connect(ButtonBack, &QPushButton::clicked, this, &TChoiceWindow::BackClick);
    connect(ButtonQuit, &QPushButton::clicked, this, &TChoiceWindow::QuitClick);
}

void TChoiceWindow::Rescaled() {
    LabelQuestion->setFont(FittedFont(platform::ShellFont("Courier", 12 * Scale()),
                                      LabelQuestion->text(), LabelQuestion->width()));
}

void TChoiceWindow::ShowChoice() {
    ShowCentred();
}

void TChoiceWindow::BackClick() {
    if (program_.InPlayback()) return; // the replay answers as it was answered
    if (program_.InNetworkGame()) return program_.netGame->QuitBack();
    program_.Press({engine::TickPress::Kind::QuitBack});
    hide();
    if (program_.QuoxelMain) program_.QuoxelMain->activateWindow();
}

void TChoiceWindow::QuitClick() {
    if (program_.InPlayback()) return;
    if (program_.InNetworkGame()) return program_.netGame->QuitConfirm();
    program_.Press({engine::TickPress::Kind::QuitConfirm});
    program_.state.QuitChosen = true; // the player ended it: the menu comes without results
    hide();
}

void TChoiceWindow::keyPressEvent(QKeyEvent* e) {
    if (program_.InPlayback()) {
        program_.PlaybackKey(platform::VirtualKeyCode(*e));
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        BackClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QuitClick();
        return;
    default:
        e->ignore(); // other keys do nothing
    }
}

} // namespace quoxel
