// The program's side of a network game: opening the session with the menu's players, starting
// the game it brings, one tick of the play window's timer, and the end.
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/mainwindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/networkwindow.h"
#include "apps/game/program.h"
#include "core/error.h"
#include "core/leveltables.h"
#include "engine/levelset.h"
#include "platform/look.h"

#include <QLineEdit>
#include <QSysInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace quoxel {

namespace {

// The menu's ticked players, in player order, with whether the computer steers them.
std::vector<int> MenuPlayers(const Program& p) {
    std::vector<int> players;
    for (int n = 1; n <= engine::MaxPlayers; ++n)
        if (p.MenuPlayerChecked(n)) players.push_back(n);
    return players;
}

} // namespace

net::GameSettings Program::MenuNetworkSettings() const {
    net::GameSettings s;
    s.seed = netSeed_;
    s.difficulty = uint8_t(std::clamp<int>(state.Difficulty, 1, 5));
    if (QuoxelMenu) {
        const engine::GameModeBoxes b = QuoxelMenu->Boxes();
        s.ilmatch = b.ILmatch;
        s.fight = b.Fight;
        s.sounds = b.Sounds;
        s.trainer = b.Trainer;
    }
    const int level = PasswordLevel();
    s.level = uint16_t(level > 0 ? level : 1);
    const engine::GameState& g = state.game;
    if (!g.LevelSetFile.empty()) {
        s.setFile = g.LevelSetFile;
        s.setTitle = g.LevelSetTitle;
        s.setHash = net::DigestValue(g.LevelSetHash);
    }
    return s;
}

int Program::PasswordLevel() const {
    if (!NetworkWindow) return 0;
    return core::MatchPassword(state.game.Passwords,
                               NetworkWindow->PasswordEdit->text().trimmed().toStdString());
}

bool Program::OpenNetwork(bool host, const QString& address, int port) {
    CloseNetwork();
    std::vector<net::LocalPlayer> players;
    for (int n : MenuPlayers(*this))
        players.push_back(
            {MenuPlayerName(n), state.Computer[size_t(n)] != 0, uint8_t(host ? n : 0)});
    const std::string name = QSysInfo::machineHostName().toStdString();
    try {
        // A joiner is compared by the game's own levels, whichever set its menu chose: the
        // host's set is compared by its hash.
        engine::GameState& g = state.game;
        net::Manifest data;
        if (!host && !g.LevelSetFile.empty() && !state.OwnLevels.Archive.empty()) {
            const engine::LevelSet chosen = engine::CurrentLevelSet(g);
            engine::UseLevelSet(g, state.OwnLevels);
            data = net::DataManifest(g);
            engine::UseLevelSet(g, chosen);
        } else {
            data = net::DataManifest(g);
        }
        if (host) {
            std::random_device device;
            netSeed_ = (uint64_t(device()) << 32 | device()) ^
                       uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
            netSession =
                net::Session::Host("", uint16_t(port), name, players, state.Controls, data);
        } else {
            if (address.isEmpty()) {
                platform::ShowMessage(NetworkWindow, "Type the address of the host to join.");
                return false;
            }
            netSession = net::Session::Join(address.toStdString(), uint16_t(port), name, players,
                                            data, net::ProtocolVersion, net::LevelSetOffers());
        }
    } catch (const net::SetupError& e) {
        platform::ShowMessage(NetworkWindow, QString::fromStdString(e.what()));
        return false;
    }
    if (netSession->IsHost()) netSession->SetSettings(MenuNetworkSettings());
    return true;
}

void Program::CloseNetwork() {
    netGame.reset();
    netSession.reset(); // says goodbye to the other machines
    netWaiting.clear();
    netNotice.clear();
    // The banner and its buttons go with the game.
    if (QuoxelMain) {
        QuoxelMain->ShowStallButtons(false, "");
        QuoxelMain->GroundImg->update();
    }
}

void Program::DropAwaitedMachine() {
    if (!netSession || !netSession->IsHost()) return;
    netSession->DropMachine(netSession->AwaitedMachine());
}

void Program::LeaveNetworkGame() {
    if (netSession) EndNetworkGame("");
}

void Program::BeginNetworkGame() {
    engine::GameState& g = state.game;
    if (!netSession || netSession->phase() != net::Phase::Playing) return;
    // The host's level set may be another than the menu's.
    state.MenuLevels = engine::CurrentLevelSet(g);
    // The host's own levels, when this machine's menu chose a set (NetGame takes the host's set).
    if (netSession->Started().settings.setFile.empty() && !g.LevelSetFile.empty() &&
        !state.OwnLevels.Archive.empty())
        engine::UseLevelSet(g, state.OwnLevels);
    // This machine's players steer with the keys of this menu, whichever slots they got: the
    // host's keep their numbers, a joiner's take the slots it was given in order.
    std::vector<std::pair<uint8_t, engine::ControlRow>> keys;
    const std::vector<int> players = MenuPlayers(*this);
    size_t next = 0;
    for (int n = 1; n <= net::MaxSlots; ++n)
        if (netSession->Slots()[size_t(n)].owner == netSession->Me() && next < players.size())
            keys.push_back({uint8_t(n), state.Controls[size_t(players[next++])]});
    if (QuoxelMenu) QuoxelMenu->hide();
    if (QuoxelMain) QuoxelMain->activateWindow();
    netGame = std::make_unique<net::NetGame>(*netSession, g);
    netGame->SetLocalKeys(keys);
    // A schedule of its own; the game's start sets its interval.
    netPacer = net::Pacer(netPacer.Interval());
    // A key acts on the next tick, as at one keyboard; the others' keys are guessed meanwhile.
    if (!netLockstep) netGame->SetPrediction(net::MaxPredicted, true);
    FinishRecording();
    try {
        netGame->Begin(state.Recording);
    } catch (const core::IoError& e) {
        platform::ShowIoError(QuoxelMain, e);
        EndNetworkGame("");
        return;
    }
    if (QuoxelMain) QuoxelMain->StepTimer->start();
}

void Program::NetworkTick() {
    engine::GameState& g = state.game;
    const double now = std::chrono::duration<double, std::milli>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    netSession->Service(0);
    for (const std::string& n : netSession->TakeNotices()) {
        netNotice = QString::fromStdString(n);
        netNoticeTicks = 100;
    }
    if (netSession->phase() == net::Phase::Ended) {
        EndNetworkGame(QString::fromStdString(netSession->EndMessage()));
        return;
    }
    bool stepped = false;
    try {
        stepped = netGame->Tick();
    } catch (const core::IoError& e) {
        platform::ShowIoError(QuoxelMain, e);
        EndNetworkGame("");
        return;
    }
    // A correction may confirm several ticks at once: what they announced shows now.
    for (const std::string& n : netSession->TakeNotices()) {
        netNotice = QString::fromStdString(n);
        netNoticeTicks = 100;
    }
    // A notice stays for a number of ticks, however often a tick that waits is tried again.
    if (stepped && netNoticeTicks > 0 && --netNoticeTicks == 0) netNotice.clear();
    // The timer fires again when the next tick is due: soon while this one waits.
    const double wait = netPacer.Next(now, stepped, netSession->Ahead());
    if (QuoxelMain) QuoxelMain->StepTimer->setInterval(std::max(1, int(std::lround(wait))));
    // A short wait is the network's ordinary jitter; a second means someone is stuck.
    const bool stalled = !stepped && netSession->WaitingMs() >= 1000;
    const QString awaited = QString::fromStdString(netSession->Awaited());
    const QString waiting = stalled && !awaited.isEmpty() ? "Waiting for " + awaited + "..." : "";
    if (waiting != netWaiting || !netNotice.isEmpty()) {
        netWaiting = waiting;
        if (QuoxelMain) {
            QuoxelMain->ShowStallButtons(!waiting.isEmpty(),
                                         netSession->IsHost() ? awaited : QString());
            QuoxelMain->GroundImg->update();
        }
    }
    // The windows close as their answer reaches the game, on every machine at once; the play
    // window then takes the keys back, as it would at one keyboard.
    bool closed = false;
    if (InfoWindow && InfoWindow->isVisible() && !g.InfoShown) {
        InfoWindow->hide();
        closed = true;
    }
    if (ChoiceWindow && ChoiceWindow->isVisible() && !netGame->QuitOpen()) {
        ChoiceWindow->hide();
        closed = true;
    }
    if (closed && QuoxelMain) QuoxelMain->activateWindow();
    if (g.MenuRequest) EndNetworkGame(QString::fromStdString(netGame->EndedBy()));
}

void Program::EndNetworkGame(const QString& message) {
    if (netGame) netGame->DropGuesses(); // the replay ends where every machine agreed
    FinishRecording(); // every machine keeps its replay, also of a game that went out of step
    CloseNetwork();
    if (QuoxelMain) QuoxelMain->StepTimer->setInterval(int(std::lround(netPacer.Interval())));
    LeaveForeignGame();
    if (InfoWindow) InfoWindow->hide();
    if (ChoiceWindow) ChoiceWindow->hide();
    if (!message.isEmpty()) platform::ShowMessage(QuoxelMain, message);
    if (QuoxelMenu) QuoxelMenu->ShowMenu();
}

} // namespace quoxel
