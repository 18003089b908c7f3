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
#include "engine/shell.h"
#include "engine/tick.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace net {

namespace {

// While the game starts, the menu's player boxes are the slots of the network game.
class SlotShell : public engine::Shell {
  public:
    SlotShell(engine::Shell* inner, const SlotTable& slots) : inner_(inner), slots_(slots) {}
    void ShowInfo(const engine::InfoMessage& m) override { Pass(&Shell::ShowInfo, m); }
    void ShowQuitConfirmation() override { Pass(&Shell::ShowQuitConfirmation); }
    void PlaySound(int n) override { Pass(&Shell::PlaySound, n); }
    void SetPasswordEntry(const std::string& t) override { Pass(&Shell::SetPasswordEntry, t); }
    void SetStepInterval(int ms) override { Pass(&Shell::SetStepInterval, ms); }
    void MessageLine(const std::string& t, uint32_t c) override { Pass(&Shell::MessageLine, t, c); }
    bool MenuPlayerChecked(int n) const override {
        return n >= 1 && n <= MaxSlots && slots_[size_t(n)].owner != 0;
    }
    std::string MenuPlayerName(int n) const override {
        return n >= 1 && n <= MaxSlots ? slots_[size_t(n)].name : std::string();
    }

  private:
    template <class F, class... A> void Pass(F f, const A&... a) {
        if (inner_) (inner_->*f)(a...);
    }
    engine::Shell* inner_;
    const SlotTable& slots_;
};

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

void NetGame::Begin(engine::Replay& record) {
    const Start& s = session_.Started();
    // The host's set, as this machine has it (the host checked its hash).
    if (!s.settings.setFile.empty() && g_.LevelSetFile != s.settings.setFile) {
        engine::LevelSet set = engine::ReadNamedLevelSet("", s.settings.setFile);
        if (DigestValue(set.Hash) != s.settings.setHash)
            throw core::IoError(s.settings.setFile, "differs from the host's level set");
        engine::UseLevelSet(g_, set);
    }
    for (int n = 1; n <= MaxSlots; ++n) {
        g_.Controls[size_t(n)] = s.table[size_t(n)].controls;
        g_.Computer[size_t(n)] = s.table[size_t(n)].owner != 0 && s.table[size_t(n)].computer;
    }
    g_.ControlsBackup = g_.Controls;
    g_.ControlsChanged = 0;
    g_.Difficulty = s.settings.difficulty;
    g_.Level = s.settings.level;
    engine::GameModeBoxes boxes;
    boxes.ILmatch = s.settings.ilmatch;
    boxes.Fight = s.settings.fight;
    boxes.Sounds = s.settings.sounds;
    boxes.Trainer = s.settings.trainer;
    engine::Shell* inner = g_.shell;
    SlotShell slots(inner, s.table);
    g_.shell = &slots;
    try {
        engine::BeginRecording(g_, record, s.settings.seed, boxes);
        engine::StartGame(g_, boxes);
    } catch (...) {
        g_.shell = inner;
        throw;
    }
    g_.shell = inner;
    quitOpen_ = false;
    endedBy_.clear();
    // The game waits whole ticks for its machines: the record counts them.
    record.Ticks = 1;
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
    if (g_.InfoShown && !infoAnswered_) {
        infoAnswered_ = true;
        InfoOk();
    }
    if (quitOpen_ && !quitAnswered_) {
        quitAnswered_ = true;
        QuitBack();
    }
}

bool NetGame::Tick(const std::function<void()>& beforeInputs) {
    TickInput in;
    if (!session_.TryAdvance(in)) return false;
    engine::Replay* record = g_.Recording;
    const size_t recorded = record ? record->Events.size() : 0;
    if (beforeInputs) beforeInputs();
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
    engine::TickAndCarryOut(g_, {});
    // What came in this tick is stamped with the ticks before it, whatever the game's steps.
    if (record && g_.Recording == record) {
        for (size_t i = recorded; i < record->Events.size(); ++i)
            record->Events[i].step = int32_t(in.tick - 1);
        record->Steps = int32_t(in.tick);
    }
    if (in.tick % DigestEvery == 0) session_.NoteDigest(in.tick, engine::PlayDigest(g_));
    return true;
}

} // namespace net
