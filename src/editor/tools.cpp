// Rectangle fill, flood fill and straight lines over the held layers, and Cut.
#include "editor/internal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace editor {

using detail::Cell;

namespace {

// The three painting tools ask this before BeginStep, so with no layer held they return without
// opening a step.
bool AnyLayerHeld(const EditorState& s) {
    return s.PaintGround || s.PaintBuilds || s.PaintCover;
}

// The held layers of a cell, the others masked out, for comparing cells by what is painted.
std::array<int, 3> HeldValues(const EditorState& s, const core::TCell& c) {
    // A layer that is not held gives -1 on both sides of a comparison, so it cannot make two cells
    // differ.
    return {s.PaintGround ? c.Ground : -1, s.PaintBuilds ? c.Builds : -1,
            s.PaintCover ? c.Cover : -1};
}

// a / n rounded to the nearest integer, halves away from zero (n > 0).
int Rounded(int a, int n) {
    // Works on |a| and puts the sign back at the end: -3 / 2 gives (6 + 2) / 4 = 2, so -2.
    const int q = (2 * std::abs(a) + n) / (2 * n);
    return a < 0 ? -q : q;
}

// The held layers of (x, y) take the current tiles; drawn later, each look once.
void Put(EditorState& s, int x, int y) {
    if (!core::InField(x, y)) return;
    core::TCell& c = Cell(s, x, y);
    if (s.PaintGround) c.Ground = s.CurrentGround;
    if (s.PaintBuilds) c.Builds = s.CurrentBuilds;
    if (s.PaintCover) c.Cover = s.CurrentCover;
    // PaintLine starts its next line from here.
    s.LastPainted = {int8_t(x), int8_t(y)};
}

// Closes what BeginStep opened. The corner frames come after the cells, since redrawing a corner
// cell would paint over its frame.
void Finish(EditorState& s, std::vector<CellPos>& cells) {
    detail::RedrawCells(s, cells);
    if (s.HasSelection) {
        DrawCellFrame(s, s.Corner1.x, s.Corner1.y);
        DrawCellFrame(s, s.Corner2.x, s.Corner2.y);
    }
    detail::EndStep(s);
    ShowModified(s);
}

} // namespace

void FillRectangle(EditorState& s) {
    if (!s.MapShown || !s.HasSelection || !AnyLayerHeld(s)) return;
    const Rect r = SelectionRect(s);
    detail::BeginStep(s);
    std::vector<CellPos> cells;
    for (int x = r.x1; x <= r.x2; ++x)
        for (int y = r.y1; y <= r.y2; ++y) {
            Put(s, x, y);
            cells.push_back({int8_t(x), int8_t(y)});
        }
    Finish(s, cells);
}

void FloodFill(EditorState& s) {
    if (!s.MapShown || !s.CursorCell.InField() || !AnyLayerHeld(s)) return;
    const int sx = s.CursorCell.x, sy = s.CursorCell.y;
    // Taken before the first Put, which overwrites the start cell.
    const std::array<int, 3> match = HeldValues(s, Cell(s, sx, sy));
    core::TCell painted = Cell(s, sx, sy);
    if (s.PaintGround) painted.Ground = s.CurrentGround;
    if (s.PaintBuilds) painted.Builds = s.CurrentBuilds;
    if (s.PaintCover) painted.Cover = s.CurrentCover;
    // Painting what is there already would change nothing.
    if (HeldValues(s, painted) == match) return;
    detail::BeginStep(s);
    std::vector<CellPos> cells, todo{{int8_t(sx), int8_t(sy)}};
    std::array<std::array<bool, core::FieldRows + 2>, core::FieldColumns + 2> seen{};
    seen[size_t(sx)][size_t(sy)] = true;
    while (!todo.empty()) {
        const CellPos p = todo.back();
        todo.pop_back();
        Put(s, p.x, p.y);
        cells.push_back(p);
        static constexpr int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int x = p.x + dx[k], y = p.y + dy[k];
            if (!core::InField(x, y) || seen[size_t(x)][size_t(y)]) continue;
            if (HeldValues(s, Cell(s, x, y)) != match) continue;
            // Marked when queued, not when painted, so a cell reached from two sides enters the
            // list once.
            seen[size_t(x)][size_t(y)] = true;
            todo.push_back({int8_t(x), int8_t(y)});
        }
    }
    // Put left this at whichever cell the search reached last; a following line should start where
    // the user pointed.
    s.LastPainted = {int8_t(sx), int8_t(sy)};
    Finish(s, cells);
}

// Steps along the longer axis, so neighbouring cells touch at least by a corner. From (2, 2) to
// (5, 3), n is 3 and the cells are (2, 2), (3, 2), (4, 3), (5, 3). The last one is the cursor's
// cell, so repeated calls chain into a connected path.
void PaintLine(EditorState& s) {
    if (!s.MapShown || !s.CursorCell.InField() || !AnyLayerHeld(s)) return;
    const CellPos from = s.LastPainted.InField() ? s.LastPainted : s.CursorCell;
    const int x1 = s.CursorCell.x, y1 = s.CursorCell.y;
    const int dx = x1 - from.x, dy = y1 - from.y, n = std::max(std::abs(dx), std::abs(dy));
    detail::BeginStep(s);
    std::vector<CellPos> cells;
    for (int k = 0; k <= n; ++k) {
        // With n = 0 the line is one cell, and Rounded would divide by zero.
        const int x = n == 0 ? x1 : from.x + Rounded(k * dx, n);
        const int y = n == 0 ? y1 : from.y + Rounded(k * dy, n);
        Put(s, x, y);
        cells.push_back({int8_t(x), int8_t(y)});
    }
    Finish(s, cells);
}

void Cut(EditorState& s) {
    if (!s.HasSelection || !s.MapShown) return;
    // Copy has to come first, while the selected cells still hold their tiles.
    Copy(s);
    Clear(s);
}

} // namespace editor
