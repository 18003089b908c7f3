// quoxtool sim over the network: the host waits for its joiners and starts the game with its
// settings, every machine then plays the same ticks in lockstep and prints the same JSON.
#include "tools/quoxtool/netsim.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/png.h"
#include "engine/game.h"
#include "engine/headless.h"
#include "engine/keyfile.h"
#include "engine/replay.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "engine/surface.h"
#include "net/netgame.h"
#include "net/pacing.h"
#include "net/session.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace quoxtool {
namespace {

using Clock = std::chrono::steady_clock;

// "[ADDRESS:]PORT"; a joiner must name the address.
void SplitAddress(const std::string& text, bool needAddress, std::string& address, uint16_t& port) {
    // The last colon splits, so "::1:7000" gives the address "::1" and the port "7000". Text
    // without a colon is a port alone and leaves the address empty, which a host may do.
    const size_t colon = text.rfind(':');
    address = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string number = colon == std::string::npos ? text : text.substr(colon + 1);
    if (needAddress && address.empty())
        throw UsageError("--join needs ADDRESS:PORT, found \"" + text + "\"");
    const char* what = needAddress ? "--join's port" : "--host's port";
    // A Failure from Number leaves here as a UsageError with the same text, so a bad port is
    // reported as a mistake on the command line. Port 0 passes the range.
    try {
        port = uint16_t(Number(number, what, 0, 65535));
    } catch (const Failure& e) {
        throw UsageError(e.what());
    }
}

std::vector<int> Numbers(const std::string& list, const char* what) {
    std::vector<int> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        // At the last piece comma is npos; the length then runs past the end and substr cuts it
        // there. "1,3" gives 1, then 3. Duplicates are kept here and merged by LocalPlayers.
        out.push_back(Number(list.substr(start, comma - start), what, 1, 4));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// This machine's players: --players steers, --computer is steered by the computer (and plays
// whether or not --players names it). Without --players: the computer's only, or one player.
std::vector<net::LocalPlayer> LocalPlayers(const Parsed& p, bool host) {
    std::vector<net::LocalPlayer> players;
    // Keeps one entry for each slot. The computer flag can be set but not cleared: --players 1,2
    // with --computer 2,3 gives a steered 1 and computer players 2 and 3.
    auto add = [&](int n, bool computer) {
        for (net::LocalPlayer& q : players)
            if (q.slot == n) {
                q.computer = q.computer || computer;
                return;
            }
        players.push_back({"Player " + std::to_string(n), computer, uint8_t(n)});
    };
    if (p.Given("--players"))
        for (int n : Numbers(p.Value("--players"), "--players"))
            add(n, false);
    if (p.Given("--computer"))
        for (int n : Numbers(p.Value("--computer"), "--computer"))
            add(n, true);
    // Neither option was given. A host takes slot 1; a joiner passes slot 0 and a name without a
    // number, a slot no option can give because Numbers accepts 1 to 4.
    if (players.empty()) {
        if (host)
            add(1, false);
        else
            players.push_back({"Player", false, 0});
    }
    return players;
}

std::string MachineName() {
    char name[64] = {};
    // The last byte is held back and stays zero, since gethostname need not terminate a name it
    // cuts short.
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "quoxtool";
    // The process id keeps apart several copies running on one computer.
    return std::string(name) + "-" + std::to_string(::getpid());
}

void PrintNotices(net::Session& s) {
    // Notices go to stderr, leaving stdout to the JSON.
    for (const std::string& n : s.TakeNotices())
        std::fprintf(stderr, "quoxtool sim: %s\n", n.c_str());
}

// What the command line asks of this machine.
struct NetOptions {
    bool host = false;
    std::string address;
    uint16_t port = 0;
    int wait = 1, timeout = 30, steps = 0, width = 0, height = 0;
    int delay = -1; // the session's choice
    bool lockstep = false;
    std::string record, png;
    engine::KeyFile keys; // this machine's players' presses, by tick
};

std::string AbsoluteOrEmpty(const std::string& path) {
    // Ties a relative path to the working directory of this moment, so a later change of directory
    // cannot move the output. An empty path stays empty because RunNetworkSim takes that as "not
    // asked for".
    return path.empty() ? "" : std::filesystem::absolute(path).string();
}

NetOptions ReadOptions(const Parsed& p) {
    NetOptions o;
    o.host = p.Given("--host");
    if (o.host == p.Given("--join")) throw UsageError("--host and --join go one at a time");
    for (const char* own : {"--map", "--replay", "--password"})
        if (p.Given(own)) throw UsageError(std::string("a network game takes no ") + own);
    if (!o.host)
        for (const char* own : {"--level", "--set", "--difficulty", "--fight", "--ilmatch",
                                "--sounds", "--seed", "--wait", "--input-delay"})
            if (p.Given(own))
                throw UsageError(std::string("a joiner plays the host's settings: leave out ") +
                                 own);
    SplitAddress(p.Value(o.host ? "--host" : "--join"), !o.host, o.address, o.port);
    o.wait = p.Int("--wait");
    o.timeout = p.Int("--timeout");
    o.steps = p.Int("--steps");
    if (p.Given("--input-delay")) o.delay = p.Int("--input-delay");
    o.lockstep = p.Flag("--lockstep");
    if (p.Given("--keys")) o.keys = engine::ReadKeyFile(AbsoluteOrEmpty(p.Value("--keys")));
    ParseSize(p.Value("--surface"), o.width, o.height);
    o.record = AbsoluteOrEmpty(p.Value("--record"));
    o.png = AbsoluteOrEmpty(p.Value("--png"));
    return o;
}

std::unique_ptr<net::Session> OpenSession(const NetOptions& o, const Parsed& p,
                                          const engine::GameState& g) {
    const std::vector<net::LocalPlayer> players = LocalPlayers(p, o.host);
    try {
        return o.host ? net::Session::Host(o.address, o.port, MachineName(), players, g.Controls,
                                           net::DataManifest(g))
                      : net::Session::Join(o.address, o.port, MachineName(), players,
                                           net::DataManifest(g), net::ProtocolVersion,
                                           net::LevelSetOffers());
    } catch (const net::SetupError& e) {
        throw Failure(e.what());
    }
}

// The lobby: the host until K machines have joined, a joiner until the host starts.
void WaitInLobby(net::Session& session, const NetOptions& o, const std::string& joinText) {
    // One deadline covers connecting and waiting for the start together; progress does not extend
    // it.
    const auto deadline = Clock::now() + std::chrono::seconds(o.timeout);
    const std::string seconds = std::to_string(o.timeout) + " s";
    for (;;) {
        session.Service(20);
        PrintNotices(session);
        if (session.phase() == net::Phase::Ended) throw Failure(session.EndMessage());
        if (!o.host && session.phase() == net::Phase::Playing) return;
        // Machines() counts the host too, hence "more than": with --wait 2 the lobby is full at 3.
        if (o.host && int(session.Machines().size()) > o.wait) return;
        // Looked at only after the tests for success, so a machine that arrives in the last round
        // still counts.
        if (Clock::now() < deadline) continue;
        if (o.host)
            throw Failure("timed out after " + seconds + " waiting for " + std::to_string(o.wait) +
                          (o.wait == 1 ? " machine (" : " machines (") +
                          std::to_string(session.Machines().size() - 1) + " joined)");
        if (session.phase() == net::Phase::Connecting)
            throw Failure("no host answered at " + joinText + " within " + seconds);
        throw Failure("timed out after " + seconds + " waiting for the host to start the game");
    }
}

net::GameSettings HostSettings(const Parsed& p, const engine::GameState& g) {
    net::GameSettings settings;
    settings.setFile = g.LevelSetFile;
    settings.setTitle = g.LevelSetFile.empty() ? std::string() : g.LevelSetTitle;
    settings.setHash = g.LevelSetHash.empty() ? 0 : net::DigestValue(g.LevelSetHash);
    settings.seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);
    settings.difficulty = uint8_t(p.Int("--difficulty"));
    settings.ilmatch = p.Flag("--ilmatch");
    settings.fight = p.Flag("--fight");
    settings.sounds = uint8_t(p.Int("--sounds"));
    settings.level = uint16_t(p.Given("--level") ? p.Int("--level") : 1);
    return settings;
}

// Plays `steps` ticks and waits until every machine's input for each of them is in; the ticks
// played, and the fault that ended the game early ("" when none).
int PlayTicks(net::Session& session, net::NetGame& game, engine::HeadlessGame& headless, int steps,
              const engine::KeyFile& keys, std::string& fault) {
    engine::ScriptedShell& shell = headless.shell();
    // What the game shows comes from confirmed ticks: it is labelled with them.
    game.OnConfirmed([&](uint32_t tick) { shell.step = int(tick); });
    const auto answer = [&] {
        game.AnswerWindows();
        shell.infoOpen = shell.quitOpen = false;
    };
    const uint32_t last = uint32_t(steps);
    uint32_t pressed = 0; // the last tick whose keys were pressed: a correction replays none
    // No timer: ticks come as fast as the inputs do, and a machine ahead waits a moment.
    net::Pacer pacer(0);
    // The session drops a silent machine, so every wait here ends.
    while (session.phase() != net::Phase::Ended && (game.Present() < last || !game.Settle())) {
        if (game.Present() < last && game.Present() + 1 > pressed) {
            pressed = game.Present() + 1;
            for (uint32_t code : keys.At(int(pressed)))
                game.Key(code);
        }
        const double now =
            std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
        const bool played = game.Present() < last && game.Tick(answer);
        const int wait = int(std::ceil(pacer.Next(now, played, session.Ahead())));
        if (played && headless.state().MenuRequest) {
            shell.RecordMenuRequest();
            break;
        }
        session.Service(wait);
        PrintNotices(session);
    }
    if (session.phase() == net::Phase::Ended && !session.EndMessage().empty())
        fault = session.EndMessage();
    return int(game.Confirmed());
}

} // namespace

int RunNetworkSim(const Parsed& p, const StateText& json) {
    const NetOptions o = ReadOptions(p);
    // The same game set-up as every headless game; the session then steps it in lockstep.
    engine::HeadlessGame headless(o.width, o.height);
    headless.Load(p.Value("--data"), p.Value("--set"));
    engine::GameState& g = headless.state();
    const std::unique_ptr<net::Session> session = OpenSession(o, p, g);
    // Joiners are checked against the set as they come.
    if (o.host) session->SetSettings(HostSettings(p, g));
    WaitInLobby(*session, o, p.Value("--join"));
    if (o.host) session->StartGame(HostSettings(p, g), o.delay, o.lockstep);

    net::NetGame game(*session, g);
    game.SetPrediction(o.lockstep ? 0 : net::MaxPredicted, false);
    engine::Replay recorded;
    game.Begin(recorded);
    std::string fault;
    const int done = PlayTicks(*session, game, headless, o.steps, o.keys, fault);
    game.DropGuesses(); // a game cut short ends where every machine agreed
    engine::EndRecording(g);
    if (!o.record.empty()) core::WriteFileAtomic(o.record, engine::ReplayText(recorded));
    session->Close();
    PrintNotices(*session);
    if (!o.lockstep)
        std::fprintf(stderr, "quoxtool sim: %llu corrections, the longest %u ticks\n",
                     static_cast<unsigned long long>(game.Rollbacks()), game.LongestRollback());
    if (!fault.empty())
        throw Failure(fault + " (this machine was at tick " + std::to_string(done) + ", level " +
                      std::to_string(g.Level) + ")");
    const engine::PixelSurface& surface = *headless.surface();
    if (!o.png.empty()) core::WritePng(o.png, surface.Width(), surface.Height(), surface.Pixels());
    std::printf("%s\n", json(g, headless.shell(), done).c_str());
    return 0;
}

} // namespace quoxtool
