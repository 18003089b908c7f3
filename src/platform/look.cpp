/*
 * Draws the black shell look: frameless windows with white rings, flat buttons, panels, labels and
 * message boxes. A ShellWindow keeps a FaceImage behind its other widgets, and SetScale enlarges
 * the window, the face and the children by a whole factor, starting each time from designed values
 * stored on the children. Messages go to a hook if one is set, else to a box in the shell look if
 * a centre widget is known, else to a plain QMessageBox. Hook and look are statics shared by the
 * whole program.
 */
#include "platform/look.h"

#include "core/error.h"
#include "platform/codepage.h"
#include "platform/imagesurface.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace platform {

// With factor 2 the white rings start 0, 2 and 6 pixels in and are 2 wide, so the first two touch
// and form one band of 4, pixels 4 and 5 stay black, and the third covers 6 and 7.
void PaintItBlack(QImage& image, int factor) {
    const int w = image.width(), h = image.height();
    const int k = std::max(1, factor);
    image.fill(Qt::black);
    QPainter p(&image);
    // Nested outlines, each k pixels wide; the third leaves one black ring between it and the
    // second.
    for (int ring : {0, 1, 3}) {
        const int inset = ring * k;
        // An image too small for a ring gets no further ones: at factor 1 a width of 6 leaves 0
        // for the third.
        if (w - 2 * inset <= 0 || h - 2 * inset <= 0) break;
        const QRect outer(inset, inset, w - 2 * inset, h - 2 * inset);
        p.fillRect(outer, Qt::white);
        // Blackens the whole inside, so the rings must be drawn from the outside in.
        p.fillRect(outer.adjusted(k, k, -k, -k), Qt::black);
    }
}

int ShellScaleFor(QSize shown, QSize surface) {
    if (surface.width() <= 0 || surface.height() <= 0) return 1;
    const double across = double(shown.width()) / surface.width();
    const double down = double(shown.height()) / surface.height();
    return std::max(1, int(std::lround(std::min(across, down))));
}

FaceImage::FaceImage(QWidget* parent) : QWidget(parent) {
    setObjectName("Image1");
    setMouseTracking(true);
    // Qt then does not clear the widget before painting, so the image has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FaceImage::PaintItBlack() {
    platform::PaintItBlack(image, scale);
    update();
}

// Position and font size are in designed units: at scale 2 a 12 pixel text for (10, 20) is drawn
// 24 pixels high at (20, 40). A font set in points has no pixel size and keeps its own.
void FaceImage::WriteText(int x, int y, const QString& text, const QFont& designed, QColor colour) {
    QFont font = designed;
    if (designed.pixelSize() > 0) font.setPixelSize(designed.pixelSize() * scale);
    x *= scale;
    y *= scale;
    QPainter p(&image);
    p.setFont(font);
    QFontMetrics fm(font);
    p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), Qt::black);
    p.setPen(colour);
    // drawText wants the baseline; adding the ascent makes y the top of the text, in line with the
    // box just cleared.
    p.drawText(x, y + fm.ascent(), text);
    update();
}

void FaceImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void FaceImage::resizeEvent(QResizeEvent*) {
    // A hidden widget gets its resize event only when shown. By then the window has already set an
    // image of the right size, and this check keeps the text written on it.
    if (image.size() == size()) return;
    image = QImage(size(), QImage::Format_RGB32);
    platform::PaintItBlack(image, scale);
}

void FaceImage::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved();
    QWidget::mouseMoveEvent(e);
}

ShellWindow::ShellWindow(const QString& name, int width, int height, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      designed_(width, height) {
    setObjectName(name);
    setFixedSize(width, height);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Button, Qt::black);
    pal.setColor(QPalette::ButtonText, QColor(0, 128, 0));
    setPalette(pal);
    setAutoFillBackground(true);
    // The face is the first child, so widgets added later lie above it.
    Face = new FaceImage(this);
    // Sized before setGeometry, so that resizeEvent finds a matching image.
    Face->image = QImage(width, height, QImage::Format_RGB32);
    Face->setGeometry(0, 0, width, height);
    Face->PaintItBlack();
}

void ShellWindow::CentreOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen the window stays where it is.
    if (!screen) return;
    QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void ShellWindow::ShowCentred() {
    CentreOnScreen();
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
}

namespace {

// Every "<n>px" of a style sheet times the factor.
QString ScaledStyle(const QString& style, int factor) {
    // Finds whole numbers only, so style sheets to be scaled need whole pixel lengths: at factor 2
    // "1.5px" would become "1.10px".
    static const QRegularExpression length(QStringLiteral("(\\d+)px"));
    QString out;
    qsizetype from = 0;
    // Copies the text between matches unchanged: at factor 2 "border: 1px solid #404040" becomes
    // "border: 2px solid #404040".
    for (auto it = length.globalMatch(style); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += style.mid(from, m.capturedStart() - from);
        out += QString::number(m.captured(1).toInt() * factor) + QStringLiteral("px");
        from = m.capturedEnd();
    }
    return out + style.mid(from);
}

} // namespace

// The boxes of check boxes and radio buttons enlarged by a whole factor.
class IndicatorStyle : public QProxyStyle {
  public:
    explicit IndicatorStyle(int factor) : factor_(factor) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            // The gap to the label grows with the box; metrics not listed here keep the base
            // style's value.
            return base * factor_;
        default:
            return base;
        }
    }

  private:
    int factor_;
};

// Works from the designed values and not the current ones, so going from 1 to 3 to 2 gives the
// same result as going straight to 2. Factors below 1 count as 1.
void ShellWindow::SetScale(int factor) {
    factor = std::max(1, factor);
    if (factor == scale_) return;
    scale_ = factor;
    // Taken before the resize, so that a visible window can be put back around the same point at
    // the end.
    const QPoint centre = geometry().center();
    setFixedSize(designed_ * factor);
    // Must precede PaintItBlack, which takes the ring width from it. The new image is blank, so
    // text written on the face before is gone.
    Face->scale = factor;
    Face->setGeometry(rect());
    Face->image = QImage(size(), QImage::Format_RGB32);
    Face->PaintItBlack();
    // The designed values are kept on each widget the first time it is scaled, all of them
    // before any changes: a child's font may be inherited from its parent.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* w : children) {
        // A child added after an earlier scaling is recorded on the next one, with the geometry it
        // has then taken as designed.
        if (w == Face || w->property("designedGeometry").isValid()) continue;
        w->setProperty("designedGeometry", w->geometry());
        w->setProperty("designedFont", w->font());
        w->setProperty("designedStyle", w->styleSheet());
    }
    for (QWidget* w : children) {
        if (w == Face) continue;
        const QRect g = w->property("designedGeometry").toRect();
        // At factor 2 a designed 65x25 button at (10, 20) becomes 130x50 at (20, 40).
        w->setGeometry(g.x() * factor, g.y() * factor, g.width() * factor, g.height() * factor);
        QFont f = w->property("designedFont").value<QFont>();
        if (f.pixelSize() > 0) f.setPixelSize(f.pixelSize() * factor);
        // Percentage spacing already follows the font size; only absolute spacing needs the
        // factor.
        if (f.letterSpacingType() == QFont::AbsoluteSpacing)
            f.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing() * factor);
        w->setFont(f);
        const QString style = w->property("designedStyle").toString();
        if (!style.isEmpty()) w->setStyleSheet(ScaledStyle(style, factor));
    }
    // Check boxes and radio buttons draw their boxes through a style of this factor.
    QStyle* old = indicators_;
    // At factor 1 this stays null, and setStyle(nullptr) below returns the buttons to the
    // application's style.
    indicators_ = nullptr;
    if (factor > 1) {
        indicators_ = new IndicatorStyle(factor);
        indicators_->setParent(this);
    }
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) b->setStyle(indicators_);
    // Deleted only now: widgets do not own the style they are given, and until the loop above the
    // buttons still used the old one.
    delete old;
    // Runs once the window and its children have their new sizes.
    Rescaled();
    if (isVisible()) move(centre - QPoint(width() / 2, height() / 2));
}

// The style has no parent and setStyle takes no ownership, so the caller must keep it as long as
// widgets use it and then delete it.
QStyle* EnlargedIndicatorStyle(int factor) {
    return new IndicatorStyle(factor);
}

// Geometry, font and border are in designed pixels; ShellWindow::SetScale enlarges them when the
// button is inside such a window.
QPushButton* FlatButton(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setFlat(true);
    b->setFont(ShellFont("Arial", 11, true));
    b->setFocusPolicy(Qt::NoFocus); // keys go to the window, as with the old speed buttons
    // A button that takes no click now (Start before a lobby, Connect within one) is grey.
    b->setStyleSheet("QPushButton { color: #00a000; background: black; border: 1px solid #404040; }"
                     "QPushButton:hover { border-color: #00a000; }"
                     "QPushButton:pressed { background: #103010; }"
                     "QPushButton:disabled { color: #606060; border-color: #303030; }");
    return b;
}

QFrame* BlackPanel(QWidget* parent, const QString& name, QRect geometry, bool raised) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setGeometry(geometry);
    f->setFrameStyle(QFrame::Panel | (raised ? QFrame::Raised : QFrame::Sunken));
    f->setLineWidth(1);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::black);
    // The frame draws its raised or sunken edge from Light and Dark, so these greys are what shows
    // on black.
    pal.setColor(QPalette::Light, QColor(160, 160, 160));
    pal.setColor(QPalette::Dark, QColor(64, 64, 64));
    f->setPalette(pal);
    f->setAutoFillBackground(true);
    f->setMouseTracking(true);
    return f;
}

QLabel* WhiteLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                   QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setGeometry(geometry);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Window, Qt::black);
    l->setPalette(pal);
    // The label's own black background covers the face behind it.
    l->setAutoFillBackground(true);
    return l;
}

namespace {
std::function<void(const QString&)>& Hook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// `centre` turns null when its widget is destroyed, and ShowMessage then falls back to the plain
// box. `scale` is asked anew for each message, so it follows later changes.
struct MessageLook {
    QPointer<QWidget> centre;
    std::function<int()> scale;
};
MessageLook& Look() {
    static MessageLook look;
    return look;
}

// A message box drawn like the shell windows: the frame look painted under its text and button,
// and centred on the play window once its size is known.
class ShellMessageBox : public QMessageBox {
  public:
    ShellMessageBox(const QString& text, QWidget* parent, int factor)
        : QMessageBox(QMessageBox::NoIcon, QStringLiteral("QUOXEL"), text, QMessageBox::Ok, parent,
                      Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          factor_(factor) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
        setAutoFillBackground(true);
        // Nothing rescales this box later, so each length is multiplied here: factor 2 gives a 2
        // pixel border, a button of at least 130x50 and 22 pixel letters on it.
        const int k = factor_;
        setFont(ShellFont("Courier New", 12 * k));
        setStyleSheet(QString("QLabel { color: white; background: transparent; }"
                              "QPushButton { color: #00a000; background: black; border: %1px "
                              "solid #404040; min-width: %2px; min-height: %3px; font: bold "
                              "%4px \"Arial\"; }"
                              "QPushButton:hover { border-color: #00a000; }"
                              "QPushButton:pressed { background: #103010; }")
                          .arg(k)
                          .arg(65 * k)
                          .arg(25 * k)
                          .arg(11 * k));
        // The rings take up the outer 4 * k pixels, so these margins keep text and button clear of
        // them.
        if (layout()) layout()->setContentsMargins(12 * k, 12 * k, 12 * k, 10 * k);
        if (QAbstractButton* ok = button(QMessageBox::Ok)) ok->setIcon(QIcon()); // flat, as ours
    }

  protected:
    // Replaces the base painting; the label and the button are child widgets and draw themselves
    // on top.
    void paintEvent(QPaintEvent*) override {
        QImage face(size(), QImage::Format_RGB32);
        PaintItBlack(face, factor_);
        QPainter(this).drawImage(0, 0, face);
    }
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        // With the centre widget gone or hidden, the box stays where Qt placed it.
        if (QWidget* centre = Look().centre; centre && centre->isVisible())
            move(centre->geometry().center() - QPoint(width() / 2, height() / 2));
    }

  private:
    int factor_;
};
} // namespace

void SetShellMessageLook(QWidget* centre, std::function<int()> scale) {
    Look() = {centre, std::move(scale)};
}

// An empty function removes the hook, and messages appear as boxes again.
void SetMessageHook(std::function<void(const QString& text)> hook) {
    Hook() = std::move(hook);
}

// Both boxes block until closed, while the hook shows none. `title` and `font` matter only for the
// plain box; the shell box has its own.
void ShowMessage(QWidget* parent, const QString& text, const QString& title, const QFont* font) {
    if (Hook()) {
        Hook()(text);
        return;
    }
    if (Look().centre) {
        // Without a scale function, or with one that returns less than 1, the factor is 1.
        ShellMessageBox box(text, parent, std::max(1, Look().scale ? Look().scale() : 1));
        box.exec();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    if (font) box.setFont(*font);
    box.exec();
}

void ShowIoError(QWidget* parent, const QString& file, const QString& reason, const QString& title,
                 const QFont* font) {
    ShowMessage(parent, file + QStringLiteral(": ") + reason, title, font);
}

void ShowIoError(QWidget* parent, const core::IoError& error) {
    // The file name is in code page bytes and the reason is read as UTF-8, hence the two
    // conversions.
    ShowIoError(parent, FromCodePage(error.file()), QString::fromStdString(error.reason()));
}

} // namespace platform
