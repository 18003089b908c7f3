#include "apps/game/mainwindow.h"

#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "core/error.h"
#include "engine/computer.h"
#include "platform/keys.h"
#include "platform/look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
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
    QSize image(program_.surface->Width(), program_.surface->Height());
    QSize fitted = image.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void GroundView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!program_.surface) return;
    QRect target = ImageRect();
    // Whole-number enlargements stay crisp; anything else is smoothed a little.
    const QImage& image = program_.surface->Image();
    bool whole = target.width() % image.width() == 0 && target.height() % image.height() == 0;
    p.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
    p.drawImage(target, image);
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
    StepTimer->start();
}

void TQuoxelMain::StepTimerTimer() {
    if (program_.InPlayback()) {
        program_.PlaybackTick();
        return;
    }
    if (program_.InNetworkGame()) {
        program_.NetworkTick();
        return;
    }
    engine::GameState& g = program_.state.game;
    if (g.Running) {
        try {
            // Keys pressed since the last tick are queued already; the computer players press
            // theirs now.
            engine::PressComputerKeys(g);
            engine::OneGameStep(g);
        } catch (const core::IoError& e) {
            // The ninth coin's next level could not be loaded: this game ends with the message
            // and the menu comes back.
            g.Running = 0;
            g.MenuRequest = 1;
            platform::ShowIoError(this, e);
        }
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
    // Over the network a key goes to every machine and counts where it lands.
    if (program_.InNetworkGame()) {
        program_.netGame->Key(uint32_t(virtualKey));
        return;
    }
    engine::KeyDown(program_.state.game, uint32_t(virtualKey));
}

void TQuoxelMain::PadPressed(engine::PadPress press) {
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
    if (e->key() == Qt::Key_F11) {
        if (!e->isAutoRepeat()) program_.ToggleFullScreen();
        e->accept();
        return;
    }
    // Held keys repeat, as they always have: each repeat queues one more command.
    FormKeyDown(platform::VirtualKeyCode(*e));
    e->accept();
}

void TQuoxelMain::resizeEvent(QResizeEvent*) {
    GroundImg->setGeometry(rect());
    program_.ApplyShellScale();
}

void TQuoxelMain::closeEvent(QCloseEvent* e) {
    // Closing the play window from outside (the desktop's close) ends the game as Quit would,
    // so the settings are saved.
    e->ignore();
    program_.SaveSettingsAndQuit();
}

} // namespace quoxel
