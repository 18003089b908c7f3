#pragma once
// Where the trailers will stand in the steps to come, for the move planner (planner.h).
// Trailers go their way whatever the worms do, so one run of them on a copy of the game
// foretells where they will be.
#include "engine/state.h"

#include <vector>

namespace engine {

class TrailerForecast {
  public:
    // Cells are numbered x * Side + y.
    static constexpr int Side = 64;

    // Moves the trailers of `copy` (a copy of the game, which this changes) for as many steps
    // as worm `number` needs to pass a cell, and a little more, at most `maxSteps`, and keeps
    // where they stood instead of the last forecast.
    void Run(GameState& copy, int number, int maxSteps);
    // Forgets the last forecast: no trailer comes anywhere (a game without trailers).
    void Clear() { any_ = false; }
    // Whether trailers were forecast at all; without, nothing needs asking.
    bool Any() const { return any_; }
    // Whether a trailer comes onto the cell while a body lies there: from step `from` until the
    // `length` segments have passed.
    bool Crosses(int cell, int from, int length) const;
    // Whether a trailer reaches a cell of worm `number`'s body in `s` before the tail has left
    // it: a long worm lying across a track cannot get out of the way once the trailer is near.
    bool MeetsBody(const GameState& s, int number) const;
    // How long a body cell entered at (x, y) stays taken: until the tail has passed, or for the
    // last coin, which ends the level, about until the head gets there.
    static int Occupied(const GameState& s, int x, int y, int length);

  private:
    // Steps from now at which a trailer stands on each cell, in order.
    std::vector<std::vector<int>> at_ = std::vector<std::vector<int>>(Side * Side);
    std::vector<char> comes_ = std::vector<char>(Side * Side); // a trailer comes here at all
    bool any_ = false;
};

} // namespace engine
