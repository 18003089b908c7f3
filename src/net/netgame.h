#pragma once
// A network game on one machine: what the session hands out, applied to this machine's
// GameState tick by tick, in the same order on every machine, so that all of them play one
// game. Computer worms are steered on every machine alike (the computer reads only the field),
// so their keys need not travel; everything a person does travels through the session.
#include "engine/game.h"
#include "engine/replay.h"
#include "engine/state.h"
#include "net/session.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace net {

// The hashes a joining machine is compared by: the tile table (level 0) and each level the
// archive holds with its checksum entry. Reads the archive g.ArchiveName (after start-up);
// writes one scratch file in the system's temporary folder and removes it again.
Manifest DataManifest(const engine::GameState& g);

// The level sets of the "levels" folder here that can be played, with their hashes, as a
// joiner's hello names them.
std::vector<SetOffer> LevelSetOffers();

// The game a host's Start begins on every machine: its slots' players, names, computer flags and
// keys, the host's modes and seed.
engine::GameSetup SetupOf(const Start& s);

// The 64-bit value of a 16-digit hexadecimal digest (StateDigest, MapHash).
uint64_t DigestValue(const std::string& hex);

// Where the time of the corrections went, in seconds: restoring the snapshot, playing the ticks
// again and redrawing the field.
struct RollbackSplit {
    double restore = 0, steps = 0, redraw = 0;
};

class NetGame {
  public:
    NetGame(Session& session, engine::GameState& g) : session_(session), g_(g) {}

    // Starts the game the session began (phase Playing): the host's settings and level set
    // (this machine then keeps playing that set), the slots' players, names and keys,
    // recorded into `record` (kept alive by the caller until engine::EndRecording). Throws
    // core::IoError as StartGame does, or when the set cannot be read.
    void Begin(engine::Replay& record);

    // The keys this machine's players press here, by slot: a press of row[d] steers slot's
    // direction d. Without any, the slots' own keys are pressed here.
    void SetLocalKeys(std::vector<std::pair<uint8_t, engine::ControlRow>> rows) {
        localKeys_ = std::move(rows);
    }

    // This machine's doings; each goes out with the next tick and is applied where it lands.
    // A key press: one of this machine's players' keys (other keys are left alone), Pause (19)
    // or Escape (27).
    void Key(uint32_t code);
    void InfoOk() { session_.Queue({Action::InfoOk, 0, 0}); }
    void QuitBack() { session_.Queue({Action::QuitBack, 0, 0}); }
    void QuitConfirm() { session_.Queue({Action::QuitConfirm, 0, 0}); }

    // Answers the open windows as a player pressing OK (or Back) would: once per window, sent
    // like any answer, so the machines with windows see it land too. The headless game calls it
    // every tick.
    void AnswerWindows();

    // How far this machine plays ahead of the others' inputs: 0 is lockstep (every tick waits
    // for every input); up to MaxPredicted ticks are played predicting that the inputs not in
    // yet press nothing new, and set right when they come. `liveSounds`: sounds play as a
    // tick is played (a window's game); otherwise they, like the message line, the windows and
    // the level loads, come only from ticks whose every input is in.
    void SetPrediction(uint32_t ticks, bool liveSounds) {
        window_ = std::min(ticks, MaxPredicted);
        liveSounds_ = liveSounds;
    }
    // Called with a tick once every machine's input for it is in, before what it shows is
    // carried out (a headless game labels what it hears with it).
    void OnConfirmed(std::function<void(uint32_t)> f) { onConfirmed_ = std::move(f); }

    // Plays the next tick when every machine's input for it is in: `beforeInputs` (when given)
    // first, then the leaving machines' worms go, the inputs are applied, the computer presses
    // its keys and, while running, the game steps. Every DigestEvery ticks the state's digest
    // goes out. False while waiting. With prediction the next tick is played as soon as its own
    // input is known, within the window; inputs that came for ticks played are checked first,
    // and a wrong guess takes the game back to that tick and plays it again to the present.
    bool Tick(const std::function<void()>& beforeInputs = {});
    // Takes in the inputs that came without playing further; true once every tick played is
    // confirmed (the end of a headless game waits for it).
    bool Settle();

    // Goes back to the last tick whose every input is in, forgetting the ticks played ahead: a
    // game that ends there keeps the state its replay reaches.
    void DropGuesses();

    // The ticks played, and those whose every input is in.
    uint32_t Present() const { return present_; }
    uint32_t Confirmed() const { return present_ - uint32_t(predicted_.size()); }
    // Corrections made so far, and the longest in ticks played again.
    uint64_t Rollbacks() const { return rollbacks_; }
    uint32_t LongestRollback() const { return longestRollback_; }
    // The ticks played again in all, the time spent correcting in seconds, and the time of the
    // correction that took longest.
    uint64_t RollbackTicks() const { return rollbackTicks_; }
    double RollbackSeconds() const { return rollbackSeconds_; }
    double LongestRollbackSeconds() const { return longestRollbackSeconds_; }
    const RollbackSplit& Split() const { return split_; }

    // The quit confirmation is open on every machine (Escape came and no answer yet).
    bool QuitOpen() const { return quitOpen_; }
    // "Alice ended the game." once a player's Quit has ended it; "" otherwise.
    const std::string& EndedBy() const { return endedBy_; }

  private:
    // A tick played ahead of its inputs: the state before it, what it was played with, and
    // what waits for its confirmation.
    // What a tick changes: the rules' state, the windows' and the step count.
    struct Snapshot {
        engine::PlayState play;
        engine::InfoMessage info;
        uint8_t infoShown = 0, quitShown = 0;
        int32_t stepsDone = 0;
    };
    struct Predicted {
        uint32_t tick = 0;
        Snapshot before;
        TickInput input;
        std::vector<engine::StepEvent> held; // message line, timer, password (and sounds)
        std::vector<int> sounds;             // played as it was played
        std::vector<engine::ReplayEvent> recorded;
        // The computer's presses: the game they were decided in, the keys and the minds after.
        // A correction whose tick comes to the same game (the other players' queued keys aside,
        // which the computer never reads) presses them again without deciding.
        std::unique_ptr<engine::PlayState> decidedIn;
        std::array<uint32_t, engine::MaxPlayers + 1> pressed{};
        std::array<engine::ComputerMind, engine::MaxPlayers + 1> minds{};
        // Played again by a correction, which paints nothing: its message line is shown when
        // it is confirmed.
        bool unpainted = false;
    };
    // The lockstep's tick on g_: every event applied, the record carried out, recorded and
    // digested. `heard`: a correction plays it again; those sounds were heard already, and
    // new ones only while `soundsDue`.
    // `guess` (with `heard`): the tick as it was guessed.
    void Confirm(const TickInput& in, const std::function<void()>& beforeInputs,
                 const std::vector<int>* heard, bool soundsDue, const Predicted* guess = nullptr);
    // The computer players' presses: decided and kept in `p`, or, when `guess` was decided in
    // this same game, pressed as they were.
    void PressComputerKeys(Predicted* p, const Predicted* guess);
    // Plays tick present_ + 1 ahead of its inputs; false (and nothing changed) when it must wait
    // for them: it holds more than keys, or opens a window or loads a level.
    bool Predict(const TickInput& in, bool replaying, const std::vector<int>* heard,
                 bool soundsDue);
    void Finish(Predicted& p, const engine::PlayState& after);
    Snapshot Save() const;
    void Load(const Snapshot& s);
    // The game is in the state `s` holds.
    bool Holds(const Snapshot& s) const;
    void Rollback(const TickInput& in);
    // Redraws the field from the state, the message line from the confirmed ticks only.
    void Redraw();
    // A halted game has nothing to play ahead: its answer (OK, resume) would only land later.
    bool Halted() const { return !g_.Running || g_.InfoShown || quitOpen_; }
    // Takes in the inputs that came for ticks played: confirms the right guesses, corrects the
    // first wrong one.
    void TakeConfirmed();

    // Applies one machine's event; pausing, resuming and quitting are announced with the name
    // of who did it, on every machine.
    void Apply(const Event& e, uint8_t sender);

    Session& session_;
    engine::GameState& g_;
    bool quitOpen_ = false;
    bool infoAnswered_ = false; // this machine's OK is on its way
    bool quitAnswered_ = false;
    std::string endedBy_;
    std::vector<std::pair<uint8_t, engine::ControlRow>> localKeys_;
    uint32_t window_ = 0;
    bool liveSounds_ = false;
    std::function<void(uint32_t)> onConfirmed_;
    engine::Replay* record_ = nullptr;
    uint32_t present_ = 0;
    std::deque<Predicted> predicted_;
    uint64_t rollbacks_ = 0;
    uint32_t longestRollback_ = 0;
    uint64_t rollbackTicks_ = 0;
    double rollbackSeconds_ = 0, longestRollbackSeconds_ = 0;
    RollbackSplit split_;
};

} // namespace net
