// The network game's tick schedule on a clock of the test's own: the timer's rate, ticks made
// late by a wait made up a little faster (within bounds), and a machine ahead of the others
// slowing until neither is.
#include "net/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using net::Pacer;

constexpr double Interval = 50;

// One machine attempting ticks when its pacer says: `comes(tick)` is when the inputs of that
// tick are all in (a tick that finds them missing tries again). Returns when each tick was
// played.
std::vector<double> Play(Pacer& p, int ticks, const std::function<double(int)>& comes) {
    std::vector<double> at;
    double now = 0;
    for (int guard = 0; int(at.size()) < ticks && guard < 100000; ++guard) {
        const bool played = now >= comes(int(at.size()) + 1);
        if (played) at.push_back(now);
        now += p.Next(now, played, 0);
    }
    return at;
}

TEST(Pacing, OnScheduleEachTickComesOneIntervalAfterTheLast) {
    Pacer p(Interval);
    const std::vector<double> at = Play(p, 100, [](int) { return 0.0; });
    for (size_t k = 0; k < at.size(); ++k)
        EXPECT_DOUBLE_EQ(at[k], double(k) * Interval) << k;
    EXPECT_EQ(p.Slowdowns(), 0u);
}

TEST(Pacing, TheScheduleBeginsWithTheFirstTickPlayed) {
    // The start reaches the other machine a round trip late, later when it is lost on the way:
    // that is no lateness to race through afterwards.
    for (const double start : {0.0, 150.0, 400.0, 1500.0}) {
        Pacer p(Interval);
        const std::vector<double> at =
            Play(p, 60, [&](int tick) { return tick == 1 ? start : 0.0; });
        EXPECT_LE(at[0] - start, Pacer::RetryMs) << start;
        for (size_t k = 1; k < at.size(); ++k)
            EXPECT_DOUBLE_EQ(at[k] - at[0], double(k) * Interval) << start << " " << k;
    }
}

TEST(Pacing, TicksAWaitMadeLateAreMadeUpALittleFasterAndALongHaltIsForgiven) {
    const struct {
        double wait;     // how long tick 11's inputs are late
        double forgiven; // of it, never made up
    } cases[] = {
        {1, 0},
        {30, 0},
        {150, 0}, // a window at 75 ms each way
        {Pacer::MostLate * Interval - 10, 0},
        {10000, 10000 - Pacer::MostLate * Interval}, // a pause
    };
    for (const auto& c : cases) {
        Pacer p(Interval);
        const std::vector<double> at =
            Play(p, 200, [&](int tick) { return tick == 11 ? 10 * Interval + c.wait : 0.0; });
        // Played as soon as the inputs came (the next retry), and never two ticks closer
        // together than the catch-up allows.
        EXPECT_LE(at[10] - (10 * Interval + c.wait), Pacer::RetryMs) << c.wait;
        for (size_t k = 11; k < at.size(); ++k)
            EXPECT_GE(at[k] - at[k - 1], Pacer::CatchUp * Interval - 1e-9) << c.wait << " " << k;
        // Then back on the timer's schedule, less what was forgiven.
        for (size_t k = 150; k < at.size(); ++k)
            EXPECT_NEAR(at[k], double(k) * Interval + c.forgiven, 1e-6) << c.wait << " " << k;
    }
}

TEST(Pacing, AMachineAheadOfTheOthersDoesNotMakeUpItsWaits) {
    // Waiting for them is how it falls in step; racing after would put it ahead again.
    for (const double ahead : {0.0, Pacer::AheadTicks + 0.5}) {
        Pacer p(Interval);
        double now = 0;
        for (int k = 0; k < 10; ++k)
            now += p.Next(now, true, ahead);
        now += 3 * Interval; // a wait of three intervals, played the moment it ends
        const double first = p.Next(now, true, ahead);
        if (ahead == 0)
            EXPECT_DOUBLE_EQ(first, Pacer::CatchUp * Interval);
        else
            EXPECT_DOUBLE_EQ(first, Interval);
    }
}

TEST(Pacing, WaitsAtEveryLevelEndStillKeepTheTimersRate) {
    // 400 ticks with four waits of three intervals each: played one attempt per interval, a
    // wait costs three whole intervals (97 % of the rate); made up, nothing.
    Pacer p(Interval);
    const std::vector<double> at = Play(p, 400, [](int tick) {
        return tick % 100 == 50 ? (tick - 1) * Interval + 3 * Interval : 0.0;
    });
    const double rate = 399 * Interval / (at.back() - at.front());
    EXPECT_GE(rate, 0.99);
    EXPECT_LE(rate, 1.0 + 1e-9);
}

TEST(Pacing, AMachineAheadSlowsUntilNeitherPlaysAheadAndBothKeepTheRate) {
    const double lates[] = {0, 20, 60, 125, 300};
    for (const double late : lates) {
        // Machine b starts `late` ms after a; each tells its pacer how far it is ahead of the
        // other now, in ticks.
        Pacer a(Interval), b(Interval);
        double nextA = 0, nextB = late;
        int ticksA = 0, ticksB = 0;
        const auto ahead = [&](double now, int mine, int theirs, double theirNext, double start) {
            // The other's progress at `now`, between its ticks.
            const double part =
                now < start ? 0 : std::clamp(1 - (theirNext - now) / Interval, 0.0, 1.0);
            return double(mine) - (double(theirs) + part);
        };
        std::vector<double> diffs;
        double lastA = 0, lastB = 0;
        while (ticksA < 1000 || ticksB < 1000) {
            if (nextA <= nextB) {
                ++ticksA;
                lastA = nextA;
                const double now = ahead(nextA, ticksA, ticksB, nextB, late);
                nextA += a.Next(nextA, true, now);
                if (ticksA > 300) diffs.push_back(now);
            } else {
                ++ticksB;
                lastB = nextB;
                nextB += b.Next(nextB, true, ahead(nextB, ticksB, ticksA, nextA, 0));
            }
        }
        // Once settled neither is a tick ahead for long, and the one ahead at first is the one
        // that slowed, by about how far it was ahead.
        const double mean = [&] {
            double sum = 0;
            for (double d : diffs)
                sum += d;
            return sum / double(diffs.size());
        }();
        EXPECT_LT(std::abs(mean), 1.0) << late;
        EXPECT_EQ(b.Slowdowns(), 0u) << late;
        EXPECT_LE(double(a.Slowdowns()), std::ceil(late / Interval)) << late;
        EXPECT_GE(double(a.Slowdowns()), std::floor(late / Interval) - 1) << late;
        // The timer's rate within 1 % over the game.
        EXPECT_LE(lastA, 999 * Interval * 1.01) << late;
        EXPECT_LE(lastB - late, 999 * Interval * 1.01) << late;
    }
}

TEST(Pacing, WithoutATimerTicksComeAtOnceAndAMachineAheadWaitsAMoment) {
    Pacer p(0);
    EXPECT_EQ(p.Next(0, true, 0), 0);
    EXPECT_EQ(p.Next(0, false, 0), Pacer::RetryMs);
    int pauses = 0;
    for (uint32_t k = 0; k < 4 * Pacer::SlowEvery; ++k)
        pauses += p.Next(1, true, 3) > 0;
    EXPECT_EQ(pauses, 4);
    EXPECT_EQ(p.Slowdowns(), 4u);
}

TEST(Pacing, TicksPlayedBeforeTheirTimeDoNotPushTheScheduleAhead) {
    // A caller that plays ticks of its own accord (at once, many of them) finds the timer's
    // next tick an interval later, not many.
    Pacer p(Interval);
    double wait = 0;
    for (int k = 0; k < 50; ++k)
        wait = p.Next(1000, true, 0);
    EXPECT_DOUBLE_EQ(wait, Interval);
}

} // namespace
