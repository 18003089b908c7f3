// A two-machine network game at Inhuman over 127.0.0.1: ticks per second against the play
// window's own rate (one tick per timer interval), direct and through a relay that delays every
// datagram 25 ms and 75 ms each way; and the time from a key press on the host to the tick that
// applies it on the joiner (median and 99th percentile). Target: at least 99 % of the timer's
// rate up to a 100 ms round trip, also while strangers flood the host's port with a thousand
// forged connect requests a second. The joiner is a child process in a copy of the data folder;
// both pace their ticks like the play window's timer. It reports; it does not fail.
// Usage: net_bench [DATA_DIR] [TICKS] (default: the build's data, 400 ticks).
#include "../tests/net/hostile_peer.h"
#include "../tests/net/net_fixture.h"
#include "../tests/net/udp_relay.h"
#include "engine/game.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "net/netgame.h"
#include "net/session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock; // one clock for both processes of this machine

constexpr int Difficulty = 5;
constexpr uint32_t KeySlot = 3; // the host's player at the keyboard; it need not be on the field
constexpr int PressEvery = 5;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<engine::GameState> LoadGame(engine::ScriptedShell& shell) {
    auto g = std::make_unique<engine::GameState>();
    g->shell = &shell;
    if (!engine::LoadStartup(*g).ok) {
        std::fprintf(stderr, "net_bench: no game data here\n");
        std::exit(1);
    }
    return g;
}

// Plays `ticks` ticks paced like the play window: one attempt per timer interval, the session
// serviced in between; a tick whose input is late waits for the next interval. `onTick` sees
// each tick played. Returns the seconds taken.
template <class F>
double PacedGame(net::Session& s, engine::GameState& g, engine::ScriptedShell& shell,
                 uint32_t ticks, F onTick) {
    net::NetGame game(s, g);
    engine::Replay record;
    game.Begin(record);
    const auto interval = std::chrono::milliseconds(engine::StepInterval[Difficulty]);
    const auto start = Clock::now();
    auto fire = start;
    while (s.Tick() < ticks && s.phase() == net::Phase::Playing) {
        while (Clock::now() < fire)
            s.Service(1);
        fire += interval;
        onTick(game, true);
        if (game.Tick([&] {
                game.AnswerWindows();
                shell.infoOpen = shell.quitOpen = false;
            }))
            onTick(game, false);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The joiner: reports each tick that brings a key of KeySlot as "TICK MICROSECONDS" lines.
[[noreturn]] void Joiner(const fs::path& data, uint16_t port, uint32_t ticks, int out) {
    std::error_code ec;
    fs::current_path(data, ec);
    engine::ScriptedShell shell;
    auto g = LoadGame(shell);
    auto s =
        net::Session::Join("127.0.0.1", port, "joiner", {{"cpu2", true, 2}}, net::DataManifest(*g));
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (s->phase() != net::Phase::Playing && Clock::now() < deadline)
        s->Service(5);
    if (s->phase() != net::Phase::Playing) _exit(1);
    std::string report;
    uint32_t keysSeen = 0;
    PacedGame(*s, *g, shell, ticks, [&](net::NetGame&, bool before) {
        if (before) return;
        // The key lands as a queued command of KeySlot's worm; count them as they come.
        const uint32_t now = uint32_t(g->Recording ? g->Recording->Events.size() : 0);
        if (now == keysSeen) return;
        for (uint32_t i = keysSeen; i < now; ++i)
            if (g->Recording->Events[i].code == g->Controls[KeySlot][0])
                report += std::to_string(s->Tick()) + " " + std::to_string(Now()) + "\n";
        keysSeen = now;
    });
    s->Close();
    if (::write(out, report.data(), report.size()) < 0) _exit(1);
    _exit(0);
}

struct Result {
    double rate = 0;               // ticks per second
    std::vector<double> latencies; // milliseconds
    unsigned delay = 0;
};

Result Run(const fs::path& data, int oneWayMs, uint32_t ticks, bool flood) {
    const uint16_t port = nettest::FreeUdpPort();
    std::unique_ptr<nettest::UdpRelay> relay;
    if (oneWayMs > 0) relay = std::make_unique<nettest::UdpRelay>(port, oneWayMs, 0);
    const fs::path copy = fs::temp_directory_path() / ("net_bench_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(data, copy, fs::copy_options::recursive);
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        Joiner(copy, relay ? relay->port() : port, ticks, fds[1]);
    }
    ::close(fds[1]);
    // After the fork: the child keeps no thread of ours.
    std::unique_ptr<nettest::ConnectFlood> forged;
    if (flood) forged = std::make_unique<nettest::ConnectFlood>(port, 1000, 254);

    engine::ScriptedShell shell;
    fs::current_path(data);
    auto g = LoadGame(shell);
    auto s = net::Session::Host("127.0.0.1", port, "host", {{"cpu1", true, 1}, {"keys", false, 3}},
                                g->Controls, net::DataManifest(*g));
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (s->Machines().size() < 2 && Clock::now() < deadline)
        s->Service(5);
    // A few of ENet's pings, so that the round trip the delay follows is measured.
    const auto settle = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < settle)
        s->Service(5);
    net::GameSettings settings;
    settings.difficulty = Difficulty;
    settings.seed = 11;
    s->StartGame(settings);
    Result r;
    r.delay = s->Started().delay;
    std::map<uint32_t, int64_t> pressed; // the tick a press lands on -> when it was made
    const double seconds = PacedGame(*s, *g, shell, ticks, [&](net::NetGame& game, bool before) {
        if (!before || s->Tick() % PressEvery != 0) return;
        pressed[s->Tick() + 1 + r.delay] = Now();
        game.Key(g->Controls[KeySlot][0]);
    });
    r.rate = ticks / seconds;
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(n));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    s->Close();
    fs::remove_all(copy);
    for (size_t at = 0; at < report.size();) {
        const size_t end = report.find('\n', at);
        unsigned long tick = 0;
        long long when = 0;
        if (std::sscanf(report.c_str() + at, "%lu %lld", &tick, &when) == 2 && pressed.count(tick))
            r.latencies.push_back(double(when - pressed[uint32_t(tick)]) / 1000.0);
        at = end == std::string::npos ? report.size() : end + 1;
    }
    std::sort(r.latencies.begin(), r.latencies.end());
    return r;
}

} // namespace

int main(int argc, char** argv) {
#ifdef QUOX_DATA_DIR
    const fs::path data = fs::absolute(argc > 1 ? argv[1] : QUOX_DATA_DIR);
#else
    const fs::path data = fs::absolute(argc > 1 ? argv[1] : ".");
#endif
    const uint32_t ticks = argc > 2 ? uint32_t(std::atoi(argv[2])) : 400;
    const double timer = 1000.0 / engine::StepInterval[Difficulty];
    std::printf("net_bench: two machines at Inhuman, %u ticks; the play window's timer: %.1f "
                "ticks/s\n",
                ticks, timer);
    std::printf("%-32s %6s %10s %8s %12s %12s\n", "network", "delay", "ticks/s", "share",
                "key median", "key 99th");
    for (int oneWay : {0, 25, 75, -1}) {
        const Result r = Run(data, std::max(oneWay, 0), ticks, oneWay < 0);
        const auto at = [&](double q) {
            return r.latencies.empty()
                       ? 0.0
                       : r.latencies[std::min(r.latencies.size() - 1,
                                              size_t(q * double(r.latencies.size())))];
        };
        const std::string name = oneWay < 0    ? "direct, 1000 forged connects/s"
                                 : oneWay == 0 ? "direct (loopback)"
                                               : "relay " + std::to_string(oneWay) + " ms each way";
        std::printf("%-32s %6u %10.2f %7.1f%% %9.1f ms %9.1f ms\n", name.c_str(), r.delay, r.rate,
                    100.0 * r.rate / timer, at(0.5), at(0.99));
    }
    std::printf("target: at least 99%% of the timer's rate up to a 100 ms round trip\n");
    return 0;
}
