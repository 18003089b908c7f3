// quoxtool sim over the network: the host waits for its joiners and starts the game with its
// settings, every machine then plays the same ticks in lockstep and prints the same JSON.
#include "tools/quoxtool/netsim.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/png.h"
#include "engine/game.h"
#include "engine/headless.h"
#include "engine/replay.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "engine/surface.h"
#include "net/netgame.h"
#include "net/session.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace quoxtool {
namespace {

using Clock = std::chrono::steady_clock;

// "[ADDRESS:]PORT"; a joiner must name the address.
void SplitAddress(const std::string& text, bool needAddress, std::string& address, uint16_t& port) {
    const size_t colon = text.rfind(':');
    address = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string number = colon == std::string::npos ? text : text.substr(colon + 1);
    if (needAddress && address.empty())
        throw UsageError("--join needs ADDRESS:PORT, found \"" + text + "\"");
    const char* what = needAddress ? "--join's port" : "--host's port";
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
        out.push_back(Number(list.substr(start, comma - start), what, 1, 4));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// This machine's players: --players steers, --computer is steered by the computer (and plays
// whether or not --players names it). Without --players: the computer's only, or one player.
std::vector<net::LocalPlayer> LocalPlayers(const Parsed& p, bool host) {
    std::vector<net::LocalPlayer> players;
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
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "quoxtool";
    return std::string(name) + "-" + std::to_string(::getpid());
}

void PrintNotices(net::Session& s) {
    for (const std::string& n : s.TakeNotices())
        std::fprintf(stderr, "quoxtool sim: %s\n", n.c_str());
}

} // namespace

int RunNetworkSim(const Parsed& p, const StateText& json) {
    const bool host = p.Given("--host");
    if (host == p.Given("--join")) throw UsageError("--host and --join go one at a time");
    for (const char* own : {"--map", "--keys", "--replay"})
        if (p.Given(own)) throw UsageError(std::string("a network game takes no ") + own);
    if (!host)
        for (const char* own :
             {"--level", "--difficulty", "--fight", "--ilmatch", "--sounds", "--seed", "--wait"})
            if (p.Given(own))
                throw UsageError(std::string("a joiner plays the host's settings: leave out ") +
                                 own);
    std::string address;
    uint16_t port = 0;
    SplitAddress(p.Value(host ? "--host" : "--join"), !host, address, port);
    const int wait = p.Int("--wait");
    const int timeout = p.Int("--timeout");
    const int steps = p.Int("--steps");
    int width = 0, height = 0;
    ParseSize(p.Value("--surface"), width, height);
    const std::string record =
        p.Value("--record").empty() ? "" : std::filesystem::absolute(p.Value("--record")).string();
    const std::string png =
        p.Value("--png").empty() ? "" : std::filesystem::absolute(p.Value("--png")).string();
    const std::vector<net::LocalPlayer> players = LocalPlayers(p, host);

    // The same game set-up as every headless game; the session then steps it in lockstep.
    engine::HeadlessGame headless(width, height);
    headless.Load(p.Value("--data"), p.Value("--set"));
    engine::ScriptedShell& shell = headless.shell();
    engine::GameState* g = &headless.state();
    engine::PixelSurface& surface = *headless.surface();

    std::unique_ptr<net::Session> session;
    try {
        session =
            host ? net::Session::Host(address, port, MachineName(), players, g->Controls,
                                      net::DataManifest(*g))
                 : net::Session::Join(address, port, MachineName(), players, net::DataManifest(*g));
    } catch (const net::SetupError& e) {
        throw Failure(e.what());
    }

    // The lobby: the host until K machines have joined, a joiner until the host starts.
    const auto deadline = Clock::now() + std::chrono::seconds(timeout);
    for (;;) {
        session->Service(20);
        PrintNotices(*session);
        if (session->phase() == net::Phase::Ended) throw Failure(session->EndMessage());
        if (!host && session->phase() == net::Phase::Playing) break;
        if (host && int(session->Machines().size()) > wait) break;
        if (Clock::now() >= deadline) {
            if (host)
                throw Failure("timed out after " + std::to_string(timeout) + " s waiting for " +
                              std::to_string(wait) + (wait == 1 ? " machine (" : " machines (") +
                              std::to_string(session->Machines().size() - 1) + " joined)");
            if (session->phase() == net::Phase::Connecting)
                throw Failure("no host answered at " + p.Value("--join") + " within " +
                              std::to_string(timeout) + " s");
            throw Failure("timed out after " + std::to_string(timeout) +
                          " s waiting for the host to start the game");
        }
    }
    if (host) {
        net::GameSettings settings;
        settings.seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);
        settings.difficulty = uint8_t(p.Int("--difficulty"));
        settings.ilmatch = p.Flag("--ilmatch");
        settings.fight = p.Flag("--fight");
        settings.sounds = uint8_t(p.Int("--sounds"));
        settings.level = uint16_t(p.Given("--level") ? p.Int("--level") : 1);
        session->StartGame(settings);
    }

    net::NetGame game(*session, *g);
    engine::Replay recorded;
    game.Begin(recorded);
    shell.CollectMessages(surface);
    int done = 0;
    std::string fault;
    for (int s = 1; s <= steps; ++s) {
        // The lockstep waits for the slowest machine; the session drops a silent one.
        while (!game.Tick([&] {
            shell.step = s;
            game.AnswerWindows();
            shell.infoOpen = shell.quitOpen = false;
        })) {
            if (session->phase() == net::Phase::Ended) break;
            session->Service(5);
            PrintNotices(*session);
        }
        if (session->phase() == net::Phase::Ended && !session->EndMessage().empty()) {
            fault = session->EndMessage();
            break;
        }
        done = s;
        shell.CollectMessages(surface);
        if (g->MenuRequest) {
            shell.RecordMenuRequest();
            break;
        }
        session->Service(0);
        PrintNotices(*session);
    }
    engine::EndRecording(*g);
    if (!record.empty()) core::WriteFileAtomic(record, engine::ReplayText(recorded));
    session->Close();
    PrintNotices(*session);
    if (!fault.empty())
        throw Failure(fault + " (this machine was at tick " + std::to_string(done) + ", level " +
                      std::to_string(g->Level) + ")");
    if (!png.empty()) core::WritePng(png, surface.Width(), surface.Height(), surface.Pixels());
    std::printf("%s\n", json(*g, shell, done).c_str());
    return 0;
}

} // namespace quoxtool
