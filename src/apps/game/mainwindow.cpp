#include "apps/game/mainwindow.h"

#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "core/error.h"
#include "engine/computer.h"
#include "engine/keys.h"
#include "engine/tick.h"
#include "platform/imagesurface.h"
#include "platform/keys.h"
#include "platform/look.h"
#include "platform/present.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace quoxel {

GroundView::GroundView(Program& program, QWidget* parent) : QWidget(parent), program_(program) {
    setObjectName("GroundImg");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

QRect GroundView::ImageRect() const {
    if (!program_.surface) return {};
    return platform::PresentedRect(QSize(program_.surface->Width(), program_.surface->Height()),
                                   size(), program_.state.Scaling);
}

void GroundView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!program_.surface) return;
    QRect target = ImageRect();
    platform::PresentImage(p, target, program_.surface->Image(), program_.state.Scaling);
    if (program_.ControlsShown()) DrawControls(p, target);
    // A network game's word over the field, never into the game's own picture.
    const QString word = program_.netWaiting.isEmpty() ? program_.netNotice : program_.netWaiting;
    if (!word.isEmpty()) {
        QFont font("Arial");
        font.setPixelSize(std::max(12, target.height() / 30));
        font.setBold(true);
        p.setFont(font);
        const QRect band(target.left(), target.top() + target.height() / 2 - font.pixelSize(),
                         target.width(), font.pixelSize() * 2);
        p.fillRect(band, QColor(0, 0, 0, 180));
        p.setPen(Qt::yellow);
        p.drawText(band, Qt::AlignCenter, word);
    }
}

void GroundView::DrawControls(QPainter& p, QRect target) {
    const QStringList lines = program_.ControlsLines();
    // A 30th of the field high, smaller when the widest line would not fit.
    QFont font = platform::ShellFont("Courier New", std::max(8, target.height() / 30), true);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
    if (widest > target.width() * 9 / 10)
        font.setPixelSize(std::max(6, font.pixelSize() * target.width() * 9 / 10 / widest));
    const QFontMetrics fm(font);
    widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int step = fm.height() * 5 / 4;
    const QRect panel(target.center().x() - widest / 2 - step,
                      target.center().y() - step * int(lines.size()) / 2 - step, widest + 2 * step,
                      step * int(lines.size()) + 2 * step);
    p.fillRect(panel, QColor(0, 0, 0, 210));
    p.setPen(QPen(Qt::white, std::max(1, target.height() / 600)));
    p.drawRect(panel.adjusted(0, 0, -1, -1));
    p.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        // The title in the title strip's red, the players' lines white, the game keys silver.
        p.setPen(i == 0                    ? QColor(221, 0, 0)
                 : i <= engine::MaxPlayers ? QColor(Qt::white)
                                           : QColor(192, 192, 192));
        p.drawText(panel.left() + step, panel.top() + step + i * step + fm.ascent(), lines[i]);
    }
}

void GroundView::mousePressEvent(QMouseEvent* e) {
    // The controls shown from the menu close with a click.
    if (program_.ControlsFromMenu()) program_.HideControls();
    QWidget::mousePressEvent(e);
}

void GroundView::mouseMoveEvent(QMouseEvent* e) {
    if (auto* main = qobject_cast<TQuoxelMain*>(window())) main->GroundImgMouseMove();
    QWidget::mouseMoveEvent(e);
}

TQuoxelMain::TQuoxelMain(Program& program)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), program_(program) {
    setObjectName("QuoxelMain");
    setWindowTitle("QUOXEL");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    GroundImg = new GroundView(program, this);
    StepTimer = new QTimer(this);
    StepTimer->setObjectName("Timer1");
    StepTimer->setInterval(50);
    connect(StepTimer, &QTimer::timeout, this, &TQuoxelMain::StepTimerTimer);
    ButtonDrop = platform::FlatButton(this, "ButtonDrop", "Drop", QRect(0, 0, 120, 25));
    ButtonLeave = platform::FlatButton(this, "ButtonLeave", "Leave", QRect(0, 0, 80, 25));
    for (QPushButton* b : {ButtonDrop, ButtonLeave}) {
        // The keys stay with the game: a click is the only way to press these.
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }
    connect(ButtonDrop, &QPushButton::clicked, this, [this] { program_.DropAwaitedMachine(); });
    connect(ButtonLeave, &QPushButton::clicked, this, [this] { program_.LeaveNetworkGame(); });
    StepTimer->start();
}

void TQuoxelMain::ShowStallButtons(bool leave, const QString& drop) {
    if (!drop.isEmpty()) ButtonDrop->setText("Drop " + drop);
    ButtonDrop->setVisible(leave && !drop.isEmpty());
    ButtonLeave->setVisible(leave);
    PlaceStallButtons();
}

void TQuoxelMain::PlaceStallButtons() {
    // Just under the banner, which lies across the middle of the field.
    const QRect field = GroundImg->ImageRect().translated(GroundImg->pos());
    const int below = field.top() + field.height() / 2 + std::max(12, field.height() / 30) + 8;
    ButtonDrop->adjustSize();
    ButtonDrop->resize(std::max(120, ButtonDrop->width() + 16), 25);
    const int gap = 12;
    const int width =
        (ButtonDrop->isVisible() ? ButtonDrop->width() + gap : 0) + ButtonLeave->width();
    // Inside the window, however small it is.
    int x = std::max(0, field.center().x() - width / 2);
    const int top = std::clamp(below, 0, std::max(0, height() - 25));
    if (ButtonDrop->isVisible()) {
        ButtonDrop->move(x, top);
        x += ButtonDrop->width() + gap;
    }
    ButtonLeave->move(x, top);
    ButtonDrop->raise();
    ButtonLeave->raise();
}

void TQuoxelMain::StepTimerTimer() {
    // A replay and a network game take their keys their own way: nothing queued here is theirs.
    if (program_.InPlayback() || program_.InNetworkGame()) program_.state.Presses.clear();
    if (program_.InPlayback()) {
        program_.PlaybackTick();
        return;
    }
    if (program_.InNetworkGame()) {
        program_.NetworkTick();
        return;
    }
    engine::GameState& g = program_.state.game;
    engine::TickInput input;
    input.presses.swap(program_.state.Presses);
    // A stopped game still takes its queued presses (OK, Pause, Back); with none it stays as
    // it is, not a pixel changed.
    if (g.Running || !input.presses.empty()) {
        const bool pressed = !input.presses.empty();
        try {
            // The computer players press their keys after the queued ones.
            engine::TickAndCarryOut(g, input);
        } catch (const core::IoError& e) {
            // The ninth coin's next level could not be loaded: this game ends with the message
            // and the menu comes back.
            g.Running = 0;
            g.MenuRequest = 1;
            platform::ShowIoError(this, e);
        }
        // Pause writes "Game paused" (or wipes it) without a step, and a paused game flips
        // nothing: the window shows the surface as it now is.
        if (pressed) GroundImg->update();
    }
    if (g.MenuRequest) {
        g.MenuRequest = 0;
        if (program_.InTestPlay()) {
            program_.EndTestPlay();
            return;
        }
        // A new high score is announced first; the menu follows when it closes.
        if (program_.EnterGameScores()) return;
        if (program_.QuoxelMenu) program_.QuoxelMenu->ShowMenu();
    }
}

void TQuoxelMain::FormKeyDown(int virtualKey) {
    if (virtualKey <= 0) return;
    // A replay steers itself: the keys only pause, step and end it.
    if (program_.InPlayback()) {
        program_.PlaybackKey(virtualKey);
        return;
    }
    // A message window or the quit confirmation above the field decides how the game goes on:
    // the play window (which keeps the keys where no window manager moves the focus) passes
    // it Enter and Escape, its own keys, and drops the rest.
    if (program_.InfoWindow && program_.InfoWindow->isVisible()) {
        if (virtualKey == int(engine::keys::Enter) || virtualKey == int(engine::keys::Escape))
            program_.InfoWindow->CloseMessage();
        return;
    }
    if (program_.ChoiceWindow && program_.ChoiceWindow->isVisible()) {
        if (virtualKey == int(engine::keys::Escape)) program_.ChoiceWindow->BackClick();
        if (virtualKey == int(engine::keys::Enter)) program_.ChoiceWindow->QuitClick();
        return;
    }
    // Over the network a key goes to every machine and counts where it lands.
    if (program_.InNetworkGame()) {
        program_.netGame->Key(uint32_t(virtualKey));
        return;
    }
    program_.Press({engine::TickPress::Kind::Key, uint32_t(virtualKey)});
}

bool TQuoxelMain::EndSlideshow() {
    if (!program_.QuoxelMenu || !program_.QuoxelMenu->InSlideshow()) return false;
    program_.QuoxelMenu->ShowMenu();
    return true;
}

void TQuoxelMain::PadPressed(engine::PadPress press) {
    if (EndSlideshow()) return;
    // The shell's windows stay on top of this one and take the keys while shown: a pad must not
    // pause or steer a game behind the menu or a message either.
    if (!isVisible()) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) return;
    FormKeyDown(int(engine::PadKeyCode(program_.state.game, press)));
}

void TQuoxelMain::GroundImgMouseMove() {
    // Only an idle count still below the slideshow's start is reset: a running slideshow
    // goes on under the mouse.
    if (program_.state.IdleCount <= AppState::SlideDelay) program_.state.IdleCount = 0;
}

QSize TQuoxelMain::WindowedSize(QSize surface, QSize room) {
    if (surface.isEmpty()) return room;
    // Nine tenths of the room leave space for the frame and the desktop's panels.
    const int factor = std::max(1, std::min(room.width() * 9 / 10 / surface.width(),
                                            room.height() * 9 / 10 / surface.height()));
    return surface * factor;
}

void TQuoxelMain::ShowPlayWindow() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const bool full = program_.state.FullScreen;
    const bool wasShown = isVisible();
    QWidget* active = QApplication::activeWindow();
    const Qt::WindowFlags flags = full ? Qt::Window | Qt::FramelessWindowHint : Qt::Window;
    if (windowFlags() != flags) setWindowFlags(flags); // hides the window
    if (full) {
        if (screen) setGeometry(screen->geometry());
        setWindowState(Qt::WindowFullScreen);
    } else {
        setWindowState(Qt::WindowNoState);
        if (screen && program_.surface) {
            const QRect room = screen->availableGeometry();
            resize(WindowedSize(QSize(program_.surface->Width(), program_.surface->Height()),
                                room.size()));
            move(room.center() - QPoint(width() / 2, height() / 2));
        }
    }
    show();
    // Shell windows that were up stay above the play window.
    if (wasShown)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && !w->isMinimized()) w->raise();
    if (active && active != this) active->activateWindow();
}

void TQuoxelMain::keyPressEvent(QKeyEvent* e) {
    // Nothing else was listening while slides ran: Escape asked to end a game not running.
    if (EndSlideshow()) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F11) {
        if (!e->isAutoRepeat()) program_.ToggleFullScreen();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F1 || program_.ControlsFromMenu()) {
        // Shown from the menu the controls take every key; F1, Escape and Enter close them.
        const bool closing = e->key() == Qt::Key_F1 || e->key() == Qt::Key_Escape ||
                             e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (!e->isAutoRepeat() && closing) {
            if (program_.ControlsShown())
                program_.HideControls();
            else
                program_.ShowControls(false);
        }
        e->accept();
        return;
    }
    // A held key is one press: its repeats would fill the steering queue, and every turn
    // pressed after them would come that many steps late. Only a replay's keys (Right steps
    // while paused) may be held to repeat.
    if (e->isAutoRepeat() && !program_.InPlayback()) {
        e->accept();
        return;
    }
    FormKeyDown(platform::VirtualKeyCode(*e));
    e->accept();
}

void TQuoxelMain::mousePressEvent(QMouseEvent* e) {
    if (EndSlideshow()) {
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void TQuoxelMain::resizeEvent(QResizeEvent*) {
    GroundImg->setGeometry(rect());
    PlaceStallButtons();
    program_.ApplyShellScale();
}

void TQuoxelMain::closeEvent(QCloseEvent* e) {
    // Closing the play window from outside (the desktop's close) ends the game as Quit would,
    // so the settings are saved.
    e->ignore();
    program_.SaveSettingsAndQuit();
}

} // namespace quoxel
