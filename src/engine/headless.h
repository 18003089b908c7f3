#pragma once
// A game without a window: the state, a pixel surface and a scripted shell, started as the menu
// starts a game and run tick by tick as the play window's timer runs it. "quoxtool sim",
// "autoplay" and "levels", the soak and the benchmarks play through it.
#include "engine/game.h"
#include "engine/keyfile.h"
#include "engine/replay.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "engine/state.h"
#include "engine/surface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A start-up check failed: what() is the check's message and InitProblemsText.
class StartupFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the menu sets before a game.
struct HeadlessOptions {
    std::array<bool, MaxPlayers + 1> playing{false, true, false, false, false}; // [1..4]
    std::array<uint8_t, MaxPlayers + 1> computer{}; // [1..4]; a computer player plays too
    int difficulty = 3;                             // 1..5
    GameModeBoxes modes;
    uint64_t seed = 1;
    int level = 1;       // the archive's level to start with
    std::string map;     // or, when set, this map file alone, as "Choose..." plays it
    bool record = false; // keep a replay of the game (RecordedReplay)
};

class HeadlessGame {
  public:
    // A game on a width x height surface (no surface when either is 0: nothing is drawn, which
    // is faster) with a scripted shell that records what the game shows. Nothing is loaded yet:
    // a test may make tiles and a field of its own.
    explicit HeadlessGame(int width = 800, int height = 600);
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Works in `folder` from now on (the current folder when empty), as the game works in its
    // data folder, and loads what the game loads at start-up. With `levelSet` (a set's file,
    // relative to the folder worked in before), its levels and tables then replace the game's
    // own, as choosing the set in the menu does. Throws core::IoError when the folder cannot be
    // entered or a file or the set cannot be read, and StartupFailure when a start-up check
    // fails.
    void Load(const std::string& folder = "", const std::string& levelSet = "");

    // Starts a game as the menu does: the state as Load left it (an earlier game is forgotten),
    // the options, then the level or the map file. Throws core::IoError for a map file that
    // cannot be read.
    void Start(const HeadlessOptions& options);

    // One tick of the play window's timer: the shell closes its open windows, `keys` are
    // pressed, and while the game runs, `steer` is called (to press more keys with Press), the
    // computer players press theirs and the game takes a step. What the step showed is
    // recorded in shell().events. False once the game asks for the menu (that tick included).
    bool Tick(const std::vector<uint32_t>& keys = {}, const std::function<void()>& steer = {});
    // Presses a key now, as the keyboard does, and notes it in Presses().
    void Press(uint32_t code);

    // Plays a replay file from its start, as "quoxel --replay" does: its own game, a tick at
    // a time, at most `limit` ticks (to its end when < 0). Returns the ticks played. Throws
    // core::IoError naming the file when it cannot be read, when a map differs from the one
    // recorded, or when the game does not reach the state the record ends with.
    int PlayReplay(const std::string& path, int limit = -1);
    // The replay of the game started with `record` set, up to now (LF line ends).
    std::string RecordedReplay();

    GameState& state() { return *g_; }
    const GameState& state() const { return *g_; }
    ScriptedShell& shell() { return shell_; }
    const ScriptedShell& shell() const { return shell_; }
    PixelSurface* surface() { return surface_.get(); } // null without one
    int ticks() const { return shell_.step; }          // ticks since the start
    const std::vector<KeyPress>& Presses() const { return presses_; }

  private:
    void Collect();

    std::unique_ptr<GameState> g_ = std::make_unique<GameState>();
    std::unique_ptr<PixelSurface> surface_;
    ScriptedShell shell_;
    std::unique_ptr<PlayState> loaded_; // the rules' state as start-up left it
    std::unique_ptr<Replay> recording_;
    std::vector<KeyPress> presses_;
    bool menuNoted_ = false;
};

} // namespace engine
