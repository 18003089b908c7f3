/*
 * Builds the box once in the constructor; after that it is only shown and hidden. Close brings the
 * menu back and hides the box, while Help leaves the box open and hands over to the program. The
 * box also hides itself when another window of the program, other than a dialog, becomes active.
 */
#include "apps/game/aboutbox.h"

#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "platform/icon.h"
#include "platform/imagesurface.h"
#include "quox_version.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <string>

namespace quoxel {

TAboutBox::TAboutBox(Program& program)
    : platform::ShellWindow("AboutBox", 298, 267), program_(program) {
    LabelTitle =
        platform::WhiteLabel(this, "StaticText1", "ABOUT QUOXEL",
                             platform::ShellFont("Courier", 20, true), QRect(80, 16, 148, 27));
    auto* icon = new QLabel(this);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(platform::ProgramIcon("org.quoxel.Quoxel").pixmap(32, 32));
    icon->setGeometry(24, 12, 32, 32);
    ListAbout = new QListWidget(this);
    ListAbout->setObjectName("ListBox1");
    ListAbout->setGeometry(16, 48, 265, 153);
    ListAbout->setFont(platform::ShellFont("Courier", 11));
    ListAbout->setFocusPolicy(Qt::NoFocus);
    // At the size built here, ten rows of 14 px take 140 of the list's 153 px, so the text fits
    // without scroll bars; an eleventh row would need 154 px and be cut.
    ListAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListAbout->setStyleSheet("QListWidget { background: black; color: white; border: 1px solid "
                             "#606060; } QListWidget::item { height: 14px; }");
    // The array below keeps a pointer into this string, so it must live until the loop has copied
    // the lines into QStrings.
    const std::string version = std::string("Version ") + QUOX_VERSION;
    const char* lines[] = {
        "QUOXEL - a worm game for one",
        "to four players at one keyboard.",
        version.c_str(),
        "",
        "Made by the Quoxel developers.",
        "Contact: quoxel@example.org",
        "",
        "Free software under the terms",
        "of the MIT licence; it comes",
        "without any warranty.",
    };
    for (const char* line : lines)
        ListAbout->addItem(QString::fromLatin1(line));
    PanelButtons = platform::BlackPanel(this, "Panel1", QRect(68, 208, 153, 41), false);
    ButtonClose = platform::FlatButton(PanelButtons, "ButtonClose", "Close", QRect(8, 8, 65, 25));
    ButtonHelp = platform::FlatButton(PanelButtons, "ButtonHelp", "Help !!", QRect(80, 8, 65, 25));
    connect(ButtonClose, &QPushButton::clicked, this, &TAboutBox::CloseClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TAboutBox::HelpClick);
}

void TAboutBox::ShowAbout() {
    ShowCentred();
}

void TAboutBox::CloseClick() {
    // If showing the menu activates it, changeEvent may already have hidden the box; the second
    // hide then does nothing.
    if (program_.QuoxelMenu) program_.QuoxelMenu->ShowMenu();
    hide();
}

void TAboutBox::HelpClick() {
    program_.OpenHelp();
}

void TAboutBox::changeEvent(QEvent* e) {
    // Another of the program's windows took over: the box goes, the menu stays hidden. A
    // message box of its own (the help could not be opened) is no such window.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        // This is null when no window of the program is active, as after a switch to another
        // application; the box then stays up.
        QWidget* active = QApplication::activeWindow();
        if (active && active != this && !qobject_cast<QDialog*>(active)) hide();
    }
    platform::ShellWindow::changeEvent(e);
}

} // namespace quoxel
