// A two-machine network game at Inhuman over 127.0.0.1, played ahead of the other's keys
// (rollback, no input delay) and in lockstep, side by side: ticks per second against the play
// window's own rate (one tick per timer interval), direct and through a relay that delays every
// datagram 25 ms and 75 ms each way, also losing 10 % of them; the time from a key press on the
// host to its tick on the host's own field and to the (corrected) field of the joiner (medians);
// the rate counts from the first tick that needs the joiner's input (tick 1, or the first after
// the input delay, whose ticks hold no input and are played before the joiner has begun): how
// long the host waited for it, the start's way to the joiner and a lost start's resend, is
// shown apart as "start";
// the joiner's corrections per second, the longest in ticks and the time the longest took.
// Targets: the own field on the next tick, the other's within the one-way time and a tick, at
// least 99 % of the timer's rate, a correction of 8 ticks in at most 1 ms; the lockstep also
// while strangers flood the host's port with a thousand forged connect requests a second. The
// joiner is a child process in a copy of the data folder; both pace their ticks like the play
// window's timer. It reports; it does not fail.
// First, one correction alone, in this process: a joiner with three computer worms and an
// 800 x 600 field plays MaxPredicted ticks ahead, then the host's player turns its worm at the
// first of them, and the joiner plays them all again; its time is printed with the share of
// the restore, the ticks played again and the field's redraw.
// Usage: net_bench [--json] [DATA_DIR] [TICKS] (default: the build's data, 400 ticks).
#include "../tests/net/hostile_peer.h"
#include "../tests/net/net_fixture.h"
#include "../tests/net/udp_relay.h"
#include "engine/game.h"
#include "engine/headless.h"
#include "engine/planner.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "net/netgame.h"
#include "net/pacing.h"
#include "net/session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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

// What a machine's NetGame did besides its ticks.
struct Corrections {
    uint64_t count = 0;
    uint32_t longest = 0; // ticks
    double longestMs = 0; // the time the longest correction took
    double windowMs = 0;  // the time a correction of MaxPredicted ticks takes, on average
};

// Plays `ticks` ticks paced like the play window: an attempt whenever the pacer has the next
// tick due, the session serviced in between. `window` ticks are played ahead of the other's
// keys (0: lockstep). `onTick` sees each attempt before it and each tick played. Returns the
// seconds from the first tick that needs the other's input (the tick after the input delay) to
// the last; `startMs`: from the first attempt to that tick.
template <class F>
double PacedGame(net::Session& s, engine::GameState& g, engine::ScriptedShell& shell,
                 uint32_t ticks, uint32_t window, Corrections& done, double& startMs, F onTick) {
    net::NetGame game(s, g);
    game.SetPrediction(window, false);
    engine::Replay record;
    game.Begin(record);
    net::Pacer pacer(engine::StepInterval[Difficulty]);
    const auto start = Clock::now();
    auto fire = start;
    std::optional<Clock::time_point> first, last;
    while (game.Present() < ticks && s.phase() == net::Phase::Playing) {
        while (Clock::now() < fire)
            s.Service(1);
        const auto now = Clock::now();
        onTick(game, true);
        const bool played = game.Tick([&] {
            game.AnswerWindows();
            shell.infoOpen = shell.quitOpen = false;
        });
        if (played) {
            onTick(game, false);
            if (game.Present() == s.Started().delay + 1) first = now;
            last = now;
        }
        const double wait = pacer.Next(
            std::chrono::duration<double, std::milli>(now - start).count(), played, s.Ahead());
        fire = now + std::chrono::microseconds(int64_t(wait * 1000));
    }
    startMs = first ? std::chrono::duration<double, std::milli>(*first - start).count() : 0;
    const double seconds = first ? std::chrono::duration<double>(*last - *first).count() : 0;
    // The last ticks are confirmed before the session closes, so the other machine ends too.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!game.Settle() && s.phase() == net::Phase::Playing && Clock::now() < deadline) {
        s.Service(1);
        onTick(game, false);
    }
    done = {game.Rollbacks(), game.LongestRollback(), game.LongestRollbackSeconds() * 1000,
            game.RollbackTicks()
                ? game.RollbackSeconds() * 1000 * net::MaxPredicted / double(game.RollbackTicks())
                : 0.0};
    return seconds;
}

// The joiner: reports each tick that brings a key of KeySlot to its field as "TICK MICROSECONDS"
// lines, then "C COUNT LONGEST MILLISECONDS SECONDS" for its corrections.
[[noreturn]] void Joiner(const fs::path& data, uint16_t port, uint32_t ticks, uint32_t window,
                         int out) {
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
    Corrections c;
    double startMs = 0;
    const double seconds =
        PacedGame(*s, *g, shell, ticks, window, c, startMs, [&](net::NetGame&, bool before) {
            if (before) return;
            // The key reaches the field when its tick is played with it: confirmed at once when it
            // came for a tick played already (the correction), or played when its tick comes.
            const uint32_t now = uint32_t(g->Recording ? g->Recording->Events.size() : 0);
            if (now == keysSeen) return;
            for (uint32_t i = keysSeen; i < now; ++i)
                if (g->Recording->Events[i].code == g->Controls[KeySlot][0])
                    report += std::to_string(g->Recording->Events[i].step + 1) + " " +
                              std::to_string(Now()) + "\n";
            keysSeen = now;
        });
    report += "C " + std::to_string(c.count) + " " + std::to_string(c.longest) + " " +
              std::to_string(c.longestMs) + " " + std::to_string(c.windowMs) + " " +
              std::to_string(seconds) + "\n";
    s->Close();
    if (::write(out, report.data(), report.size()) < 0) _exit(1);
    _exit(0);
}

struct Result {
    double rate = 0;                // ticks per second, from the first tick played
    double startMs = 0;             // the host's wait for its first tick
    std::vector<double> own, other; // milliseconds from a press to its tick here and there
    unsigned delay = 0;
    double correctionsPerSecond = 0;
    uint32_t longest = 0;
    double longestMs = 0, windowMs = 0;
};

double Median(const std::vector<double>& v) {
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Result Run(const fs::path& data, int oneWayMs, int lossPercent, uint32_t window, uint32_t ticks,
           bool flood) {
    const uint16_t port = nettest::FreeUdpPort();
    std::unique_ptr<nettest::UdpRelay> relay;
    if (oneWayMs > 0 || lossPercent > 0)
        relay = std::make_unique<nettest::UdpRelay>(port, oneWayMs, lossPercent);
    const fs::path copy = fs::temp_directory_path() / ("net_bench_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(data, copy, fs::copy_options::recursive);
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        Joiner(copy, relay ? relay->port() : port, ticks, window, fds[1]);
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
    s->StartGame(settings, window ? 0 : -1, window == 0);
    Result r;
    r.delay = s->Started().delay;
    std::map<uint32_t, int64_t> pressed; // the tick a press lands on -> when it was made
    Corrections mine;
    const double seconds = PacedGame(
        *s, *g, shell, ticks, window, mine, r.startMs, [&](net::NetGame& game, bool before) {
            if (!before) {
                const auto it = pressed.find(game.Present());
                if (it != pressed.end() && r.own.size() < pressed.size())
                    r.own.push_back(double(Now() - it->second) / 1000.0);
                return;
            }
            if (game.Present() % PressEvery != 0 || pressed.count(game.Present() + 1 + r.delay))
                return;
            pressed[game.Present() + 1 + r.delay] = Now();
            game.Key(g->Controls[KeySlot][0]);
        });
    // The ticks after the first that needs the joiner's input, played in `seconds`.
    r.rate = seconds > 0 ? (ticks - r.delay - 1) / seconds : 0;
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
        unsigned long tick = 0, count = 0;
        long long when = 0;
        unsigned longest = 0;
        double ms = 0, window = 0, secs = 0;
        if (std::sscanf(report.c_str() + at, "C %lu %u %lf %lf %lf", &count, &longest, &ms, &window,
                        &secs) == 5) {
            r.correctionsPerSecond = secs > 0 ? double(count) / secs : 0;
            r.longest = longest;
            r.longestMs = ms;
            r.windowMs = window;
        } else if (std::sscanf(report.c_str() + at, "%lu %lld", &tick, &when) == 2 &&
                   pressed.count(uint32_t(tick)))
            r.other.push_back(double(when - pressed[uint32_t(tick)]) / 1000.0);
        at = end == std::string::npos ? report.size() : end + 1;
    }
    std::sort(r.own.begin(), r.own.end());
    std::sort(r.other.begin(), r.other.end());
    return r;
}

// Two machines in this process; the host's person steers worm KeySlot, the computer the rest.
struct Local {
    engine::HeadlessGame game{800, 600};
    std::unique_ptr<net::Session> session;
    std::unique_ptr<net::NetGame> net;
    engine::Replay record;

    bool Tick() {
        return net->Tick([&] {
            net->AnswerWindows();
            game.shell().infoOpen = game.shell().quitOpen = false;
        });
    }
};

// Services both sessions until `done` holds, for at most five seconds.
template <class F> bool Pump(Local& a, Local& b, F done) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        a.session->Service(0);
        b.session->Service(1);
    }
    return true;
}

// The host's person steers like the computer at Inhuman, with a planner and a mind of its own:
// the key of the turn it would make now, or 0 to go on. Asked to turn, it takes a turn it lives
// on after for a dozen steps when going on was best.
struct Person {
    engine::Planner planner;
    engine::ComputerMind mind;
    std::unique_ptr<engine::GameState> copy = std::make_unique<engine::GameState>();

    uint32_t Turn(engine::GameState& g, bool mustTurn = false) {
        const engine::TPlayer& p = g.Players[KeySlot];
        if (!g.Running || !p.Alive || p.Dead) return 0;
        const int choice = planner.Decide(g, KeySlot, mind, {}).chosen;
        if (choice >= 0 || !mustTurn) return engine::KeyFor(g, KeySlot, choice);
        static const char commands[4] = {'w', 's', 'a', 'd'};
        for (int d : p.DX != 0 ? std::vector<int>{0, 1} : std::vector<int>{2, 3}) {
            copy->Play() = g.Play();
            copy->Sounds = 0;
            copy->LevelSequence = 0;
            engine::QueueCommand(*copy, KeySlot, commands[d]);
            const engine::TPlayer& q = copy->Players[KeySlot];
            bool lives = true;
            for (int s = 0; s < 12 && lives; ++s) {
                engine::OneGameStep(*copy);
                lives = q.Alive && !q.Dead && q.Lives == p.Lives && !copy->MenuRequest;
            }
            if (lives) return engine::KeyFor(g, KeySlot, d);
        }
        return 0;
    }
};

struct CorrectionCost {
    std::vector<double> ms; // each correction of MaxPredicted ticks
    net::RollbackSplit split;
    int other = 0; // corrections of fewer ticks (a window or a death stopped the guesses)
};

CorrectionCost MeasureCorrections(const fs::path& data, int wanted) {
    CorrectionCost cost;
    Local host, join;
    for (Local* m : {&host, &join})
        m->game.Load(data.string());
    const uint16_t port = nettest::FreeUdpPort();
    host.session =
        net::Session::Host("127.0.0.1", port, "host", {{"cpu1", true, 1}, {"keys", false, KeySlot}},
                           host.game.state().Controls, net::DataManifest(host.game.state()));
    join.session =
        net::Session::Join("127.0.0.1", port, "join", {{"cpu2", true, 2}, {"cpu4", true, 4}},
                           net::DataManifest(join.game.state()));
    if (!Pump(host, join, [&] { return join.session->phase() == net::Phase::Lobby; })) return cost;
    net::GameSettings settings;
    settings.difficulty = Difficulty;
    settings.seed = 11;
    host.session->StartGame(settings, 0, false);
    if (!Pump(host, join, [&] { return join.session->phase() == net::Phase::Playing; }))
        return cost;
    for (Local* m : {&host, &join}) {
        m->net = std::make_unique<net::NetGame>(*m->session, m->game.state());
        m->net->SetPrediction(net::MaxPredicted, true); // as the play window plays
        m->net->Begin(m->record);
    }
    Person person;
    uint32_t decided = 0; // the host's last tick the person steered at
    const auto settled = [&](uint32_t tick) {
        return Pump(host, join, [&] {
            while (host.net->Present() < tick) {
                if (decided != host.net->Present()) {
                    decided = host.net->Present();
                    if (const uint32_t key = person.Turn(host.game.state())) host.net->Key(key);
                }
                if (!host.Tick()) break;
            }
            while (join.net->Present() < tick && join.Tick()) {
            }
            return host.net->Present() == tick && join.net->Present() == tick &&
                   host.net->Settle() && join.net->Settle();
        });
    };
    uint32_t at = 20; // past the level's first window
    for (int round = 0; round < 40 * wanted && int(cost.ms.size()) < wanted; ++round) {
        if (!settled(at) || host.session->phase() != net::Phase::Playing) break;
        const engine::TPlayer& keys = host.game.state().Players[KeySlot];
        if (!keys.Alive && keys.Lives == 0) break; // out of the game: no more turns
        for (int k = 0; k < 100 && join.Tick(); ++k) {
        }
        const bool full = join.net->Present() == at + net::MaxPredicted;
        // Short of the window, the tick after waits for both machines (a window opens there).
        at = join.net->Present() + (full ? 0 : 1);
        decided = host.net->Present();
        const uint32_t key = full ? person.Turn(host.game.state(), true) : 0;
        if (key == 0) continue;
        const uint64_t before = join.net->Rollbacks(), ticks = join.net->RollbackTicks();
        const double seconds = join.net->RollbackSeconds();
        const net::RollbackSplit split = join.net->Split();
        host.net->Key(key);
        if (!host.Tick()) break;
        if (!Pump(host, join, [&] {
                join.net->Settle();
                return join.net->Rollbacks() > before;
            }))
            break;
        if (join.net->RollbackTicks() - ticks != net::MaxPredicted) {
            ++cost.other;
            continue;
        }
        cost.ms.push_back((join.net->RollbackSeconds() - seconds) * 1000);
        const net::RollbackSplit now = join.net->Split();
        cost.split.restore += now.restore - split.restore;
        cost.split.steps += now.steps - split.steps;
        cost.split.redraw += now.redraw - split.redraw;
        // The ticks' sounds and pictures would pile up in the shell.
        for (Local* m : {&host, &join}) {
            m->game.shell().events.clear();
            m->game.shell().ForgetTexts(*m->game.surface());
        }
    }
    for (Local* m : {&host, &join})
        m->session->Close();
    std::sort(cost.ms.begin(), cost.ms.end());
    return cost;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool json = std::erase(args, "--json") > 0;
#ifdef QUOX_DATA_DIR
    const fs::path data = fs::absolute(!args.empty() ? args[0] : QUOX_DATA_DIR);
#else
    const fs::path data = fs::absolute(!args.empty() ? args[0] : ".");
#endif
    const uint32_t ticks = args.size() > 1 ? uint32_t(std::atoi(args[1].c_str())) : 400;
    const double timer = 1000.0 / engine::StepInterval[Difficulty];
    if (!json) {
        const CorrectionCost c = MeasureCorrections(data, 100);
        const double n = double(std::max<size_t>(c.ms.size(), 1));
        std::printf(
            "net_bench: a correction of %u ticks alone, four worms (three of the computer), "
            "800 x 600: %zu measured (%d shorter left out)\n",
            net::MaxPredicted, c.ms.size(), c.other);
        if (!c.ms.empty())
            std::printf(
                "  median %.3f ms, mean %.3f ms, worst %.3f ms; of the mean: restore %.3f ms, "
                "ticks played again %.3f ms, redraw %.3f ms (target: at most 1 ms)\n",
                Median(c.ms), (c.split.restore + c.split.steps + c.split.redraw) * 1000 / n,
                c.ms.back(), c.split.restore * 1000 / n, c.split.steps * 1000 / n,
                c.split.redraw * 1000 / n);
        std::printf("net_bench: two machines at Inhuman, %u ticks; the play window's timer: "
                    "%.1f ticks/s\n",
                    ticks, timer);
        std::printf("%-32s %-8s %5s %5s %8s %6s %8s %9s %9s %8s %7s %11s %11s\n", "network", "mode",
                    "loss", "delay", "ticks/s", "share", "start", "own key", "other key", "fixes/s",
                    "longest", "8-tick fix", "longest fix");
    }
    struct Case {
        int oneWay, loss;
        bool flood;
    };
    const Case cases[] = {{0, 0, false},   {25, 0, false},  {75, 0, false},
                          {25, 10, false}, {75, 10, false}, {0, 0, true}};
    std::string out = "[";
    for (const Case& c : cases)
        for (uint32_t window : {net::MaxPredicted, 0u}) {
            if (c.flood && window) continue; // the flood is the hardening's case: lockstep
            const Result r = Run(data, c.oneWay, c.loss, window, ticks, c.flood);
            const std::string name = c.flood ? "direct, 1000 forged connects/s"
                                     : c.oneWay == 0
                                         ? "direct (loopback)"
                                         : "relay " + std::to_string(c.oneWay) + " ms each way";
            const char* mode = window ? "rollback" : "lockstep";
            const double share = r.rate / timer;
            if (!json) {
                std::printf("%-32s %-8s %4d%% %5u %8.2f %5.1f%% %5.0f ms %6.1f ms %6.1f ms %8.2f "
                            "%7u %8.3f ms %8.3f ms\n",
                            name.c_str(), mode, c.loss, r.delay, r.rate, 100.0 * share, r.startMs,
                            Median(r.own), Median(r.other), r.correctionsPerSecond, r.longest,
                            r.windowMs, r.longestMs);
                continue;
            }
            char line[512];
            std::snprintf(line, sizeof line,
                          "%s{\"case\": \"%s\", \"mode\": \"%s\", \"loss\": %.2f, \"delay\": "
                          "%u, \"own_key_ms_median\": %.2f, \"other_key_ms_median\": %.2f, "
                          "\"ticks_share\": %.4f, \"start_ms\": %.1f, \"rollbacks_per_s\": %.3f, "
                          "\"longest_rollback_ticks\": %u, \"rollback_ms\": %.4f, "
                          "\"longest_rollback_ms\": %.4f}",
                          out.size() > 1 ? ", " : "", name.c_str(), mode, c.loss / 100.0, r.delay,
                          Median(r.own), Median(r.other), share, r.startMs, r.correctionsPerSecond,
                          r.longest, r.windowMs, r.longestMs);
            out += line;
        }
    if (json)
        std::printf("%s]\n", out.c_str());
    else
        std::printf("targets: own key on the next tick (rollback, delay 0); other key within the "
                    "one-way time and a tick; at least 99%% of the timer's rate; a fix of 8 "
                    "ticks in at most 1 ms\n");
    return 0;
}
