#pragma once
// The play window: full screen and borderless, or (F11) a normal window, the drawing surface
// scaled into it with its aspect kept. Its timer steps the game; its keys and the gamepads
// steer, pause and ask to quit.
#include "engine/gamepad.h"

#include <QTimer>
#include <QWidget>

class QPushButton;
class QPainter;

namespace quoxel {

class Program;

// Presents the surface's image, scaled to fit with the aspect kept as the scaling setting says,
// black around it.
class GroundView : public QWidget {
    Q_OBJECT
  public:
    GroundView(Program& program, QWidget* parent);
    // Where the surface lies in the widget.
    QRect ImageRect() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

  private:
    // The players' and the game's keys in a dark box over the middle of the field.
    void DrawControls(QPainter& p, QRect target);
    Program& program_;
};

class TQuoxelMain : public QWidget {
    Q_OBJECT
  public:
    explicit TQuoxelMain(Program& program);
    QTimer* StepTimer;
    GroundView* GroundImg;
    // Under a network game's "Waiting for NAME..." banner: the host's "Drop NAME" and "Leave".
    QPushButton* ButtonDrop;
    QPushButton* ButtonLeave;
    // Shows the two buttons under the banner (Drop only when `drop` names a machine), or hides
    // them when `leave` is false.
    void ShowStallButtons(bool leave, const QString& drop);

    void StepTimerTimer();
    // The key handler with the key's virtual-key code (0: a key without one).
    void FormKeyDown(int virtualKey);
    // A gamepad's press, as the player's own key through FormKeyDown; only while the keyboard
    // would reach this window too (no menu or message above it).
    void PadPressed(engine::PadPress press);
    // Any key, click or pad button during the slideshow ends it: the menu comes back and the
    // press does nothing else. True when it did.
    bool EndSlideshow();
    void GroundImgMouseMove();
    // Full screen and borderless over the whole screen (also without a window manager), or a
    // framed window of the surface's size times the largest whole factor that fits the screen,
    // as AppState::FullScreen says.
    void ShowPlayWindow();
    // The size a windowed play window gets on a screen with this much room.
    static QSize WindowedSize(QSize surface, QSize room);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void PlaceStallButtons();
    Program& program_;
};

} // namespace quoxel
