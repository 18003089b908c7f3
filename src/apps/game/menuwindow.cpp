#include "apps/game/menuwindow.h"

#include "apps/game/networkwindow.h"

#include "apps/game/aboutbox.h"
#include "apps/game/keyswindow.h"
#include "apps/game/mainwindow.h"
#include "apps/game/networkwindow.h"
#include "apps/game/passwordwindow.h"
#include "apps/game/program.h"
#include "apps/game/scorewindow.h"
#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/levelset.h"
#include "core/mapfile.h"
#include "core/text.h"
#include "engine/fielddraw.h"
#include "engine/levelset.h"
#include "engine/scores.h"
#include "engine/startup.h"
#include "platform/codepage.h"
#include "platform/imagesurface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QSortFilterProxyModel>

namespace quoxel {

// ---- NameEdit ----------------------------------------------------------------------------------

NameEdit::NameEdit(QWidget* parent) : QLineEdit(parent) {
    // A context menu or a dropped text could insert characters without passing through
    // keyPressEvent, which is the one place where the length is checked, so both are turned off.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setFont(platform::ShellFont("MS Sans Serif", 11));
    setStyleSheet("QLineEdit { background: black; color: white; border: 1px solid #808080; }");
}

// Works out how many characters the key would add before the line edit sees it. Backspace, Delete
// and the arrow keys produce no printable text and count as 0, so they pass even when a name from
// the settings is already over the limit.
void NameEdit::keyPressEvent(QKeyEvent* e) {
    // Typing may not make a name longer than 20 characters; deleting is always allowed.
    qsizetype adds = 0;
    // A paste is counted by the whole clipboard text and is either taken in full or refused in
    // full, never cut to fit.
    if (e->matches(QKeySequence::Paste))
        adds = QApplication::clipboard()->text().size();
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        adds = e->text().size();
    // Selected text is subtracted because the new text replaces it. With 20 characters and none
    // selected, one more gives 21 and is refused; with 3 selected it gives 20 - 3 + 1 = 18 and
    // passes. A loaded name of 25 takes a typed letter only once at least 6 are selected.
    if (adds > 0 && text().size() - selectedText().size() + adds > TypedLimit) {
        // Accepting the refused key ends it here; an ignored key would travel on to the parent
        // widgets.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---- KeyPicture --------------------------------------------------------------------------------

KeyPicture::KeyPicture(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void KeyPicture::SetComputer(bool computer) {
    computer_ = computer;
    setToolTip(computer ? "(Computer)" : QString());
    update();
}

void KeyPicture::paintEvent(QPaintEvent*) {
    // Drawn for 20 x 20 and enlarged with the window.
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Scales x and y separately by the widget's real size, so every coordinate below stays in the
    // 20 x 20 drawing. At 40 x 40 both factors are 2 and the ring at (2, 6) lands at (4, 12).
    p.scale(width() / 20.0, height() / 20.0);
    const QColor gold(230, 190, 40);
    if (computer_) {
        // The computer steers this worm: a small "CPU" in place of the key.
        p.setPen(gold);
        p.setFont(platform::ShellFont("Arial", 7, true));
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, "CPU");
        return;
    }
    // A small golden key: a ring and a bit with two teeth.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(gold, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 6, 8, 8));
    p.drawLine(QPointF(10, 10), QPointF(18, 10));
    p.drawLine(QPointF(15, 10), QPointF(15, 14));
    p.drawLine(QPointF(18, 10), QPointF(18, 14));
}

// Emits clicked on release rather than on press, so dragging off the picture before letting go
// cancels the click. The mouse button is not looked at.
void KeyPicture::mouseReleaseEvent(QMouseEvent* e) {
    if (rect().contains(e->position().toPoint())) emit clicked();
}

// ---- TQuoxelMenu -------------------------------------------------------------------------------

namespace {

// Draws the title as shapes and text under a scaled painter instead of enlarging a finished
// bitmap, so it stays sharp at larger factors. 214 x 36 is the size of the title label at factor
// 1; factor 2 gives a 428 x 72 picture holding the same drawing.
QPixmap DrawTitlePicture(int factor) {
    QPixmap pm(214 * factor, 36 * factor);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(factor, factor);
    QFont f = platform::ShellFont("Arial", 30, true);
    p.setFont(f);
    // The word in the title strip's red with a green worm running under it.
    p.setPen(QColor(221, 0, 0));
    p.drawText(QRect(0, 0, 214, 30), Qt::AlignCenter, "QUOXEL");
    p.setPen(QPen(QColor(0, 170, 0), 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath worm(QPointF(40, 32));
    worm.cubicTo(QPointF(80, 28), QPointF(120, 36), QPointF(172, 31));
    p.drawPath(worm);
    p.setBrush(QColor(0, 200, 0));
    p.drawEllipse(QPointF(174, 31), 2.5, 2.5);
    return pm;
}

// White text on the black face; the indicator keeps the classic white box with a black mark.
void WhiteOnBlack(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Window, Qt::black);
    // Base colours the indicator's box and Text its mark, while WindowText colours the caption.
    // That is why Base is white and Text black although the face around them is the reverse.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(192, 192, 192));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Makes a check box that fits its caption. The font is set before adjustSize, since the size is
// computed from the font in force at that moment.
QCheckBox* WhiteCheckBox(QWidget* parent, const QString& name, const QString& text, QPoint at) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setFont(platform::ShellFont("MS Sans Serif", 11));
    WhiteOnBlack(c);
    c->move(at);
    c->adjustSize();
    c->setMouseTracking(true);
    return c;
}

} // namespace

TQuoxelMenu::TQuoxelMenu(Program& program)
    : platform::ShellWindow("QuoxelMenu", 362, 244), program_(program) {
    Face->setMouseTracking(true);
    connect(Face, &platform::FaceImage::mouseMoved, this, [this] {
        // A mouse move over the face puts the next tick a full second away; the idle count stays.
        if (SlideTimer->isActive()) SlideTimer->start();
    });

    ImageTitle = new QLabel(this);
    ImageTitle->setObjectName("Image2");
    ImageTitle->setGeometry(72, 16, 214, 36);
    ImageTitle->setPixmap(DrawTitlePicture(1));

    ButtonMinimise = platform::FlatButton(this, "SpeedButton6", "_", QRect(319, 8, 17, 17));
    ButtonClose = platform::FlatButton(this, "SpeedButton7", "X", QRect(336, 8, 17, 17));
    connect(ButtonMinimise, &QPushButton::clicked, this, &TQuoxelMenu::Minimize);
    connect(ButtonClose, &QPushButton::clicked, this, [this] { program_.SaveSettingsAndQuit(); });

    PanelPlayers = platform::BlackPanel(this, "Panel1", QRect(16, 64, 161, 113), false);
    for (int n = 1; n <= 4; ++n) {
        const int y = 8 + 24 * (n - 1);
        Playing[n] =
            WhiteCheckBox(PanelPlayers, QString("Playing%1").arg(n), QString(), QPoint(8, y + 2));
        Playing[n]->resize(17, 17);
        Edit_PlrName[n] = new NameEdit(PanelPlayers);
        Edit_PlrName[n]->setObjectName(QString("Edit_Plr%1Name").arg(n));
        Edit_PlrName[n]->setGeometry(32, y, 100, 21);
        Edit_PlrName[n]->setText(QString("Player %1").arg(n));
        Edit_PlrName[n]->installEventFilter(this);
        Keys[n] = new KeyPicture(PanelPlayers);
        Keys[n]->setObjectName(QString("Keys%1").arg(n));
        Keys[n]->setGeometry(136, y + 1, 20, 20);
        connect(Keys[n], &KeyPicture::clicked, this, [this, n] {
            // The key setup opens beside the menu, which stays.
            if (program_.KeysWindow) program_.KeysWindow->SetKeys(n);
        });
    }

    PanelSettings = platform::BlackPanel(this, "Panel2", QRect(184, 64, 161, 113), false);
    LabelSettings =
        platform::WhiteLabel(PanelSettings, "StaticText2", "Settings ...",
                             platform::ShellFont("MS Sans Serif", 11), QRect(8, 8, 80, 14));
    const char* names[6] = {"", "Easiest", "Easy", "Moderate", "Difficult", "Inhuman"};
    for (int n = 1; n <= 5; ++n) {
        auto* r = new QRadioButton(names[n], PanelSettings);
        r->setObjectName(QString("DifficultyButton%1").arg(n));
        r->setFont(platform::ShellFont("MS Sans Serif", 11));
        WhiteOnBlack(r);
        // The menu keeps exactly the current difficulty checked itself; a bad "[D]" line
        // leaves none checked, which exclusive buttons would not allow.
        r->setAutoExclusive(false);
        r->move(8, 24 + 16 * (n - 1));
        r->resize(76, 16);
        r->setMouseTracking(true);
        connect(r, &QRadioButton::clicked, this, [this, n] {
            DifficultyButtonClick(n);
            program_.SettingsChanged();
        });
        DifficultyButton[n] = r;
    }
    DifficultyButton[3]->setChecked(true);
    CheckBoxTrain = WhiteCheckBox(PanelSettings, "CheckBoxTrain", "Trainer", QPoint(84, 40));
    CheckBoxTrain->setEnabled(false); // only the settings file changes it
    CheckBoxFight = WhiteCheckBox(PanelSettings, "CheckBoxFight", "Fight", QPoint(84, 56));
    CheckBoxILmatch = WhiteCheckBox(PanelSettings, "CheckBoxILmatch", "ILmatch", QPoint(84, 72));
    CheckBoxSounds = WhiteCheckBox(PanelSettings, "CheckBoxSounds", "Sounds", QPoint(84, 88));
    CheckBoxSounds->setChecked(true);
    // What the player changes is written at once (the signals of the user's own changes only,
    // so reading the file does not write it).
    for (QCheckBox* box : {CheckBoxFight, CheckBoxILmatch, CheckBoxSounds})
        connect(box, &QCheckBox::clicked, this, [this] { program_.SettingsChanged(); });
    for (int n = 1; n <= 4; ++n) {
        connect(Playing[n], &QCheckBox::clicked, this, [this] { program_.SettingsChanged(); });
        connect(Edit_PlrName[n], &QLineEdit::textEdited, this,
                [this] { program_.SettingsChanged(); });
    }
    // In the free corner of the settings, so the designed controls keep their places.
    ComboLevelSet = new QComboBox(PanelSettings);
    ComboLevelSet->setObjectName("ComboLevelSet");
    ComboLevelSet->setGeometry(88, 19, 68, 18);
    ComboLevelSet->setFont(platform::ShellFont("MS Sans Serif", 11));
    ComboLevelSet->setStyleSheet("QComboBox { background: black; color: white; border: 1px solid "
                                 "#808080; } QComboBox QAbstractItemView { background: black; "
                                 "color: white; selection-background-color: #006000; }");
    ComboLevelSet->view()->setMinimumWidth(200);
    ComboLevelSet->setToolTip("Levels");
    connect(ComboLevelSet, &QComboBox::activated, this, &TQuoxelMenu::LevelSetChange);

    // Beside the title, where the designed menu has room.
    LabelScaling =
        platform::WhiteLabel(this, "LabelScaling", "Scaling",
                             platform::ShellFont("MS Sans Serif", 11), QRect(10, 14, 58, 14));
    ComboScaling = new QComboBox(this);
    ComboScaling->setObjectName("ComboScaling");
    ComboScaling->setGeometry(10, 30, 60, 18);
    ComboScaling->setFont(platform::ShellFont("MS Sans Serif", 11));
    // A narrow arrow leaves room for "Smooth" in the corner.
    ComboScaling->setStyleSheet(ComboLevelSet->styleSheet() +
                                " QComboBox { padding-left: 2px; } QComboBox::drop-down { width: "
                                "11px; }");
    ComboScaling->addItem("Sharp", int(core::ScalingMode::Sharp));
    ComboScaling->addItem("Smooth", int(core::ScalingMode::Smooth));
    ComboScaling->addItem("Whole", int(core::ScalingMode::Whole));
    ComboScaling->setItemData(0, "Crisp pixels at any window size", Qt::ToolTipRole);
    ComboScaling->setItemData(1, "Smoothed all the way", Qt::ToolTipRole);
    ComboScaling->setItemData(2, "The largest whole enlargement, black around it", Qt::ToolTipRole);
    connect(ComboScaling, &QComboBox::activated, this, [this](int index) {
        program_.SetScaling(core::ScalingMode(ComboScaling->itemData(index).toInt()));
        program_.SettingsChanged();
    });

    CheckBoxClearWorms = WhiteCheckBox(this, "CheckBoxClearWorms", "Clear worms", QPoint(262, 34));
    CheckBoxClearWorms->setToolTip("Worms in colours anyone tells apart, their heads marked");
    connect(CheckBoxClearWorms, &QCheckBox::toggled, this,
            [this](bool on) { program_.state.game.ClearWorms = on ? 1 : 0; });
    connect(CheckBoxClearWorms, &QCheckBox::clicked, this, [this] { program_.SettingsChanged(); });

    PanelCommands = platform::BlackPanel(this, "Panel3", QRect(16, 184, 329, 41), true);
    auto command = [this](const char* name, const char* text, int x, int width) {
        return platform::FlatButton(PanelCommands, name, text, QRect(x, 8, width, 25));
    };
    // Six commands share the row that held five: each a little narrower.
    ButtonNewGame = command("SpeedButton1", "New Game", 8, 60);
    ButtonPassword = command("SpeedButton2", "Password", 74, 56);
    ButtonChoose = command("SpeedButton3", "Choose...", 136, 54);
    ButtonNetwork = command("ButtonNetwork", "Network...", 196, 57);
    ButtonAbout = command("SpeedButton4", "?", 259, 16);
    ButtonQuit = command("SpeedButton5", "Quit", 281, 40);
    connect(ButtonNewGame, &QPushButton::clicked, this, &TQuoxelMenu::NewGameClick);
    connect(ButtonPassword, &QPushButton::clicked, this, &TQuoxelMenu::PasswordClick);
    connect(ButtonChoose, &QPushButton::clicked, this, &TQuoxelMenu::BrowseExternal);
    connect(ButtonNetwork, &QPushButton::clicked, this, [this] {
        hide();
        if (program_.NetworkWindow) program_.NetworkWindow->ShowNetwork();
    });
    connect(ButtonAbout, &QPushButton::clicked, this, &TQuoxelMenu::AboutClick);
    connect(ButtonQuit, &QPushButton::clicked, this, [this] { program_.SaveSettingsAndQuit(); });

    // Keys of the whole window, whichever control holds the focus.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            &TQuoxelMenu::ScoresClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this,
            [this] { program_.ToggleFullScreen(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this,
            [this] { program_.PlayNewestReplay(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [this] { program_.ShowControls(true); });

    SlideTimer = new QTimer(this);
    SlideTimer->setObjectName("SlideTimer");
    SlideTimer->setInterval(1000);
    connect(SlideTimer, &QTimer::timeout, this, &TQuoxelMenu::SlideTimerTimer);

    // Any mouse movement over a control counts as touching the menu.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == Face) continue;
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// ---- Settings ----------------------------------------------------------------------------------

core::Settings TQuoxelMenu::CurrentSettings() const {
    core::Settings s;
    const engine::GameState& g = program_.state.game;
    for (int n = 1; n <= 4; ++n) {
        s.Playing[size_t(n - 1)] = Playing[n]->isChecked();
        s.Computer[size_t(n - 1)] = program_.state.Computer[size_t(n)] != 0;
        s.Names[size_t(n - 1)] = platform::ToCodePage(Edit_PlrName[n]->text());
        for (int d = 0; d < 4; ++d)
            s.Controls[size_t(n - 1)][size_t(d)] =
                int32_t(program_.state.Controls[size_t(n)][size_t(d)]);
    }
    s.Difficulty = program_.state.Difficulty;
    s.Fight = CheckBoxFight->isChecked();
    s.ILmatch = CheckBoxILmatch->isChecked();
    s.Sounds = CheckBoxSounds->isChecked();
    s.Trainer = CheckBoxTrain->isChecked();
    s.FullScreen = program_.state.FullScreen;
    s.Scaling = program_.state.Scaling;
    s.ClearWorms = CheckBoxClearWorms->isChecked();
    s.LevelSet = g.LevelSetFile;
    return s;
}

void TQuoxelMenu::ApplySettings(const core::Settings& s) {
    engine::GameState& g = program_.state.game;
    for (int n = 1; n <= 4; ++n) {
        Playing[n]->setChecked(s.Playing[size_t(n - 1)]);
        program_.state.Computer[size_t(n)] = s.Computer[size_t(n - 1)] ? 1 : 0;
        Keys[n]->SetComputer(s.Computer[size_t(n - 1)]);
        Edit_PlrName[n]->setText(platform::FromCodePage(s.Names[size_t(n - 1)]));
        for (int d = 0; d < 4; ++d)
            program_.state.Controls[size_t(n)][size_t(d)] =
                uint32_t(s.Controls[size_t(n - 1)][size_t(d)]);
    }
    CheckBoxFight->setChecked(s.Fight);
    CheckBoxILmatch->setChecked(s.ILmatch);
    CheckBoxSounds->setChecked(s.Sounds);
    CheckBoxTrain->setChecked(s.Trainer);
    program_.state.FullScreen = s.FullScreen;
    program_.SetScaling(s.Scaling);
    CheckBoxClearWorms->setChecked(s.ClearWorms);
    ComboScaling->setCurrentIndex(ComboScaling->findData(int(s.Scaling)));
    if (s.LevelSet != g.LevelSetFile) program_.SelectLevelSet(s.LevelSet, false);
    FillLevelSets();
}

// Only the reading is inside the try block, and nothing is applied before it has succeeded, so a
// failed read changes no control. An empty result means success.
std::optional<QString> TQuoxelMenu::LoadINI() {
    std::string text;
    try {
        text = core::ReadFileBytes(program_.state.IniFile);
    } catch (const core::IoError& e) {
        return platform::FromCodePage(e.file()) + ": " + QString::fromStdString(e.reason());
    }
    ApplyINIText(text);
    return std::nullopt;
}

void TQuoxelMenu::ApplyINIText(const std::string& text) {
    // Starts from the present settings so that entries the text does not mention keep their
    // current values.
    core::Settings s = CurrentSettings();
    core::ApplySettingsText(text, s);
    ApplySettings(s);
    // "[D]": each button is checked exactly when the (last) value names it, so a value other
    // than 1..5 leaves none checked and the difficulty as it was.
    std::optional<std::string> d;
    // Goes through all lines without stopping, so a later "[D]" line replaces an earlier one.
    // Without such a line d stays empty and the buttons are not touched.
    for (const std::string& line : core::SplitLines(text))
        if (core::FieldBefore("=", line) == "[D]") d = core::FieldAfter("=", line);
    if (d) {
        for (int k = 1; k <= 5; ++k) {
            // The value is compared as text: "4" matches button 4, while "04" or "7" matches none
            // and clears all five. For "4" the clearing of the other buttons and the click on 4
            // give the same result in whatever order they come.
            if (*d == std::to_string(k))
                DifficultyButtonClick(k);
            else
                DifficultyButton[k]->setChecked(false);
        }
    }
}

engine::GameModeBoxes TQuoxelMenu::Boxes() const {
    engine::GameModeBoxes b;
    b.ILmatch = CheckBoxILmatch->isChecked();
    b.Fight = CheckBoxFight->isChecked();
    b.Sounds = CheckBoxSounds->isChecked();
    b.Trainer = CheckBoxTrain->isChecked();
    return b;
}

// ---- Commands ----------------------------------------------------------------------------------

void TQuoxelMenu::DifficultyButtonClick(int n) {
    if (n < 1 || n > 5) return;
    uint8_t& d = program_.state.Difficulty;
    if (d >= 1 && d <= 5) DifficultyButton[d]->setChecked(false);
    DifficultyButton[n]->setChecked(true);
    d = uint8_t(n);
}

void TQuoxelMenu::FillLevelSets() {
    const engine::GameState& g = program_.state.game;
    // Clearing first makes the method repeatable: each call rebuilds the whole list, so sets added
    // or removed in the folder show up without duplicates.
    ComboLevelSet->clear();
    ComboLevelSet->addItem(engine::OwnLevelSetTitle, QString());
    ComboLevelSet->setItemData(0, "The game's own levels", Qt::ToolTipRole);
    for (const engine::LevelSetListing& set : engine::ListLevelSets("")) {
        const QString file = platform::FromCodePage(set.File);
        // A damaged set is listed by its file, so that choosing it says what is wrong.
        ComboLevelSet->addItem(set.Fault.empty() ? platform::FromCodePage(set.Title) : file, file);
        ComboLevelSet->setItemData(
            ComboLevelSet->count() - 1,
            platform::FromCodePage(set.Fault.empty()
                                       ? set.Title + " by " + set.Author + " (" + set.File + ")"
                                       : set.Fault),
            Qt::ToolTipRole);
    }
    // Looks the set up by the file name in the item data, since titles need not be unique. A file
    // that is no longer listed gives -1 and falls back to row 0.
    const int current = ComboLevelSet->findData(platform::FromCodePage(g.LevelSetFile));
    ComboLevelSet->setCurrentIndex(current < 0 ? 0 : current);
}

void TQuoxelMenu::LevelSetChange(int index) {
    program_.SelectLevelSet(platform::ToCodePage(ComboLevelSet->itemData(index).toString()), true);
    FillLevelSets();
    program_.SettingsChanged();
}

void TQuoxelMenu::NewGameClick() {
    // StartGame does not choose a level itself, so the level has to be in place before it is
    // called.
    program_.state.game.Level = 1;
    StartGame();
}

void TQuoxelMenu::PasswordClick() {
    hide();
    if (program_.PasswordWindow) program_.PasswordWindow->PasswordSelect();
}

bool TQuoxelMenu::SomebodyPlays() {
    // The program's answer, not the boxes': the editor's test play lends player 1.
    for (int n = 1; n <= 4; ++n)
        if (program_.MenuPlayerChecked(n)) return true;
    // A game without a worm would show its first window and fall back here without a word.
    platform::ShowMessage(program_.QuoxelMain, "Tick at least one player");
    ShowMenu();
    return false;
}

namespace {

// Leaves the game's own work file (the level it extracted to play) out of the map dialog: it
// is no map of the player's, and the next level overwrites it.
class WithoutWorkFiles : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QString name = sourceModel()->index(row, 0, parent).data().toString();
        return name.compare(QLatin1String(engine::LevelWorkMap), Qt::CaseInsensitive) != 0;
    }
};

} // namespace

void TQuoxelMenu::BrowseExternal() {
    if (!SomebodyPlays()) return;
    hide();
    QFileDialog dialog(nullptr, "Open", ".", "Quoxel maps (*.qmf)");
    dialog.setObjectName("OpenDialog1");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("qmf");
    // A desktop's own dialog would show every file: the filter needs Qt's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new WithoutWorkFiles(&dialog));
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    ChosenMap(chosen ? dialog.selectedFiles().first() : QString());
}

void TQuoxelMenu::ChosenMap(const QString& path) {
    if (path.isEmpty()) {
        ShowMenu();
        return;
    }
    if (!SomebodyPlays()) return;
    engine::GameState& g = program_.state.game;
    if (program_.QuoxelMain) program_.QuoxelMain->activateWindow();
    CopyComputerPlayers();
    try {
        // A damaged map is refused before anything of the game changes: the editor's reader
        // decides what "damaged" means, so a map the editor would open plays.
        const std::string fault = core::MapLayoutFault(core::ReadFileBytes(path.toStdString()));
        if (!fault.empty()) throw core::IoError(path.toStdString(), fault);
        program_.state.ScoresDue = true;
        engine::GameSetup setup = Setup();
        setup.Seed = program_.NextGameSeed();
        program_.BeginRecording(setup, path.toStdString());
        engine::StartChosenMap(g, setup, path.toStdString());
        NoteGamePlayers();
    } catch (const core::IoError& e) {
        program_.state.ScoresDue = false;
        platform::ShowIoError(this, e);
        ShowMenu();
    }
}

void TQuoxelMenu::AboutClick() {
    hide();
    if (program_.AboutBox) program_.AboutBox->ShowAbout();
}

void TQuoxelMenu::ScoresClick() {
    if (!program_.ScoreWindow) return;
    hide();
    program_.ScoreWindow->ShowScores(
        program_.state.Difficulty,
        core::ScoreModeOf(CheckBoxFight->isChecked(), CheckBoxILmatch->isChecked()));
}

void TQuoxelMenu::Minimize() {
    // A minimized window still counts as visible to Qt, so the timer is stopped here explicitly
    // and does not rely on hideEvent. Activating the restored window starts it again in
    // changeEvent.
    SlideTimer->stop();
    if (program_.QuoxelMain) program_.QuoxelMain->showMinimized();
    showMinimized();
}

void TQuoxelMenu::StartGame() {
    if (!SomebodyPlays()) return;
    hide();
    engine::GameState& g = program_.state.game;
    g.MenuRequest = 0;
    if (program_.QuoxelMain) program_.QuoxelMain->activateWindow();
    CopyComputerPlayers();
    try {
        program_.state.ScoresDue = true;
        engine::GameSetup setup = Setup();
        setup.Seed = program_.NextGameSeed();
        program_.BeginRecording(setup);
        engine::StartGame(g, setup);
        NoteGamePlayers();
    } catch (const core::IoError& e) {
        program_.state.ScoresDue = false;
        // The level's work file could not be written or read (a full or read-only folder):
        // this start ends with the message, the program goes on at the menu.
        g.Running = 0;
        platform::ShowIoError(this, e);
        ShowMenu();
    }
}

void TQuoxelMenu::NoteGamePlayers() {
    const engine::GameState& g = program_.state.game;
    for (int n = 1; n <= engine::MaxPlayers; ++n)
        program_.state.GamePlayers[size_t(n)] = g.Players[size_t(n)].Alive;
    program_.state.EndMessageShown = program_.state.QuitChosen = false;
}

engine::GameSetup TQuoxelMenu::Setup() const {
    engine::GameSetup s;
    s.Modes = Boxes();
    s.Computer = program_.state.Computer;
    s.Controls = program_.state.Controls;
    for (int n = 1; n <= engine::MaxPlayers; ++n) {
        s.Playing[size_t(n)] = program_.MenuPlayerChecked(n);
        s.Names[size_t(n)] = program_.MenuPlayerName(n);
    }
    return s;
}

void TQuoxelMenu::CopyComputerPlayers() {
    engine::GameState& g = program_.state.game;
    g.Difficulty = program_.state.Difficulty;
    g.Computer = program_.state.Computer;
    g.Minds = {}; // each game starts with fresh minds
}

void TQuoxelMenu::ShowComputerPlayers() {
    for (int n = 1; n <= 4; ++n)
        Keys[n]->SetComputer(program_.state.Computer[size_t(n)] != 0);
}

void TQuoxelMenu::ShowMenu() {
    program_.HideControls(); // a game's end takes them away
    // Every game ends here (or at the program's end): its replay is saved now.
    program_.FinishRecording();
    FillLevelSets(); // a set made meanwhile in the editor shows up
    if (program_.QuoxelMain && program_.QuoxelMain->isMinimized())
        program_.QuoxelMain->ShowPlayWindow();
    ShowCentred();
    InitSlideshowTimer();
}

bool TQuoxelMenu::InSlideshow() const {
    return !isVisible() && !isMinimized() && SlideTimer->isActive();
}

void TQuoxelMenu::InitSlideshowTimer() {
    // Starting a running QTimer restarts its interval, so the first idle second is counted from
    // this call in full.
    SlideTimer->start();
    program_.state.IdleCount = 0;
}

void TQuoxelMenu::DeactivateSlideshowTimer() {
    SlideTimer->stop();
}

// ---- Slideshow ---------------------------------------------------------------------------------

int TQuoxelMenu::ChooseSlideLevel() {
    engine::GameState& g = program_.state.game;
    auto& shown = program_.state.SlideShown;
    // Two rounds at most: the second after every flag was cleared. An archive without any
    // level map gives no slide rather than an endless search.
    for (int round = 0; round < 2; ++round) {
        bool anyUnshown = false;
        for (int l = 1; l <= engine::MaxLevels; ++l)
            anyUnshown |= shown[size_t(l)] == 0;
        for (int attempt = 0; attempt < 301; ++attempt) {
            int l = 1 + g.Random.Below(engine::MaxLevels);
            if (shown[size_t(l)] == 0) {
                if (core::ArchiveContains(g.ArchiveName, core::LevelEntryName(l))) return l;
            }
            if (!anyUnshown) break;
        }
        shown.fill(0);
    }
    return 0;
}

// Loads the level into the shared game state and draws it as a still picture, so the level held
// there before is replaced.
void TQuoxelMenu::ShowSlide(int level) {
    engine::GameState& g = program_.state.game;
    // Marked before loading, so a level whose loading throws is not picked again until the flags
    // are next cleared.
    program_.state.SlideShown[size_t(level)] = 1;
    engine::ScaleTiles(g);
    engine::LoadLevel(g, level, false);
    if (!g.surface) return;
    engine::Surface& s = *g.surface;
    s.FillRect(0, 0, s.Width(), s.Height(), engine::Black);
    engine::RedrawField(g);
    engine::DrawTitleStrip(s, g.MapName);
    s.Flip();
}

bool TQuoxelMenu::ShowScoreSlide() {
    engine::GameState& g = program_.state.game;
    if (!g.surface) return false;
    // The tables in turn, difficulty by difficulty, each mode within; empty ones are skipped.
    constexpr int tables = 5 * core::ScoreModes;
    for (int step = 1; step <= tables; ++step) {
        // Adding tables and taking the remainder again keeps t in range even from a negative
        // start: ScoreSlide -1 and step 1 give 0, which is difficulty 1, mode 0. The last step
        // comes back to the table shown before, so a single filled table is shown every time.
        const int t = ((program_.state.ScoreSlide + step) % tables + tables) % tables;
        const int difficulty = 1 + t / core::ScoreModes, mode = t % core::ScoreModes;
        if (program_.state.Scores.List(difficulty, mode).empty()) continue;
        program_.state.ScoreSlide = t;
        engine::DrawScoreSlide(*g.surface, program_.state.Scores, difficulty, mode);
        return true;
    }
    return false;
}

void TQuoxelMenu::SlideTimerTimer() {
    int32_t& idle = program_.state.IdleCount;
    ++idle;
    // Slides begin after the delay and only on multiples of 5. With a SlideDelay of 20, say, ticks
    // 21 to 24 do nothing, tick 25 shows the first slide and tick 30 the next.
    if (idle <= AppState::SlideDelay || idle % 5 != 0) return;
    if (isVisible()) {
        hide(); // stops the timer
        // The slideshow runs on while the menu is hidden, so the timer that hideEvent has just
        // stopped must be started again.
        SlideTimer->start();
    }
    // Every other slide is a table of high scores, while there are any.
    if (++program_.state.SlideCount % 2 == 0 && ShowScoreSlide()) return;
    int level = ChooseSlideLevel();
    // The timer is still running at this point, so a search without a result is simply tried again
    // five ticks later.
    if (level <= 0) return;
    // No further ticks while a message box may be open.
    SlideTimer->stop();
    try {
        ShowSlide(level);
        SlideTimer->start();
    } catch (const core::IoError& e) {
        platform::ShowIoError(this, e);
        // Brings the menu back and restarts both the timer and the idle count, so the failed slide
        // does not end the slideshow for good.
        ShowMenu();
    }
}

// ---- Events ------------------------------------------------------------------------------------

void TQuoxelMenu::keyPressEvent(QKeyEvent* e) {
    // Only keys of the window itself count. A control that holds the focus (Qt gives it to the
    // first check box when the menu is activated) passes on the keys it does not use, and an
    // Escape meant for it must not end the program.
    QWidget* focus = focusWidget();
    if (focus && focus != this) {
        e->ignore();
        return;
    }
    // Keys typed into a name box do not get this far; eventFilter resets the idle count for those.
    program_.state.IdleCount = 0;
    if (e->key() == Qt::Key_Escape) {
        program_.SaveSettingsAndQuit();
        return;
    }
    e->ignore();
}

void TQuoxelMenu::hideEvent(QHideEvent* e) {
    // Covers every way the menu can disappear, so the commands that call hide need not stop the
    // timer themselves.
    DeactivateSlideshowTimer();
    platform::ShellWindow::hideEvent(e);
}

void TQuoxelMenu::closeEvent(QCloseEvent* e) {
    // A close from the desktop (the window has no buttons of its own for it) is Quit.
    e->ignore();
    program_.SaveSettingsAndQuit();
}

void TQuoxelMenu::changeEvent(QEvent* e) {
    // Counting restarts only when the window has become active and can be seen. The extra tests
    // keep an activation change during hiding or minimizing from restarting the timer that was
    // just stopped.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !isMinimized())
        InitSlideshowTimer();
    platform::ShellWindow::changeEvent(e);
}

void TQuoxelMenu::Rescaled() {
    // Draws the title anew at the present scale, because the constructor's picture is made for
    // factor 1.
    ImageTitle->setPixmap(DrawTitlePicture(Scale()));
}

// Watches the controls without consuming anything itself: it resets the idle count and hands the
// event on to the base class. Key presses count only in name boxes, mouse moves in any watched
// control.
bool TQuoxelMenu::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseMove)
        program_.state.IdleCount = 0;
    else if (e->type() == QEvent::KeyPress && qobject_cast<NameEdit*>(watched))
        program_.state.IdleCount = 0;
    return platform::ShellWindow::eventFilter(watched, e);
}

} // namespace quoxel
