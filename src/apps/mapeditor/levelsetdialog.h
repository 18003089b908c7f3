#pragma once
// File > Make level set...: the maps in level order, a title and an author; "Make set..." asks
// for the file, checks every map and refuses with the list of faults, or writes the set with its
// checksum and password tables while the bar shows the progress.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quoxedit {

class Program;

class TLevelSetDialog : public QDialog {
    Q_OBJECT
  public:
    TLevelSetDialog(Program& program, QWidget* parent);
    // The dialog of `parent` (made the first time), shown and raised.
    static TLevelSetDialog* ShowFor(Program& program, QWidget* parent);

    QListWidget* ListMaps;
    QPushButton *ButtonAdd, *ButtonUp, *ButtonDown, *ButtonRemove;
    QLineEdit *EditTitle, *EditAuthor;
    QProgressBar* ProgressSet;
    QLabel* LabelStatus;
    QListWidget* ListFaults;
    QPushButton *ButtonMake, *ButtonClose;

    void AddClick();
    void MoveClick(int by);
    void RemoveClick();
    void MakeClick();

  private:
    void Status(const QString& text);
    Program& program_;
};

} // namespace quoxedit
