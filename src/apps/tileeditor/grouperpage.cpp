// The "GRPA Grouper" page: a script of files to pack and "Create group" with its three gauges.
#include "apps/tileeditor/mainwindow.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/grouper.h"
#include "platform/look.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace tileeditor {

namespace {

constexpr const char* ScriptFilter = "GRPA scripts (*.grs)";
// The archive the game in this folder reads.
constexpr const char* GameArchive = "quoxel.grpa";

// Captions sit at y 330 with the bar 18 pixels below, so a call chooses only the x. The page uses
// 4, 140 and 276, which leaves 16 pixels between bars 120 wide. The parent owns both widgets.
QProgressBar* Gauge(QWidget* parent, const QString& name, const QString& caption, int x) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName("Label_" + name);
    label->setGeometry(x, 330, 120, 16);
    auto* g = new QProgressBar(parent);
    g->setObjectName(name);
    g->setRange(0, 100);
    g->setValue(0);
    g->setTextVisible(true);
    g->setStyleSheet("QProgressBar::chunk { background-color: blue; }");
    g->setGeometry(x, 348, 120, 20);
    return g;
}

// Splits at each newline and trims nothing: an empty box gives one empty string, and a trailing
// newline gives a last empty line. Saving, Seek relative and CreateGroup read the script through
// this, so they work on the same lines.
std::vector<std::string> ScriptLines(const QPlainTextEdit* edit) {
    std::vector<std::string> out;
    for (const QString& l : edit->toPlainText().split('\n'))
        out.push_back(l.toStdString());
    return out;
}

} // namespace

// Returns true only once the script is written. A cancelled dialog or an IoError gives false,
// which MaySpoil takes as a reason to stop. Without askName the dialog appears only while the
// script has no file yet.
bool TForm_Main::SaveScript(bool askName) {
    QString f = scriptFile_;
    if (askName || f.isEmpty())
        f = ChooseOne(SaveRequest("Save GRPA script", ScriptFilter, "grouper.grs", "grs"));
    if (f.isEmpty()) return false;
    try {
        core::SaveGroupScript(f.toStdString(), ScriptLines(RichEdit1));
    } catch (const core::IoError& e) {
        TellIoError(e);
        return false;
    }
    // The name and the unmodified mark change only after a successful write, so a failed save
    // leaves the script counted as unsaved.
    scriptFile_ = f;
    RichEdit1->document()->setModified(false);
    return true;
}

void TForm_Main::BuildGrouperPage() {
    QWidget* p = TabSheet_Grouper;
    RichEdit1 = new QPlainTextEdit(p);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setGeometry(4, 4, 400, 290);
    RichEdit1->setPlainText(core::GroupScriptFirstLine);
    // The starting line is not the user's work, so an untouched script must not count as something
    // to save.
    RichEdit1->document()->setModified(false);
    // Fires when the modified mark flips, not at each keystroke, and puts the star in the title.
    // Refresh uses windows that the constructor makes after this page, so nothing further down may
    // flip the mark while the page is being built.
    connect(RichEdit1->document(), &QTextDocument::modificationChanged, this,
            [this] { Refresh(); });
    auto* relativeLabel = new QLabel("Relative name", p);
    relativeLabel->setObjectName("Label_RelativeDir");
    relativeLabel->setGeometry(4, 302, 90, 20);
    Edit_RelativeDir = new QLineEdit(p);
    Edit_RelativeDir->setObjectName("Edit_RelativeDir");
    Edit_RelativeDir->setGeometry(96, 300, 308, 22);
    int y = 4;
    auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, p);
        b->setObjectName(name);
        b->setGeometry(412, y, 120, 24);
        y += 28;
        return b;
    };
    addFilesButton = button("Button_AddFiles", "Add files");
    saveScriptButton = button("Button_SaveGroupScript", "Save script");
    loadScriptButton = button("Button_LoadGroupScript", "Load script");
    newScriptButton = button("Button_NewGroupScript", "New script");
    seekRelativeButton = button("Button_SeekRelative", "Seek relative");
    createGroupButton = button("Button_CreateGroup", "Create group");
    grouperExitButton = button("Button_GrouperExit", "Exit");
    Gauge_FileList = Gauge(p, "Gauge_FileList", "File list", 4);
    Gauge_DataStoring = Gauge(p, "Gauge_DataStoring", "Data storing", 140);
    Gauge_FilesStored = Gauge(p, "Gauge_FilesStored", "Files stored", 276);

    auto lines = [this] { return ScriptLines(RichEdit1); };
    connect(addFilesButton, &QPushButton::clicked, this, [this] {
        FileRequest r =
            OpenRequest("Select files to be grouped", "ZIDA 24bit (*.t24);;All files (*)");
        r.multiple = true;
        // Counts from 0 in the list split at ";;", so the dialog opens on "All files (*)".
        r.selectedFilter = 1;
        for (const QString& f : chooseFiles(r))
            RichEdit1->appendPlainText(QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath()));
    });
    connect(saveScriptButton, &QPushButton::clicked, this, [this] { SaveScript(true); });
    connect(loadScriptButton, &QPushButton::clicked, this, [this] {
        const QString f =
            ChooseOne({false, "Load GRPA script", ScriptFilter, "grouper.grs", "grs"});
        if (f.isEmpty()) return;
        // Lines read into an untouched script can be read again: they are nothing to lose.
        const bool untouched = !RichEdit1->document()->isModified();
        // LoadGroupScript runs once before the first line is appended, so if it throws, the box
        // still holds its former text. Lines are added below those already there and replace
        // nothing.
        try {
            for (const std::string& l : core::LoadGroupScript(f.toStdString()))
                RichEdit1->appendPlainText(QString::fromStdString(l));
        } catch (const core::IoError& e) {
            TellIoError(e);
            return;
        }
        // The mark was read before the loop because appending sets it. A script that already had
        // edits stays modified and keeps its own file name, since it is now more than the loaded
        // file.
        if (untouched) {
            RichEdit1->document()->setModified(false);
            scriptFile_ = f;
        }
    });
    connect(newScriptButton, &QPushButton::clicked, this, [this] {
        if (!MaySpoil(ScriptWork)) return;
        // Keeps whatever the first line reads now and drops the rest. With the file name cleared,
        // the next save asks for one.
        RichEdit1->setPlainText(RichEdit1->toPlainText().section('\n', 0, 0));
        RichEdit1->document()->setModified(false);
        scriptFile_.clear();
    });
    connect(seekRelativeButton, &QPushButton::clicked, this, [this, lines] {
        Edit_RelativeDir->setText(QString::fromStdString(core::SeekRelative(lines())));
    });
    connect(createGroupButton, &QPushButton::clicked, this, [this] { CreateGroup(); });
    connect(grouperExitButton, &QPushButton::clicked, this, &QWidget::close);
}

void TForm_Main::CreateGroup() {
    const QString archive = ChooseOne(SaveRequest(
        "Where to create the group", "GRPA files v. 252 (*.grpa)", "group.grpa", "grpa"));
    if (archive.isEmpty()) return;
    const QFileInfo info(archive);
    // The question is reached only when the chosen file exists, bears the game archive's name in
    // any letter case and lies in the current folder. Any answer but Yes returns before something
    // is written.
    if (info.exists() && info.fileName().compare(GameArchive, Qt::CaseInsensitive) == 0 &&
        info.absoluteDir() == QDir(QDir::currentPath()) &&
        ask("The game in this folder plays from " + info.fileName() +
                ". Replace it with the new group?",
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const std::vector<std::string> script = ScriptLines(RichEdit1);
    // Switched off for the whole run, because the progress callback lets events through while
    // packing is still going on.
    createGroupButton->setEnabled(false);
    try {
        core::CreateGroup(script, Edit_RelativeDir->text().toUpper().toStdString(),
                          archive.toStdString(), [this](const core::GroupProgress& g) {
                              Gauge_FileList->setValue(g.FileList);
                              Gauge_DataStoring->setValue(g.DataStoring);
                              Gauge_FilesStored->setValue(g.FilesStored);
                              // The window keeps repainting while the data is copied.
                              QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                          });
        // The count is read back from the archive just written, and the size is that of the file
        // on disk, so the message reports the result and not the plan.
        const std::string name = archive.toStdString();
        Say(QString::fromStdString(tilepaint::GroupWrittenMessage(
            name, core::ArchiveList(name).size(), uint64_t(QFileInfo(archive).size()))));
    } catch (const core::IoError& e) {
        TellIoError(e);
    }
    // Reached after success and after an IoError alike, so the gauges fall back to 0 and the
    // button works again for another try.
    Gauge_FileList->setValue(0);
    Gauge_DataStoring->setValue(0);
    Gauge_FilesStored->setValue(0);
    createGroupButton->setEnabled(true);
}

} // namespace tileeditor
