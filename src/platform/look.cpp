#include "platform/look.h"

#include "core/error.h"
#include "platform/codepage.h"
#include "platform/imagesurface.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace platform {

void PaintItBlack(QImage& image) {
    const int w = image.width(), h = image.height();
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 0));
    p.setBrush(Qt::black);
    // Nested outlines; the third leaves one black ring between it and the second.
    for (int inset : {0, 1, 3}) {
        if (w - 1 - 2 * inset < 0 || h - 1 - 2 * inset < 0) break;
        p.drawRect(inset, inset, w - 1 - 2 * inset, h - 1 - 2 * inset);
    }
}

FaceImage::FaceImage(QWidget* parent) : QWidget(parent) {
    setObjectName("Image1");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FaceImage::PaintItBlack() {
    platform::PaintItBlack(image);
    update();
}

void FaceImage::WriteText(int x, int y, const QString& text, const QFont& font, QColor colour) {
    QPainter p(&image);
    p.setFont(font);
    QFontMetrics fm(font);
    p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), Qt::black);
    p.setPen(colour);
    p.drawText(x, y + fm.ascent(), text);
    update();
}

void FaceImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void FaceImage::resizeEvent(QResizeEvent*) {
    if (image.size() == size()) return;
    image = QImage(size(), QImage::Format_RGB32);
    platform::PaintItBlack(image);
}

void FaceImage::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved();
    QWidget::mouseMoveEvent(e);
}

ShellWindow::ShellWindow(const QString& name, int width, int height, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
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
    Face = new FaceImage(this);
    Face->image = QImage(width, height, QImage::Format_RGB32);
    Face->setGeometry(0, 0, width, height);
    Face->PaintItBlack();
}

void ShellWindow::CentreOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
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

QPushButton* FlatButton(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setFlat(true);
    b->setFont(ShellFont("Arial", 11, true));
    b->setFocusPolicy(Qt::NoFocus); // keys go to the window, as with the old speed buttons
    b->setStyleSheet("QPushButton { color: #00a000; background: black; border: 1px solid #404040; }"
                     "QPushButton:hover { border-color: #00a000; }"
                     "QPushButton:pressed { background: #103010; }");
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
    l->setAutoFillBackground(true);
    return l;
}

namespace {
std::function<void(const QString&)>& Hook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void SetMessageHook(std::function<void(const QString& text)> hook) {
    Hook() = std::move(hook);
}

void ShowMessage(QWidget* parent, const QString& text) {
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("QUOXEL"), text, QMessageBox::Ok, parent);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

void ShowIoError(QWidget* parent, const QString& file, const QString& reason) {
    ShowMessage(parent, file + QStringLiteral(": ") + reason);
}

void ShowIoError(QWidget* parent, const core::IoError& error) {
    ShowIoError(parent, FromCodePage(error.file()), QString::fromStdString(error.reason()));
}

} // namespace platform
