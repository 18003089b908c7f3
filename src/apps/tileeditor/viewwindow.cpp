/*
 * A small tool window that displays the editor's view image, with buttons that change the editor's
 * zoom and then repaint. That zoom is separate from SetZoom, which enlarges the window and its
 * controls. The image belongs to the editor, which must outlive this window.
 */
#include "apps/tileeditor/viewwindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace tileeditor {

TForm_view5x5::TForm_view5x5(tilepaint::TileEditor& editor, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      editor_(editor) {
    setObjectName("Form_view5x5");
    setWindowTitle("Multiple tile view");
    Image_5x5view = new PixelView(this, "Image_5x5view", editor.view);
    Image_5x5view->move(0, 0);
    zoomInButton = new QPushButton("+", this);
    zoomInButton->setObjectName("SpeedButton_ZoomIn");
    zoomInButton->setToolTip("Zoom in");
    zoomInButton->setGeometry(4, 116, 28, 28);
    zoomOutButton = new QPushButton(QString::fromUtf8("\u2212"), this);
    zoomOutButton->setObjectName("SpeedButton_ZoomOut");
    zoomOutButton->setToolTip("Zoom out");
    zoomOutButton->setGeometry(34, 116, 28, 28);
    closeButton = new QPushButton("Close", this);
    closeButton->setObjectName("Button_Close");
    closeButton->setGeometry(66, 116, 51, 28);
    connect(zoomInButton, &QPushButton::clicked, this, [this] {
        // The view only refers to the editor's image and gets no notice of changes, so each zoom
        // step asks for a repaint.
        editor_.ZoomIn();
        Image_5x5view->update();
    });
    connect(zoomOutButton, &QPushButton::clicked, this, [this] {
        editor_.ZoomOut();
        Image_5x5view->update();
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    // Comes after every child is created and placed but before SetZoom, which would otherwise find
    // no stored geometry for them.
    KeepDesignedGeometry(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    SetZoom(1);
}

void TForm_view5x5::SetZoom(int factor) {
    QFont type = font();
    type.setPixelSize(11 * factor);
    setFont(type);
    // Factor 2 gives a fixed 242 by 300 window with 22-pixel type.
    setFixedSize(121 * factor, 150 * factor);
    ApplyZoom(findChildren<QWidget*>(Qt::FindDirectChildrenOnly), factor);
}

void TForm_view5x5::ShowView() {
    // Centred only when hidden, so calling this again leaves an open window where the user put it.
    if (!isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    raise();
    editor_.BrowseTile(editor_.zoomX, editor_.zoomY);
    Image_5x5view->update();
}

} // namespace tileeditor
