/*
 * Builds the editor's small tool windows and dialogs and passes what the user does in them on to
 * the map state. A click or a chosen row calls an editor function on the program's state and then
 * Refresh, which brings the change to the other windows. Tag numbers travel both ways:
 * ValuesChanged sends the boxes to the state, ShowValues copies the state back with signals
 * blocked, so the two do not answer each other. Keys the tag boxes do not need go to the main
 * window's HandleKey, so EditMain must be set before the tag editor gets a key.
 */
#include "apps/mapeditor/smallwindows.h"

#include "apps/mapeditor/mainwindow.h"
#include "apps/mapeditor/program.h"
#include "core/mapfile.h"
#include "editor/keyhelp.h"
#include "platform/codepage.h"
#include "platform/icon.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quoxedit {

namespace {

// Uses the widget's present size, so callers set the size first. On a free area of 1920 x 1040 at
// 0,0 a window of 420 x 260 goes to 959 - 209 = 750, 519 - 129 = 390. With no screen the widget
// stays where it is.
void Centre(QWidget* w) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

// Keys a number box needs for itself: digits and the keys that move, select and delete.
bool EditingKey(const QKeyEvent* e) {
    // Digits of the number pad carry KeypadModifier; with it masked out they pass the NoModifier
    // test below.
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    // Shift is not refused here, so Shift+Left still extends the selection in a box, while Shift
    // with a digit fails the next test and goes to the main window.
    if (m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int k = e->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return m == Qt::NoModifier;
    switch (k) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

} // namespace

TTagEdit::TTagEdit(Program& program)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), program_(program) {
    setObjectName("TagEdit");
    setWindowTitle("Tag Editor");
    auto* grid = new QGridLayout(this);
    // Addresses of the members, so that the loop can store each new box in its own field.
    QSpinBox** spins[] = {&SpinEditHT, &SpinEditLT, &SpinEditST};
    const char* names[] = {"HT", "LT", "ST"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(names[i], this);
        label->setObjectName(QString("Label") + names[i]);
        QSpinBox* spin = new QSpinBox(this);
        spin->setObjectName(QString("SpinEdit") + names[i]);
        spin->setRange(0, editor::TagLimit);
        // ValuesChanged reads all three boxes, so none may emit before the loop has made them all.
        // Connecting after setRange keeps the set-up silent.
        connect(spin, &QSpinBox::valueChanged, this, &TTagEdit::ValuesChanged);
        spin->installEventFilter(this);
        *spins[i] = spin;
        grid->addWidget(label, i, 0);
        grid->addWidget(spin, i, 1);
    }
    ButtonSet = new QPushButton("Set", this);
    ButtonSet->setObjectName("ButtonSet");
    ButtonSet->setToolTip("Set left-top");
    ButtonMul = new QPushButton("Mul", this);
    ButtonMul->setObjectName("ButtonMul");
    ButtonMul->setToolTip("Set to all selected fields, if not 999");
    grid->addWidget(ButtonSet, 3, 0);
    grid->addWidget(ButtonMul, 3, 1);
    // Neither button passes numbers: ValuesChanged has already put them into the state.
    connect(ButtonSet, &QPushButton::clicked, this, [this] {
        editor::TagSet(program_.state);
        program_.Refresh();
    });
    connect(ButtonMul, &QPushButton::clicked, this, [this] {
        editor::TagMul(program_.state);
        program_.Refresh();
    });
}

// A change in one box sends all three. QSpinBox reports each typed digit by default, so typing 12
// over a selected value sends 1 and then 12.
void TTagEdit::ValuesChanged() {
    editor::SetTagValues(program_.state, SpinEditHT->value(), SpinEditLT->value(),
                         SpinEditST->value());
}

void TTagEdit::ShowValues() {
    const editor::EditorState& s = program_.state;
    const std::pair<QSpinBox*, int> values[] = {
        {SpinEditHT, s.TagHT}, {SpinEditLT, s.TagLT}, {SpinEditST, s.TagST}};
    for (auto [spin, value] : values) {
        // A box that already has the value is left alone, which keeps the cursor and selection of
        // someone typing in it.
        if (spin->value() == value) continue;
        // Unblocked, the first setValue would run ValuesChanged while the other boxes still show
        // old numbers: with 5, 7, 0 in the state and 0, 0, 0 in the boxes, SetTagValues would get
        // 5, 0, 0. The earlier blocking state is put back afterwards, not simply switched off.
        const bool was = spin->blockSignals(true);
        spin->setValue(value);
        spin->blockSignals(was);
    }
}

// With the whole number selected, the next digit typed replaces it.
void TTagEdit::FocusHT() {
    SpinEditHT->setFocus();
    SpinEditHT->selectAll();
}

// Gets keys from eventFilter and also directly, as when a button of this window has the focus.
void TTagEdit::keyPressEvent(QKeyEvent* e) {
    // Enter in a spin edit is taken as "Set", the button a tagger reaches for most.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ButtonSet->click();
        return;
    }
    program_.EditMain->HandleKey(e, true);
}

void TTagEdit::keyReleaseEvent(QKeyEvent* e) {
    program_.EditMain->HandleKey(e, false);
}

// Sees a box's events before the box does: false lets the box have the event, true ends it here.
bool TTagEdit::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (EditingKey(key)) return false;
    // Qt asks with ShortcutOverride before it tries short cuts; a box that accepted it would get
    // the key as plain typing instead.
    if (type == QEvent::ShortcutOverride) {
        // Not the box's: a short cut of the main menu may take it.
        e->ignore();
        return true;
    }
    if (type == QEvent::KeyPress)
        keyPressEvent(key);
    else
        keyReleaseEvent(key);
    // Without this the box would handle the key as well, and a key it ignores would go up to this
    // window and reach HandleKey a second time.
    return true;
}

TFormMapName::TFormMapName(Program& program)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), program_(program) {
    setObjectName("FormMapName");
    setWindowTitle("Map Name");
    EditMapName = new QLineEdit("MapName", this);
    EditMapName->setObjectName("EditMapName");
    // The limit also cuts text put in by ShowName, not just typed text.
    EditMapName->setMaxLength(int(core::MapNameLength));
    ButtonSet = new QPushButton("Set", this);
    ButtonSet->setObjectName("ButtonSet");
    ButtonSet->setDefault(true);
    ButtonClose = new QPushButton("Close", this);
    ButtonClose->setObjectName("ButtonClose");
    auto* grid = new QGridLayout(this);
    grid->addWidget(EditMapName, 0, 0, 1, 2);
    grid->addWidget(ButtonSet, 1, 0);
    grid->addWidget(ButtonClose, 1, 1);
    connect(ButtonSet, &QPushButton::clicked, this, &TFormMapName::SetClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormMapName::CloseClick);
    // The size must be settled before Centre, which reckons from it.
    adjustSize();
    Centre(this);
}

// The state keeps the name in the code page's bytes, so the text is converted here and converted
// back in ShowName.
void TFormMapName::SetClick() {
    editor::SetMapName(program_.state, platform::ToCodePage(EditMapName->text()));
    hide();
    program_.Refresh();
}

// The window is only hidden and keeps its text, so a name typed but not set is replaced by the
// map's own before it goes.
void TFormMapName::CloseClick() {
    ShowName();
    hide();
}

void TFormMapName::ShowName() {
    EditMapName->setText(platform::FromCodePage(program_.state.MapName));
}

// Takes no program because nothing in it changes the state; its lines are put in through the
// public ListBox1.
TChksumForm::TChksumForm() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("ChksumForm");
    setWindowTitle("Chksum");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1);
    resize(420, 260);
    Centre(this);
}

TForm_AboutBox::TForm_AboutBox() : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName("Form_AboutBox");
    setWindowTitle("About");
    auto* icon = new QLabel(this);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(platform::ProgramIcon(ProgramIconId).pixmap(48, 48));
    ProductName = new QLabel("Quoxel Editor", this);
    ProductName->setObjectName("ProductName");
    QFont big = ProductName->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    ProductName->setFont(big);
    Version = new QLabel("for Quoxel v. 0.6 or later", this);
    Version->setObjectName("Version");
    Copyright = new QLabel("Made by the Quoxel developers. Contact: quoxel@example.org", this);
    Copyright->setObjectName("Copyright");
    Comments = new QLabel("Free software under the terms of the MIT licence; "
                          "it comes without any warranty.",
                          this);
    Comments->setObjectName("Comments");
    // Without wrapping, the long sentence would stay on one line and adjustSize would make the box
    // as wide as that.
    Comments->setWordWrap(true);
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::hide);
    auto* layout = new QVBoxLayout(this);
    // The list's order is the order from top to bottom. Its type is spelled out because labels and
    // a button have no common type to deduce.
    for (QWidget* w :
         std::initializer_list<QWidget*>{icon, ProductName, Version, Copyright, Comments, OKButton})
        layout->addWidget(w);
    adjustSize();
    Centre(this);
}

TKeysWindow::TKeysWindow(const QList<QAction*>& commands, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName("KeysWindow");
    setWindowTitle("Keyboard short cuts");
    KeyTable = new QTableWidget(this);
    KeyTable->setObjectName("KeyTable");
    KeyTable->setColumnCount(2);
    KeyTable->setHorizontalHeaderLabels({"Keys", "Does"});
    KeyTable->verticalHeader()->hide();
    KeyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeyTable->horizontalHeader()->setStretchLastSection(true);
    auto add = [this](const QString& keys, const QString& what) {
        const int row = KeyTable->rowCount();
        KeyTable->insertRow(row);
        KeyTable->setItem(row, 0, new QTableWidgetItem(keys));
        KeyTable->setItem(row, 1, new QTableWidgetItem(what));
    };
    for (QAction* a : commands) {
        const QList<QKeySequence> keys = a->shortcuts();
        QString text;
        // A tool's key works with any layer key held: named once, not in its eight forms.
        if (keys.size() > 3) {
            text = keys.first().toString(QKeySequence::NativeText) +
                   " (with Shift / Ctrl / Alt for the layers)";
        } else {
            // A command with two or three keys gets them joined by commas; one without keys still
            // gets a row, with an empty first column.
            QStringList names;
            for (const QKeySequence& k : keys)
                names << k.toString(QKeySequence::NativeText);
            text = names.join(", ");
        }
        QString what = a->text();
        // The ampersand marks the menu's underlined letter: "&Open" is listed as "Open".
        what.remove('&');
        add(text, what);
    }
    for (const editor::KeyHelpLine& line : editor::FieldKeysAndGestures())
        add(QString::fromUtf8(line.keys.c_str()), QString::fromUtf8(line.what.c_str()));
    // Comes after the last row, since the width is measured from the rows present.
    KeyTable->resizeColumnToContents(0);
    ButtonClose = new QPushButton("Close", this);
    ButtonClose->setObjectName("ButtonClose");
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(KeyTable);
    layout->addWidget(ButtonClose, 0, Qt::AlignRight);
    resize(640, 560);
}

TCheckWindow::TCheckWindow(Program& program)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), program_(program) {
    setObjectName("CheckWindow");
    setWindowTitle("Check map");
    FindingList = new QListWidget(this);
    FindingList->setObjectName("FindingList");
    ButtonClose = new QPushButton("Close", this);
    ButtonClose->setObjectName("ButtonClose");
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(FindingList);
    layout->addWidget(ButtonClose, 0, Qt::AlignRight);
    resize(460, 260);
    connect(FindingList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row i of the list is findings_[i]. The row is -1 when none is current, and the line "No
        // faults found." is row 0 with findings_ empty; both stop here.
        if (row < 0 || size_t(row) >= findings_.size()) return;
        editor::SelectCell(program_.state, findings_[size_t(row)].X, findings_[size_t(row)].Y);
        program_.Refresh();
    });
}

void TCheckWindow::keyPressEvent(QKeyEvent* e) {
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TCheckWindow::ShowFindings(const std::vector<core::MapFinding>& findings) {
    // A copy, because rows are chosen long after the caller's list may be gone.
    findings_ = findings;
    // Clearing and filling can change the current row; blocked, this selects no cell, and the
    // map's selection stays until the user picks a line.
    const bool was = FindingList->blockSignals(true);
    FindingList->clear();
    for (const core::MapFinding& f : findings) {
        // An X of 0 stands for the map as a whole, so the line begins "map: "; a finding at X 3, Y
        // 7 begins "3,7: ".
        const QString where = f.X == 0 ? QString("map") : QString("%1,%2").arg(f.X).arg(f.Y);
        FindingList->addItem(where + ": " + platform::FromCodePage(f.Message));
    }
    if (findings.empty()) FindingList->addItem("No faults found.");
    FindingList->blockSignals(was);
    show();
    // Brings the window forward when it was already open behind others.
    raise();
}

} // namespace quoxedit
