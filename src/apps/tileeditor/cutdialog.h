#pragma once
// "Cut into tiles": asked when Import PNG meets a picture larger than a tile. The tile size and
// the name pattern start as the fragger's, and the files it would write are listed as they change.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace tileeditor {

class TForm_CutPng : public QDialog {
    Q_OBJECT
  public:
    TForm_CutPng(QWidget* parent, const QString& picture, int width, int height, int fw, int fh,
                 const QString& pattern);
    int TileWidth() const { return SpinEdit_TileWidth->value(); }
    int TileHeight() const { return SpinEdit_TileHeight->value(); }
    QString Pattern() const { return Edit_Pattern->text(); }
    // The files the cut would write; empty when it can write none.
    QStringList Planned() const { return planned_; }

    QSpinBox *SpinEdit_TileWidth, *SpinEdit_TileHeight;
    QLineEdit* Edit_Pattern;
    QListWidget* ListBox_Files;
    QLabel* Label_Count;
    QDialogButtonBox* Buttons;

  private:
    void Plan();
    int width_, height_;
    QStringList planned_;
};

} // namespace tileeditor
