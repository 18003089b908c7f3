#pragma once
// When a network game's next tick is due. One tick per timer interval, as at one keyboard, with
// two corrections. Ticks that a wait for the others' inputs made late (a window or a level end
// is played only once every input is in) are made up afterwards, each following the one before
// a little sooner than an interval, until the game is back on its timer's schedule; lateness
// beyond a few intervals (a pause, a long stall) is forgiven rather than fast-forwarded. And a
// machine that plays ahead of the others (Session::Ahead) lets one interval pass now and then,
// so that no machine plays further into ticks whose inputs have not come than the others do;
// its waits are not made up either (waiting for the others is how it falls in step).
// The schedule begins with the first tick played. Knows no clock: times are milliseconds from any
// fixed point, so tests drive it with their own.
#include <cstdint>

namespace net {

class Pacer {
  public:
    // A late tick follows the one before after this share of an interval.
    // Half: the few ticks a window's wait costs are made up within a second.
    static constexpr double CatchUp = 0.5;
    // Lateness beyond this many intervals is forgiven.
    static constexpr double MostLate = 10;
    // A machine this many ticks ahead of the others or more lets an interval pass...
    static constexpr double AheadTicks = 1.0;
    // ... at most once in this many ticks: the others' inputs take a round trip to show it.
    static constexpr uint32_t SlowEvery = 32;
    // A tick that waits for inputs is tried again this soon.
    static constexpr double RetryMs = 2;

    // `intervalMs`: the timer's interval; 0 plays as fast as the inputs come.
    explicit Pacer(double intervalMs) : interval_(intervalMs > 0 ? intervalMs : 0) {}
    void SetInterval(double ms) { interval_ = ms > 0 ? ms : 0; }
    double Interval() const { return interval_; }

    // After an attempt to play a tick at `now`: whether one was played, and how many ticks this
    // machine plays ahead of the others. Returns the milliseconds from `now` until the next
    // attempt is due (never negative). Never throws.
    double Next(double now, bool played, double ahead);

    // Intervals let pass so far because this machine was ahead.
    uint32_t Slowdowns() const { return slowdowns_; }

  private:
    double interval_;
    bool started_ = false;
    double due_ = 0; // when the next tick is due on the timer's schedule
    uint32_t sinceSlow_ = 0;
    uint32_t slowdowns_ = 0;
};

} // namespace net
