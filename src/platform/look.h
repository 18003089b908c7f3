#pragma once
// The shell windows' common look: borderless black windows with three thin white frames,
// flat green bold buttons and white text.
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QLabel;

namespace core {
class IoError;
}

namespace platform {

// Black, with a white outline on the two outermost pixel rings and on the fourth ring.
void PaintItBlack(QImage& image);

// A window's full-size picture ("Image1"): holds the face the window draws on.
class FaceImage : public QWidget {
    Q_OBJECT
  public:
    explicit FaceImage(QWidget* parent);
    QImage image;
    // Draws the frame look over the whole face.
    void PaintItBlack();
    // Writes one line of text with its top-left corner at (x, y), white on black.
    void WriteText(int x, int y, const QString& text, const QFont& font, QColor colour = Qt::white);

  signals:
    void mouseMoved();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
};

// A borderless, black, always-on-top window of the shell with a fixed client size and its
// face picture filling it. `name` is the form's name (objectName).
class ShellWindow : public QWidget {
    Q_OBJECT
  public:
    ShellWindow(const QString& name, int width, int height, QWidget* parent = nullptr);
    FaceImage* Face;
    // Centres the window on the screen it will appear on.
    void CentreOnScreen();
    // Shows the window centred and raised, with the keyboard focus.
    void ShowCentred();
};

// A flat button: green bold "Arial", 11 pixels, on black.
QPushButton* FlatButton(QWidget* parent, const QString& name, const QString& text, QRect geometry);
// A black panel, lowered or raised.
QFrame* BlackPanel(QWidget* parent, const QString& name, QRect geometry, bool raised);
// White text on black in the given font.
QLabel* WhiteLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                   QRect geometry);

// A message box with an OK button, titled "QUOXEL".
void ShowMessage(QWidget* parent, const QString& text);
// A file error in a message box: the file and the system's words for the fault.
void ShowIoError(QWidget* parent, const QString& file, const QString& reason);
// The same for the core's error (its file name in the Windows code page).
void ShowIoError(QWidget* parent, const core::IoError& error);
// While a hook is set, messages go to it instead of a modal box (tests, scripted runs).
void SetMessageHook(std::function<void(const QString& text)> hook);

} // namespace platform
