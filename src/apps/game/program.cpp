/*
 * Runs the program from its command line to its exit and holds the state its windows share.
 * RunGame parses the options, enters the data folder and calls Create, which builds the windows,
 * loads settings and scores, and then opens a replay, a map or the menu. The engine reaches the
 * windows through state.game.shell, which points back to the Program. Games are recorded as they
 * run and saved by FinishRecording, while a replay is driven by PlaybackAdvance, one tick at a
 * time. The window pointers are null until their windows are built, which is why so many methods
 * test them.
 */
#include "apps/game/program.h"

#include "apps/game/aboutbox.h"
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/initwindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/mainwindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/networkwindow.h"
#include "apps/game/passwordwindow.h"
#include "apps/game/scorewindow.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/settings.h"
#include "engine/keys.h"
#include "engine/scores.h"
#include "engine/tick.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "platform/icon.h"
#include "platform/keys.h"
#include "quox_version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>

namespace quoxel {

// The first mistake found ends the parsing and is left in line.error, which RunGame answers before
// anything is opened.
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
    const QCommandLineOption testPlay(
        "test-play", "With --map: the map editor's test play. Player 1 plays when no player is "
                     "ticked, the title names the map, and the game ends the program.");
    const QCommandLineOption replay(
        "replay", "Play back this replay (Space pauses, Right steps while paused, Escape ends).",
        "FILE");
    const QCommandLineOption lockstep(
        "lockstep", "Network games wait for every machine's keys before each tick.");
    const QCommandLineOption delay(
        "input-delay", "Network games hosted here: a key acts N ticks late (0 to 30).", "N");
    o.line = platform::ParseCommandLine(
        parser, "quoxel", "The worm game for one to four players at one keyboard.",
        {data, surface, map, testPlay, replay, lockstep, delay}, "", argc, argv);
    if (!o.line.error.isEmpty()) return o;
    o.dataDir = parser.value(data);
    // The size is written straight into the options; without --surface their default stays.
    if (parser.isSet(surface) &&
        !platform::ParseSurfaceSize(parser.value(surface), o.surfaceWidth, o.surfaceHeight)) {
        o.line.error = "--surface takes WIDTHxHEIGHT, e.g. 800x600 (each 1 to 8192)";
        return o;
    }
    o.lockstep = parser.isSet(lockstep);
    if (parser.isSet(delay)) {
        bool ok = false;
        o.inputDelay = parser.value(delay).toInt(&ok);
        // A text that is no number leaves ok false, so "5x" is refused like 31 or -1, while 0 and
        // 30 pass.
        if (!ok || o.inputDelay < 0 || o.inputDelay > 30) {
            o.line.error = "--input-delay takes a number of ticks from 0 to 30";
            return o;
        }
    }
    // Named from where the program was started, before --data changes the folder.
    if (parser.isSet(map)) o.mapFile = QFileInfo(parser.value(map)).absoluteFilePath();
    o.testPlay = parser.isSet(testPlay);
    if (o.testPlay && !parser.isSet(map)) {
        o.line.error = "--test-play needs --map FILE";
        return o;
    }
    if (parser.isSet(replay)) {
        // As --test-play needs --map, this also keeps a test play and a replay apart.
        if (parser.isSet(map)) {
            o.line.error = "--map and --replay cannot be given together";
            return o;
        }
        o.replayFile = QFileInfo(parser.value(replay)).absoluteFilePath();
    }
    return o;
}

Program::Program(const Options& options)
    : surface(
          std::make_unique<platform::ImageSurface>(options.surfaceWidth, options.surfaceHeight)),
      netLockstep(options.lockstep), netInputDelay(options.inputDelay), mapFile_(options.mapFile),
      replayFile_(options.replayFile), testPlay_(options.testPlay), seed_(options.seed) {
    // The engine draws on this surface and calls back through the shell, so both are set before a
    // window or game can use them.
    state.game.surface = surface.get();
    state.game.TitleByName = options.testPlay;
    state.game.shell = this;
}

Program::~Program() {
    // The session goes first: CloseNetwork still updates the play window, which exists until this
    // body has ended, and the network game works on state.game.
    CloseNetwork();
    // The engine must not reach windows that are going away.
    state.game.shell = nullptr;
    state.game.surface = nullptr;
}

// Builds everything in the order it is needed. A result of false makes RunGame end the program
// with status 1.
bool Program::Create() {
    CreatePlayWindow();
    // The settings file is read once: the play window opens as it was left, and the menu takes
    // the rest once it exists.
    std::optional<std::string> iniText;
    try {
        iniText = core::ReadFileBytes(state.IniFile);
    } catch (const core::IoError&) {
        // The menu tries again below and reports it under the file's full name.
    }
    core::Settings remembered;
    // Without a readable file the defaults of core::Settings stand.
    if (iniText) core::ApplySettingsText(*iniText, remembered);
    state.FullScreen = remembered.FullScreen;
    state.Scaling = remembered.Scaling;
    // The window mode and scaling are set by now, so the window opens as remembered rather than
    // changing after it shows.
    QuoxelMain->ShowPlayWindow();
    init_ = std::make_unique<TInitWindow>(*this);
    InitWindow = init_.get();
    ApplyShellScale();
    if (!InitWindow->Init()) return false;
    // The game's own levels are kept here, after start-up has loaded them and before the menu
    // exists to choose another set. SelectLevelSet and StartPlayback return to this copy.
    state.OwnLevels = engine::CurrentLevelSet(state.game);
    CreateShellWindows();
    WatchTerminationSignals();
    gamepads.Open();
    if (iniText)
        QuoxelMenu->ApplyINIText(*iniText);
    else if (auto error = QuoxelMenu->LoadINI()) {
        // A first start: New Game should simply play, so player 1 takes part.
        if (core::FileSize(state.IniFile) < 0) QuoxelMenu->Playing[1]->setChecked(true);
        platform::ShowMessage(QuoxelMenu, *error);
    }
    LoadScores();
    // A replay named on the command line that cannot start ends the program, for there is no menu
    // behind it.
    if (!replayFile_.isEmpty()) return StartPlayback(replayFile_);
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
    // Each time the surface is presented, the play window is asked to repaint.
    surface->onPresent = [this] { QuoxelMain->GroundImg->update(); };
    // Messages look like the game's own windows, at their scale, over the play window (the
    // look forgets the window when it goes).
    platform::SetShellMessageLook(QuoxelMain, [this] {
        return platform::ShellScaleFor(QuoxelMain->GroundImg->ImageRect().size(),
                                       QSize(surface->Width(), surface->Height()));
    });
    QObject::connect(&gamepads, &platform::Gamepads::buttonDown, QuoxelMain,
                     &TQuoxelMain::EndSlideshow);
    QObject::connect(&gamepads, &platform::Gamepads::pressed, QuoxelMain, &TQuoxelMain::PadPressed);
}

// The unique_ptr members own the windows; the plain pointers beside them are what the rest of the
// program uses.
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
    network_ = std::make_unique<TNetworkWindow>(*this);
    NetworkWindow = network_.get();
    // The windows built just now have missed the earlier scaling, so it is applied again.
    ApplyShellScale();
}

void Program::LoadScores() {
    // Starts from an empty table that may be saved, so a failed read leaves no scores of an
    // earlier load behind.
    state.Scores = core::ScoreTable{};
    state.ScoresWritable = true;
    try {
        const core::ScoresLoad load = core::LoadScoresFile(state.ScoresFile);
        state.Scores = load.table;
        if (load.damage.empty()) return;
        const QString file = platform::FromCodePage(state.ScoresFile);
        // The first few faults name the lines; a file of garbage need not fill the screen.
        QStringList faults;
        for (size_t i = 0; i < load.faults.size() && i < 3; ++i)
            faults << QString::fromStdString(load.faults[i]);
        // With five faults the message names three and ends in "2 more".
        if (load.faults.size() > 3) faults << QString("%1 more").arg(load.faults.size() - 3);
        const QString damage =
            "The high score file " + file + " is damaged (" + faults.join("; ") + ")";
        const QString kept = load.table.Empty() ? "the game goes on with an empty table."
                                                : "its other scores are kept.";
        // Once the damaged file has been renamed, a new one may be written in its place. If the
        // renaming failed, saving is turned off, since the next save would overwrite what is left
        // of the old scores.
        if (!load.setAside.empty()) {
            platform::ShowMessage(QuoxelMenu, damage + ".\nThe file as it was is kept as " +
                                                  platform::FromCodePage(load.setAside) + "; " +
                                                  kept);
        } else {
            state.ScoresWritable = false;
            platform::ShowMessage(QuoxelMenu, damage + " and could not be renamed: " +
                                                  QString::fromStdString(load.moveError) +
                                                  ".\nNo scores are saved until it is moved away.");
        }
    } catch (const core::IoError& e) {
        // A file that could not be read may still hold good scores, so it is not written over
        // either.
        state.ScoresWritable = false;
        platform::ShowIoError(QuoxelMenu, e);
    }
}

// Enters a finished game's scores and returns whether the score window was opened, so that the
// caller knows if something is on show.
bool Program::EnterGameScores() {
    const auto players = state.GamePlayers;
    // Results follow only a game that had players and ended neither with a message of its own nor
    // by the player quitting.
    const bool results = !state.EndMessageShown && !state.QuitChosen &&
                         std::any_of(players.begin(), players.end(), [](uint8_t p) { return p; });
    // The marks of the finished game are copied and cleared at once, before any return, so they
    // cannot affect the next game.
    state.GamePlayers = {};
    state.EndMessageShown = state.QuitChosen = false;
    if (!state.ScoresDue) return false;
    state.ScoresDue = false;
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const engine::ScoresEntered entered = engine::EnterScores(state.game, state.Scores, today);
    // No score reached the table: the results may still be worth showing, but there is nothing to
    // save.
    if (entered.places.empty()) {
        if (!results || !ScoreWindow) return false;
        ScoreWindow->ShowResults(engine::ResultsOf(state.game, players), entered);
        return true;
    }
    if (state.ScoresWritable) {
        try {
            core::SaveScoresFile(state.ScoresFile, state.Scores);
        } catch (const core::IoError& e) {
            // The table stays in memory; the next entry tries again.
            platform::ShowIoError(ScoreWindow, e);
        }
    }
    if (!ScoreWindow) return false;
    if (results)
        ScoreWindow->ShowResults(engine::ResultsOf(state.game, players), entered);
    else
        ScoreWindow->ShowNewScores(entered);
    return true;
}

void Program::ApplyShellScale() {
    if (!QuoxelMain || !surface) return;
    const int factor = platform::ShellScaleFor(QuoxelMain->GroundImg->ImageRect().size(),
                                               QSize(surface->Width(), surface->Height()));
    // Called at several stages of start-up, when some of these windows do not exist yet; those are
    // skipped.
    for (platform::ShellWindow* w : std::initializer_list<platform::ShellWindow*>{
             InitWindow, InfoWindow, QuoxelMenu, ChoiceWindow, AboutBox, PasswordWindow, KeysWindow,
             ScoreWindow, NetworkWindow})
        if (w) w->SetScale(factor);
}

void Program::SetScaling(core::ScalingMode mode) {
    state.Scaling = mode;
    if (!QuoxelMain) return;
    QuoxelMain->GroundImg->update();
    ApplyShellScale();
}

void Program::ToggleFullScreen() {
    state.FullScreen = !state.FullScreen;
    if (QuoxelMain) QuoxelMain->ShowPlayWindow();
    SettingsChanged();
}

// Makes the named set the one in play, or the game's own levels for an empty name. Returns false
// when the set cannot be loaded.
bool Program::SelectLevelSet(const std::string& file, bool missingToo) {
    engine::GameState& g = state.game;
    // Whatever the game plays while no set is chosen is its own (windows built without start-up
    // loading have no other).
    if (g.LevelSetFile.empty()) state.OwnLevels = engine::CurrentLevelSet(g);
    // The slides shown so far belong to the former set, so the count starts afresh.
    state.SlideShown.fill(0);
    if (file.empty()) {
        engine::UseLevelSet(g, state.OwnLevels);
        return true;
    }
    const std::string path = std::string(engine::LevelSetFolder) + "/" + file;
    try {
        // The set is read completely before UseLevelSet is called, so a file that fails to read
        // leaves the current set in place.
        engine::UseLevelSet(g, engine::ReadNamedLevelSet("", file));
        return true;
    } catch (const core::IoError& e) {
        // A set that was removed since the last run is no surprise; a damaged one is.
        if (missingToo || core::FileSize(path) >= 0) platform::ShowIoError(QuoxelMenu, e);
    }
    return false;
}

void Program::SaveSettingsAndQuit() {
    FinishRecording();
    // A replay opened from the menu is left first, which puts the menu's levels back, and the
    // program then saves and quits as usual.
    if (InPlayback() && state.PlaybackFromMenu) {
        LeaveForeignGame();
    } else if (InPlayback()) {
        // The program was started to show a replay: the player's settings are not its to write.
        exited = true;
        if (QuoxelMain) QuoxelMain->StepTimer->stop();
        QCoreApplication::exit(0);
        return;
    }
    QString error;
    if (!WriteSettings(&error)) {
        // The program stays open, so the player can make room and quit again; the old file is
        // still intact.
        platform::ShowMessage(QuoxelMenu, error);
        return;
    }
    // Set before the exit so that a termination signal arriving meanwhile does not save a second
    // time.
    exited = true;
    if (QuoxelMain) QuoxelMain->StepTimer->stop();
    if (QuoxelMenu) QuoxelMenu->SlideTimer->stop();
    QCoreApplication::exit(0);
}

core::Settings Program::MenuSettings() const {
    // The menu's own: whatever game is playing meanwhile has changed none of it.
    return QuoxelMenu ? QuoxelMenu->CurrentSettings() : core::Settings{};
}

// Returns true also when there was nothing it should write; false means a write failed, with the
// reason in error if the caller gave one.
bool Program::WriteSettings(QString* error) {
    // The editor's test play borrows the game: the player's settings are not its to change.
    if (!QuoxelMenu || testPlay_ || (InPlayback() && !state.PlaybackFromMenu)) return true;
    try {
        core::SaveSettingsFile(state.IniFile, MenuSettings());
    } catch (const core::IoError& e) {
        if (error)
            *error = platform::FromCodePage(e.file()) + ": " + QString::fromStdString(e.reason());
        return false;
    }
    return true;
}

void Program::SettingsChanged() {
    QString error;
    // The first failure is shown and later ones stay silent, or each change of a setting would
    // bring the same message.
    if (WriteSettings(&error) || settingsFailureShown_) return;
    settingsFailureShown_ = true;
    platform::ShowMessage(QuoxelMenu, error + "\nThe settings are written again at Quit.");
}

void Program::WatchTerminationSignals() {
    QObject::connect(&terminationSignals_, &platform::TerminationSignals::arrived, [this] {
        // A quit already under way has done its saving.
        if (exited) return;
        // No box can be answered now: what can be saved is saved, and the program ends.
        FinishRecording();
        WriteSettings();
        exited = true;
        if (QuoxelMain) QuoxelMain->StepTimer->stop();
        if (QuoxelMenu) QuoxelMenu->SlideTimer->stop();
        QCoreApplication::exit(0);
    });
    // Installed after the handler is connected, so no signal arrives unheard.
    terminationSignals_.Install();
}

// Ends the program without touching the settings, but the test game's recording is still finished.
void Program::EndTestPlay() {
    FinishRecording();
    exited = true;
    if (QuoxelMain) QuoxelMain->StepTimer->stop();
    if (QuoxelMenu) QuoxelMenu->SlideTimer->stop();
    QCoreApplication::exit(0);
}

void Program::ShowInfo(const engine::InfoMessage& message) {
    // Both end the game with their own word: no results follow them.
    if (message.method == "ShowVictorious" || message.method == "InfoBadChksum")
        state.EndMessageShown = true;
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
    // Player numbers run from 1 to 4; others count as not playing.
    if (!QuoxelMenu || player < 1 || player > 4) return false;
    if (QuoxelMenu->Playing[player]->isChecked()) return true;
    // A test play with nobody ticked would show a field without a worm: player 1 tries it.
    if (!testPlay_ || player != 1) return false;
    // Reached only for player 1 in a test play: one other ticked player is enough to keep player 1
    // out. With nobody ticked, player 1 gives true and players 2 to 4 give false.
    for (int n = 1; n <= 4; ++n)
        if (QuoxelMenu->Playing[n]->isChecked()) return false;
    return true;
}

std::string Program::MenuPlayerName(int player) const {
    if (!QuoxelMenu || player < 1 || player > 4) return {};
    std::string name = platform::ToCodePage(QuoxelMenu->Edit_PlrName[player]->text());
    // Cut after the conversion, so the limit counts bytes of the code page rather than characters
    // typed.
    if (name.size() > 255) name.resize(255);
    return name;
}

void Program::SetStepInterval(int milliseconds) {
    // The pacer needs the interval as well as the timer: NetworkTick sets the timer from the
    // pacer, and EndNetworkGame goes back to the pacer's interval.
    netPacer.SetInterval(milliseconds);
    if (QuoxelMain) QuoxelMain->StepTimer->setInterval(milliseconds);
}

void Program::ShowControls(bool fromMenu) {
    controlsShown_ = true;
    // Remembered so that HideControls knows whether to bring the menu back.
    controlsFromMenu_ = fromMenu;
    if (fromMenu && QuoxelMenu) QuoxelMenu->hide();
    if (!QuoxelMain) return;
    QuoxelMain->activateWindow();
    QuoxelMain->GroundImg->update();
}

void Program::HideControls() {
    if (!controlsShown_) return;
    // Copied before the flags are cleared. Clearing them first means a second call returns at
    // once.
    const bool toMenu = controlsFromMenu_;
    controlsShown_ = controlsFromMenu_ = false;
    if (QuoxelMain) QuoxelMain->GroundImg->update();
    if (toMenu && QuoxelMenu) QuoxelMenu->ShowMenu();
}

QStringList Program::ControlsLines() const {
    QStringList lines{"CONTROLS"};
    const engine::GameState& g = state.game;
    for (int n = 1; n <= engine::MaxPlayers; ++n) {
        QString name =
            QuoxelMenu ? QuoxelMenu->Edit_PlrName[n]->text() : QString("Player %1").arg(n);
        // A name of at most 16 characters padded to 17 leaves at least one space before the keys.
        if (name.size() > 16) name = name.left(16);
        QString line = name.leftJustified(17);
        if (state.Computer[size_t(n)]) {
            line += "the computer steers";
        } else {
            // From the menu its own keys; in a game those the game steers with.
            const auto& row = (controlsFromMenu_ ? state.Controls : g.Controls)[size_t(n)];
            const char* directions[4] = {"up", "down", "left", "right"};
            // A row holds its keys in the order of the names above: up, down, left, right.
            for (int d = 0; d < 4; ++d)
                line += QString("%1 %2  ")
                            .arg(directions[d])
                            .arg(QString::fromStdString(platform::KeyName(int(row[size_t(d)]))));
            const QString pad = gamepads.PadName(n);
            if (!pad.isEmpty()) line += "+ " + pad;
        }
        lines << line.trimmed();
    }
    lines << "" << QString("Pause  pause and go on").leftJustified(30) + "Esc  end the game"
          << QString("F1     these controls").leftJustified(30) + "F11  full screen or a window"
          << "In the menu: F2 high scores, F3 the newest replay";
    return lines;
}

void Program::OpenHelp() {
    // An empty path means that no help page was found.
    const QString page = platform::FindHelpPage("index.html");
    if (page.isEmpty())
        platform::ShowMessage(AboutBox, "The help pages (help/index.html) are missing.");
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        platform::ShowMessage(AboutBox, "No browser could open " + page);
}

// ---- Replays ----------------------------------------------------------------------------------

uint64_t Program::NextGameSeed() {
    // A given seed counts up with each game: starting from 7, the games get 7, 8, 9, so a whole
    // run can be repeated.
    if (seed_) return (*seed_)++;
    // Two draws fill the upper and lower 32 bits, and the clock is mixed in so that the seed does
    // not rest on the device alone.
    std::random_device device;
    return (uint64_t(device()) << 32 | device()) ^
           uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}

void Program::BeginRecording(const engine::GameSetup& setup, const std::string& mapPath) {
    // The former recording is saved first, because the new one uses the same state.Recording.
    FinishRecording();
    engine::BeginRecording(state.game, state.Recording, setup, mapPath);
}

void Program::FinishRecording() {
    engine::GameState& g = state.game;
    // Does nothing when no recording runs, so each way out of a game can call it without asking
    // first.
    if (!g.Recording) return;
    engine::EndRecording(g);
    // A start that never reached a map (its work file failed) is no game to keep.
    if (state.Recording.Maps.empty()) return;
    try {
        engine::SaveReplay(state.Recording, engine::ReplayFolder, std::time(nullptr));
    } catch (const core::IoError& e) {
        // Once a failure has been shown, further ones are kept quiet while ReplayFailureShown is
        // set; play goes on without the replay.
        if (!state.ReplayFailureShown) platform::ShowIoError(QuoxelMenu, e);
        state.ReplayFailureShown = true;
    }
}

// Reads the replay, sets up its levels and starts it. Failures end in StopPlayback, which shows
// the message and returns to the menu if the replay came from there.
bool Program::StartPlayback(const QString& path) {
    engine::GameState& g = state.game;
    try {
        state.Playback =
            std::make_unique<engine::ReplayPlayer>(engine::ReadReplay(path.toStdString()));
        // A game of the game's own levels is played on them whatever set the menu has chosen;
        // a set's game finds its set itself.
        const engine::Replay& r = state.Playback->replay();
        if (r.MapPath.empty() && r.LevelSetFile.empty() && !state.OwnLevels.Archive.empty())
            engine::UseLevelSet(g, state.OwnLevels);
        // A pause, an end or a hold left from an earlier replay must not carry over into this one.
        state.PlaybackPaused = state.PlaybackEnded = false;
        state.PlaybackHold = 0;
        if (QuoxelMain) QuoxelMain->activateWindow();
        state.Playback->Start(g);
    } catch (const engine::ReplayMismatch& e) {
        StopPlayback(QString::fromStdString(e.what()), false);
        return false;
    } catch (const core::IoError& e) {
        StopPlayback(QString::fromStdString(e.what()), false);
        return false;
    }
    return true;
}

void Program::StopPlayback(const QString& message, bool quit) {
    state.game.Running = 0;
    if (InfoWindow) InfoWindow->hide();
    if (ChoiceWindow) ChoiceWindow->hide();
    platform::ShowMessage(QuoxelMain, message);
    // EndPlayback does the rest here: it drops the replay, restores the menu's levels and shows
    // the menu.
    if (state.PlaybackFromMenu) {
        EndPlayback();
        return;
    }
    state.Playback.reset();
    // StartPlayback passes false: from Create, the event loop is not running yet, so an exit would
    // do nothing, and the false result ends the program instead.
    if (!quit) return;
    // The program was started to show this replay, and there is nothing more to show.
    exited = true;
    if (QuoxelMain) QuoxelMain->StepTimer->stop();
    QCoreApplication::exit(1);
}

// Clears up after a game that may have used other levels than the menu's, be it a replay or a
// network game.
void Program::LeaveForeignGame() {
    engine::GameState& g = state.game;
    state.Playback.reset();
    state.PlaybackFromMenu = false;
    g.Running = g.MenuRequest = 0;
    // An empty archive means that no menu levels were put aside, so the current ones stay.
    if (!state.MenuLevels.Archive.empty()) engine::UseLevelSet(g, state.MenuLevels);
}

void Program::EndPlayback() {
    if (!state.PlaybackFromMenu) {
        // SaveSettingsAndQuit recognises a replay from the command line and exits without writing
        // the player's settings.
        SaveSettingsAndQuit();
        return;
    }
    LeaveForeignGame();
    if (InfoWindow) InfoWindow->hide();
    if (ChoiceWindow) ChoiceWindow->hide();
    if (QuoxelMenu) QuoxelMenu->ShowMenu();
}

void Program::PlayNewestReplay() {
    const std::vector<std::string> replays = engine::ListReplays(engine::ReplayFolder);
    if (replays.empty()) {
        platform::ShowMessage(QuoxelMenu, "There is no replay yet: every game started from the "
                                          "menu is kept in the folder \"replays\".");
        return;
    }
    // The replay may play another level set than the menu's.
    state.MenuLevels = engine::CurrentLevelSet(state.game);
    // Set before StartPlayback, because a failure in there reads it to decide between the menu and
    // the end of the program.
    state.PlaybackFromMenu = true;
    if (QuoxelMenu) QuoxelMenu->hide();
    StartPlayback(QString::fromStdString(replays.back())); // a failure brings the menu back
}

// Applies the recorded events that are due and then advances the replay by one tick. Returns true
// when the engine stepped, and false when a window is being held, the replay needed no step or it
// was stopped. With hurry set, windows are not held.
bool Program::PlaybackAdvance(bool hurry) {
    engine::GameState& g = state.game;
    engine::ReplayPlayer& p = *state.Playback;
    // About a second for the player to read a window before the replay closes it.
    const int hold =
        1000 / std::max(1, engine::StepInterval[size_t(std::clamp<int>(g.Difficulty, 1, 5))]);
    try {
        // Several events may be due at the same tick, and they are applied in their recorded order
        // before the engine steps.
        while (p.Due(g)) {
            const engine::ReplayEvent::Action next = p.Next().action;
            const bool window = next != engine::ReplayEvent::Action::Key &&
                                next != engine::ReplayEvent::Action::Leave;
            // The hold is counted in calls: at an interval of 40 ms it lasts 1000 / 40 = 25 calls.
            // Until then the event stays due and the game stands still.
            if (window && !hurry && state.PlaybackHold < hold) {
                ++state.PlaybackHold;
                return false;
            }
            state.PlaybackHold = 0;
            p.ApplyNext(g);
            // The event has answered the window, so it closes and the play window becomes active
            // again.
            if (window) {
                if (InfoWindow) InfoWindow->hide();
                if (ChoiceWindow) ChoiceWindow->hide();
                if (QuoxelMain) QuoxelMain->activateWindow();
            }
        }
        const bool step = p.Steps(g);
        if (step) engine::TickAndCarryOut(g, p.StepInput());
        // Counted even when the engine did not step, so the replay moves on past such a tick.
        p.TickDone();
        if (p.Done(g)) {
            state.PlaybackEnded = true;
            // The end state is compared with the recorded one, which tells a faithful replay from
            // one that drifted. PlaybackEnded then stops further ticks, and the last picture stays
            // until Escape.
            const bool same = p.ReachedFinal(g);
            engine::ShowGameMessage(g, same ? "End of the replay" : "The replay went astray",
                                    engine::Red);
            if (g.surface) g.surface->Flip();
        }
        return step;
    } catch (const engine::ReplayMismatch& e) {
        // StopPlayback destroys the replay that p refers to, so nothing after it may use p.
        StopPlayback(QString::fromStdString(e.what()), true);
    } catch (const core::IoError& e) {
        StopPlayback(QString::fromStdString(e.what()), true);
    }
    return false;
}

void Program::PlaybackTick() {
    // A paused or finished replay stays open and simply does not advance.
    if (!InPlayback() || state.PlaybackPaused || state.PlaybackEnded) return;
    PlaybackAdvance(false);
}

void Program::PlaybackKey(int virtualKey) {
    if (!InPlayback()) return;
    switch (virtualKey) {
    case engine::keys::Escape:
        EndPlayback();
        break;
    case engine::keys::Space: // or Pause (a pad's Start), as in a game
    case engine::keys::Pause:
        state.PlaybackPaused = !state.PlaybackPaused;
        break;
    case engine::keys::Right: // on to the next step, through any window on the way
        if (!state.PlaybackPaused) break;
        // One call may apply events without stepping, so it repeats until a tick has run.
        // InPlayback is tested first each time, because a mismatch inside PlaybackAdvance can end
        // the replay.
        while (InPlayback() && !state.PlaybackEnded && !PlaybackAdvance(true)) {
        }
        break;
    default:
        break;
    }
}

int RunGame(int argc, char** argv) {
    // The command line is read before there is an application object, so --help, --version
    // and mistakes are answered on any terminal, with or without a display.
    const Options options = ParseOptions(argc, argv);
    // A status of 0 or more is the program's exit code; a negative one means that the game should
    // run.
    if (const int status = platform::AnswerCommandLine(options.line, "quoxel"); status >= 0)
        return status;
    QApplication app(argc, argv);
    QApplication::setApplicationName("QUOXEL");
    platform::SetProgramIcon("org.quoxel.Quoxel");
    QApplication::setApplicationVersion(QUOX_VERSION);
    // The folder is entered before the Program exists, so that its settings, scores and replays
    // are looked for there. The map and replay paths were made absolute earlier and still hold.
    if (!platform::EnterDataFolder("quoxel", options.dataDir)) return 1;
    // Declared after the application object, so it is destroyed before it: Qt's windows must not
    // outlive the QApplication.
    Program program(options);
    if (!program.Create()) return 1;
    return app.exec();
}

} // namespace quoxel
