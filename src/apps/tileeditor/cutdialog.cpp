/*
 * Asks for the tile size and file name pattern for cutting a large picture, and shows the
 * resulting file names before anything is agreed. Each change of a field runs Plan, which asks
 * tilepaint for the names and renews the count, the list and the Cut button together. Cut itself
 * only accepts the dialog.
 */
#include "apps/tileeditor/cutdialog.h"

#include "tilepaint/tilepaint.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tileeditor {

TForm_CutPng::TForm_CutPng(QWidget* parent, const QString& picture, int width, int height, int fw,
                           int fh, const QString& pattern)
    : QDialog(parent), width_(width), height_(height) {
    setObjectName("Form_CutPng");
    setWindowTitle("Cut into tiles");
    // Reads the parent, so the dialog cannot be made without one.
    setFont(parent->font());
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QString("%1 is %2 x %3 pixels, larger than a tile (30 x 30 at "
                                         "most). Cut it into tiles?")
                                     .arg(picture)
                                     .arg(width)
                                     .arg(height)));
    auto* form = new QFormLayout;
    auto spin = [&](const char* name, int value) {
        auto* s = new QSpinBox;
        s->setObjectName(name);
        s->setRange(1, 30);
        // Comes after setRange, which would otherwise not limit it: a proposed 48 becomes 30. It
        // also comes before connect, because Plan uses the label, list and buttons, which do not
        // exist yet.
        s->setValue(value);
        connect(s, &QSpinBox::valueChanged, this, [this] { Plan(); });
        return s;
    };
    SpinEdit_TileWidth = spin("SpinEdit_TileWidth", fw);
    SpinEdit_TileHeight = spin("SpinEdit_TileHeight", fh);
    Edit_Pattern = new QLineEdit(pattern);
    Edit_Pattern->setObjectName("Edit_Pattern");
    connect(Edit_Pattern, &QLineEdit::textChanged, this, [this] { Plan(); });
    form->addRow("Tile width", SpinEdit_TileWidth);
    form->addRow("Tile height", SpinEdit_TileHeight);
    form->addRow("Filename", Edit_Pattern);
    column->addLayout(form);
    Label_Count = new QLabel;
    Label_Count->setObjectName("Label_Count");
    column->addWidget(Label_Count);
    ListBox_Files = new QListWidget;
    ListBox_Files->setObjectName("ListBox_Files");
    column->addWidget(ListBox_Files);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    Buttons->button(QDialogButtonBox::Ok)->setText("Cut");
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(Buttons);
    // Needs every widget above; it fills the list for the proposed values and sets the Cut
    // button's first state.
    Plan();
}

void TForm_CutPng::Plan() {
    planned_.clear();
    QString count;
    try {
        // The whole list is made before the loop starts, so a Refusal leaves planned_ empty.
        for (const std::string& n : tilepaint::PlannedTiles(width_, height_, TileWidth(),
                                                            TileHeight(), Pattern().toStdString()))
            planned_ << QString::fromStdString(n);
        count = planned_.isEmpty() ? QString("A tile of that size is larger than the picture.")
                                   : QString("%1 files:").arg(planned_.size());
    } catch (const tilepaint::Refusal& e) {
        // The refusal's own text takes the place of the count.
        count = QString::fromStdString(e.what());
    }
    Label_Count->setText(count);
    ListBox_Files->clear();
    ListBox_Files->addItems(planned_);
    // No names, whether refused or too large a tile, means nothing to cut, so the dialog cannot be
    // accepted.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!planned_.isEmpty());
}

} // namespace tileeditor
