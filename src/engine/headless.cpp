/*
 * Runs whole games without a window, with a scripted shell answering what the game shows. Load
 * prepares the state and keeps a copy of it; Start and PlayReplay put that copy back, so games can
 * follow each other on one object. Tick then advances a started game one step at a time, while
 * PlayReplay runs its own loop. The shell's step counter numbers the ticks and dates the noted key
 * presses.
 */
#include "engine/headless.h"

#include "core/error.h"
#include "engine/computer.h"
#include "engine/levelset.h"
#include "engine/tick.h"

#include <filesystem>

namespace engine {

// The state is given the addresses of the surface and the shell, both owned here, so they must
// live as long as it is used.
HeadlessGame::HeadlessGame(int width, int height) {
    if (width > 0 && height > 0) {
        surface_ = std::make_unique<PixelSurface>(width, height);
        g_->surface = surface_.get();
    }
    g_->shell = &shell_;
}

void HeadlessGame::Load(const std::string& folder, const std::string& levelSet) {
    // Named from where the caller stands, read after the data folder is entered.
    const std::string set =
        levelSet.empty() ? levelSet : std::filesystem::absolute(levelSet).string();
    if (!folder.empty()) {
        std::error_code ec;
        // The error_code form does not throw filesystem_error, so a failure leaves as
        // core::IoError. The folder changes for the whole process.
        std::filesystem::current_path(folder, ec);
        if (ec) throw core::IoError(folder, ec.message());
    }
    const StartupResult start = LoadStartup(*g_);
    if (!start.ok) throw StartupFailure(start.label + " " + InitProblemsText);
    if (!set.empty()) UseLevelSet(*g_, ReadLevelSet(set));
    // Copied after the level set is applied, so later games keep the set's levels and tables.
    loaded_ = std::make_unique<PlayState>(g_->Play());
}

void HeadlessGame::Start(const HeadlessOptions& o) {
    GameState& g = *g_;
    // Without a Load there is no copy, and the state a caller built by hand stays.
    if (loaded_) g.Play() = *loaded_;
    shell_.events.clear();
    shell_.step = 0;
    shell_.infoOpen = shell_.quitOpen = false;
    shell_.playing = o.playing;
    for (int n = 1; n <= MaxPlayers; ++n)
        if (o.computer[size_t(n)]) shell_.playing[size_t(n)] = true;
    presses_.clear();
    menuNoted_ = false;
    g.Difficulty = uint8_t(o.difficulty);
    g.Computer = o.computer;
    if (o.map.empty()) g.Level = uint16_t(o.level);
    GameSetup setup;
    setup.Modes = o.modes;
    setup.Computer = o.computer;
    // Read before the game starts, which overwrites both control tables: if the state still has
    // them swapped, this yields the players' own keys.
    setup.Controls = OwnControls(g);
    setup.Seed = o.seed;
    for (size_t n = 1; n <= MaxPlayers; ++n) {
        setup.Playing[n] = shell_.playing[n];
        setup.Names[n] = shell_.names[n];
    }
    if (o.record) {
        recording_ = std::make_unique<Replay>();
        BeginRecording(g, *recording_, setup, o.map);
    }
    if (o.map.empty())
        StartGame(g, setup);
    else
        StartChosenMap(g, setup, o.map);
    Collect();
}

bool HeadlessGame::Tick(const std::vector<uint32_t>& keys, const std::function<void()>& steer) {
    GameState& g = *g_;
    shell_.step += 1;
    // The shell's open windows are answered first, as a player pressing "OK" or "Back" would.
    TickInput in;
    // Window answers go ahead of the keys, because KeyDown drops keys while an open window holds
    // the game.
    if (shell_.infoOpen) in.presses.push_back({TickPress::Kind::InfoOk, 0});
    if (shell_.quitOpen) in.presses.push_back({TickPress::Kind::QuitBack, 0});
    shell_.infoOpen = shell_.quitOpen = false;
    for (uint32_t code : keys) {
        presses_.push_back({shell_.step, code});
        in.presses.push_back({TickPress::Kind::Key, code});
    }
    TickAndCarryOut(g, in, steer);
    Collect();
    // Ticks after the game's end still return false, but the request is recorded once.
    if (g.MenuRequest && !menuNoted_) {
        menuNoted_ = true;
        shell_.RecordMenuRequest();
    }
    return !g.MenuRequest;
}

void HeadlessGame::Press(uint32_t code) {
    presses_.push_back({shell_.step, code});
    KeyDown(*g_, code);
}

int HeadlessGame::PlayReplay(const std::string& path, int limit) {
    GameState& g = *g_;
    // Read before anything is reset, so an unreadable file leaves the current game as it was.
    ReplayPlayer player(ReadReplay(path));
    if (loaded_) g.Play() = *loaded_;
    shell_.events.clear();
    shell_.step = 0;
    try {
        player.Start(g);
        Collect();
        while (!player.Done(g) && (limit < 0 || shell_.step < limit)) {
            shell_.step += 1;
            player.Tick(g);
            Collect();
        }
    } catch (const ReplayMismatch& e) {
        throw core::IoError(path, e.what());
    }
    // The end state is checked only if the replay ran out; one cut short by `limit` passes
    // unchecked.
    if (player.Done(g) && !player.ReachedFinal(g))
        throw core::IoError(path, "the replay did not reach the state it recorded at its end");
    if (g.MenuRequest) shell_.RecordMenuRequest();
    return shell_.step;
}

std::string HeadlessGame::RecordedReplay() {
    if (!recording_) return "";
    // Asking for the text ends a recording still under way.
    if (g_->Recording) EndRecording(*g_);
    return ReplayText(*recording_);
}

void HeadlessGame::Collect() {
    if (!surface_) return;
    shell_.ForgetTexts(*surface_);
}

} // namespace engine
