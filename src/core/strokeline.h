#pragma once
// The cells a pointer passes between two positions, shared by both editors' paint strokes so a
// fast drag paints the same gap-free line in either.
#include <algorithm>
#include <cstdlib>

namespace core {

// a / n rounded to the nearest integer, halves away from zero (n > 0).
inline int RoundedQuotient(int a, int n) {
    const int q = (2 * std::abs(a) + n) / (2 * n);
    return a < 0 ? -q : q;
}

// Calls visit(x, y) for every cell after (x0, y0) on the straight line to (x1, y1), in order,
// ending with (x1, y1); nothing when the two are the same cell. One cell per step along the
// longer side, the other side rounded.
template <class Visit> void StrokeLine(int x0, int y0, int x1, int y1, Visit visit) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int k = 1; k <= n; ++k)
        visit(x0 + RoundedQuotient(k * dx, n), y0 + RoundedQuotient(k * dy, n));
}

} // namespace core
