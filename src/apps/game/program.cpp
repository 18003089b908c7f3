#include "apps/game/program.h"

#include "apps/game/aboutbox.h"
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/initwindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/mainwindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/passwordwindow.h"
#include "apps/game/scorewindow.h"
#include "core/error.h"
#include "core/settings.h"
#include "engine/scores.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "quox_version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

namespace quoxel {

Options ParseOptions(int argc, char** argv) {
    Options o;
    QCommandLineParser parser;
    const QCommandLineOption data("data", "Run in DIR, the folder of the game's data.", "DIR");
    const QCommandLineOption surface(
        "surface", "Draw on a surface of WIDTHxHEIGHT pixels (default 800x600).", "WxH");
    const QCommandLineOption map("map",
                                 "Play this map file alone, with the settings of "
                                 "quoxel.ini, as the menu's \"Choose...\" does.",
                                 "FILE");
    o.line = platform::ParseCommandLine(parser, "quoxel",
                                        "The worm game for one to four players at one keyboard.",
                                        {data, surface, map}, "", argc, argv);
    if (!o.line.error.isEmpty()) return o;
    o.dataDir = parser.value(data);
    if (parser.isSet(surface) &&
        !platform::ParseSurfaceSize(parser.value(surface), o.surfaceWidth, o.surfaceHeight)) {
        o.line.error = "--surface takes WIDTHxHEIGHT, e.g. 800x600 (each 1 to 8192)";
        return o;
    }
    // Named from where the program was started, before --data changes the folder.
    if (parser.isSet(map)) o.mapFile = QFileInfo(parser.value(map)).absoluteFilePath();
    return o;
}

Program::Program(const Options& options)
    : surface(
          std::make_unique<platform::ImageSurface>(options.surfaceWidth, options.surfaceHeight)),
      mapFile_(options.mapFile) {
    state.game.surface = surface.get();
    state.game.shell = this;
}

Program::~Program() {
    // The engine must not reach windows that are going away.
    state.game.shell = nullptr;
    state.game.surface = nullptr;
}

bool Program::Create() {
    CreatePlayWindow();
    // The play window opens as it was left; the rest of the settings are the menu's to read.
    core::Settings remembered;
    try {
        core::LoadSettingsFile(state.IniFile, remembered);
    } catch (const core::IoError&) {
        // The menu reports it below.
    }
    state.FullScreen = remembered.FullScreen;
    QuoxelMain->ShowPlayWindow();
    init_ = std::make_unique<TInitWindow>(*this);
    InitWindow = init_.get();
    ApplyShellScale();
    if (!InitWindow->Init()) return false;
    CreateShellWindows();
    gamepads.Open();
    if (auto error = QuoxelMenu->LoadINI()) platform::ShowMessage(QuoxelMenu, *error);
    LoadScores();
    if (mapFile_.isEmpty()) {
        QuoxelMenu->ShowMenu();
    } else {
        QuoxelMenu->ChosenMap(mapFile_);
    }
    return true;
}

void Program::CreatePlayWindow() {
    main_ = std::make_unique<TQuoxelMain>(*this);
    QuoxelMain = main_.get();
    surface->onPresent = [this] { QuoxelMain->GroundImg->update(); };
    QObject::connect(&gamepads, &platform::Gamepads::pressed, QuoxelMain, &TQuoxelMain::PadPressed);
}

void Program::CreateShellWindows() {
    info_ = std::make_unique<TInfoWindow>(*this);
    InfoWindow = info_.get();
    menu_ = std::make_unique<TQuoxelMenu>(*this);
    QuoxelMenu = menu_.get();
    choice_ = std::make_unique<TChoiceWindow>(*this);
    ChoiceWindow = choice_.get();
    about_ = std::make_unique<TAboutBox>(*this);
    AboutBox = about_.get();
    password_ = std::make_unique<TPasswordWindow>(*this);
    PasswordWindow = password_.get();
    keys_ = std::make_unique<TKeysWindow>(*this);
    KeysWindow = keys_.get();
    QObject::connect(&gamepads, &platform::Gamepads::padsChanged, KeysWindow,
                     &TKeysWindow::ShowGamepad);
    scores_ = std::make_unique<TScoreWindow>(*this);
    ScoreWindow = scores_.get();
    ApplyShellScale();
}

void Program::LoadScores() {
    state.Scores = core::ScoreTable{};
    state.ScoresWritable = true;
    try {
        const core::ScoresLoad load = core::LoadScoresFile(state.ScoresFile);
        state.Scores = load.table;
        if (load.damage.empty()) return;
        const QString file = platform::FromCodePage(state.ScoresFile);
        if (!load.setAside.empty()) {
            platform::ShowMessage(QuoxelMenu, "The high score file " + file + " is damaged (" +
                                                  QString::fromStdString(load.damage) +
                                                  ").\nIt was renamed " +
                                                  platform::FromCodePage(load.setAside) +
                                                  "; the game goes on with an empty table.");
        } else {
            state.ScoresWritable = false;
            platform::ShowMessage(QuoxelMenu, "The high score file " + file + " is damaged (" +
                                                  QString::fromStdString(load.damage) +
                                                  ") and could not be renamed: " +
                                                  QString::fromStdString(load.moveError) +
                                                  ".\nNo scores are kept until it is moved away.");
        }
    } catch (const core::IoError& e) {
        state.ScoresWritable = false;
        platform::ShowIoError(QuoxelMenu, e);
    }
}

bool Program::EnterGameScores() {
    if (!state.ScoresDue) return false;
    state.ScoresDue = false;
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const engine::ScoresEntered entered = engine::EnterScores(state.game, state.Scores, today);
    if (entered.places.empty()) return false;
    if (state.ScoresWritable) {
        try {
            core::SaveScoresFile(state.ScoresFile, state.Scores);
        } catch (const core::IoError& e) {
            // The table stays in memory; the next entry tries again.
            platform::ShowIoError(ScoreWindow, e);
        }
    }
    if (!ScoreWindow) return false;
    ScoreWindow->ShowNewScores(entered);
    return true;
}

void Program::ApplyShellScale() {
    if (!QuoxelMain || !surface) return;
    const int factor = platform::ShellScaleFor(QuoxelMain->GroundImg->ImageRect().size(),
                                               QSize(surface->Width(), surface->Height()));
    for (platform::ShellWindow* w : std::initializer_list<platform::ShellWindow*>{
             InitWindow, InfoWindow, QuoxelMenu, ChoiceWindow, AboutBox, PasswordWindow, KeysWindow,
             ScoreWindow})
        if (w) w->SetScale(factor);
}

void Program::ToggleFullScreen() {
    state.FullScreen = !state.FullScreen;
    if (QuoxelMain) QuoxelMain->ShowPlayWindow();
}

void Program::SaveSettingsAndQuit() {
    engine::GameState& g = state.game;
    // The players' own keys are saved, not those a controls cell swapped.
    if (g.ControlsChanged) g.Controls = g.ControlsBackup;
    if (QuoxelMenu) {
        try {
            core::SaveSettingsFile(state.IniFile, QuoxelMenu->CurrentSettings());
        } catch (const core::IoError& e) {
            // The program stays open, so the player can make room and quit again; the old
            // file is still intact.
            platform::ShowIoError(QuoxelMenu, e);
            return;
        }
    }
    exited = true;
    if (QuoxelMain) QuoxelMain->StepTimer->stop();
    if (QuoxelMenu) QuoxelMenu->SlideTimer->stop();
    QCoreApplication::exit(0);
}

void Program::ShowInfo(const engine::InfoMessage& message) {
    if (InfoWindow) InfoWindow->ShowMessage(message);
}

void Program::ShowQuitConfirmation() {
    if (ChoiceWindow) ChoiceWindow->ShowChoice();
}

void Program::PlaySound(int n) {
    sounds.Play(n, state.game.Sounds != 0);
}

void Program::SetPasswordEntry(const std::string& text) {
    if (PasswordWindow) PasswordWindow->SetEntryText(text);
}

bool Program::MenuPlayerChecked(int player) const {
    return QuoxelMenu && player >= 1 && player <= 4 && QuoxelMenu->Playing[player]->isChecked();
}

std::string Program::MenuPlayerName(int player) const {
    if (!QuoxelMenu || player < 1 || player > 4) return {};
    std::string name = platform::ToCodePage(QuoxelMenu->Edit_PlrName[player]->text());
    if (name.size() > 255) name.resize(255);
    return name;
}

void Program::SetStepInterval(int milliseconds) {
    if (QuoxelMain) QuoxelMain->StepTimer->setInterval(milliseconds);
}

void Program::OpenHelp() {
    const QString page = platform::FindHelpPage("index.html");
    if (page.isEmpty())
        platform::ShowMessage(AboutBox, "The help pages (help/index.html) are missing.");
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        platform::ShowMessage(AboutBox, "No browser could open " + page);
}

int RunGame(int argc, char** argv) {
    // The command line is read before there is an application object, so --help, --version
    // and mistakes are answered on any terminal, with or without a display.
    const Options options = ParseOptions(argc, argv);
    if (const int status = platform::AnswerCommandLine(options.line, "quoxel"); status >= 0)
        return status;
    QApplication app(argc, argv);
    QApplication::setApplicationName("QUOXEL");
    QApplication::setApplicationVersion(QUOX_VERSION);
    if (!platform::EnterDataFolder("quoxel", options.dataDir)) return 1;
    Program program(options);
    if (!program.Create()) return 1;
    return app.exec();
}

} // namespace quoxel
