// Two machines in one process, each a headless game with its own NetGame, over loopback: a
// machine plays its own keys at once and runs ahead of the other's, up to its window; a key
// that comes late rewrites the past, and the game that results is the one lockstep plays.
#include "net_fixture.h"
#include "udp_relay.h"

#include "../tools/twolevel_data.h"
#include "core/sounds.h"
#include "engine/digest.h"
#include "engine/headless.h"
#include "engine/replay.h"
#include "engine/scriptedshell.h"
#include "net/netgame.h"
#include "net/pacing.h"
#include "net/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace net;
using nettest::PumpUntil;

constexpr uint32_t DownOfPlayer2 = 'S';
constexpr uint32_t UpOfPlayer2 = 'W';
constexpr uint32_t End = 30;
// Worm 2 sets off leftwards along row 5. With this seed the first coin lies at (52, 3): a turn
// up at column 52 takes it two ticks later, going on passes it by.
constexpr uint64_t CoinAboveSeed = 330;
// With this one it lies at (49, 5), in worm 2's way: going on takes it, a turn down does not.
constexpr uint64_t CoinAheadSeed = 276;

struct Machine {
    engine::HeadlessGame game;
    std::unique_ptr<Session> session;
    std::unique_ptr<NetGame> net;
    engine::Replay record;

    // A tick if one can be played; windows are answered as a player would.
    bool Tick() {
        return net->Tick([&] {
            net->AnswerWindows();
            game.shell().infoOpen = game.shell().quitOpen = false;
        });
    }
    std::vector<int> Sounds() const {
        std::vector<int> heard;
        for (const engine::ShellEvent& e : game.shell().events)
            if (e.kind == engine::ShellEvent::Kind::Sound) heard.push_back(e.number);
        std::sort(heard.begin(), heard.end());
        return heard;
    }
    int Heard(int sound) const {
        const std::vector<int> heard = Sounds();
        return int(std::count(heard.begin(), heard.end(), sound));
    }
    std::vector<engine::ShellEvent> Shown() const {
        std::vector<engine::ShellEvent> shown;
        for (const engine::ShellEvent& e : game.shell().events)
            if (e.kind != engine::ShellEvent::Kind::Sound) shown.push_back(e);
        return shown;
    }
};

// A host with player 1 and a joiner with player 2, the game started with no input delay; the
// joiner reaches the host directly or through `relay` (made for the host's port). `computers`:
// the computer steers players 1 and 2, and each machine brings a player at its keyboard too,
// 3 on the host and 4 on the joiner (not on the field; their keys travel all the same).
struct Pair {
    Machine host, join;
    std::unique_ptr<nettest::UdpRelay> relay;

    bool Start(const fs::path& data, uint32_t window,
               const std::function<std::unique_ptr<nettest::UdpRelay>(uint16_t)>& through = {},
               bool computers = false, uint64_t seed = 7, bool ilmatch = false) {
        for (Machine* m : {&host, &join})
            m->game.Load(data.string());
        const uint16_t port = nettest::FreeUdpPort();
        if (through) relay = through(port);
        std::vector<LocalPlayer> hosts = {{"Ann", computers, 1}}, joins = {{"Bob", computers, 2}};
        if (computers) {
            hosts.push_back({"Cy", false, 3});
            joins.push_back({"Di", false, 4});
        }
        host.session = Session::Host("127.0.0.1", port, "host", hosts, host.game.state().Controls,
                                     DataManifest(host.game.state()));
        join.session = Session::Join("127.0.0.1", relay ? relay->port() : port, "join", joins,
                                     DataManifest(join.game.state()));
        if (!PumpUntil(Sessions(), [&] { return join.session->phase() == Phase::Lobby; }))
            return false;
        GameSettings settings;
        settings.seed = seed;
        settings.difficulty = 2;
        settings.ilmatch = ilmatch;
        host.session->StartGame(settings, 0, window == 0);
        if (!PumpUntil(Sessions(), [&] { return join.session->phase() == Phase::Playing; }))
            return false;
        for (Machine* m : {&host, &join}) {
            m->net = std::make_unique<NetGame>(*m->session, m->game.state());
            // The host hears sounds as it plays; the joiner only from confirmed ticks.
            m->net->SetPrediction(window, m == &host);
            m->net->OnConfirmed([m](uint32_t t) { m->game.shell().step = int(t); });
            m->net->Begin(m->record);
        }
        return true;
    }
    std::vector<Session*> Sessions() { return {host.session.get(), join.session.get()}; }
    // The joiner's key for its next tick, which the host has played already: true once the host
    // has corrected.
    bool LateKey(uint32_t key) {
        join.net->Key(key);
        return join.Tick() && PumpUntil(Sessions(), [&] {
                   host.net->Settle();
                   return host.net->Rollbacks() > 0;
               });
    }
    // Both play up to `tick` and wait until every tick played is confirmed.
    bool PlayTo(uint32_t tick) {
        return PumpUntil(Sessions(), [&] {
            for (Machine* m : {&host, &join})
                while (m->net->Present() < tick && m->Tick()) {
                }
            return host.net->Present() == tick && join.net->Present() == tick &&
                   host.net->Settle() && join.net->Settle();
        });
    }
};

TEST(NetSetup, TheStartsSlotsAndSettingsAreTheGamesSetUp) {
    Start s;
    s.settings.seed = 4242;
    s.settings.ilmatch = 1;
    s.settings.sounds = 0;
    s.table[1] = {1, 0, "Ann", {'W', 'S', 'A', 'D'}};
    s.table[3] = {2, 1, "Cid", {'I', 'K', 'J', 'L'}};
    s.table[4] = {0, 1, "", {1, 2, 3, 4}}; // an empty slot: nobody plays it, nor the computer
    const engine::GameSetup setup = SetupOf(s);
    EXPECT_EQ(setup.Seed, 4242u);
    EXPECT_EQ(setup.Modes, (engine::GameModeBoxes{true, false, false, false}));
    EXPECT_EQ(setup.Playing, (std::array<bool, 5>{false, true, false, true, false}));
    EXPECT_EQ(setup.Names[1], "Ann");
    EXPECT_EQ(setup.Names[3], "Cid");
    EXPECT_EQ(setup.Computer, (std::array<uint8_t, 5>{0, 0, 0, 1, 0}));
    for (size_t n = 1; n <= MaxSlots; ++n)
        EXPECT_EQ(setup.Controls[n], s.table[n].controls) << n;
}

// Plays both machines a tick at a time until worm 2's head is at column `x`: that tick, or 0.
uint32_t PlayUntilColumn(Pair& p, int x) {
    for (uint32_t t = p.host.net->Present() + 1; t < 20; ++t) {
        if (!p.PlayTo(t)) return 0;
        if (p.host.game.state().Players[2].Segments[1].x == x) return t;
    }
    return 0;
}

// Every sound but `n`, in order of number.
std::vector<int> Without(std::vector<int> heard, int n) {
    std::erase(heard, n);
    return heard;
}

class Rollback : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoxel-rollback-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        clitest::MakeTwoLevelData(dir_ / "data");
        previous_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    // Lockstep with the joiner's `key` pressed after tick 2, to the end: the game a correction
    // must reach.
    bool PlayLockstep(Pair& truth, uint64_t seed, uint32_t key) {
        if (!truth.Start(dir_ / "data", 0, {}, false, seed) || !truth.PlayTo(2)) return false;
        truth.join.net->Key(key);
        return truth.PlayTo(End);
    }
    // Both at tick 2, then the host alone its whole window ahead.
    bool PlayAheadFromTick2(Pair& p, uint64_t seed) {
        if (!p.Start(dir_ / "data", MaxPredicted, {}, false, seed) || !p.PlayTo(2)) return false;
        for (int k = 0; k < 100 && p.host.Tick(); ++k)
            p.host.session->Service(0);
        return true;
    }
    fs::path dir_, previous_;
};

TEST_F(Rollback, ALateKeyRewritesThePastIntoTheGameLockstepPlays) {
    // The truth: lockstep, the joiner's key pressed before tick 5. (Worm 1 runs into a wall
    // at tick 15; a window opens and waits for every machine.)
    Pair truth;
    ASSERT_TRUE(truth.Start(dir_ / "data", 0));
    ASSERT_TRUE(truth.PlayTo(4));
    truth.join.net->Key(DownOfPlayer2);
    ASSERT_TRUE(truth.PlayTo(End));

    Pair p;
    ASSERT_TRUE(p.Start(dir_ / "data", MaxPredicted));
    ASSERT_TRUE(p.PlayTo(4));
    ASSERT_TRUE(p.host.game.state().Running); // the level's window was answered
    const int8_t dx = p.host.game.state().Players[2].DX;
    ASSERT_NE(dx, 0);

    // The host plays on alone: its own ticks at once, then it waits at the window's end.
    for (int k = 0; k < 100 && p.host.Tick(); ++k)
        p.host.session->Service(0);
    EXPECT_EQ(p.host.net->Present(), 4 + MaxPredicted);
    EXPECT_EQ(p.host.net->Confirmed(), 4u);
    EXPECT_FALSE(p.host.Tick());
    EXPECT_EQ(p.host.session->Awaited(), "Bob");
    EXPECT_EQ(p.host.game.state().Players[2].DX, dx); // guessed: player 2 keeps going

    // The joiner's key turns its own worm on its next tick.
    p.join.net->Key(DownOfPlayer2);
    ASSERT_TRUE(p.join.Tick());
    EXPECT_EQ(p.join.game.state().Players[2].DY, 1);

    // On the host the key lands in the past: all eight guessed ticks are played again.
    ASSERT_TRUE(PumpUntil(p.Sessions(), [&] {
        p.host.net->Settle();
        return p.host.net->Rollbacks() > 0;
    }));
    EXPECT_EQ(p.host.net->LongestRollback(), MaxPredicted);
    EXPECT_EQ(p.host.net->Present(), 4 + MaxPredicted);
    EXPECT_EQ(p.host.game.state().Players[2].DY, 1);

    ASSERT_TRUE(p.PlayTo(End));
    const uint64_t digest = engine::PlayDigest(truth.host.game.state());
    EXPECT_EQ(engine::PlayDigest(truth.join.game.state()), digest);
    EXPECT_EQ(engine::PlayDigest(p.host.game.state()), digest);
    EXPECT_EQ(engine::PlayDigest(p.join.game.state()), digest);
    // The replays hold the confirmed inputs only: those of lockstep.
    for (const engine::Replay* r : {&p.host.record, &p.join.record}) {
        EXPECT_EQ(r->Events, truth.host.record.Events);
        EXPECT_EQ(r->Steps, int32_t(End));
    }
    // Every sound once, whether heard as played or from confirmed ticks; and the windows and
    // the message line open at the ticks lockstep opens them at (the death window included).
    EXPECT_EQ(p.host.Sounds(), truth.host.Sounds());
    EXPECT_EQ(p.join.Sounds(), truth.join.Sounds());
    for (auto [m, t] : {std::pair{&p.host, &truth.host}, std::pair{&p.join, &truth.join}}) {
        const std::vector<engine::ShellEvent> shown = m->Shown(), lockstep = t->Shown();
        ASSERT_EQ(shown.size(), lockstep.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(int(shown[i].kind), int(lockstep[i].kind)) << i;
            EXPECT_EQ(shown[i].step, lockstep[i].step) << i;
            EXPECT_EQ(shown[i].text, lockstep[i].text) << i;
        }
    }
    const std::vector<engine::ShellEvent> lockstep = truth.host.Shown();
    EXPECT_TRUE(std::any_of(lockstep.begin(), lockstep.end(), [](const engine::ShellEvent& e) {
        return e.text == "ShowDeadPlayers";
    }));
    EXPECT_FALSE(truth.host.Sounds().empty());
}

TEST_F(Rollback, TenPercentLossAndReorderingNeverFillTheWindow) {
    // 20 ms each way, up to 10 ms more (datagrams overtake each other), one in ten lost; the
    // computer steers the worms and a key on each machine every few ticks proves guesses wrong.
    // One attempt per machine each 25 ms as the play window's timer makes them: an input lost
    // on its way must be made good before the machine has played its whole window ahead.
    Pair p;
    ASSERT_TRUE(p.Start(
        dir_ / "data", MaxPredicted,
        [](uint16_t port) { return std::make_unique<nettest::UdpRelay>(port, 20, 10, 3, 10); },
        true));
    constexpr uint32_t Ticks = 300;
    const auto interval = std::chrono::milliseconds(25);
    int full = 0; // attempts that found the window full
    auto next = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        p.Sessions(),
        [&] {
            if (std::chrono::steady_clock::now() < next) return false;
            next += interval;
            for (Machine* m : {&p.host, &p.join}) {
                if (m->net->Present() >= Ticks) continue;
                if (m->net->Present() % 7 == (m == &p.host ? 2 : 5))
                    m->net->Key(m->game.state().Controls[m == &p.host ? 3 : 4][1]);
                if (!m->Tick() && m->net->Present() - m->net->Confirmed() >= MaxPredicted) ++full;
            }
            return p.host.net->Present() == Ticks && p.join.net->Present() == Ticks;
        },
        60));
    ASSERT_TRUE(p.PlayTo(Ticks));
    EXPECT_GT(p.relay->dropped(), 30);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(engine::PlayDigest(p.host.game.state()), engine::PlayDigest(p.join.game.state()));
    EXPECT_EQ(p.host.record.Events, p.join.record.Events);
    EXPECT_GT(p.host.net->Rollbacks(), 0u);
    EXPECT_GT(p.join.net->Rollbacks(), 0u);
}

TEST_F(Rollback, EachMachineHearsFromTheInputsHowFarAheadOfTheOtherItPlays) {
    Pair p;
    ASSERT_TRUE(p.Start(dir_ / "data", MaxPredicted, {}, true));
    ASSERT_TRUE(p.PlayTo(4));
    // Both play a tick at a time, one of them `lead` ticks further on: what each hears tells it
    // (about) the lead, with the sign of who is ahead.
    const auto inStep = [&](Machine& ahead, Machine& behind, uint32_t lead) {
        const uint32_t base = std::max(ahead.net->Present(), behind.net->Present());
        for (uint32_t k = 1; k <= 40; ++k) {
            const bool played = PumpUntil(p.Sessions(), [&] {
                while (ahead.net->Present() < base + lead + k && ahead.Tick()) {
                }
                while (behind.net->Present() < base + k && behind.Tick()) {
                }
                return behind.net->Present() == base + k;
            });
            if (!played) return false;
            for (int s = 0; s < 5; ++s)
                for (Session* session : p.Sessions())
                    session->Service(1);
        }
        return ahead.net->Present() == behind.net->Present() + lead;
    };
    ASSERT_TRUE(inStep(p.host, p.join, 3));
    EXPECT_GT(p.host.session->Ahead(), 2.0);
    EXPECT_LT(p.join.session->Ahead(), -2.0);
    ASSERT_TRUE(inStep(p.join, p.host, 0)); // level again
    EXPECT_LT(std::abs(p.host.session->Ahead()), Pacer::AheadTicks);
    EXPECT_LT(std::abs(p.join.session->Ahead()), Pacer::AheadTicks);
}

// The host hears sounds as it plays (as the play window does). A late key of the joiner's that
// makes worm 2 take the coin adds the coin's sound to a tick the host played without it: heard
// once as the correction lands, unless that tick is more than three ticks old by then.
TEST_F(Rollback, ASoundTheCorrectionAddsIsHeardOnceAsItLandsUnlessOlderThanThreeTicks) {
    constexpr int Coin = core::sounds::Coin;
    Pair truth;
    ASSERT_TRUE(truth.Start(dir_ / "data", 0, {}, false, CoinAboveSeed));
    const uint32_t turn = PlayUntilColumn(truth, 52);
    ASSERT_GT(turn, 0u);
    truth.join.net->Key(UpOfPlayer2);
    ASSERT_TRUE(truth.PlayTo(turn + 2));
    ASSERT_EQ(truth.host.Heard(Coin), 1); // taken at tick turn + 2
    ASSERT_TRUE(truth.PlayTo(End));

    // Ahead by `ahead` ticks when the key lands: the coin's tick is `ahead` - 2 ticks old.
    struct Case {
        uint32_t ahead;
        int heard;
    };
    for (const Case c : {Case{5, 1}, Case{6, 0}}) {
        SCOPED_TRACE(c.ahead);
        Pair p;
        ASSERT_TRUE(p.Start(dir_ / "data", MaxPredicted, {}, false, CoinAboveSeed));
        ASSERT_EQ(PlayUntilColumn(p, 52), turn);
        for (uint32_t k = 0; k < c.ahead; ++k)
            ASSERT_TRUE(p.host.Tick());
        EXPECT_EQ(p.host.Heard(Coin), 0); // the guess: worm 2 went on past the coin

        ASSERT_TRUE(p.LateKey(UpOfPlayer2));
        EXPECT_EQ(p.host.game.state().Players[2].Coins, 1);
        EXPECT_EQ(p.host.Heard(Coin), c.heard);

        // Never again afterwards; every other sound as lockstep has it.
        ASSERT_TRUE(p.PlayTo(End));
        EXPECT_EQ(p.host.Heard(Coin), truth.host.Heard(Coin) - 1 + c.heard);
        EXPECT_EQ(Without(p.host.Sounds(), Coin), Without(truth.host.Sounds(), Coin));
        EXPECT_EQ(p.join.Sounds(), truth.join.Sounds());
        EXPECT_EQ(engine::PlayDigest(p.host.game.state()),
                  engine::PlayDigest(truth.host.game.state()));
    }
}

// A late key that turns worm 2 away from the coin takes the coin's sound out of a tick the host
// has played and heard: it is not played again, nor anything in its place.
TEST_F(Rollback, ASoundTheCorrectionTakesAwayIsNotPlayedAgain) {
    constexpr int Coin = core::sounds::Coin;
    Pair truth, p;
    ASSERT_TRUE(PlayLockstep(truth, CoinAheadSeed, DownOfPlayer2));
    ASSERT_TRUE(PlayAheadFromTick2(p, CoinAheadSeed));
    ASSERT_EQ(p.host.net->Present(), 2 + MaxPredicted);
    ASSERT_EQ(p.host.game.state().Players[2].Coins, 1); // the guess: worm 2 went on into it
    ASSERT_EQ(p.host.Heard(Coin), 1);

    ASSERT_TRUE(p.LateKey(DownOfPlayer2));
    EXPECT_EQ(p.host.game.state().Players[2].Coins, 0);
    EXPECT_EQ(p.host.Heard(Coin), 1);

    // What lockstep hears, and the one coin sound the guess could not take back.
    ASSERT_TRUE(p.PlayTo(End));
    EXPECT_EQ(p.host.Heard(Coin), truth.host.Heard(Coin) + 1);
    EXPECT_EQ(Without(p.host.Sounds(), Coin), Without(truth.host.Sounds(), Coin));
    EXPECT_EQ(p.join.Sounds(), truth.join.Sounds());
    EXPECT_EQ(engine::PlayDigest(p.host.game.state()), engine::PlayDigest(truth.host.game.state()));
}

// A late key that changes nothing (worm 2 already goes left) still corrects the ticks played
// ahead: the guess stands as it was played, its coin heard once, its keys in the replay.
TEST_F(Rollback, ALateKeyThatChangesNothingLeavesTheGuessAsPlayed) {
    constexpr uint32_t LeftOfPlayer2 = 'A';
    Pair truth, p;
    ASSERT_TRUE(PlayLockstep(truth, CoinAheadSeed, LeftOfPlayer2));
    ASSERT_TRUE(PlayAheadFromTick2(p, CoinAheadSeed));
    ASSERT_EQ(p.host.Heard(core::sounds::Coin), 1);
    ASSERT_TRUE(p.LateKey(LeftOfPlayer2));
    EXPECT_EQ(p.host.net->Present(), 2 + MaxPredicted);
    EXPECT_EQ(p.host.Heard(core::sounds::Coin), 1);

    ASSERT_TRUE(p.PlayTo(End));
    EXPECT_EQ(p.host.Sounds(), truth.host.Sounds());
    EXPECT_EQ(p.host.record.Events, truth.host.record.Events);
    EXPECT_EQ(engine::PlayDigest(p.host.game.state()), engine::PlayDigest(truth.host.game.state()));
}

} // namespace

TEST_F(Rollback, AfterOneMachineStallsBothPlayInStepAgainSoonAtTheTimersRate) {
    // Both paced as the play window paces them, the computer steering; the joiner freezes for a
    // second (a window dragged, a machine busy) and resumes. The host plays its window ahead and
    // waits; then neither may stay ahead of the other for long, and the rate holds.
    Pair p;
    ASSERT_TRUE(p.Start(dir_ / "data", MaxPredicted, {}, true));
    constexpr double Interval = 25;
    constexpr uint32_t StallAt = 60, Ticks = 360;
    constexpr uint32_t Within = 80; // ticks after the stall by which both are in step
    // The pacers run on a clock of the test's own, a millisecond per round; each round gives
    // loopback time to carry what was sent, so what is measured is the pacing, not the machine.
    double now = 0;
    struct Paced {
        ::Machine* m = nullptr;
        Pacer pacer{Interval};
        double fire = 0;
        std::vector<double> at = {}; // when each tick was played
    };
    Paced host, join;
    host.m = &p.host;
    join.m = &p.join;
    bool stalled = false;
    double resumed = 0; // when the joiner comes back
    uint32_t resumedAt = 0, worstLead = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (; (p.host.net->Present() < Ticks || p.join.net->Present() < Ticks) && now < 60000 &&
           std::chrono::steady_clock::now() < deadline;
         now += 1) {
        const bool frozen = stalled && now < resumed;
        p.host.session->Service(0);
        if (!frozen) p.join.session->Service(0); // frozen: no servicing, no ticks
        for (Paced* m : {&host, &join}) {
            if (now < m->fire || m->m->net->Present() >= Ticks || (m == &join && frozen)) continue;
            if (m == &join && !stalled && join.m->net->Present() == StallAt) {
                stalled = true;
                resumed = now + 1000;
                m->fire = resumed;
                continue;
            }
            const bool played = m->m->Tick();
            if (played) m->at.push_back(now);
            m->fire = now + m->pacer.Next(now, played, m->m->session->Ahead());
        }
        const uint32_t a = p.host.net->Present(), b = p.join.net->Present();
        if (stalled && !frozen && resumedAt == 0) resumedAt = std::max(a, b);
        if (resumedAt && std::min(a, b) >= resumedAt + Within && std::max(a, b) < Ticks)
            worstLead = std::max(worstLead, a > b ? a - b : b - a);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(p.host.net->Present(), Ticks);
    ASSERT_EQ(p.join.net->Present(), Ticks);
    ASSERT_GT(resumedAt, StallAt);
    // Tick differences within a tick or two: a tick each plays while the other's is due.
    EXPECT_LE(worstLead, 2u);
    // And after it, each plays at the timer's rate.
    for (Paced* m : {&host, &join}) {
        const double took = m->at[Ticks - 1] - m->at[resumedAt + Within];
        const double ticks = double(Ticks - 1 - (resumedAt + Within));
        EXPECT_NEAR(took / ticks, Interval, 0.01 * Interval) << (m == &host ? "host" : "join");
    }
    ASSERT_TRUE(p.PlayTo(Ticks));
    EXPECT_EQ(engine::PlayDigest(p.host.game.state()), engine::PlayDigest(p.join.game.state()));
}

// A late key that makes worm 2 take the coin gives the ticks played again a points message (the
// coin's bonus, which the match mode counts in, is shown the tick after next); the field the
// correction redraws shows the worm's new points, but the message line only once the
// message's tick is confirmed, as for any message of a tick played ahead.
TEST_F(Rollback, TheFieldACorrectionRedrawsShowsOnlyConfirmedMessages) {
    const auto shows = [](::Machine& m, const std::string& part) {
        const auto& texts = m.game.surface()->texts;
        return std::any_of(texts.begin(), texts.end(),
                           [&](const engine::PixelSurface::TextCall& t) {
                               return t.text.find(part) != std::string::npos;
                           });
    };
    Pair p;
    ASSERT_TRUE(p.Start(dir_ / "data", MaxPredicted, {}, false, CoinAboveSeed, true));
    const uint32_t turn = PlayUntilColumn(p, 52);
    ASSERT_GT(turn, 0u);
    for (uint32_t k = 0; k < 6; ++k)
        ASSERT_TRUE(p.host.Tick());
    p.host.game.shell().ForgetTexts(*p.host.game.surface());

    p.join.net->Key(UpOfPlayer2);
    ASSERT_TRUE(p.join.Tick());
    ASSERT_TRUE(PumpUntil(p.Sessions(), [&] {
        p.host.net->Settle();
        return p.host.net->Rollbacks() > 0;
    }));
    // The corrected game holds the message of a tick still played ahead...
    const engine::GameState& g = p.host.game.state();
    ASSERT_EQ(g.Players[2].Coins, 1);
    ASSERT_TRUE(g.MessageShown);
    ASSERT_NE(g.MessageText.find("pts+"), std::string::npos);
    ASSERT_LT(p.host.net->Confirmed(), p.host.net->Present());
    // ... which the redrawn field does not show, though it shows the worm's new points.
    EXPECT_FALSE(shows(p.host, "pts+"));
    EXPECT_TRUE(shows(p.host, std::to_string(g.Players[2].Points)));

    ASSERT_TRUE(p.PlayTo(p.host.net->Present()));
    EXPECT_TRUE(shows(p.host, "pts+"));
}
