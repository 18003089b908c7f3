#pragma once
// Replays: a game kept as what went into it, so that playing it back reaches the same states.
// A record holds what the menu set before the start (settings, players, keys, the random seed,
// the level or the chosen map), a hash of every map the game loaded, and every key and window
// choice with the number of game steps done when it came. The file is text of our own: a header
// line, "name value" lines, then one "STEP ACTION [CODE]" line per event, then "end STEPS".
#include "engine/game.h"
#include "engine/state.h"
#include "engine/tick.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr const char* ReplayHeader = "QUOXEL-REPLAY 1";
constexpr const char* ReplayFolder = "replays";
constexpr const char* ReplayExtension = ".qrp";
constexpr int ReplaysKept = 20;

struct ReplayEvent {
    // Leave: a worm left the game with its network machine.
    enum class Action { Key, InfoOk, QuitBack, QuitConfirm, Leave };
    int32_t step = 0; // game steps done when it came (ticks, in a record that counts them)
    Action action = Action::Key;
    uint32_t code = 0; // the virtual-key code of a Key, the worm of a Leave
    bool operator==(const ReplayEvent&) const = default;
};

// One map the game loaded: its level (0 for a map file chosen from the menu) and its hash.
// An empty hash stands for a level the archive did not hold.
struct ReplayMap {
    int32_t level = 0;
    std::string hash;
    bool operator==(const ReplayMap&) const = default;
};

struct Replay {
    uint64_t Seed = 0;
    uint8_t Difficulty = 3;
    uint8_t ILmatch = 0;
    uint8_t Fight = 0; // the menu's box; the rules allow a fight only with two players or more
    uint8_t Sounds = 1;
    uint8_t Trainer = 0;
    uint16_t Level = 1;  // the first level of a level game
    std::string MapPath; // a chosen map's file; empty for a level game
    // The level set a level game played (its file in the "levels" folder and its hash); both
    // empty for the game's own levels.
    std::string LevelSetFile;
    std::string LevelSetHash;
    // The notice about a narrow surface came up at the start (it does once per run).
    uint8_t ResolutionNotice = 0;
    // Counts timer ticks instead of game steps, as a network game does (it waits whole ticks
    // for a window's answer): events are stamped with the ticks done, Steps is the ticks in
    // all. Set by whoever records such a game, which also keeps Steps itself.
    uint8_t Ticks = 0;
    std::array<uint8_t, MaxPlayers + 1> Playing{};   // [1..4] the menu's player boxes
    std::array<std::string, MaxPlayers + 1> Names{}; // [1..4]
    ControlTable Controls = DefaultControls();       // rows [1..4]
    std::array<uint8_t, MaxPlayers + 1> Computer{};  // [1..4] as the game had them
    std::vector<ReplayMap> Maps;                     // in the order they were loaded
    std::vector<ReplayEvent> Events;                 // in the order they came
    int32_t Steps = 0;                               // game steps in all
    std::string Final;                               // StateDigest at the end; may be empty
    bool operator==(const Replay&) const = default;
};

// A replay that cannot be played here: its map or level set differs from the one recorded, or
// is missing.
class ReplayMismatch : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// ---- The file ---------------------------------------------------------------------------------

// The text of a record (LF line ends). Names holding a line end cannot be kept; they lose it.
std::string ReplayText(const Replay& r);
// Reads a record, checking every line. Throws core::IoError naming `fileName` and the first
// fault (with its line number); never anything else, whatever the bytes.
Replay ParseReplay(std::string_view bytes, const std::string& fileName);
Replay ReadReplay(const std::string& path); // throws core::IoError

// "2026-12-15_153012.qrp" for a local time.
std::string ReplayFileName(std::time_t when);
// Writes the record into `folder` (made when needed) under the name of `when` (with "_2", "_3"
// ... when that is taken), atomically, then deletes the oldest replays beyond the last
// ReplaysKept. Returns the path written. Throws core::IoError; a failed write leaves no file.
std::string SaveReplay(const Replay& r, const std::string& folder, std::time_t when);
// The replays in `folder`, oldest first (their names sort by time).
std::vector<std::string> ListReplays(const std::string& folder);

// A short hash of a map's bytes: 16 hexadecimal digits.
std::string MapHash(std::string_view bytes);
// A hash of what a game has reached: level, coin, and each worm's state and segments.
std::string StateDigest(const PlayState& g);

// ---- Recording --------------------------------------------------------------------------------

// Starts recording a game that the menu is about to start (with StartGame or StartChosenMap)
// from `setup`: clears what an earlier game left in the state, reseeds g.Random with the
// set-up's seed, fills `r` from the settings and the set-up, and points g.Recording at `r` (not
// owned; keep it alive until EndRecording). Keys, window choices and maps are added as they come.
void BeginRecording(GameState& g, Replay& r, const GameSetup& setup,
                    const std::string& mapPath = "");
// The set-up a record's header holds (the computer flags as the game had them).
GameSetup SetupOf(const Replay& r);
// Stops recording: notes the steps done and the state reached. The record stays in `r`.
void EndRecording(GameState& g);

// Called by the engine where keys, window choices and maps reach the game.
void RecordEvent(GameState& g, ReplayEvent::Action action, uint32_t code = 0);
// A map the game is about to read (level 0: a chosen map); empty bytes: the level is missing.
// While a replay plays, throws ReplayMismatch when it is not the map recorded.
void NoteMap(GameState& g, int level, std::string_view bytes, bool missing = false);

// ---- Playing back ------------------------------------------------------------------------------

// Feeds a record back into a game, step by step. The game is set up as the menu had it (the
// computer steers no one: the record holds its keys) and started. g.shell may be the program's
// windows or a scripted shell; windows the game opens are closed by the record's choices.
class ReplayPlayer {
  public:
    explicit ReplayPlayer(Replay r) : replay_(std::move(r)) {}
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Starts the recorded game in g. A game of a level set other than g's is played on that set
    // of the "levels" folder here, when it is there unchanged; g then keeps it. Throws
    // ReplayMismatch (a changed or missing map or set) or
    // core::IoError (a file that cannot be read); g is then not playing the replay.
    void Start(GameState& g);
    // An event due now (stamped with the steps done so far) that has not been applied.
    bool Due(const GameState& g) const;
    const ReplayEvent& Next() const { return replay_.Events[next_]; }
    // Applies the next event. Due() must be true.
    void ApplyNext(GameState& g);
    // Whether the game takes a step on this tick: it is running and the record goes on.
    bool Steps(const GameState& g) const;
    // One timer tick: the events due, then a step when the game runs, then TickDone. False once
    // the record is played out (or the game ended) and nothing more will happen. Throws as
    // Start does.
    bool Tick(GameState& g);
    // A timer tick's events and step are through (a record that counts ticks counts it).
    void TickDone() { ticks_ += replay_.Ticks ? 1 : 0; }
    // A tick's input with no presses that steps as the replay does: up to its number of steps,
    // the computer players' keys coming from the file.
    TickInput StepInput() const;
    bool Done(const GameState& g) const;
    // Whether the game now is in the state recorded at the end (true when none was recorded).
    bool ReachedFinal(const GameState& g) const;

    const Replay& replay() const { return replay_; }

  private:
    Replay replay_;
    size_t next_ = 0;
    size_t nextMap_ = 0;
    int32_t ticks_ = 0;
    GameState* game_ = nullptr;

    friend void NoteMap(GameState&, int, std::string_view, bool);
};

} // namespace engine
