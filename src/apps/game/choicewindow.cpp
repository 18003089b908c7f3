#include "apps/game/choicewindow.h"

#include "apps/game/mainwindow.h"
#include "apps/game/program.h"
#include "platform/imagesurface.h"

#include <QKeyEvent>
#include <QLabel>

namespace quoxel {

TChoiceWindow::TChoiceWindow(Program& program)
    : platform::ShellWindow("ChoiceWindow", 283, 111), program_(program) {
    StaticText1 = platform::WhiteLabel(this, "StaticText1", "Do you really want to end the game ??",
                                       platform::ShellFont("Courier", 11), QRect(8, 24, 263, 19));
    StaticText1->setAlignment(Qt::AlignCenter);
    Panel1 = platform::BlackPanel(this, "Panel1", QRect(120, 56, 153, 41), false);
    ButtonBack = platform::FlatButton(Panel1, "ButtonBack", "Back", QRect(8, 8, 65, 25));
    ButtonQuit = platform::FlatButton(Panel1, "ButtonQuit", "Quit", QRect(80, 8, 65, 25));
    connect(ButtonBack, &QPushButton::clicked, this, &TChoiceWindow::BackClick);
    connect(ButtonQuit, &QPushButton::clicked, this, &TChoiceWindow::QuitClick);
}

void TChoiceWindow::ShowChoice() {
    ShowCentred();
}

void TChoiceWindow::BackClick() {
    engine::QuitBack(program_.state.game);
    hide();
    if (program_.QuoxelMain) program_.QuoxelMain->activateWindow();
}

void TChoiceWindow::QuitClick() {
    engine::QuitConfirm(program_.state.game);
    hide();
}

void TChoiceWindow::keyPressEvent(QKeyEvent* e) {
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
