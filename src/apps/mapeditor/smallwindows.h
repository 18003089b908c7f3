#pragma once
// The editor's small windows: the tag editor, the map name window, the checksum window, the
// about box and the list of the map's structural findings.
#include "core/mapcheck.h"

#include <QDialog>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class QTableWidget;
class QAction;

namespace quoxedit {

class Program;

// "Tag Editor": the three tags of the selection's first corner, or of the cell under the pointer.
class TTagEdit : public QWidget {
    Q_OBJECT
  public:
    explicit TTagEdit(Program& program);
    QSpinBox *SpinEditHT, *SpinEditLT, *SpinEditST;
    QPushButton *ButtonSet, *ButtonMul;
    // Shows the state's three values without sending them back.
    void ShowValues();
    void FocusHT();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    // The number boxes keep digits and editing keys; every other key is the main window's.
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void ValuesChanged();
    Program& program_;
};

// "Map Name": the map's name, at most 20 characters.
class TFormMapName : public QDialog {
    Q_OBJECT
  public:
    explicit TFormMapName(Program& program);
    QLineEdit* EditMapName;
    QPushButton *ButtonSet, *ButtonClose;
    void SetClick();
    void CloseClick();
    // The edit field shows the map's name (after Open).
    void ShowName();

  private:
    Program& program_;
};

// "Chksum": the maps and their sums as the checksum command makes them.
class TChksumForm : public QWidget {
    Q_OBJECT
  public:
    TChksumForm();
    QListWidget* ListBox1;
};

class TForm_AboutBox : public QDialog {
    Q_OBJECT
  public:
    TForm_AboutBox();
    QLabel *ProductName, *Version, *Copyright, *Comments;
    QPushButton* OKButton;
};

// Help > Keyboard short cuts: every menu command with its keys, then the keys and mouse
// gestures of the field. Escape or "Close" closes it.
class TKeysWindow : public QDialog {
    Q_OBJECT
  public:
    TKeysWindow(const QList<QAction*>& commands, QWidget* parent);
    QTableWidget* KeyTable;
    QPushButton* ButtonClose;
};

// "Check map": each finding a line; choosing one selects its cell.
class TCheckWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TCheckWindow(Program& program);
    QListWidget* FindingList;
    QPushButton* ButtonClose;
    void ShowFindings(const std::vector<core::MapFinding>& findings);

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    Program& program_;
    std::vector<core::MapFinding> findings_;
};

} // namespace quoxedit
