#pragma once
// The game program: its one state (the engine's GameState plus what the shell windows keep),
// its windows, the drawing surface and the sounds. It is also the engine's Shell: every message,
// sound and menu question of the engine arrives here and goes to the window that shows it.
#include "core/scores.h"
#include "core/settings.h"
#include "engine/game.h"
#include "engine/levelset.h"
#include "engine/replay.h"
#include "engine/shell.h"
#include "engine/startup.h"
#include "engine/state.h"
#include "engine/tick.h"
#include "net/netgame.h"
#include "net/pacing.h"
#include "net/session.h"
#include "platform/commandline.h"
#include "platform/gamepads.h"
#include "platform/imagesurface.h"
#include "platform/sound.h"
#include "platform/termination.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quoxel {

class TQuoxelMain;
class TInitWindow;
class TInfoWindow;
class TQuoxelMenu;
class TChoiceWindow;
class TAboutBox;
class TPasswordWindow;
class TKeysWindow;
class TScoreWindow;
class TNetworkWindow;

// What the shell keeps beside the engine's state.
struct AppState {
    engine::GameState game;
    // Keys and window answers that arrived since the last tick, in order: the next tick of the
    // play window's timer applies them, so they act where every other loop's input acts.
    std::vector<engine::TickPress> Presses;
    // Menu slideshow.
    int32_t IdleCount = 0;
    static constexpr int32_t SlideDelay = 25;
    std::array<uint8_t, engine::MaxLevels + 1> SlideShown{}; // [1..99]
    // Key setup.
    uint8_t KeysPlayer = 1;
    engine::ControlRow KeysDraft{};
    // The menu's own set-up beside its boxes: the players' keys and the players the computer
    // steers [1..4] (chosen in the key setup) and the difficulty, kept in the settings file.
    // A game the menu starts takes a copy; no game, whoever starts it, changes them.
    engine::ControlTable Controls = engine::DefaultControls();
    std::array<uint8_t, engine::MaxPlayers + 1> Computer{};
    uint8_t Difficulty = 3;
    // High scores: the table, its file, and whether the game now running was started from the
    // menu (so that its end is entered). A file that could not be read is never overwritten.
    core::ScoreTable Scores;
    std::string ScoresFile = core::ScoresFileName;
    bool ScoresWritable = true;
    bool ScoresDue = false;
    // How the game now running ends: the players it started with, and whether it ended with
    // the victory or bad checksum message or the player's Quit (then no results follow).
    std::array<uint8_t, engine::MaxPlayers + 1> GamePlayers{};
    bool EndMessageShown = false;
    bool QuitChosen = false;
    // Slides shown so far and the last score table shown as one (difficulty * 4 + mode).
    int32_t SlideCount = 0;
    int32_t ScoreSlide = -1;
    // The game's own levels as start-up loaded them, and the set the menu had chosen when a
    // replay or a network game (which may play another) began: the levels belong to the
    // program, not to a game's set-up, so that one comes back with the menu.
    engine::LevelSet OwnLevels;
    engine::LevelSet MenuLevels;
    // The play window fills the screen (else a normal window); "[FULLSCREEN]" of the settings.
    bool FullScreen = true;
    // How the field is enlarged into the play window; "[SCALING]" of the settings.
    core::ScalingMode Scaling = core::ScalingMode::Sharp;
    // Absolute names made at start-up.
    std::string IniFile = engine::IniFileName;
    std::array<std::string, 7> SoundFiles{}; // [1..6]
    // Replays: the game the menu started, recorded until the menu comes back (game.Recording
    // points here meanwhile), and the replay being played back (null while none is).
    engine::Replay Recording;
    bool ReplayFailureShown = false; // a replays folder that cannot be written says so once
    std::unique_ptr<engine::ReplayPlayer> Playback;
    bool PlaybackFromMenu = false; // else the program was started to play it
    bool PlaybackPaused = false;
    bool PlaybackEnded = false;
    int32_t PlaybackHold = 0; // ticks a window of the replay has been showing
};

// The command line: quoxel [--data DIR] [--surface WxH] [--map FILE [--test-play] |
// --replay FILE] [--help] [--version].
struct Options {
    QString dataDir;
    int surfaceWidth = 800;
    int surfaceHeight = 600;
    QString mapFile;    // absolute: played alone at start, as the menu's "Choose..." plays it
    QString replayFile; // absolute: played back at start instead of the menu
    // The map editor's test play of mapFile: player 1 plays when no player is ticked, the
    // title names the map, and the program ends with the game instead of showing the menu.
    bool testPlay = false;
    // Where the random streams start (the menu's slides, each game's seed) in place of the
    // clock, so that a test plays the same games every time.
    std::optional<uint64_t> seed;
    bool lockstep = false; // network games this machine hosts wait for every input each tick
    int inputDelay = -1;   // ticks a key waits on its own machine there; < 0: chosen by the game
    platform::CommandLine line; // help, version, or a fault in one line; the usage
};
// Needs neither an application object nor a display.
Options ParseOptions(int argc, char** argv);

class Program : public engine::Shell {
  public:
    explicit Program(const Options& options);

    ~Program() override;

    // Creates the windows in their order: the play window, the start-up window (which loads
    // everything), then, when loading succeeded, the message window, the menu (which reads the
    // settings file and shows itself), the quit confirmation, the about box, the password window
    // and the key setup; then it opens the gamepads. With a map file in the options, that map is
    // then played instead of showing the menu. False when start-up failed; the failure has been
    // reported.
    bool Create();
    // The steps of Create, for tests that build the windows without start-up loading.
    void CreatePlayWindow();
    void CreateShellWindows();

    // Makes the game play the set `file` of the folder "levels" ("": the game's own levels).
    // A set that cannot be read leaves the game on its levels and, when `missingToo` or the
    // file is there but damaged, shows why. True when the set is now played.
    bool SelectLevelSet(const std::string& file, bool missingToo);

    // Writes the settings and ends the program (the menu's Quit, "X" and Escape). When the
    // settings cannot be written, shows the error and the program goes on.
    void SaveSettingsAndQuit();
    // The settings as the menu has them, with the player's own keys and difficulty (not a
    // controls cell's swap, a replay's or a network game's).
    core::Settings MenuSettings() const;
    // Writes "quoxel.ini" (atomically: a failure leaves the old file) unless the program was
    // started to play a replay, whose settings are not the player's. False, with the error,
    // when it cannot.
    bool WriteSettings(QString* error = nullptr);
    // A setting was changed (menu, key setup, F11): the file is written at once, so a session
    // that ends without Quit keeps it. A failure is shown once per run.
    void SettingsChanged();
    // From now on SIGTERM and SIGINT save the replay and the settings and end the program.
    void WatchTerminationSignals();

    AppState state;
    std::unique_ptr<platform::ImageSurface> surface;
    platform::SoundPlayer sounds;
    // Pads press their players' keys in the play window; the key setup shows who has which.
    platform::Gamepads gamepads;

    TQuoxelMain* QuoxelMain = nullptr;
    TInitWindow* InitWindow = nullptr;
    TInfoWindow* InfoWindow = nullptr;
    TQuoxelMenu* QuoxelMenu = nullptr;
    TChoiceWindow* ChoiceWindow = nullptr;
    TAboutBox* AboutBox = nullptr;
    TPasswordWindow* PasswordWindow = nullptr;
    TKeysWindow* KeysWindow = nullptr;
    TScoreWindow* ScoreWindow = nullptr;
    TNetworkWindow* NetworkWindow = nullptr;

    // engine::Shell
    void ShowInfo(const engine::InfoMessage& message) override;
    void ShowQuitConfirmation() override;
    void PlaySound(int n) override;
    void SetPasswordEntry(const std::string& text) override;
    void SetStepInterval(int milliseconds) override;
    // The menu's player boxes (player 1..4) as a game takes them; the editor's test play lends
    // player 1 when nobody is ticked.
    bool MenuPlayerChecked(int player) const;
    std::string MenuPlayerName(int player) const;

    // The seed of the next game the menu starts: the clock's, or the next of the options' own.
    uint64_t NextGameSeed();
    // Replays. Recording starts as the menu starts a game (the game's random stream is reseeded
    // then with the set-up's seed) and ends when the menu comes back or the program ends; the
    // record is then saved in the folder "replays". A folder that refuses it gives one message
    // per run.
    void BeginRecording(const engine::GameSetup& setup, const std::string& mapPath = "");
    void FinishRecording();
    // Plays a replay file in the play window. False, after a message, when the file cannot be
    // read or its map differs.
    bool StartPlayback(const QString& path);
    // The play window's timer tick and keys while a replay plays: Space (or Pause) pauses and
    // resumes, Right (while paused) plays one step, Escape ends the replay (see EndPlayback).
    void PlaybackTick();
    void PlaybackKey(int virtualKey);
    bool InPlayback() const { return state.Playback != nullptr; }
    // Queues a key or a window's answer of the local game for the next tick.
    void Press(engine::TickPress press) { state.Presses.push_back(press); }
    bool InTestPlay() const { return testPlay_; }
    // The seed the options fixed for the start-up's random stream, if any.
    std::optional<uint64_t> FixedSeed() const { return seed_; }
    // The test play's game is over: back to the editor, the player's settings untouched.
    void EndTestPlay();
    // The menu's F3: plays the newest replay of the folder "replays" (a message when there is
    // none). Its end brings the menu back with the difficulty and keys it had.
    void PlayNewestReplay();
    // Ends the replay playing: back to the menu when the menu started it, else the program ends.
    void EndPlayback();
    // Reads the scores file of the data folder. A damaged file is set aside with a message and
    // the table keeps its sound lines; an unreadable one gives a message and is left alone.
    void LoadScores();
    // A game started from the menu has ended: enters its scores, saves the table and shows the
    // results (unless a victory or bad checksum message or Quit ended it) or else announces the
    // new places.
    // True when the score window is showing (its closing brings the menu).
    bool EnterGameScores();
    // Enlarges every shell window by the factor the field is now shown with.
    void ApplyShellScale();
    // F11: full screen or a normal window for the play window; remembered in the settings.
    void ToggleFullScreen();
    // The menu's scaling: the field is shown anew, the shell windows follow its size.
    void SetScaling(core::ScalingMode mode);

    // Network games (netplay.cpp). The session of the lobby or the game and the game played
    // through it; null while there is none.
    std::unique_ptr<net::Session> netSession;
    std::unique_ptr<net::NetGame> netGame;
    // Shown over the field: "Waiting for NAME..." once a tick has waited a second (with the
    // buttons Drop NAME on the host and Leave), and the last notice (a machine left) for a few
    // seconds.
    QString netWaiting;
    QString netNotice;
    bool netLockstep = false; // --lockstep: every tick waits for every machine's input
    int netInputDelay = -1;   // --input-delay N of games this machine hosts
    int netNoticeTicks = 0;
    // When the play window's timer fires next in a network game: the game's step interval,
    // made up after waits and slowed while this machine plays ahead of the others.
    net::Pacer netPacer{50};
    bool InNetworkGame() const { return netGame != nullptr; }
    // Opens a session with the menu's players: hosting on `port` (every interface) or joining
    // `address`:`port`. A message and false when it cannot.
    bool OpenNetwork(bool host, const QString& address, int port);
    void CloseNetwork();
    // What a network game hosted here starts with: the menu's difficulty, options and level
    // set, at the level whose password the Network window holds (level 1 without one).
    net::GameSettings MenuNetworkSettings() const;
    // The level of the set played whose password the Network window holds; 0 when none has it.
    int PasswordLevel() const;
    // The session has started its game: plays it in the play window, recorded as a replay.
    void BeginNetworkGame();
    // The play window's timer tick in a network game.
    void NetworkTick();
    // Back to the menu with the player's own settings; a message first when there is one.
    void EndNetworkGame(const QString& message);
    // The stalled game's buttons: the host drops the machine it waits for; Leave ends the game
    // here (the others hear that this machine left).
    void DropAwaitedMachine();
    void LeaveNetworkGame();

    // Opens the help's first page in the desktop's browser; a missing page gives a message.
    void OpenHelp();
    // F1: the players' keys and the game's keys over the field. From the menu the menu steps
    // aside until F1, Escape, Enter or a click closes them again; in a game F1 shows and hides
    // them while the game goes on.
    void ShowControls(bool fromMenu);
    void HideControls();
    bool ControlsShown() const { return controlsShown_; }
    bool ControlsFromMenu() const { return controlsFromMenu_; }
    // The lines of that overlay: a title, one line for each player, then the keys of the game.
    QStringList ControlsLines() const;
    // Set by SaveSettingsAndQuit (tests look at it instead of a running event loop).
    bool exited = false;

  private:
    // Applies the replay's events due now and makes one step when the game runs; a window the
    // replay closes first stays on screen a moment unless `hurry`. True when a step was made.
    bool PlaybackAdvance(bool hurry);
    // Shows why the replay stops; with `quit`, the program then ends with status 1.
    void StopPlayback(const QString& message, bool quit);
    // A replay or network game is over: the game stops and the menu's level set comes back.
    void LeaveForeignGame();
    QString mapFile_;
    QString replayFile_;
    bool testPlay_ = false;
    std::optional<uint64_t> seed_; // the next game's seed when the options fixed one
    std::unique_ptr<TQuoxelMain> main_;
    std::unique_ptr<TInitWindow> init_;
    std::unique_ptr<TInfoWindow> info_;
    std::unique_ptr<TQuoxelMenu> menu_;
    std::unique_ptr<TChoiceWindow> choice_;
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<TPasswordWindow> password_;
    std::unique_ptr<TKeysWindow> keys_;
    std::unique_ptr<TScoreWindow> scores_;
    std::unique_ptr<TNetworkWindow> network_;
    uint64_t netSeed_ = 1;
    bool controlsShown_ = false;
    bool controlsFromMenu_ = false;
    platform::TerminationSignals terminationSignals_;
    bool settingsFailureShown_ = false;
};

// The whole program: parses the command line, changes into the data folder, creates the
// windows and runs the event loop. Returns the exit status.
int RunGame(int argc, char** argv);

} // namespace quoxel
