#pragma once
// The shell windows' common look: borderless black windows with three thin white frames,
// flat green bold buttons and white text.
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QLabel;
class QStyle;

namespace core {
class IoError;
}

namespace platform {

// Black, with a white outline on the two outermost pixel rings and on the fourth ring; at an
// enlargement `factor` every ring is that many pixels wide.
void PaintItBlack(QImage& image, int factor = 1);

// The whole factor the shell windows are enlarged by to match the field: the field's own
// enlargement (shown size over the surface's size, the smaller of the two) rounded to the
// nearest whole number, at least 1. A 800 x 600 field on 1920 x 1080 gives 2, on 3840 x 2160 4.
int ShellScaleFor(QSize shown, QSize surface);

// A window's full-size picture ("Image1"): holds the face the window draws on.
class FaceImage : public QWidget {
    Q_OBJECT
  public:
    explicit FaceImage(QWidget* parent);
    QImage image;
    // The face's enlargement: text is written at designed places and sizes times this.
    int scale = 1;
    // Draws the frame look over the whole face.
    void PaintItBlack();
    // Writes one line of text with its top-left corner at the designed (x, y), white on black;
    // place and font size are enlarged by `scale`.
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
    // Enlarges the window by a whole factor: its size, its face, and each child's geometry,
    // font and style sheet lengths, from the designed values (remembered the first time), so
    // the factor can change any number of times. A shown window stays centred.
    void SetScale(int factor);
    int Scale() const { return scale_; }

  protected:
    // After SetScale: windows that draw on their face or fit a text by hand redo it.
    virtual void Rescaled() {}

  private:
    QSize designed_;
    int scale_ = 1;
    QStyle* indicators_ = nullptr; // a child, so it outlives the controls that use it
};

// A style that draws check boxes and radio buttons with their boxes `factor` times as large, for
// windows enlarged by a whole factor; the caller owns it.
QStyle* EnlargedIndicatorStyle(int factor);

// A flat button: green bold "Arial", 11 pixels, on black.
QPushButton* FlatButton(QWidget* parent, const QString& name, const QString& text, QRect geometry);
// A black panel, lowered or raised.
QFrame* BlackPanel(QWidget* parent, const QString& name, QRect geometry, bool raised);
// White text on black in the given font.
QLabel* WhiteLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                   QRect geometry);

// A message box with an OK button, titled "QUOXEL" unless the program has a title of its own.
// An enlarged window passes its type, so that the box is enlarged with it.
void ShowMessage(QWidget* parent, const QString& text, const QString& title = "QUOXEL",
                 const QFont* font = nullptr);
// From now on message boxes wear the shell windows' look: borderless, black with the three
// white frames, white text and a flat green OK, enlarged by `scale()` and centred on `centre`
// (the game's play window). A null `centre` gives the desktop's plain boxes again (the editors
// never set it).
void SetShellMessageLook(QWidget* centre, std::function<int()> scale);
// A file error in a message box: the file and the system's words for the fault.
void ShowIoError(QWidget* parent, const QString& file, const QString& reason,
                 const QString& title = "QUOXEL", const QFont* font = nullptr);
// The same for the core's error (its file name in the Windows code page).
void ShowIoError(QWidget* parent, const core::IoError& error);
// While a hook is set, messages go to it instead of a modal box (tests, scripted runs).
void SetMessageHook(std::function<void(const QString& text)> hook);

} // namespace platform
