/*
 * Turns a list of map files, a title and an author into one level set file. The list widget is the
 * only record of the maps: a row shows the bare file name, carries the full path as user data, and
 * stands at its level's place in the set. The make step checks the texts and the number of maps,
 * asks for a file, runs the build under the program's Guard and reports the outcome in the status
 * line. Closing only hides the dialog, so its contents are still there when it is shown again.
 */
#include "apps/mapeditor/levelsetdialog.h"

#include "apps/mapeditor/program.h"
#include "core/error.h"
#include "core/levelset.h"
#include "platform/codepage.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quoxedit {

TLevelSetDialog::TLevelSetDialog(Program& program, QWidget* parent)
    : QDialog(parent), program_(program) {
    setObjectName("LevelSetDialog");
    setWindowTitle("Make level set");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Maps, level 1 first:", this));
    ListMaps = new QListWidget(this);
    ListMaps->setObjectName("ListMaps");
    layout->addWidget(ListMaps);
    auto* row = new QHBoxLayout;
    auto button = [this, row](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the title
        // or author field would then click one of them.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    ButtonAdd = button("ButtonAdd", "Add maps...");
    ButtonUp = button("ButtonUp", "Up");
    ButtonDown = button("ButtonDown", "Down");
    ButtonRemove = button("ButtonRemove", "Remove");
    layout->addLayout(row);

    auto* form = new QFormLayout;
    auto edit = [this, form](const char* name, const char* label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // This limits the text as typed; MakeClick converts it to the code page and puts the
        // result through LevelSetTextFault before anything is built.
        e->setMaxLength(int(core::LevelSetTextLimit));
        form->addRow(label, e);
        return e;
    };
    EditTitle = edit("EditTitle", "Title");
    EditAuthor = edit("EditAuthor", "Author");
    layout->addLayout(form);

    ProgressSet = new QProgressBar(this);
    ProgressSet->setObjectName("ProgressSet");
    // The same 0 to 100 scale as the percent that MakeLevelSet passes to its progress callback.
    ProgressSet->setRange(0, 100);
    ProgressSet->setValue(0);
    layout->addWidget(ProgressSet);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName("LabelStatus");
    LabelStatus->setWordWrap(true);
    layout->addWidget(LabelStatus);
    ListFaults = new QListWidget(this);
    ListFaults->setObjectName("ListFaults");
    ListFaults->hide();
    layout->addWidget(ListFaults);

    row = new QHBoxLayout;
    row->addStretch();
    ButtonMake = button("ButtonMake", "Make set...");
    ButtonClose = button("ButtonClose", "Close");
    layout->addLayout(row);

    connect(ButtonAdd, &QPushButton::clicked, this, &TLevelSetDialog::AddClick);
    connect(ButtonUp, &QPushButton::clicked, this, [this] { MoveClick(-1); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { MoveClick(1); });
    connect(ButtonRemove, &QPushButton::clicked, this, &TLevelSetDialog::RemoveClick);
    connect(ButtonMake, &QPushButton::clicked, this, &TLevelSetDialog::MakeClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::hide);
    resize(420, 460);
}

// The search goes by the object name set in the constructor, so the two strings must stay equal or
// each call would make another dialog. When one is found, the program argument is not used.
TLevelSetDialog* TLevelSetDialog::ShowFor(Program& program, QWidget* parent) {
    auto* dialog = parent->findChild<TLevelSetDialog*>("LevelSetDialog");
    if (!dialog) dialog = new TLevelSetDialog(program, parent);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void TLevelSetDialog::Status(const QString& text) {
    LabelStatus->setText(text);
}

void TLevelSetDialog::AddClick() {
    for (const QString& file : program_.dialogs->OpenSetMaps(this)) {
        // Giving the list as parent appends the item and makes the list its owner. Nothing looks
        // for duplicates, so a map picked twice fills two levels.
        auto* item = new QListWidgetItem(QFileInfo(file).fileName(), ListMaps);
        item->setData(Qt::UserRole, file);
        item->setToolTip(file);
    }
}

void TLevelSetDialog::MoveClick(int by) {
    const int row = ListMaps->currentRow(), to = row + by;
    // Without a current row, currentRow() is -1 and moving down would give 0, a valid target; so
    // the row itself has to be tested too.
    if (row < 0 || to < 0 || to >= ListMaps->count()) return;
    // The item is taken out before it is inserted, so the target counts in the shortened list:
    // with A, B, C, moving A down leaves B, C, and inserting at 1 gives B, A, C.
    ListMaps->insertItem(to, ListMaps->takeItem(row));
    // The selection follows the moved map, so repeated clicks carry the same one further.
    ListMaps->setCurrentRow(to);
}

void TLevelSetDialog::RemoveClick() {
    // takeItem hands ownership to the caller, hence the delete. With no current row it returns
    // null, and deleting null does nothing.
    delete ListMaps->takeItem(ListMaps->currentRow());
}

void TLevelSetDialog::MakeClick() {
    ListFaults->clear();
    ListFaults->hide();
    ProgressSet->setValue(0);
    const core::LevelSetInfo info{platform::ToCodePage(EditTitle->text().trimmed()),
                                  platform::ToCodePage(EditAuthor->text().trimmed())};
    // The first fault found wins: each later test runs only while the text is still empty. All of
    // them come before the file dialog, so nobody picks a file for a set that is refused here.
    std::string fault = core::LevelSetTextFault(info.Title, "title", true);
    if (fault.empty()) fault = core::LevelSetTextFault(info.Author, "author", false);
    if (fault.empty() && ListMaps->count() == 0) fault = "add the maps of the set first";
    if (fault.empty() && ListMaps->count() > core::MaxLevels)
        fault = "a set holds at most " + std::to_string(core::MaxLevels) + " maps";
    if (!fault.empty()) {
        Status(QString::fromStdString("No set: " + fault + "."));
        return;
    }
    const QString file = program_.dialogs->SaveLevelSet(this);
    if (file.isEmpty()) return;
    std::vector<std::string> maps;
    for (int i = 0; i < ListMaps->count(); ++i)
        maps.push_back(
            ListMaps->item(i)->data(Qt::UserRole).toString().toLocal8Bit().toStdString());
    std::vector<std::string> faults;
    // Two kinds of failure stay apart: Guard returns false when the build could not be carried
    // through, while faults in the maps come back as a list from a build that ran.
    const bool done = program_.Guard([&] {
        faults = editor::MakeLevelSet(program_.state, file.toLocal8Bit().toStdString(), info, maps,
                                      [this](int percent, const std::string& what) {
                                          ProgressSet->setValue(percent);
                                          Status(platform::FromCodePage(what));
                                          // The build runs inside this click handler, so queued
                                          // updates would wait until it is over; repaint() draws
                                          // the bar and the text at once.
                                          ProgressSet->repaint();
                                          LabelStatus->repaint();
                                      });
    });
    if (!done) {
        ProgressSet->setValue(0);
        Status("No set: the file could not be written.");
        return;
    }
    if (!faults.empty()) {
        for (const std::string& f : faults)
            ListFaults->addItem(platform::FromCodePage(f));
        ListFaults->show();
        Status(QString("No set: the maps have %1 fault(s); Specials > Check map shows them on the "
                       "field.")
                   .arg(faults.size()));
        return;
    }
    Status(QString("Made %1 with %2 level(s). The game's menu offers it under \"%3\".")
               .arg(QFileInfo(file).fileName())
               .arg(maps.size())
               .arg(EditTitle->text().trimmed()));
}

} // namespace quoxedit
