#pragma once
// A network game on one machine: what the session hands out, applied to this machine's
// GameState tick by tick, in the same order on every machine, so that all of them play one
// game. Computer worms are steered on every machine alike (the computer reads only the field),
// so their keys need not travel; everything a person does travels through the session.
#include "engine/replay.h"
#include "engine/state.h"
#include "net/session.h"

#include <cstdint>
#include <functional>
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

// The 64-bit value of a 16-digit hexadecimal digest (StateDigest, MapHash).
uint64_t DigestValue(const std::string& hex);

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

    // Plays the next tick when every machine's input for it is in: `beforeInputs` (when given)
    // first, then the leaving machines' worms go, the inputs are applied, the computer presses
    // its keys and, while running, the game steps. Every DigestEvery ticks the state's digest
    // goes out. False while waiting.
    bool Tick(const std::function<void()>& beforeInputs = {});

    // The quit confirmation is open on every machine (Escape came and no answer yet).
    bool QuitOpen() const { return quitOpen_; }
    // "Alice ended the game." once a player's Quit has ended it; "" otherwise.
    const std::string& EndedBy() const { return endedBy_; }

  private:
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
};

} // namespace net
