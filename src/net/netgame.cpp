// Applying the lockstep's ticks to a game, the data hashes a joiner is checked by, and worms
// that leave with their machine.
#include "net/netgame.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/levelset.h"
#include "core/text.h"
#include "engine/computer.h"
#include "engine/digest.h"
#include "engine/game.h"
#include "engine/keys.h"
#include "engine/levelset.h"
#include "engine/render.h"
#include "engine/tick.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace net {

namespace {

// A sound a correction adds is played only while it is this many ticks old at most.
constexpr uint32_t SoundTicks = 3;

bool SameInput(const TickInput& a, const TickInput& b) {
    return a.leaving == b.leaving && a.events == b.events && a.senders == b.senders;
}

// Only keys are played ahead: the other events announce, pause or answer windows on every
// machine, so they wait until every machine has them.
bool OnlyKeys(const TickInput& in) {
    return std::all_of(in.events.begin(), in.events.end(),
                       [](const Event& e) { return e.action == Action::Key; });
}

// A window or a level load is carried out only from a tick every machine has played alike.
bool WaitsForAll(const engine::StepEvent& e) {
    return std::holds_alternative<engine::ShowWindow>(e) ||
           std::holds_alternative<engine::ShowQuitWindow>(e) ||
           std::holds_alternative<engine::LoadLevelRequest>(e);
}

// What the player reads or the window's timer follows: shown once its tick is confirmed.
bool HeldUntilConfirmed(const engine::StepEvent& e) {
    return std::holds_alternative<engine::PaintMessage>(e) ||
           std::holds_alternative<engine::StepIntervalEvent>(e) ||
           std::holds_alternative<engine::PasswordEntryEvent>(e);
}

// Both show the same message line.
bool SameMessage(const engine::PlayState& a, const engine::PlayState& b) {
    return a.MessageShown == b.MessageShown && a.MessageFaded == b.MessageFaded &&
           a.MessageColour == b.MessageColour && a.MessageText == b.MessageText;
}

// Takes one `n` out of `heard`; false when it was not there.
bool TakeHeard(std::vector<int>& heard, int n) {
    const auto it = std::find(heard.begin(), heard.end(), n);
    if (it == heard.end()) return false;
    heard.erase(it);
    return true;
}

} // namespace

std::vector<SetOffer> LevelSetOffers() {
    std::vector<SetOffer> offers;
    for (const engine::LevelSetListing& l : engine::ListLevelSets("")) {
        if (!l.Fault.empty() || offers.size() >= MaxSets) continue;
        try {
            offers.push_back({l.File, DigestValue(engine::ReadNamedLevelSet("", l.File).Hash)});
        } catch (const core::IoError&) {
            // Changed since it was listed: not offered.
        }
    }
    return offers;
}

uint64_t DigestValue(const std::string& hex) {
    return std::strtoull(hex.c_str(), nullptr, 16);
}

Manifest DataManifest(const engine::GameState& g) {
    Manifest m;
    std::string tiles = std::to_string(g.Tiles->TileCount);
    for (int n = 1; n <= g.Tiles->TileCount; ++n) {
        const core::TTile& t = g.Tiles->Tiles[size_t(n)];
        tiles += "|" + t.Name + "|";
        for (uint8_t a : {t.Kill, t.NoCtrl, t.Push, t.Float, t.Switch})
            tiles.push_back(char(a));
        for (uint32_t p : t.Pixels)
            core::PutU32LE(tiles, p);
    }
    m.push_back({0, DigestValue(engine::MapHash(tiles))});
    static std::atomic<int> serial{0};
    const std::string scratch =
        (std::filesystem::temp_directory_path() /
         ("quoxel-net-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".qmf"))
            .string();
    for (int n = 1; n <= engine::MaxLevels; ++n) {
        const std::string entry = core::LevelEntryName(n);
        if (!core::ArchiveContains(g.ArchiveName, entry)) continue;
        core::ArchiveExtract(g.ArchiveName, entry, scratch);
        std::string bytes;
        try {
            bytes = core::ReadFileBytes(scratch);
        } catch (const std::exception&) {
            // An entry that cannot be read hashes as empty: it differs from a readable one.
        }
        // The checksum table decides whether a level may be played: it belongs to the level.
        core::PutU32LE(bytes, uint32_t(g.Checksums[size_t(n)]));
        m.push_back({uint16_t(n), DigestValue(engine::MapHash(bytes))});
    }
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    return m;
}

engine::GameSetup SetupOf(const Start& s) {
    engine::GameSetup setup;
    setup.Modes.ILmatch = s.settings.ilmatch;
    setup.Modes.Fight = s.settings.fight;
    setup.Modes.Sounds = s.settings.sounds;
    setup.Modes.Trainer = s.settings.trainer;
    setup.Seed = s.settings.seed;
    for (size_t n = 1; n <= MaxSlots; ++n) {
        const Slot& slot = s.table[n];
        setup.Playing[n] = slot.owner != 0;
        setup.Names[n] = slot.name;
        setup.Computer[n] = slot.owner != 0 && slot.computer;
        setup.Controls[n] = slot.controls;
    }
    return setup;
}

void NetGame::Begin(engine::Replay& record) {
    const Start& s = session_.Started();
    // The host's set, as this machine has it (the host checked its hash).
    if (!s.settings.setFile.empty() && g_.LevelSetFile != s.settings.setFile) {
        engine::LevelSet set = engine::ReadNamedLevelSet("", s.settings.setFile);
        if (DigestValue(set.Hash) != s.settings.setHash)
            throw core::IoError(s.settings.setFile, "differs from the host's level set");
        engine::UseLevelSet(g_, set);
    }
    const engine::GameSetup setup = SetupOf(s);
    g_.Difficulty = s.settings.difficulty;
    g_.Level = s.settings.level;
    engine::BeginRecording(g_, record, setup);
    engine::StartGame(g_, setup);
    quitOpen_ = false;
    endedBy_.clear();
    // The game waits whole ticks for its machines: the record counts them.
    record.Ticks = 1;
    record_ = &record;
    present_ = 0;
    predicted_.clear();
}

void NetGame::Key(uint32_t code) {
    if (code == engine::keys::Pause) return session_.Queue({Action::Pause, 0, 0});
    if (code == engine::keys::Escape) return session_.Queue({Action::Escape, 0, 0});
    const SlotTable& slots = session_.Started().table;
    for (const auto& [slot, row] : localKeys_) {
        if (slot < 1 || slot > MaxSlots) continue;
        const Slot& s = slots[slot];
        if (s.owner != session_.Me() || s.computer) continue;
        for (size_t d = 0; d < row.size(); ++d)
            if (row[d] == code) return session_.Queue({Action::Key, slot, s.controls[d]});
    }
    if (!localKeys_.empty()) return;
    for (int n = 1; n <= MaxSlots; ++n) {
        const Slot& s = slots[size_t(n)];
        if (s.owner != session_.Me() || s.computer) continue;
        for (uint32_t k : s.controls)
            if (k == code) return session_.Queue({Action::Key, uint8_t(n), code});
    }
}

void NetGame::Apply(const Event& e, uint8_t sender) {
    switch (e.action) {
    case Action::Key:
        engine::KeyDown(g_, e.code);
        break;
    case Action::Pause:
        if (!quitOpen_ && !g_.InfoShown) {
            engine::KeyDown(g_, engine::keys::Pause);
            session_.Announce(session_.Who(sender) + (g_.Running ? " resumed" : " paused"));
        }
        break;
    case Action::Escape:
        if (!quitOpen_ && !g_.InfoShown) {
            quitOpen_ = true;
            engine::KeyDown(g_, engine::keys::Escape);
        }
        break;
    case Action::InfoOk:
        // Several machines may press OK in one tick: the first closes the window.
        if (g_.InfoShown) {
            const engine::InfoMessage shown = g_.Info;
            engine::CloseInfo(g_, shown);
        }
        break;
    case Action::QuitBack:
        if (quitOpen_) {
            quitOpen_ = false;
            engine::QuitBack(g_);
        }
        break;
    case Action::QuitConfirm:
        if (quitOpen_) {
            quitOpen_ = false;
            endedBy_ = session_.Who(sender) + " ended the game.";
            session_.Announce(endedBy_);
            engine::QuitConfirm(g_);
        }
        break;
    }
}

void NetGame::AnswerWindows() {
    // The answer lands only with a later tick, so the flag keeps the calls in between from
    // queueing it again; Tick clears it once the window is shut.
    if (g_.InfoShown && !infoAnswered_) {
        infoAnswered_ = true;
        InfoOk();
    }
    if (quitOpen_ && !quitAnswered_) {
        quitAnswered_ = true;
        QuitBack();
    }
}

void NetGame::PressComputerKeys(Predicted* p, const Predicted* guess) {
    if (guess && guess->decidedIn) {
        // The same game but for the keys queued by players the computer does not steer?
        std::array<std::array<char, engine::CommandSlots + 1>, engine::MaxPlayers + 1> queued;
        for (int n = 1; n <= engine::MaxPlayers; ++n) {
            queued[size_t(n)] = g_.Players[size_t(n)].Commands;
            if (!g_.Computer[size_t(n)])
                g_.Players[size_t(n)].Commands = guess->decidedIn->Players[size_t(n)].Commands;
        }
        const bool same = *guess->decidedIn == g_.Play();
        for (int n = 1; n <= engine::MaxPlayers; ++n)
            g_.Players[size_t(n)].Commands = queued[size_t(n)];
        if (same) {
            g_.Minds = guess->minds;
            for (int n = 1; n <= engine::MaxPlayers; ++n)
                if (guess->pressed[size_t(n)] != 0) engine::KeyDown(g_, guess->pressed[size_t(n)]);
            return;
        }
    }
    if (!p) return engine::PressComputerKeys(g_);
    p->decidedIn = std::make_unique<engine::PlayState>(g_.Play());
    engine::PressComputerKeys(g_, &p->pressed);
    p->minds = g_.Minds;
}

void NetGame::Confirm(const TickInput& in, const std::function<void()>& beforeInputs,
                      const std::vector<int>* heard, bool soundsDue, const Predicted* guess) {
    engine::Replay* record = g_.Recording;
    const size_t recorded = record ? record->Events.size() : 0;
    if (beforeInputs) beforeInputs();
    if (onConfirmed_) onConfirmed_(in.tick);
    for (uint8_t machine : in.leaving)
        for (int n = 1; n <= MaxSlots; ++n)
            if (session_.Started().table[size_t(n)].owner == machine) {
                g_.Computer[size_t(n)] = 0;
                engine::RemoveWorm(g_, n);
            }
    for (size_t i = 0; i < in.events.size(); ++i)
        Apply(in.events[i], i < in.senders.size() ? in.senders[i] : 0);
    // A window that has closed may be answered again when it opens next.
    infoAnswered_ = infoAnswered_ && g_.InfoShown;
    quitAnswered_ = quitAnswered_ && quitOpen_;
    // The events above were this tick's input, applied in order; the computer players and
    // the step follow.
    if (!heard) {
        engine::TickAndCarryOut(g_, {});
    } else {
        // A correction: what the wrong guess played already is not played twice.
        engine::TickInput tick;
        tick.computer = false;
        engine::StepRecord r = engine::Tick(g_, tick, [&] { PressComputerKeys(nullptr, guess); });
        std::vector<int> left = *heard;
        for (const engine::StepEvent& e : r.events) {
            if (const auto* sound = std::get_if<engine::PlaySoundEvent>(&e))
                if (TakeHeard(left, sound->n) || (liveSounds_ && !soundsDue)) continue;
            engine::CarryOut(g_, e);
        }
    }
    // What came in this tick is stamped with the ticks before it, whatever the game's steps.
    if (record && g_.Recording == record) {
        for (size_t i = recorded; i < record->Events.size(); ++i)
            record->Events[i].step = int32_t(in.tick - 1);
        record->Steps = int32_t(in.tick);
    }
    if (in.tick % DigestEvery == 0) session_.NoteDigest(in.tick, engine::PlayDigest(g_));
    present_ = in.tick;
}

NetGame::Snapshot NetGame::Save() const {
    return {g_.Play(), g_.Info, g_.InfoShown, g_.QuitShown, g_.StepsDone};
}

void NetGame::Load(const Snapshot& s) {
    g_.Play() = s.play;
    g_.Info = s.info;
    g_.InfoShown = s.infoShown;
    g_.QuitShown = s.quitShown;
    g_.StepsDone = s.stepsDone;
}

bool NetGame::Holds(const Snapshot& s) const {
    return s.stepsDone == g_.StepsDone && s.infoShown == g_.InfoShown &&
           s.quitShown == g_.QuitShown && s.info == g_.Info &&
           // The worms first: where a correction matters, they differ.
           s.play.Players == g_.Players && s.play == g_.Play();
}

bool NetGame::Predict(const TickInput& in, bool replaying, const std::vector<int>* heard,
                      bool soundsDue) {
    if (!OnlyKeys(in)) return false;
    // Built from the copy: a default PlayState would first make and clear a tile table of its own.
    Predicted p{in.tick, Save(), in, {}, {}, {}, {}, {}, {}, replaying};
    // The keys of a guessed tick reach the replay only once the guess is confirmed.
    engine::Replay scratch;
    engine::Replay* recording = g_.Recording;
    engine::Surface* surface = g_.surface;
    g_.Recording = recording ? &scratch : nullptr;
    if (replaying) g_.surface = nullptr; // a correction redraws the field once at its end
    engine::StepRecord r;
    r.paints = g_.surface != nullptr;
    g_.Record = &r;
    for (uint8_t machine : in.leaving)
        for (int n = 1; n <= MaxSlots; ++n)
            if (session_.Started().table[size_t(n)].owner == machine) {
                g_.Computer[size_t(n)] = 0;
                engine::RemoveWorm(g_, n);
            }
    for (const Event& e : in.events)
        engine::KeyDown(g_, e.code);
    g_.Record = nullptr;
    engine::TickInput tick;
    tick.computer = false;
    engine::StepRecord step = engine::Tick(g_, tick, [&] { PressComputerKeys(&p, nullptr); });
    g_.Recording = recording;
    g_.surface = surface;
    r.events.insert(r.events.end(), std::make_move_iterator(step.events.begin()),
                    std::make_move_iterator(step.events.end()));
    if (std::any_of(r.events.begin(), r.events.end(), WaitsForAll)) {
        Load(p.before);
        return false;
    }
    p.recorded = std::move(scratch.Events);
    std::vector<int> left = heard ? *heard : std::vector<int>{};
    for (engine::StepEvent& e : r.events) {
        if (const auto* sound = std::get_if<engine::PlaySoundEvent>(&e)) {
            if (!liveSounds_) {
                p.held.push_back(e);
                continue;
            }
            p.sounds.push_back(sound->n);
            if (!TakeHeard(left, sound->n) && soundsDue) engine::CarryOut(g_, e);
            continue;
        }
        if (HeldUntilConfirmed(e))
            p.held.push_back(std::move(e));
        else if (!replaying)
            engine::CarryOut(g_, e);
    }
    predicted_.push_back(std::move(p));
    present_ = in.tick;
    return true;
}

void NetGame::Finish(Predicted& p, const engine::PlayState& after) {
    if (onConfirmed_) onConfirmed_(p.tick);
    for (const engine::StepEvent& e : p.held)
        engine::CarryOut(g_, e);
    if (record_ && g_.Recording == record_) {
        for (engine::ReplayEvent e : p.recorded) {
            e.step = int32_t(p.tick - 1);
            record_->Events.push_back(e);
        }
        record_->Steps = int32_t(p.tick);
    }
    if (p.tick % DigestEvery == 0) session_.NoteDigest(p.tick, engine::PlayDigest(after));
}

void NetGame::Rollback(const TickInput& in) {
    const auto start = std::chrono::steady_clock::now();
    std::deque<Predicted> old = std::move(predicted_);
    predicted_.clear();
    const uint32_t until = present_;
    ++rollbacks_;
    longestRollback_ = std::max(longestRollback_, until - in.tick + 1);
    rollbackTicks_ += until - in.tick + 1;
    // Kept for a correction that changes nothing: the guess from there on stands as played.
    const Snapshot present = Save();
    Load(old.front().before);
    const auto restored = std::chrono::steady_clock::now();
    present_ = in.tick - 1;
    Confirm(in, {}, &old.front().sounds, in.tick + SoundTicks >= until, &old.front());
    for (size_t k = 1; k < old.size() && !Halted(); ++k) {
        // Where the corrected game is back in the state the guess played this tick from, the
        // ticks it played with the inputs known now go on as they did: kept, not played again.
        if (Holds(old[k].before)) {
            size_t same = k;
            while (same < old.size() && SameInput(session_.Known(old[same].tick), old[same].input))
                ++same;
            if (same > k) {
                present_ = old[same - 1].tick;
                for (size_t j = k; j < same; ++j)
                    predicted_.push_back(std::move(old[j]));
                if (same == old.size()) {
                    Load(present);
                    break;
                }
                Load(old[same].before);
                k = same;
            }
        }
        const uint32_t t = old[k].tick;
        if (!Predict(session_.Known(t), true, &old[k].sounds, t + SoundTicks >= until)) break;
    }
    const auto stepped = std::chrono::steady_clock::now();
    Redraw();
    const auto end = std::chrono::steady_clock::now();
    using Seconds = std::chrono::duration<double>;
    split_.restore += Seconds(restored - start).count();
    split_.steps += Seconds(stepped - restored).count();
    split_.redraw += Seconds(end - stepped).count();
    const double took = Seconds(end - start).count();
    rollbackSeconds_ += took;
    longestRollbackSeconds_ = std::max(longestRollbackSeconds_, took);
}

void NetGame::Redraw() {
    if (!g_.surface) return;
    if (predicted_.empty()) return engine::RedrawAll(g_);
    // The message line as the last confirmed tick left it: a guessed tick's message is held
    // until its tick is confirmed, and so it stays off the redrawn line too.
    engine::PlayState& now = g_.Play();
    const engine::PlayState& confirmed = predicted_.front().before.play;
    std::string text = confirmed.MessageText;
    uint32_t colour = confirmed.MessageColour;
    uint8_t shown = confirmed.MessageShown, faded = confirmed.MessageFaded;
    const auto swap = [&] {
        std::swap(now.MessageText, text);
        std::swap(now.MessageColour, colour);
        std::swap(now.MessageShown, shown);
        std::swap(now.MessageFaded, faded);
    };
    swap();
    try {
        engine::RedrawAll(g_);
    } catch (...) {
        swap();
        throw;
    }
    swap();
}

void NetGame::TakeConfirmed() {
    while (!predicted_.empty() && session_.phase() == Phase::Playing) {
        TickInput in;
        if (!session_.TryAdvance(in)) return;
        if (!SameInput(in, predicted_.front().input)) {
            Rollback(in);
            continue;
        }
        const engine::PlayState& after =
            predicted_.size() > 1 ? predicted_[1].before.play : g_.Play();
        Finish(predicted_.front(), after);
        const bool repaint =
            predicted_.front().unpainted && !SameMessage(predicted_.front().before.play, after);
        predicted_.pop_front();
        if (repaint) Redraw();
    }
}

void NetGame::DropGuesses() {
    if (predicted_.empty()) return;
    Load(predicted_.front().before);
    present_ = predicted_.front().tick - 1;
    predicted_.clear();
    if (g_.surface) engine::RedrawAll(g_);
}

bool NetGame::Settle() {
    TakeConfirmed();
    return predicted_.empty();
}

bool NetGame::Tick(const std::function<void()>& beforeInputs) {
    if (window_ > 0) {
        session_.SendUpTo(present_ + 1);
        TakeConfirmed();
    }
    if (session_.phase() != Phase::Playing) return false;
    if (predicted_.empty()) {
        TickInput in;
        if (session_.TryAdvance(in)) {
            Confirm(in, beforeInputs, nullptr, true);
            return true;
        }
    }
    if (predicted_.size() >= window_ || session_.phase() != Phase::Playing) return false;
    if (Halted()) return false;
    if (beforeInputs) beforeInputs();
    return Predict(session_.Known(present_ + 1), false, nullptr, true);
}

} // namespace net
