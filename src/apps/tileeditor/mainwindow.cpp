/*
 * Builds the tile editor's main window and carries state between its widgets and the TileEditor.
 * Widget signals call editor methods inside Do, which reports failures and then runs Refresh;
 * Refresh copies the editor's state back into the widgets while their change signals are blocked.
 * Opening a tile, importing a picture, replacing the palette and closing the window first pass
 * MaySpoil, which may save through SaveTile, SavePalette or SaveScript. Widgets are placed by hand
 * for zoom 1, so the constructor builds the pages before recording their places, and SetZoom
 * scales from that record. The editor's own start waits until the window is first shown.
 */
#include "apps/tileeditor/mainwindow.h"

#include "apps/tileeditor/cutdialog.h"
#include "core/error.h"
#include "core/png.h"
#include "core/text.h"
#include "platform/datafolder.h"
#include "platform/look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace tileeditor {

namespace {

constexpr const char* Title = "ZIDA 24bit (VE24) editor";
constexpr const char* TileFilter = "ZIDA 24bit (*.t24)";
constexpr const char* PngFilter = "PNG pictures (*.png)";
constexpr const char* PaletteFilter = "24bit ZIDA Palette (*.p24)";
// The pages' size at zoom 1, and the type the layout was drawn for.
constexpr int PagesWidth = 545;
constexpr int PagesHeight = 405;
constexpr int DesignedTypeSize = 11;

QPushButton* Button(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                    const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    if (!hint.isEmpty()) b->setToolTip(hint);
    // Tab reaches the button, but a click does not take the keyboard away from the picture or from
    // a box being typed in.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

// An up-down control: a spin box showing only its two arrows, beside the edit box it steps.
class UpDownArrows : public QSpinBox {
  public:
    // The hidden line edit still belongs to the spin box, which keeps and steps its value as
    // usual; the number the user sees is in the separate edit box.
    explicit UpDownArrows(QWidget* parent) : QSpinBox(parent) { lineEdit()->hide(); }
};

QSpinBox* UpDown(QWidget* parent, const QString& name, QRect geometry) {
    auto* u = new UpDownArrows(parent);
    u->setObjectName(name);
    // The range comes before the value, which would otherwise be cut to the spin box's default
    // range. 9 agrees with the text the edit boxes on the Misc page start with.
    u->setRange(1, 30);
    u->setValue(9);
    // The keyboard stays in the edit box beside the arrows, where Up and Down reach the same value
    // through StepBox.
    u->setFocusPolicy(Qt::NoFocus);
    u->setGeometry(geometry);
    return u;
}

// Colours hold red in the lowest byte, then green, then blue: 0x336699 gives rgb(153, 102, 51).
// Bits above the third byte are ignored. The border is as many pixels thick as the zoom.
QString SwatchStyle(uint32_t c, int zoom) {
    return QString("background-color: rgb(%1, %2, %3); border: %4px solid black;")
        .arg(c & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg((c >> 16) & 0xFF)
        .arg(zoom);
}

// "a", "a and b", "a, b and c".
QString Enumeration(const QStringList& items) {
    // No items give an empty string and a single one comes back as it is, so last() below is not
    // asked of an empty list.
    if (items.size() < 2) return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(", ") + " and " + items.last();
}

// Leaves out the folder. A piece of work that has no file yet is called "new", both in the title
// and in the question MaySpoil asks.
QString ShownName(const QString& file) {
    return file.isEmpty() ? QString("new") : QFileInfo(file).fileName();
}

// Q and S carry text between Qt's strings and std::string, as UTF-8 in both directions.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Leaves the text (and the cursor of a box being typed in) alone when it already reads so.
void SetText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}
std::string S(const QString& s) {
    return s.toStdString();
}

} // namespace

// The order of the steps matters. SetZoom and Refresh reach into the pages, the menu, the status
// line and the three view windows, so all of these exist before either is called at the end.
TForm_Main::TForm_Main(tilepaint::TileEditor& e, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), editor(e) {
    setObjectName("Form_Main");
    setWindowTitle(Title);
    // Small type, as on the desktop the window's layout was drawn for; SetZoom enlarges it.
    QFont small = font();
    // Set in pixels and not in points, so that the type keeps its proportion to the hand-placed
    // geometry, which is in pixels too.
    small.setPixelSize(DesignedTypeSize);
    setFont(small);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setFixedSize(PagesWidth, PagesHeight);
    TabSheet_Zida = new QWidget;
    TabSheet_Zida->setObjectName("TabSheet_Zida");
    TabSheet_Misc = new QWidget;
    TabSheet_Misc->setObjectName("TabSheet_Misc");
    TabSheet_Grouper = new QWidget;
    TabSheet_Grouper->setObjectName("TabSheet_Grouper");
    PageControl1->addTab(TabSheet_Zida, "ZIDA");
    PageControl1->addTab(TabSheet_Misc, "Misc");
    PageControl1->addTab(TabSheet_Grouper, "GRPA Grouper");
    BuildZidaPage();
    BuildMiscPage();
    BuildGrouperPage();
    Form_view5x5 = new TForm_view5x5(editor, this);
    Form_PaletteGrid = new TForm_PaletteGrid(editor, this);
    Form_Repeat = new TForm_Repeat(editor, this);
    connect(Form_PaletteGrid, &TForm_PaletteGrid::changed, this, [this] { Refresh(); });
    // Everything on the pages is placed by hand: the pages' own children and those of their
    // group boxes. Their designed places are kept for SetZoom.
    for (QWidget* page : {TabSheet_Zida, TabSheet_Misc, TabSheet_Grouper})
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Only direct children are taken, so the inner parts of compound widgets such as the
            // script box stay with their own layout. The contents of a group box are added by the
            // test below.
            placed_ << w;
            if (qobject_cast<QGroupBox*>(w))
                placed_ << w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        }
    // Must run while everything still stands at its zoom 1 place. A widget added to a page after
    // this is not in placed_ and would not be scaled with the rest.
    KeepDesignedGeometry(placed_);

    // The status line: one label, so that its height follows the type at every zoom.
    Label_Status = new QLabel(this);
    Label_Status->setObjectName("Label_Status");
    Label_Status->setContentsMargins(4, 2, 4, 2);
    // One line high even while empty, so that a message does not make the window jump.
    Label_Status->setMinimumHeight(QFontMetrics(small).height() + 4);
    BuildMenu();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(MainMenu);
    column->addWidget(PageControl1);
    column->addWidget(Label_Status);
    // The window is exactly as large as its pages, menu and status line.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Keys that the window's commands use reach them from every box (see eventFilter).
    qApp->installEventFilter(this);

    // An empty list means the dialog was cancelled, and the callers test for that before going on.
    // The dialog starts in the current folder.
    chooseFiles = [this](const FileRequest& r) {
        QFileDialog dialog(this, r.title, ".", r.filter);
        dialog.setFont(font());
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(r.save       ? QFileDialog::AnyFile
                           : r.multiple ? QFileDialog::ExistingFiles
                                        : QFileDialog::ExistingFile);
        // Added by the dialog when the typed name has no suffix: "brick" with "t24" is returned as
        // brick.t24.
        if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
        if (!r.defaultName.isEmpty()) dialog.selectFile(r.defaultName);
        const QStringList filters = r.filter.split(";;");
        // selectedFilter counts from 0 in the split list. An index past its end is left out, and
        // the dialog keeps its first filter.
        if (r.selectedFilter < filters.size()) dialog.selectNameFilter(filters[r.selectedFilter]);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList{};
    };
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    ask = [this](const QString& text, QMessageBox::StandardButtons buttons) {
        QMessageBox box(QMessageBox::Question, Title, text, buttons, this);
        box.setFont(font());
        return QMessageBox::StandardButton(box.exec());
    };

    // When the zoom chosen below equals the present one, SetZoom returns at once, so menus and
    // gauges get their type here first.
    for (QMenu* menu : MainMenu->findChildren<QMenu*>())
        menu->setFont(small);
    for (QProgressBar* gauge : findChildren<QProgressBar*>())
        gauge->setFont(small);
    setAcceptDrops(true);
    recentTilesFile =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/recent-tiles";
    // Needs the path set just above and the recent menu made by BuildMenu.
    ReadRecentTiles();
    // The size at zoom 1, from which every larger zoom is judged before it is taken.
    adjustSize();
    designed_ = size();
    // As large as fits on this screen.
    int start = MaxZoom;
    // Tries the largest zoom first and steps down. Zoom 1 is taken without a test, so a screen too
    // small for it still gets a window.
    while (start > 1 && !Fits(start))
        --start;
    SetZoom(start);
    // SetZoom fits the size of a visible window only. This one is not shown yet, so it is fitted
    // here, before its centre is used to place it.
    adjustSize();
    move(Room().center() - rect().center());
    Refresh();
}

// The screen's area without task bars and the like. With no screen at all it is a square of 65536
// pixels, so that the lack of one does not hold the zoom down.
QRect TForm_Main::Room() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
}

// Multiplies the size measured at zoom 1 and adds the window frame, which counts only once the
// window is visible. The pages alone need 545 * 3 = 1635 pixels of width at zoom 3, so a screen
// 1600 wide refuses that zoom.
bool TForm_Main::Fits(int factor) const {
    // Menu and status lines grow a little less than the type, so this errs on the safe side.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    const QSize wanted = designed_ * factor + frame;
    return wanted.width() <= Room().width() && wanted.height() <= Room().height();
}

void TForm_Main::BuildMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    // Makes a menu entry that runs a function. The entry is added to the window as well, and that
    // list is the one eventFilter searches, so a command made without this helper does not win its
    // keys back from a focused box.
    auto item = [this](QMenu* menu, const QString& name, const QString& text,
                       const QList<QKeySequence>& keys, const std::function<void()>& run) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcuts(keys);
        addAction(a); // a window short cut, wherever the keyboard is
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    using K = QKeySequence;
    QMenu* file = MainMenu->addMenu("&File");
    file->setObjectName("FileMenu");
    loadTileItem = item(file, "LoadTileItem", "&Load tile...", {K(Qt::CTRL | Qt::Key_O)},
                        [this] { LoadTileClick(); });
    saveTileItem = item(file, "SaveTileItem", "&Save tile", {K(Qt::CTRL | Qt::Key_S)},
                        [this] { SaveTile(false); });
    saveTileAsItem = item(file, "SaveTileAsItem", "Save tile &as...",
                          {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { SaveTile(true); });
    newTileItem = item(file, "NewTileItem", "&New tile", {K(Qt::CTRL | Qt::Key_N)},
                       [this] { Do([this] { editor.NewTile(); }); });
    recentMenu = file->addMenu("&Recent tiles");
    recentMenu->setObjectName("RecentTilesMenu");
    file->addSeparator();
    importPngItem = item(file, "ImportPngItem", "&Import PNG...", {K(Qt::CTRL | Qt::Key_I)},
                         [this] { ImportPngClick(); });
    exportPngItem = item(file, "ExportPngItem", "&Export PNG...", {K(Qt::CTRL | Qt::Key_E)},
                         [this] { ExportPngClick(); });
    exportSheetItem = item(file, "ExportSheetItem", "Export s&heet...",
                           {K(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}, [this] { ExportSheetClick(); });
    file->addSeparator();
    // close() goes through closeEvent, so Escape too asks about unsaved work first.
    exitItem = item(file, "ExitItem", "E&xit", {K(Qt::Key_Escape)}, [this] { close(); });
    QMenu* edit = MainMenu->addMenu("&Edit");
    edit->setObjectName("EditMenu");
    undoItem = item(edit, "UndoItem", "&Undo", {K(Qt::CTRL | Qt::Key_Z)},
                    [this] { Do([this] { editor.Undo(); }); });
    redoItem = item(edit, "RedoItem", "&Redo",
                    {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), K(Qt::CTRL | Qt::Key_Y)},
                    [this] { Do([this] { editor.Redo(); }); });
    QMenu* view = MainMenu->addMenu("&View");
    view->setObjectName("ViewMenu");
    // Two short cuts because on common keyboards plus and equals share a key, and plus needs
    // Shift.
    zoomInItem = item(view, "ZoomInItem", "Zoom &in",
                      {K(Qt::CTRL | Qt::Key_Plus), K(Qt::CTRL | Qt::Key_Equal)},
                      [this] { SetZoom(zoom_ + 1); });
    zoomOutItem = item(view, "ZoomOutItem", "Zoom &out", {K(Qt::CTRL | Qt::Key_Minus)},
                       [this] { SetZoom(zoom_ - 1); });
    zoomOutItem->setEnabled(false); // at zoom 1
    view->addSeparator();
    paletteGridItem =
        item(view, "PaletteGridItem", "&Palette grid", {K(Qt::CTRL | Qt::Key_P)}, [this] {
            // Drawn before it is shown: Refresh passes over the grid while it is hidden, so its
            // contents may be out of date.
            Form_PaletteGrid->Redraw();
            Form_PaletteGrid->show();
            Form_PaletteGrid->raise();
        });
    repeatItem = item(view, "RepeatItem", "&Repeat preview", {K(Qt::CTRL | Qt::Key_R)},
                      [this] { Form_Repeat->ShowBeside(this); });
    // The handler only asks for a repaint. The check mark itself is the state, which the drawing
    // area's overlay reads each time it paints.
    gridItem = item(view, "GridItem", "&Grid", {K(Qt::CTRL | Qt::Key_G)},
                    [this] { DrawingArea->update(); });
    gridItem->setCheckable(true);
    gridItem->setChecked(true);
    QMenu* tools = MainMenu->addMenu("&Tools");
    tools->setObjectName("ToolsMenu");
    using T = tilepaint::Tool;
    // Single letters without a modifier, which eventFilter leaves to a box being typed in. G alone
    // is the fill tool, while Ctrl+G is the grid.
    const std::tuple<const char*, const char*, Qt::Key, T> keys[] = {
        {"BrushItem", "&Brush", Qt::Key_B, T::Brush},
        {"FillItem", "&Fill", Qt::Key_G, T::Fill},
        {"LineItem", "&Line", Qt::Key_L, T::Line},
        {"RectItem", "&Rectangle (again: filled)", Qt::Key_R, T::Rectangle},
        {"PickItem", "&Pick colour", Qt::Key_I, T::Picker},
    };
    // The keys go through ChooseTool and not through the SetTool of the buttons, as pressing R
    // again is to give the filled rectangle. The init capture copies the tool into the handler,
    // which lives longer than the loop.
    for (const auto& [name, text, key, tool] : keys)
        item(tools, name, text, {K(key)},
             [this, tool = tool] { Do([&] { editor.ChooseTool(tool); }); });
    item(tools, "SwapItem", "S&wap colours", {K(Qt::Key_X)},
         [this] { Do([this] { editor.SwapColours(); }); });
    QMenu* help = MainMenu->addMenu("&Help");
    help->setObjectName("HelpMenu");
    contentsItem = item(help, "ContentsItem", "&Contents", {K(Qt::Key_F1)}, [this] { OpenHelp(); });
}

// Two things can go wrong, each with its own message: an empty path means the page was not found,
// and false from openUrl means that nothing opened it.
void TForm_Main::OpenHelp() {
    const QString page = platform::FindHelpPage(helpPage);
    if (page.isEmpty())
        Tell("The help pages (help/" + helpPage + ") are missing.");
    else if (!openUrl(QUrl::fromLocalFile(page)))
        Tell("No browser could open " + page);
}

// Sizes are worked out from the zoom 1 values and not from the present ones, so zooming in and out
// adds no rounding. At factor 2 the pages are 1090 by 810 and the type is 22 pixels. A factor is
// first brought into 1 to MaxZoom; one that does not fit the screen is refused, except 1, which is
// always allowed.
void TForm_Main::SetZoom(int factor) {
    factor = std::clamp(factor, 1, MaxZoom);
    if (factor == zoom_ || (factor > 1 && !Fits(factor))) return;
    zoom_ = factor;
    // Taken before the size changes, because the window is put back around this point at the end.
    const QPoint centre = geometry().center();
    QFont type = font();
    type.setPixelSize(DesignedTypeSize * factor);
    setFont(type);
    // Menus and the gauges do not take the window's type by themselves.
    for (QMenu* menu : MainMenu->findChildren<QMenu*>())
        menu->setFont(type);
    for (QProgressBar* gauge : findChildren<QProgressBar*>())
        gauge->setFont(type);
    Label_Status->setMinimumHeight(QFontMetrics(type).height() + 4);
    PageControl1->setFixedSize(PagesWidth * factor, PagesHeight * factor);
    ApplyZoom(placed_, factor);
    // Check boxes draw their boxes through a style of this factor.
    QStyle* old = indicators_;
    // At factor 1 there is no own style, and the null pointer handed to the boxes returns them to
    // the application's.
    indicators_ = factor > 1 ? platform::EnlargedIndicatorStyle(factor) : nullptr;
    // setStyle does not take ownership, so the window becomes the parent and frees the style with
    // itself.
    if (indicators_) indicators_->setParent(this);
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setStyle(indicators_);
    // Deleted only after the check boxes have been given the new style. Before that they would
    // still point at this one. It may be null, which delete accepts.
    delete old;
    Form_view5x5->SetZoom(factor);
    Form_PaletteGrid->SetZoom(factor);
    Form_Repeat->SetZoom(factor);
    // Greyed out as soon as the next step would not fit, so the menu does not offer a zoom that
    // the test at the top refuses.
    zoomInItem->setEnabled(factor < MaxZoom && Fits(factor + 1));
    zoomOutItem->setEnabled(factor > 1);
    Refresh();
    if (isVisible()) {
        adjustSize();
        // Centred where it was, but never past the screen's edges.
        const QRect room = Room();
        const QSize outer = frameGeometry().size();
        const QPoint at = centre - rect().center();
        // right() is the last pixel inside, hence the + 1: in a room 1920 wide starting at 0, a
        // window 1100 wide may start at 1919 + 1 - 1100 = 820 at most. The inner max keeps the
        // upper bound from falling below the lower one, as clamp requires, and pins a window
        // larger than the room to its left and top edges.
        move(std::clamp(at.x(), room.left(),
                        std::max(room.left(), room.right() + 1 - outer.width())),
             std::clamp(at.y(), room.top(),
                        std::max(room.top(), room.bottom() + 1 - outer.height())));
    }
}

// ---- building the pages ----

void TForm_Main::BuildZidaPage() {
    QWidget* p = TabSheet_Zida;
    // Each view is handed one of the editor's own images, so Refresh only has to ask for a repaint
    // after the editor has drawn into it.
    DrawingArea = new PixelView(p, "DrawingArea", editor.drawingArea);
    DrawingArea->move(4, 4);
    DrawingArea->wheelMagnifies = true;
    // On the screen transparent cells are a light checkerboard, and the grid can be hidden; the
    // drawing area's own pixels (its PNG) stay as they are.
    DrawingArea->overlay = [this](QPainter& painter) {
        // Runs at each paint and reads the editor's present state, so a new picture size or block
        // size needs no call here.
        const tilepaint::TileEditor& ed = editor;
        // The menu is built after this page, so a paint without a grid item takes the grid as
        // shown.
        const bool grid = !gridItem || gridItem->isChecked();
        const int bw = ed.BlockWidth, bh = ed.BlockHeight;
        // A quarter of the block's shorter side, but at least 2 pixels: blocks of 20 by 16 get
        // squares of 4, and blocks of 6 get 2 instead of 1.
        const int square = std::max(2, std::min(bw, bh) / 4);
        for (int x = 0; x <= ed.picture.MaxX; ++x)
            for (int y = 0; y <= ed.picture.MaxY; ++y) {
                const uint32_t c = ed.picture.PictureCells[size_t(x)][size_t(y)];
                // Cells repeat every bw + 1 pixels, the extra one being the grid line. With blocks
                // 18 wide they start at 0, 19 and 38. When the grid is hidden each cell is drawn
                // one pixel larger, which covers the line to its right and below it.
                const QRect cell(x * (bw + 1), y * (bh + 1), bw + (grid ? 0 : 1),
                                 bh + (grid ? 0 : 1));
                if (c == tilepaint::TransparentColour) {
                    painter.fillRect(cell, QColor(0xFF, 0xFF, 0xFF));
                    // The white ground is laid first, then every other square in grey. Squares
                    // that would hang over are trimmed to the cell: in a cell 18 wide with squares
                    // of 4, the fifth starts at 16 and keeps 2 pixels.
                    for (int i = 0; i * square < cell.width(); ++i)
                        for (int j = 0; j * square < cell.height(); ++j)
                            if ((i + j) % 2)
                                painter.fillRect(QRect(cell.x() + i * square, cell.y() + j * square,
                                                       square, square)
                                                     .intersected(cell),
                                                 QColor(0xCC, 0xCC, 0xCC));
                } else if (!grid) {
                    // Opaque cells are already in the image below. They are painted again only
                    // without the grid, to hide its lines.
                    painter.fillRect(
                        cell, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
                }
            }
    };
    image_1to1 = new PixelView(p, "image_1to1", editor.preview1);
    image_1to1->move(4, 198);
    Image_2to1 = new PixelView(p, "Image_2to1", editor.preview2);
    Image_2to1->move(38, 198);
    // The pointer is stored before Do, because the Refresh that ends it calls ShowStatus, which
    // reads the pointer to describe the cell.
    connect(DrawingArea, &PixelView::moved, this, [this](int x, int y) {
        pointerOnDrawing_ = true;
        drawingPointer_ = QPoint(x, y);
        Do([&] { editor.DrawBlock(x, y); });
    });
    // With the pointer gone, the status line returns to the last message.
    connect(DrawingArea, &PixelView::left, this, [this] {
        pointerOnDrawing_ = false;
        ShowStatus();
    });
    connect(DrawingArea, &PixelView::pressed, this, [this](int x, int y, Qt::MouseButton b) {
        // The keyboard comes back to the picture, for its undo and short cuts.
        DrawingArea->setFocus(Qt::MouseFocusReason);
        // Other buttons only bring the keyboard back to the picture.
        if (b != Qt::LeftButton && b != Qt::RightButton) return;
        Do([&] {
            // BeginDrawing is given no position, so the place of the press is handed over first.
            editor.UpdateMouseCoords(x, y);
            editor.BeginDrawing(b == Qt::LeftButton ? tilepaint::Button::Left
                                                    : tilepaint::Button::Right);
        });
    });
    connect(DrawingArea, &PixelView::released, this, [this](int x, int y) {
        // Where the button comes up ends a line or rectangle, moved there or not.
        Do([&] {
            editor.DrawBlock(x, y);
            editor.EndDrawing();
        });
    });

    int y = 4;
    // Stacks buttons 22 high at steps of 24. y is captured by reference and so carries over from
    // one call to the next.
    auto column = [&](const QString& name, const QString& text, const QString& hint = {}) {
        QPushButton* b = Button(p, name, text, QRect(196, y, 76, 22), hint);
        y += 24;
        return b;
    };
    loadTileButton = column("Button_LoadTile", "Load tile");
    saveTileButton = column("Button_SaveTile", "Save tile");
    newTileButton = column("Button_NewTile", "New tile");
    regenViewButton = column("Button_RegenView", "Regen view");
    loadTransparentButton = column("Button_LoadTransparent", "Load Trnsprnt");
    importPngButton = column("Button_ImportPng", "Import PNG");
    exportPngButton = column("Button_ExportPng", "Export PNG");
    multipleViewButton = column("Button_Show5x5", "Multiple vw", "Show more tiles");
    // Two half buttons share a row of the column: 37 + 2 + 37 pixels make its width of 76. They do
    // not go through column(), so y is moved on by hand for Exit.
    undoButton = Button(p, "Button_Undo", "Undo", QRect(196, y, 37, 22), "Undo (Ctrl+Z)");
    redoButton =
        Button(p, "Button_Redo", "Redo", QRect(235, y, 37, 22), "Redo (Ctrl+Shift+Z, Ctrl+Y)");
    y += 24;
    exitButton = column("Button_Exit", "Exit");

    connect(loadTileButton, &QPushButton::clicked, this, [this] { LoadTileClick(); });
    connect(saveTileButton, &QPushButton::clicked, this, [this] { SaveTile(false); });
    connect(newTileButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.NewTile(); }); });
    connect(regenViewButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.RegenView(); }); });
    connect(loadTransparentButton, &QPushButton::clicked, this, [this] {
        const QString f = ChooseOne(OpenRequest("Open Tile", TileFilter));
        if (!f.isEmpty()) Do([&] { editor.LoadTransparent(S(f)); });
    });
    connect(importPngButton, &QPushButton::clicked, this, [this] { ImportPngClick(); });
    connect(exportPngButton, &QPushButton::clicked, this, [this] { ExportPngClick(); });
    connect(multipleViewButton, &QPushButton::clicked, this, [this] { Form_view5x5->ShowView(); });
    connect(undoButton, &QPushButton::clicked, this, [this] { Do([this] { editor.Undo(); }); });
    connect(redoButton, &QPushButton::clicked, this, [this] { Do([this] { editor.Redo(); }); });
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    // The glyph buttons in their cross: flips to the left, the turns beside "up".
    auto* controls = new QGroupBox("Controls", p);
    controls->setObjectName("GroupBox_Controls");
    controls->setGeometry(100, 194, 92, 64);
    // Places a button in the cross and ties it to an editor method without arguments: column 2,
    // row 1 lands at x 46, y 39. The method pointer is captured by value, since the handler
    // outlives this call.
    auto glyph = [&](const QString& name, const char* text, const QString& hint, int col, int row,
                     void (tilepaint::TileEditor::*op)()) {
        QPushButton* b = Button(controls, name, QString::fromUtf8(text),
                                QRect(4 + 21 * col, 18 + 21 * row, 20, 20), hint);
        connect(b, &QPushButton::clicked, this, [this, op] { Do([&] { (editor.*op)(); }); });
        return b;
    };
    using E = tilepaint::TileEditor;
    flipHorizontalButton =
        glyph("Button_flipHorizontal", "\u21c6", "Flip horizontal", 0, 0, &E::FlipHorizontal);
    flipVerticalButton =
        glyph("Button_FlipVertical", "\u21c5", "Flip vertical", 0, 1, &E::FlipVertical);
    rotateAnticlockwiseButton = glyph("Button_RotateAnticlockwise", "\u21ba",
                                      "Rotate anticlockwise", 1, 0, &E::RotateAnticlockwise);
    moveUpButton = glyph("Button_moveUp", "\u2191", "Move up", 2, 0, &E::MoveUp);
    rotateClockwiseButton =
        glyph("Button_RotateClockwise", "\u21bb", "Rotate clockwise", 3, 0, &E::RotateClockwise);
    moveLeftButton = glyph("Button_moveLeft", "\u2190", "Move left", 1, 1, &E::MoveLeft);
    moveDownButton = glyph("button_moveDown", "\u2193", "Move down", 2, 1, &E::MoveDown);
    moveRightButton = glyph("Button_moveRight", "\u2192", "Move right", 3, 1, &E::MoveRight);

    // col counts through two columns row by row, so 3 is the right one of the second row, at x 4 +
    // 135 = 139 and y 260 + 24 = 284.
    auto action = [&](const QString& name, const QString& text, int col, uint16_t a) {
        QPushButton* b =
            Button(p, name, text, QRect(4 + 135 * (col % 2), 260 + 24 * (col / 2), 133, 22));
        b->setCheckable(true); // the chosen action looks pressed
        // A click flips a checkable button by itself. The Refresh after it presses just the button
        // of the editor's present action, so a second click on the chosen one does not leave it
        // looking released.
        connect(b, &QPushButton::clicked, this, [this, a] { Do([&] { editor.ChooseAction(a); }); });
        return b;
    };
    noActionButton = action("Button_NoAction", "No action", 0, tilepaint::NoAction);
    changeColorButton = action("Button_ChangeColor", "Change color", 1, tilepaint::ChangeColor);
    colorAroundButton = action("Button_ColorAround", "Color around", 2, tilepaint::ColorAround);
    randomizeButton = action("Button_Randomize", "Randomize", 3, tilepaint::Randomize);

    specialActionGroup = new QGroupBox("Special action", p);
    specialActionGroup->setObjectName("GroupBox_SpecialAction");
    specialActionGroup->setGeometry(4, 308, 268, 70);
    // The captions start empty. Refresh fills them, and sets the slider's range and what is
    // enabled, from the chosen action's entry in SpecialActions.
    Label_Special = Label(specialActionGroup, "Label_Special", "", QRect(8, 16, 110, 16));
    CheckBox_PersistentSpecial = new QCheckBox("Persistent", specialActionGroup);
    CheckBox_PersistentSpecial->setObjectName("CheckBox_PersistentSpecial");
    CheckBox_PersistentSpecial->setGeometry(150, 16, 110, 16);
    Label_SpecialTrack = Label(specialActionGroup, "Label_SpecialTrack", "", QRect(8, 32, 60, 18));
    TrackBar_Special = new QSlider(Qt::Horizontal, specialActionGroup);
    TrackBar_Special->setObjectName("TrackBar_Special");
    TrackBar_Special->setGeometry(70, 32, 160, 18);
    Label_TrackValue = Label(specialActionGroup, "Label_TrackValue", "", QRect(234, 32, 28, 18));
    CheckBox_Special = new QCheckBox(specialActionGroup);
    CheckBox_Special->setObjectName("CheckBox_Special");
    CheckBox_Special->setGeometry(8, 50, 200, 16);
    // toggled and valueChanged are also sent when code sets the value, so Refresh blocks these
    // three controls while it writes to them.
    connect(CheckBox_PersistentSpecial, &QCheckBox::toggled, this,
            [this](bool on) { Do([&] { editor.SetPersistent(on); }); });
    connect(TrackBar_Special, &QSlider::valueChanged, this,
            [this](int v) { Do([&] { editor.SetTrack(v); }); });
    connect(CheckBox_Special, &QCheckBox::toggled, this,
            [this](bool on) { Do([&] { editor.SetCheck(on); }); });

    BuildColourControls(p);
    BuildTools(p);
}

void TForm_Main::BuildTools(QWidget* page) {
    auto* g = new QGroupBox("Tools", page);
    g->setObjectName("GroupBox_Tools");
    g->setGeometry(278, 296, 259, 80);
    using T = tilepaint::Tool;
    const std::tuple<const char*, const char*, const char*, T> tools[] = {
        {"Button_Brush", "Brush", "Brush (B): paints cells; the right button picks a colour",
         T::Brush},
        {"Button_Fill", "Fill", "Fill (G): the clicked colour's area", T::Fill},
        {"Button_Line", "Line", "Line (L): drag from end to end", T::Line},
        {"Button_Rect", "Rect", "Rectangle (R): drag from corner to corner", T::Rectangle},
        {"Button_FilledRect", "Filled", "Filled rectangle (R twice)", T::FilledRectangle},
        {"Button_Pick", "Pick", "Pick colour (I): left into the colour, right into the second",
         T::Picker},
    };
    int x = 6;
    // Six buttons 40 wide at steps of 41: the last starts at 6 + 5 * 41 = 211 and ends at 251,
    // inside the box's 259. The hint is the tool tip.
    for (const auto& [name, text, hint, tool] : tools) {
        QPushButton* b = Button(g, name, text, QRect(x, 18, 40, 24), hint);
        b->setCheckable(true);
        x += 41;
        // Kept with its tool so that Refresh can show the button of the editor's tool as pressed,
        // however the tool was chosen.
        toolButtons.push_back({b, tool});
        connect(b, &QPushButton::clicked, this,
                [this, tool = tool] { Do([&] { editor.SetTool(tool); }); });
    }
    Shape_Second = Label(g, "Shape_Second", "", QRect(6, 48, 24, 24));
    Shape_Second->setToolTip("The second colour, the right button's");
    swapButton = Button(g, "Button_Swap", "Swap", QRect(34, 48, 44, 24),
                        "Swap the colour and the second colour (X)");
    Image_Recent = new PixelView(g, "Image_Recent", recentImage);
    Image_Recent->move(82, 53);
    Image_Recent->setToolTip("The last colours painted with: left click takes one as the "
                             "colour, right click as the second colour");
    connect(Image_Recent, &PixelView::pressed, this, [this](int x, int, Qt::MouseButton b) {
        // Each colour is RecentSide pixels wide, so the division gives its index. A negative x
        // counts as the first colour, and a click to the right of the last one falls past the list
        // and does nothing.
        const size_t k = size_t(std::max(0, x) / RecentSide);
        if (k >= editor.recentColours.size()) return;
        // Copied out of the list, so that a change to the recent colours during the action cannot
        // touch it.
        const uint32_t c = editor.recentColours[k];
        Do([&] {
            // Buttons other than the right one all act as the left. The plain assignment runs
            // inside Do for the sake of its Refresh, which repaints the second colour's swatch.
            if (b == Qt::RightButton)
                editor.secondColour = c;
            else
                editor.SelectColor(c);
        });
    });
    connect(swapButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.SwapColours(); }); });
}

void TForm_Main::BuildColourControls(QWidget* page) {
    auto* g = new QGroupBox("Palette", page);
    g->setObjectName("GroupBox_Palette");
    g->setGeometry(278, 4, 259, 290);
    const char* names[3] = {"Red", "Green", "Blue"};
    // c is the channel number the editor's methods expect: 0 red, 1 green, 2 blue. The rows lie at
    // y 18, 40 and 62.
    for (int c = 0; c < 3; ++c) {
        const int y = 18 + 22 * c;
        const QString n = names[c];
        channelEdits[size_t(c)] = Edit(g, "Edit_" + n, "0", QRect(6, y, 38, 20));
        // Digits only: a letter would read as 0 and stick in front of what follows.
        channelEdits[size_t(c)]->setValidator(new QRegularExpressionValidator(
            QRegularExpression("[0-9]{0,4}"), channelEdits[size_t(c)]));
        channelChecks[size_t(c)] = new QCheckBox(g);
        channelChecks[size_t(c)]->setObjectName("CheckBox_" + n);
        channelChecks[size_t(c)]->setToolTip("Percentage change applies to " + n.toLower());
        channelChecks[size_t(c)]->setGeometry(48, y + 1, 18, 18);
        channelSwatches[size_t(c)] = Label(g, "Shape_" + n, "", QRect(68, y + 2, 16, 16));
        auto* bar = new QScrollBar(Qt::Horizontal, g);
        bar->setObjectName("ScrollBar_" + n);
        bar->setRange(0, 255);
        bar->setPageStep(8);
        bar->setGeometry(88, y + 2, 164, 16);
        channelScrollBars[size_t(c)] = bar;
        // textEdited is sent for typing only and not for setText, so Refresh may write to this box
        // without its signals being blocked.
        connect(channelEdits[size_t(c)], &QLineEdit::textEdited, this,
                [this, c](const QString& t) { Do([&] { editor.SetChannelText(c, S(t)); }); });
        connect(channelChecks[size_t(c)], &QCheckBox::toggled, this,
                [this, c](bool on) { Do([&] { editor.SetChannelTicked(c, on); }); });
        connect(bar, &QScrollBar::valueChanged, this,
                [this, c](int v) { Do([&] { editor.SetChannelScroll(c, v); }); });
    }
    Edit_RGB = Edit(g, "Edit_RGB", "0", QRect(6, 86, 80, 20));
    // Shows the whole colour as one decimal number, which Refresh writes. It takes no input.
    Edit_RGB->setEnabled(false);
    Shape_RGB = Label(g, "Shape_RGB", "", QRect(90, 86, 30, 20));
    specialColours = new QComboBox(g);
    specialColours->setObjectName("ComboBox_SpecialColors");
    specialColours->addItems({"Special colors", "Transparent", "Darker (~15%)", "Lighter (~15%)"});
    specialColours->setGeometry(124, 86, 128, 22);
    // activated comes only from the user's choice, so Refresh may set the index freely. Entry 0 is
    // the heading and does nothing; entries 1 to 3 stand for the special colours 0 to 2.
    connect(specialColours, &QComboBox::activated, this, [this](int i) {
        if (i >= 1 && i <= 3) Do([&] { editor.SetSpecialColour(tilepaint::SpecialColour(i - 1)); });
    });
    ScrollBar_RGB = new QScrollBar(Qt::Horizontal, g);
    ScrollBar_RGB->setObjectName("ScrollBar_RGB");
    ScrollBar_RGB->setRange(-100, 100);
    ScrollBar_RGB->setPageStep(5);
    ScrollBar_RGB->setGeometry(6, 114, 170, 16);
    Label_DeltaRGB = Label(g, "Label_DeltaRGB", "0%", QRect(180, 112, 60, 20));
    actualizeColourButton =
        Button(g, "Button_ActualizeColor", "Actualize color", QRect(6, 136, 110, 22));
    Edit_Hex = Edit(g, "Edit_Hex", "#000000", QRect(180, 136, 72, 22));
    Edit_Hex->setToolTip("The colour as #RRGGBB");
    Edit_Hex->setValidator(
        new QRegularExpressionValidator(QRegularExpression("#?[0-9A-Fa-f]{0,6}"), Edit_Hex));
    // Sent at each keystroke, so SetHex also gets unfinished text such as "#12". The validator
    // only keeps out other characters and more than six digits. Refresh leaves this box alone
    // while it has the keyboard.
    connect(Edit_Hex, &QLineEdit::textEdited, this,
            [this](const QString& t) { Do([&] { editor.SetHex(S(t)); }); });
    connect(ScrollBar_RGB, &QScrollBar::valueChanged, this,
            [this](int v) { Do([&] { editor.SetPercent(v); }); });
    connect(actualizeColourButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.ActualizeColour(); }); });

    Image_Palette = new PixelView(g, "Image_Palette", editor.strip);
    Image_Palette->move(6, 166);
    // Positions beyond the palette's end are drawn empty, not as black colours.
    Image_Palette->overlay = [this](QPainter& painter) {
        const tilepaint::TileEditor& ed = editor;
        // Palette positions count from 1. With paletteFirst 5 and six colours, b 0 and 1 are
        // colours 5 and 6, and from b 2 on the places are painted over as empty. Positions below 1
        // are treated the same.
        for (int b = 0; b < tilepaint::Swatches; ++b) {
            const int q = ed.paletteFirst + b;
            if (q >= 1 && q <= ed.palette.Count) continue;
            const QRect swatch(b * tilepaint::SwatchSide, 0, tilepaint::SwatchSide,
                               tilepaint::StripHeight);
            painter.fillRect(swatch, palette().window());
            painter.setPen(QPen(palette().mid().color(), 0, Qt::DotLine));
            // An outline drawn by drawRect reaches one pixel beyond the rectangle's width and
            // height, so it is shrunk to stay within its own place.
            painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        }
    };
    ScrollBar_Palette = new QScrollBar(Qt::Horizontal, g);
    ScrollBar_Palette->setObjectName("ScrollBar_Palette");
    ScrollBar_Palette->setGeometry(6, 188, 220, 16);
    // Only the position is passed on. This does not go through Do, so moving along the strip
    // causes no Refresh.
    connect(Image_Palette, &PixelView::moved, this,
            [this](int x, int y) { editor.UpdateMouseCoords(x, y); });
    connect(Image_Palette, &PixelView::pressed, this, [this](int x, int y, Qt::MouseButton b) {
        Image_Palette->setFocus(Qt::MouseFocusReason);
        Do([&] {
            // Neither method below is given a position, so it is set first. The beep answers a
            // right click for which MarkRepositoryColor returns false.
            editor.UpdateMouseCoords(x, y);
            if (b == Qt::LeftButton) editor.SelectRepositoryColor();
            if (b == Qt::RightButton && !editor.MarkRepositoryColor()) QApplication::beep();
        });
    });
    connect(ScrollBar_Palette, &QScrollBar::valueChanged, this,
            [this](int v) { Do([&] { editor.UpdatePalette(v); }); });
    addColourButton = Button(g, "Button_AddColor", "Add color", QRect(6, 212, 60, 22));
    insertColourButton = Button(g, "Button_Insert", "Insert", QRect(68, 212, 58, 22));
    removeColourButton = Button(g, "Button_Remove", "Remove", QRect(128, 212, 58, 22),
                                "Remove first color on Palette window from palette");
    seekColourButton = Button(g, "Button_SeekColor", "Seek color", QRect(188, 212, 64, 22));
    autoSeekCheck = new QCheckBox("Automatic seek", g);
    autoSeekCheck->setObjectName("CheckBox_AutoSeek");
    autoSeekCheck->setGeometry(128, 238, 124, 18);
    loadPaletteButton = Button(g, "Button_LoadPalette", "Load palette", QRect(6, 262, 80, 22));
    savePaletteButton = Button(g, "Button_SavePalette", "Save palette", QRect(88, 262, 80, 22));
    newPaletteButton = Button(g, "Button_NewPalette", "New Palette", QRect(170, 262, 82, 22));
    connect(addColourButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.AddColour(); }); });
    connect(insertColourButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.InsertColour(); }); });
    connect(removeColourButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.RemoveColour(); }); });
    connect(seekColourButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.SeekOnPalette(); }); });
    connect(autoSeekCheck, &QCheckBox::toggled, this,
            [this](bool on) { Do([&] { editor.autoSeek = on; }); });
    connect(loadPaletteButton, &QPushButton::clicked, this, [this] {
        // Asked before the dialog opens, so that Cancel ends the matter before a file is chosen.
        // The file name is taken over only after the load succeeded; a failed one leaves the
        // former name in place.
        if (!MaySpoil(PaletteWork)) return;
        const QString f = ChooseOne(OpenRequest("Open palette", "24bit ZIDA palette (*.p24)"));
        if (!f.isEmpty() && Do([&] { editor.LoadPalette(S(f)); })) paletteFile_ = f;
    });
    // The button asks for a name each time. MaySpoil calls with false and then writes to the known
    // file.
    connect(savePaletteButton, &QPushButton::clicked, this, [this] { SavePalette(true); });
    connect(newPaletteButton, &QPushButton::clicked, this, [this] {
        // A new palette belongs to no file, so its name is forgotten and the next save asks for
        // one.
        if (MaySpoil(PaletteWork) && Do([this] { editor.NewPalette(); })) paletteFile_.clear();
    });
}

void TForm_Main::BuildMiscPage() {
    QWidget* p = TabSheet_Misc;
    auto* picture = new QGroupBox("Picture", p);
    picture->setObjectName("GroupBox_Picture");
    picture->setGeometry(4, 4, 220, 110);
    Label(picture, "Label_Width", "Width", QRect(8, 22, 50, 20));
    Edit_Width = Edit(picture, "Edit_Width", "9", QRect(60, 22, 40, 21));
    // The up-down stands directly to the right of its edit box, 40 pixels further on. The two
    // widgets do not know each other: both report to the editor, and Refresh shows its answer in
    // both.
    UpDown_Width = UpDown(picture, "UpDown_Width", QRect(100, 22, 16, 21));
    Label(picture, "Label_Height", "Height", QRect(8, 48, 50, 20));
    Edit_Height = Edit(picture, "Edit_Height", "9", QRect(60, 48, 40, 21));
    UpDown_Height = UpDown(picture, "UpDown_Height", QRect(100, 48, 16, 21));
    actualizeSizeButton =
        Button(picture, "Button_ActualizePictureSize", "Actualize", QRect(8, 78, 90, 22));
    getActualSizeButton =
        Button(picture, "Button_GetActual", "Get actual size", QRect(102, 78, 110, 22));

    auto* fragger = new QGroupBox("Tile fragger", p);
    fragger->setObjectName("GroupBox_TileFragger");
    fragger->setGeometry(232, 4, 300, 110);
    Label(fragger, "Label_FragWidth", "Width", QRect(8, 22, 50, 20));
    Edit_FragWidth = Edit(fragger, "Edit_FragWidth", "9", QRect(60, 22, 40, 21));
    UpDown_FragWidth = UpDown(fragger, "UpDown_FragWidth", QRect(100, 22, 16, 21));
    Label(fragger, "Label_FragHeight", "Height", QRect(8, 48, 50, 20));
    Edit_FragHeight = Edit(fragger, "Edit_FragHeight", "9", QRect(60, 48, 40, 21));
    UpDown_FragHeight = UpDown(fragger, "UpDown_FragHeight", QRect(100, 48, 16, 21));
    Label(fragger, "Label_FragFile", "Filename", QRect(130, 22, 60, 20));
    Edit_FragFile = Edit(fragger, "Edit_FragFile", "tile_#2.t24", QRect(190, 22, 100, 21));
    fragItButton = Button(fragger, "Button_FragIt", "Frag It !", QRect(190, 78, 100, 22));

    using E = tilepaint::TileEditor;
    // Ties an edit box and its up-down to the two editor methods for the same size. The box sends
    // its text as typed and the up-down its number. The method pointers are captured by value,
    // because the handlers outlive this function.
    auto pair = [this](QLineEdit* edit, QSpinBox* upDown, void (E::*onText)(const std::string&),
                       void (E::*onUpDown)(int)) {
        connect(edit, &QLineEdit::textEdited, this,
                [this, onText](const QString& t) { Do([&] { (editor.*onText)(S(t)); }); });
        // Also sent when code sets the value, which is why the four up-downs are among the
        // controls that Refresh blocks.
        connect(upDown, &QSpinBox::valueChanged, this,
                [this, onUpDown](int v) { Do([&] { (editor.*onUpDown)(v); }); });
    };
    pair(Edit_Width, UpDown_Width, &E::SetWidthText, &E::SetWidthUpDown);
    pair(Edit_Height, UpDown_Height, &E::SetHeightText, &E::SetHeightUpDown);
    pair(Edit_FragWidth, UpDown_FragWidth, &E::SetFragWidthText, &E::SetFragWidthUpDown);
    pair(Edit_FragHeight, UpDown_FragHeight, &E::SetFragHeightText, &E::SetFragHeightUpDown);
    // Stored without a Refresh, as the box already shows the text. CutPng reads the field when it
    // opens its dialog.
    connect(Edit_FragFile, &QLineEdit::textEdited, this,
            [this](const QString& t) { editor.fragFile = S(t); });
    connect(actualizeSizeButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.ActualizePictureSize(); }); });
    connect(getActualSizeButton, &QPushButton::clicked, this,
            [this] { Do([this] { editor.GetActualSize(); }); });
    // A failure has already been told by Do. Writing no files is not a failure there, so that case
    // gets a message box in addition to the status line.
    connect(fragItButton, &QPushButton::clicked, this, [this] {
        std::vector<std::string> written;
        if (!Do([&] { written = editor.FragIt(); })) return;
        const QString message = Q(editor.FragMessage(written));
        Say(message);
        if (written.empty()) Tell(message);
    });
}

// ---- events ----

bool TForm_Main::Do(const std::function<void()>& action) {
    // Runs one editor action and returns true only if it did not throw. IoError and Refusal are
    // told to the user and give false, while other exceptions pass through. Callers depend on the
    // result before they remember a file name or report success.
    bool done = false;
    try {
        action();
        done = true;
    } catch (const core::IoError& e) {
        // Before the message, so that the window behind the message box already shows the editor
        // as the failed action left it.
        Refresh();
        TellIoError(e);
    } catch (const tilepaint::Refusal& e) {
        Refresh();
        Tell(Q(e.what()));
    }
    // Reached on success and after a caught failure, so the widgets follow the editor even if the
    // action stopped half way.
    Refresh();
    return done;
}

void TForm_Main::Tell(const QString& text) {
    platform::ShowMessage(this, text, Title, &font());
}

void TForm_Main::TellIoError(const core::IoError& e) {
    platform::ShowIoError(this, Q(e.file()), Q(e.reason()), Title, &font());
}

// An empty string means the user cancelled. Of several files only the first is used.
QString TForm_Main::ChooseOne(const FileRequest& request) {
    const QStringList files = chooseFiles(request);
    return files.isEmpty() ? QString() : files.front();
}

void TForm_Main::LoadTileClick() {
    if (!MaySpoil(PictureWork)) return;
    const QString f = ChooseOne(OpenRequest("Open Tile", TileFilter));
    if (!f.isEmpty()) OpenTile(f);
}

// Asks nothing itself: the callers go through MaySpoil first, because the load replaces the
// picture. A file that could not be loaded does not enter the recent list.
void TForm_Main::OpenTile(const QString& f) {
    if (Do([&] { editor.LoadTile(S(f)); })) RememberTile(f);
}

// Returns true only once the tile is written; a cancelled dialog or a failed write gives false,
// and MaySpoil then stops. Without askName a picture that has a file is written there with no
// dialog.
bool TForm_Main::SaveTile(bool askName) {
    QString f = Q(editor.pictureFile);
    if (askName || f.isEmpty()) f = ChooseOne(SaveRequest("Save tile", TileFilter, {}, "t24"));
    if (f.isEmpty() || !Do([&] { editor.SaveTile(S(f)); })) return false;
    RememberTile(f);
    return true;
}

// The file holds one path per line, as RememberTile writes them. If it is missing or cannot be
// opened, the list is simply empty. Blank lines, such as the one after the last newline, are
// skipped, and lines past the RecentTiles limit are ignored.
void TForm_Main::ReadRecentTiles() {
    recentTiles_.clear();
    QFile list(recentTilesFile);
    if (list.open(QIODevice::ReadOnly))
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.isEmpty() && recentTiles_.size() < RecentTiles)
                recentTiles_.push_back(QString::fromUtf8(line).toStdString());
    ShowRecentTiles();
}

// Keeps the absolute path, so an entry still leads to its tile if the program later runs in
// another folder. The file is rewritten whole each time.
void TForm_Main::RememberTile(const QString& f) {
    tilepaint::RememberFile(recentTiles_, S(QFileInfo(f).absoluteFilePath()), RecentTiles);
    // A list that cannot be kept is no reason to trouble the user.
    QDir().mkpath(QFileInfo(recentTilesFile).absolutePath());
    QFile list(recentTilesFile);
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        for (const std::string& name : recentTiles_)
            list.write((name + "\n").c_str());
    // The menu follows the list in memory, so the tile appears there even when the file could not
    // be written.
    ShowRecentTiles();
}

// Builds the menu anew from the list. The number doubles as the entry's access key: the first
// reads "&1 brick.t24". Only the file name is shown, and the full path is in the tool tip.
void TForm_Main::ShowRecentTiles() {
    recentMenu->clear();
    int n = 0;
    for (const std::string& name : recentTiles_) {
        const QString path = Q(name);
        QAction* a =
            recentMenu->addAction(QString("&%1 %2").arg(++n).arg(QFileInfo(path).fileName()));
        a->setToolTip(path);
        a->setData(path);
        // The path is copied into the handler, since the loop's own string is gone by the time the
        // entry is chosen.
        connect(a, &QAction::triggered, this, [this, path] {
            if (MaySpoil(PictureWork)) OpenTile(path);
        });
    }
    recentMenu->setEnabled(n > 0);
}

// Qt sends no drop for a drag that was not accepted here, so unsuitable files show as refused
// while still being dragged.
void TForm_Main::dragEnterEvent(QDragEnterEvent* e) {
    if (DroppedFile(e->mimeData()).isEmpty()) return;
    e->acceptProposedAction();
}

void TForm_Main::dropEvent(QDropEvent* e) {
    const QString f = DroppedFile(e->mimeData());
    if (f.isEmpty()) return;
    // Accepted before the questions below, so the answer given there makes no difference to the
    // program the file was dragged from.
    e->acceptProposedAction();
    const QString suffix = QFileInfo(f).suffix().toLower();
    // A palette file puts only the palette at risk, so only that is asked about. The other two
    // kinds replace the picture.
    if (suffix == "p24") {
        if (MaySpoil(PaletteWork) && Do([&] { editor.LoadPalette(S(f)); })) paletteFile_ = f;
        return;
    }
    if (!MaySpoil(PictureWork)) return;
    if (suffix == "t24") return OpenTile(f);
    // DroppedFile lets through just t24, p24 and png, so a PNG is all that can be left here.
    ImportPng(f);
}

QString TForm_Main::DroppedFile(const QMimeData* data) {
    if (!data || data->urls().size() != 1 || !data->urls()[0].isLocalFile()) return {};
    const QString f = data->urls()[0].toLocalFile();
    const QString suffix = QFileInfo(f).suffix().toLower();
    return suffix == "t24" || suffix == "p24" || suffix == "png" ? f : QString();
}

// Works like SaveTile, but the palette's file name is kept by the window, so it is set here, and
// only after the write succeeded. False means that nothing was saved.
bool TForm_Main::SavePalette(bool askName) {
    QString f = paletteFile_;
    if (askName || f.isEmpty())
        f = ChooseOne(SaveRequest("Save palette", PaletteFilter, {}, "p24"));
    if (f.isEmpty() || !Do([&] { editor.SavePalette(S(f)); })) return false;
    paletteFile_ = f;
    return true;
}

void TForm_Main::ImportPngClick() {
    if (!MaySpoil(PictureWork)) return;
    const QString f = ChooseOne(OpenRequest("Import PNG", PngFilter));
    if (f.isEmpty()) return;
    ImportPng(f);
}

// The picture is read first because its size decides the way on: one that fits within PictureSide
// both ways is imported at once, and one larger in either direction goes to CutPng. If the reading
// fails, Do has told the user and nothing changes. Callers ask MaySpoil beforehand.
void TForm_Main::ImportPng(const QString& f) {
    core::PngPicture png;
    if (!Do([&] { png = tilepaint::ReadPngCells(S(f)); })) return;
    if (png.width <= core::PictureSide && png.height <= core::PictureSide)
        Do([&] { editor.ImportPng(S(f), png); });
    else
        CutPng(QFileInfo(f).fileName(), png);
}

// Cuts a large picture into tile files. The open picture is not touched; the dialog starts with
// the fragger's size and name pattern, and a plan without files ends here just as Cancel does.
void TForm_Main::CutPng(const QString& name, const core::PngPicture& png) {
    TForm_CutPng dialog(this, name, png.width, png.height, editor.fragWidthUpDown,
                        editor.fragHeightUpDown, Q(editor.fragFile));
    if (dialog.exec() != QDialog::Accepted || dialog.Planned().isEmpty()) return;
    QStringList existing;
    for (const QString& f : dialog.Planned())
        if (QFileInfo::exists(f)) existing << QFileInfo(f).fileName();
    if (!existing.isEmpty()) {
        // Up to six names are all listed. From seven on, only the first five and the last appear:
        // of eight files a to h the text is "a, b, c, d, e … h".
        const QString shown = existing.size() <= 6 ? Enumeration(existing)
                                                   : QStringList(existing.mid(0, 5)).join(", ") +
                                                         " \u2026 " + existing.last();
        const QString question =
            (existing.size() == 1
                 ? QString("%1 exists already. Replace it?")
                 : QString("%2 of the files exist already: %1. Replace them?").arg(existing.size()))
                .arg(shown);
        // One answer covers all the files. Anything but Yes returns before the first one is
        // written, so none is replaced.
        if (ask(question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return;
    }
    // Declared outside the action so that it is still there for the message. If CutIntoTiles
    // throws, the lines after it are skipped and the fragger keeps its former size and pattern.
    std::vector<std::string> written;
    const bool done = Do([&] {
        written = tilepaint::CutIntoTiles(png.width, png.height, png.pixels, dialog.TileWidth(),
                                          dialog.TileHeight(), S(dialog.Pattern()));
        // The fragger goes on with what was chosen here.
        editor.SetFragWidthUpDown(dialog.TileWidth());
        editor.SetFragHeightUpDown(dialog.TileHeight());
        editor.fragFile = S(dialog.Pattern());
    });
    if (done) {
        Refresh();
        Say(Q(tilepaint::TilesWrittenMessage(written)));
    }
}

// Joins tile files from disk into one PNG. Only file names are passed on, so unsaved changes to
// the open picture do not appear in the sheet. Cancelling either dialog leaves nothing written.
void TForm_Main::ExportSheetClick() {
    FileRequest tiles = OpenRequest("Tiles for the sheet", TileFilter);
    tiles.multiple = true;
    const QStringList files = chooseFiles(tiles);
    if (files.isEmpty()) return;
    const QString f = ChooseOne(SaveRequest("Export sheet", PngFilter, {}, "png"));
    if (f.isEmpty()) return;
    std::vector<std::string> names;
    for (const QString& t : files)
        names.push_back(S(t));
    std::pair<int, int> size;
    if (Do([&] { size = tilepaint::ExportSheet(names, S(f)); }))
        Say(QString("%1 written: %2 tiles, %3 x %4 pixels")
                .arg(QFileInfo(f).fileName())
                .arg(files.size())
                .arg(size.first)
                .arg(size.second));
}

void TForm_Main::ExportPngClick() {
    const QString f = ChooseOne(SaveRequest("Export PNG", PngFilter, {}, "png"));
    if (!f.isEmpty()) Do([&] { editor.ExportPng(S(f)); });
}

// Each kind of work is one bit, and the mask drops those the caller did not ask about: with
// picture and script both changed, asking for PictureWork reports the picture alone.
int TForm_Main::UnsavedWork(int which) const {
    int unsaved = 0;
    if (editor.PictureModified()) unsaved |= PictureWork;
    if (editor.PaletteModified()) unsaved |= PaletteWork;
    if (RichEdit1->document()->isModified()) unsaved |= ScriptWork;
    return unsaved & which;
}

// Returns true when the caller may go on and replace the given kinds of work: nothing was unsaved,
// the user chose to discard, or saving succeeded. Cancel gives false, and so does a save that was
// cancelled in its file dialog or failed. Callers must do nothing further on false.
bool TForm_Main::MaySpoil(int which) {
    const int unsaved = UnsavedWork(which);
    if (unsaved == 0) return true;
    QStringList names;
    if (unsaved & PictureWork) names << "the picture (" + ShownName(Q(editor.pictureFile)) + ")";
    if (unsaved & PaletteWork) names << "the palette (" + ShownName(paletteFile_) + ")";
    if (unsaved & ScriptWork) names << "the grouper script (" + ShownName(scriptFile_) + ")";
    const auto answer = ask("Save changes to " + Enumeration(names) + "?",
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) return true;
    if (answer != QMessageBox::Save) return false;
    // A piece that was not unsaved passes without a save: with only the palette changed,
    // SavePalette alone decides. The first failure ends the chain, and pieces saved before it stay
    // saved.
    return (!(unsaved & PictureWork) || SaveTile(false)) &&
           (!(unsaved & PaletteWork) || SavePalette(false)) &&
           (!(unsaved & ScriptWork) || SaveScript(false));
}

// Ignoring the event keeps the window open after Cancel or a failed save, so the views are hidden
// only once it is settled that it closes.
void TForm_Main::closeEvent(QCloseEvent* e) {
    if (MaySpoil(PictureWork | PaletteWork | ScriptWork)) {
        Form_view5x5->hide();
        Form_PaletteGrid->hide();
        Form_Repeat->hide();
        e->accept();
    } else {
        e->ignore();
    }
}

// Returns true when the object is one of the boxes that can be stepped, and eventFilter then uses
// up the key. For any other object it returns false and the key goes on to its widget.
bool TForm_Main::StepBox(QObject* box, int delta) {
    using E = tilepaint::TileEditor;
    for (int c = 0; c < 3; ++c)
        if (box == channelEdits[size_t(c)]) {
            // Steps the channel's scroll value and not the typed text, and stops at the ends: Up
            // at 255 stays at 255.
            const int v = std::clamp(editor.channelScroll[size_t(c)] + delta, 0, 255);
            Do([&] { editor.SetChannelScroll(c, v); });
            return true;
        }
    // Each row holds the box, the editor field with its present number and the method that sets a
    // new one. With heightUpDown at 9, Up calls SetHeightUpDown(10). Another box that can be
    // stepped needs only a row here.
    const std::pair<QLineEdit*, std::pair<int E::*, void (E::*)(int)>> sizes[] = {
        {Edit_Width, {&E::widthUpDown, &E::SetWidthUpDown}},
        {Edit_Height, {&E::heightUpDown, &E::SetHeightUpDown}},
        {Edit_FragWidth, {&E::fragWidthUpDown, &E::SetFragWidthUpDown}},
        {Edit_FragHeight, {&E::fragHeightUpDown, &E::SetFragHeightUpDown}},
    };
    for (const auto& size : sizes)
        if (box == size.first) {
            const auto [position, step] = size.second;
            const int v = editor.*position + delta;
            Do([&, step = step] { (editor.*step)(v); });
            return true;
        }
    return false;
}

// Installed on the application, so events for all its objects pass through, other windows'
// included. Whatever is not handled here must return false, or it would never reach its receiver.
bool TForm_Main::eventFilter(QObject* watched, QEvent* e) {
    // Up and Down step a colour or size box as its scroll bar or up-down would.
    if (e->type() == QEvent::KeyPress) {
        // Arrows with a modifier are let by, and so are plain ones when StepBox does not know the
        // object.
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) &&
            k->modifiers() == Qt::NoModifier)
            return StepBox(watched, k->key() == Qt::Key_Up ? 1 : -1);
    }
    // A box that has the keyboard claims keys such as Ctrl+Z (its own undo) and Ctrl+E (end of
    // line) before the window's short cuts see them; the window's commands come first. The
    // grouper page's text boxes keep their own editing keys: its script is typed there.
    if (e->type() != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Dialogs and the view windows keep their own keys. On the grouper page Ctrl+Z therefore
    // undoes typing in the script and not a stroke in the picture.
    if (!w || w->window() != this || TabSheet_Grouper->isAncestorOf(w)) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    // The tools' single letters are the box's own while something is typed there.
    const bool typing = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
    // A plain "b" in the hex box is a digit and must not choose the brush. Ctrl+Z carries a
    // modifier, so it goes on to the search below.
    if (typing && key->modifiers() == Qt::NoModifier && !key->text().isEmpty() &&
        key->text()[0].isPrint())
        return false;
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* a : actions())
        if (a->shortcuts().contains(pressed)) {
            // A box claims a key by accepting this event, after which Qt sends it as ordinary
            // typing. Ignoring the event and returning true keeps the box from seeing it, so Qt
            // goes on to match the key as a short cut.
            e->ignore();
            return true;
        }
    return false;
}

// The start is queued to run after this event and not inside it. The event comes each time the
// window is shown, but started_ lets the start happen once.
void TForm_Main::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The pages take the focus once the window is shown.
    if (!started_) QTimer::singleShot(0, this, [this] { StartUp(); });
}

void TForm_Main::StartUp() {
    // Two show events may both queue a call before the first one runs; the second ends here.
    if (started_) return;
    started_ = true;
    PageControl1->setFocus();
    // If Start succeeds, the palette counts as that of default.p24, and a save from MaySpoil goes
    // there without asking. If it fails, the name is left as it was.
    if (Do([this] { editor.Start(); })) paletteFile_ = "default.p24";
}

// Writes the editor's state into the widgets, in this direction only. Do ends with it, so a
// handler need not update other widgets itself. A control whose change signal is also sent for
// changes made by code must be in the list below, or setting it here would call the editor again.
void TForm_Main::Refresh() {
    const tilepaint::TileEditor& ed = editor;
    const tilepaint::SpecialAction& a = ed.SpecialActions[ed.action];
    // Only the controls whose change signals would come back here as user input are blocked;
    // the boxes' own inner parts must go on telling them to repaint.
    QList<QObject*> feedback = {
        CheckBox_PersistentSpecial, TrackBar_Special, CheckBox_Special, ScrollBar_RGB,
        ScrollBar_Palette,          autoSeekCheck,    UpDown_Width,     UpDown_Height,
        UpDown_FragWidth,           UpDown_FragHeight};
    // The edit boxes are left out, as they are connected to textEdited, which setText does not
    // send.
    for (int c = 0; c < 3; ++c)
        feedback << channelChecks[size_t(c)] << channelScrollBars[size_t(c)];
    // The blockers live until the function returns, so whatever is set on these controls below
    // stays silent.
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    for (QObject* o : feedback)
        blocked.push_back(std::make_unique<QSignalBlocker>(o));

    Label_Special->setText(a.name);
    CheckBox_PersistentSpecial->setEnabled(ed.action != tilepaint::NoAction);
    CheckBox_PersistentSpecial->setChecked(ed.persistent);
    // The range comes before the value: setValue is cut to the range in force, so a position of 50
    // set while the former action's range still ended at 10 would become 10.
    TrackBar_Special->setRange(a.trackMin, a.trackMax);
    TrackBar_Special->setValue(a.trackPosition);
    TrackBar_Special->setEnabled(a.trackEnabled);
    Label_SpecialTrack->setText(a.trackLabel);
    Label_SpecialTrack->setEnabled(a.trackEnabled);
    // "Color +-" shows its sign; nothing while the bar means nothing.
    Label_TrackValue->setText(!a.trackEnabled ? QString()
                              : a.trackMin < 0 && a.trackPosition > 0
                                  ? "+" + QString::number(a.trackPosition)
                                  : QString::number(a.trackPosition));
    const std::pair<QPushButton*, uint16_t> actionButtons[] = {
        {noActionButton, tilepaint::NoAction},
        {changeColorButton, tilepaint::ChangeColor},
        {colorAroundButton, tilepaint::ColorAround},
        {randomizeButton, tilepaint::Randomize}};
    // These buttons need no blocking: setChecked does not send clicked, the signal they are
    // connected to.
    for (const auto& [button, number] : actionButtons)
        button->setChecked(ed.action == number);
    for (const auto& [button, tool] : toolButtons)
        button->setChecked(ed.tool == tool);
    Shape_Second->setStyleSheet(SwatchStyle(ed.secondColour, zoom_));
    // While the hex box is being typed in it keeps what is typed.
    if (!Edit_Hex->hasFocus()) SetText(Edit_Hex, Q(ed.HexText()));
    // Wiped whole first, so that places without a colour show the background and nothing remains
    // of a longer list.
    recentImage.Fill(0, 0, recentImage.width, recentImage.height, 0xF0F0F0);
    for (size_t k = 0; k < ed.recentColours.size(); ++k) {
        const int left = int(k) * RecentSide;
        recentImage.Fill(left, 0, left + RecentSide - 1, RecentSide, ed.recentColours[k]);
    }
    Image_Recent->update();
    CheckBox_Special->setText(a.checkCaption);
    CheckBox_Special->setEnabled(a.checkEnabled);
    CheckBox_Special->setChecked(a.checked);

    for (int c = 0; c < 3; ++c) {
        const size_t i = size_t(c);
        SetText(channelEdits[i], Q(ed.channelText[i]));
        channelChecks[i]->setChecked(ed.channelTicked[i]);
        channelScrollBars[i]->setValue(ed.channelScroll[i]);
        // Shifting by 8 * c puts the value into its channel's own byte. Blue at 200 becomes 200 <<
        // 16 and is shown as rgb(0, 0, 200), the channel alone and not the mixed colour.
        channelSwatches[i]->setStyleSheet(
            SwatchStyle(uint32_t(ed.channelScroll[i]) << (8 * c), zoom_));
    }
    SetText(Edit_RGB, QString::number(ed.colour));
    // The list names the current colour when it is one of the special values.
    specialColours->setCurrentIndex(ed.colour == tilepaint::TransparentColour ? 1
                                    : ed.colour == tilepaint::DarkerColour    ? 2
                                    : ed.colour == tilepaint::LighterColour   ? 3
                                                                              : 0);
    Shape_RGB->setStyleSheet(SwatchStyle(ed.shapeColour, zoom_));
    ScrollBar_RGB->setValue(ed.percent);
    Label_DeltaRGB->setText(Q(ed.PercentLabel()));
    Label_DeltaRGB->setEnabled(ed.actualizeColourEnabled);
    actualizeColourButton->setEnabled(ed.actualizeColourEnabled);
    // Here too the range goes first, or a palette that has just grown would hold the bar at its
    // old end.
    ScrollBar_Palette->setRange(ed.paletteMin, ed.palette.Count);
    ScrollBar_Palette->setValue(ed.paletteFirst);
    removeColourButton->setEnabled(ed.removeEnabled);
    autoSeekCheck->setChecked(ed.autoSeek);
    undoButton->setEnabled(ed.UndoCount() > 0);
    redoButton->setEnabled(ed.RedoCount() > 0);

    SetText(Edit_Width, Q(ed.widthText));
    SetText(Edit_Height, Q(ed.heightText));
    UpDown_Width->setValue(ed.widthUpDown);
    UpDown_Height->setValue(ed.heightUpDown);
    SetText(Edit_FragWidth, Q(ed.fragWidthText));
    SetText(Edit_FragHeight, Q(ed.fragHeightText));
    UpDown_FragWidth->setValue(ed.fragWidthUpDown);
    UpDown_FragHeight->setValue(ed.fragHeightUpDown);
    SetText(Edit_FragFile, Q(ed.fragFile));

    const int unsaved = UnsavedWork(PictureWork | PaletteWork | ScriptWork);
    // The picture by its file's name, and a star on each piece that is not saved.
    QString title = QString(Title) + " - " + ShownName(Q(ed.pictureFile));
    // With picture and palette both changed, the title ends in "brick.t24*, palette*".
    if (unsaved & PictureWork) title += "*";
    if (unsaved & PaletteWork) title += ", palette*";
    if (unsaved & ScriptWork) title += ", grouper script*";
    setWindowTitle(title);
    DrawingArea->update();
    image_1to1->update();
    Image_2to1->update();
    Image_Palette->update();
    // A hidden grid is passed over to save the work; its menu item redraws it before showing it.
    if (Form_PaletteGrid->isVisible()) Form_PaletteGrid->Redraw();
    if (Form_Repeat->isVisible()) Form_Repeat->Redraw(); // follows every stroke
    ShowStatus();
}

// Clears the pointer flag, or the description of the cell under the pointer would hide the
// message. The next move over the picture shows the cell again, and leaving the picture brings the
// message back.
void TForm_Main::Say(const QString& message) {
    statusMessage_ = message;
    pointerOnDrawing_ = false;
    ShowStatus();
}

void TForm_Main::ShowStatus() {
    const tilepaint::TileEditor& ed = editor;
    // Divides by the cell step, block plus grid line: with blocks 18 wide, x 40 is 40 / 19 = cell
    // 2. A pointer on a grid line belongs to the cell before it.
    const int x = drawingPointer_.x() / (ed.BlockWidth + 1);
    const int y = drawingPointer_.y() / (ed.BlockHeight + 1);
    // Must stand before the lookup below, since the drawing area may reach past the last cell and
    // the pointer may date from a larger picture.
    if (!pointerOnDrawing_ || x > ed.picture.MaxX || y > ed.picture.MaxY) {
        Label_Status->setText(statusMessage_);
        return;
    }
    const uint32_t c = ed.picture.PictureCells[size_t(x)][size_t(y)];
    // Gives the whole number and its three channels, red from the lowest byte: 3368601 is R 153, G
    // 102, B 51.
    QString text = QString("Cell (%1, %2): colour %3 = R %4, G %5, B %6")
                       .arg(x)
                       .arg(y)
                       .arg(c)
                       .arg(c & 0xFF)
                       .arg((c >> 8) & 0xFF)
                       .arg((c >> 16) & 0xFF);
    // The special values are ordinary numbers in a cell, so their meaning is added to the number
    // and does not replace it.
    if (c == tilepaint::TransparentColour) text += ", Transparent";
    if (c == tilepaint::DarkerColour) text += ", Darker";
    if (c == tilepaint::LighterColour) text += ", Lighter";
    Label_Status->setText(text);
}

} // namespace tileeditor
