/*
 * Plays the trailers ahead on a scratch game and notes, cell by cell, the steps at which one
 * stands there. Crosses and MeetsBody then compare those steps with the span for which a worm's
 * body lies on a cell, so Run has to come before them.
 */
#include "engine/trailerforecast.h"

#include "engine/game.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

void TrailerForecast::Run(GameState& copy, int number, int maxSteps) {
    any_ = true;
    for (auto& v : at_)
        v.clear();
    std::fill(comes_.begin(), comes_.end(), 0);
    const TPlayer& p = copy.Players[size_t(number)];
    // Length 10 growing to 14 gives 10 + 4 + 30 = 44 steps, unless maxSteps is less.
    const int horizon = std::min(p.Length + std::max(0, p.TargetLength - p.Length) + 30, maxSteps);
    for (int t = 1; t <= horizon; ++t)
        for (int n = 1; n <= MaxTrailers; ++n) {
            TTrailer& tr = copy.Trailers[size_t(n)];
            if (!tr.Active) continue;
            MoveTrailer(copy, tr);
            if (!core::InField(tr.X, tr.Y)) continue;
            // Steps form the outer loop, so each list rises, as the binary search in Crosses
            // needs.
            at_[size_t(tr.X * Side + tr.Y)].push_back(t);
            comes_[size_t(tr.X * Side + tr.Y)] = 1;
        }
}

bool TrailerForecast::Crosses(int cell, int from, int length) const {
    if (!comes_[size_t(cell)]) return false;
    const std::vector<int>& times = at_[size_t(cell)];
    auto it = std::lower_bound(times.begin(), times.end(), from);
    // Both ends count: from 1 with length 5 covers steps 1 to 7.
    return it != times.end() && *it <= from + length + 1;
}

bool TrailerForecast::MeetsBody(const GameState& s, int number) const {
    const TPlayer& p = s.Players[size_t(number)];
    const int growth = p.TargetLength > p.Length ? p.TargetLength - p.Length : 0;
    const TPos h = p.Segments[1];
    for (int i = 1; i <= p.Length; ++i) {
        const TPos q = p.Segments[size_t(i)];
        if (core::InField(q.x, q.y) &&
            Crosses(q.x * Side + q.y, 1, Occupied(s, h.x, h.y, p.Length - i + 1 + growth)))
            return true;
    }
    return false;
}

int TrailerForecast::Occupied(const GameState& s, int x, int y, int length) {
    if (s.CoinNumber < 9) return length;
    return std::min(length, std::abs(x - s.CoinX) + std::abs(y - s.CoinY) + 6);
}

} // namespace engine
