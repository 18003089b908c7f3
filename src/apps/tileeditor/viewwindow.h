#pragma once
// "Multiple tile view": the picture repeated side by side at a zoom of 1 to 5.
#include "apps/tileeditor/pixelview.h"

#include <QPushButton>
#include <QWidget>

namespace tileeditor {

class TForm_view5x5 : public QWidget {
    Q_OBJECT
  public:
    TForm_view5x5(tilepaint::TileEditor& editor, QWidget* parent);
    // Shows the window (not modal) and draws the view at the current zoom.
    void ShowView();
    // The same whole enlargement as the main window.
    void SetZoom(int factor);

    PixelView* Image_5x5view;
    QPushButton* zoomInButton;
    QPushButton* zoomOutButton;
    QPushButton* closeButton;

  private:
    tilepaint::TileEditor& editor_;
};

} // namespace tileeditor
