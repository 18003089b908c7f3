// The schedule of a network game's ticks: the timer's rate, made up after waits, slowed while
// ahead.
#include "net/pacing.h"

#include <algorithm>

namespace net {

double Pacer::Next(double now, bool played, double ahead) {
    // The schedule begins with the first tick played: until every machine is in the game (the
    // start takes a round trip, longer when it is lost on the way) there is nothing to make up.
    if (!started_) {
        if (!played) return RetryMs;
        started_ = true;
        due_ = now;
    }
    // The inputs may come any moment: a whole interval lost to a wait of a millisecond would
    // slow the game down by the share of ticks that wait.
    if (!played) return std::max(RetryMs, due_ - now);
    // A halt of the whole game is not made up: only the last few intervals of it. Nor is a
    // wait of a machine ahead of the others: waiting for them is how it falls in step.
    due_ = std::max(due_, now - (ahead >= AheadTicks ? 0 : MostLate) * interval_) + interval_;
    // A tick played before its time (a caller's own) does not push the schedule far ahead.
    due_ = std::min(due_, now + interval_);
    sinceSlow_ = std::min(sinceSlow_ + 1, SlowEvery);
    if (ahead >= AheadTicks && sinceSlow_ >= SlowEvery) {
        sinceSlow_ = 0;
        ++slowdowns_;
        due_ += interval_;
        // Without a timer there is no interval to let pass: a moment lets the inputs come.
        if (interval_ == 0) return RetryMs;
    }
    return std::max(due_ - now, CatchUp * interval_);
}

} // namespace net
