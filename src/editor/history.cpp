// Undo and redo: each step keeps only the cells it changed, so undoing a stroke over a few cells
// costs a few cells, and a whole-field change costs one pass.
#include "editor/internal.h"

namespace editor {

using detail::Cell;

namespace {

uint64_t CurrentId(const History& h) {
    return h.undo.empty() ? h.baseId : h.undo.back().id;
}

// Puts one side of a step back and redraws what it touched.
void Apply(EditorState& s, const UndoStep& step, bool forward) {
    std::vector<CellPos> touched;
    touched.reserve(step.cells.size());
    for (const CellChange& c : step.cells) {
        core::TCell& cell = Cell(s, c.x, c.y);
        const uint8_t mark = cell.Mark;
        cell = forward ? c.after : c.before;
        cell.Mark = mark;
        touched.push_back({c.x, c.y});
    }
    s.MapName = forward ? step.nameAfter : step.nameBefore;
    // Only New and Open move the map to another file; a later Save keeps its own name.
    if (step.fileBefore != step.fileAfter) s.MapFile = forward ? step.fileAfter : step.fileBefore;
    detail::RedrawCells(s, touched);
    if (s.HasSelection) {
        DrawCellFrame(s, s.Corner1.x, s.Corner1.y);
        DrawCellFrame(s, s.Corner2.x, s.Corner2.y);
    }
    DrawCellFrame(s, s.CursorCell.x, s.CursorCell.y);
    ShowModified(s);
}

} // namespace

void detail::BeginStep(EditorState& s) {
    History& h = s.history;
    if (h.open) return;
    h.open = true;
    *h.snapshot = s.EditCells;
    h.snapName = s.MapName;
    h.snapFile = s.MapFile;
}

void detail::EndStep(EditorState& s) {
    History& h = s.history;
    if (!h.open) return;
    h.open = false;
    UndoStep step;
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& before = (*h.snapshot)[size_t(x)][size_t(y)];
            const core::TCell& after = Cell(s, x, y);
            if (!SameContent(before, after))
                step.cells.push_back({int8_t(x), int8_t(y), before, after});
        }
    if (step.cells.empty() && h.snapName == s.MapName && h.snapFile == s.MapFile) return;
    step.id = h.nextId++;
    step.nameBefore = h.snapName;
    step.nameAfter = s.MapName;
    step.fileBefore = h.snapFile;
    step.fileAfter = s.MapFile;
    h.undo.push_back(std::move(step));
    h.redo.clear();
}

void detail::ResetHistory(EditorState& s) {
    History& h = s.history;
    h.undo.clear();
    h.redo.clear();
    h.open = false;
    h.baseId = h.savedId = h.nextId++;
}

bool CanUndo(const EditorState& s) {
    return s.MapShown && !s.history.undo.empty();
}
bool CanRedo(const EditorState& s) {
    return s.MapShown && !s.history.redo.empty();
}

void Undo(EditorState& s) {
    detail::EndStep(s); // a stroke still held ends here
    s.Painting = false;
    if (!CanUndo(s)) return;
    History& h = s.history;
    UndoStep step = std::move(h.undo.back());
    h.undo.pop_back();
    h.redo.push_back(std::move(step));
    Apply(s, h.redo.back(), false);
}

void Redo(EditorState& s) {
    detail::EndStep(s);
    s.Painting = false;
    if (!CanRedo(s)) return;
    History& h = s.history;
    UndoStep step = std::move(h.redo.back());
    h.redo.pop_back();
    h.undo.push_back(std::move(step));
    Apply(s, h.undo.back(), true);
}

bool Modified(const EditorState& s) {
    return s.MapShown && CurrentId(s.history) != s.history.savedId;
}

void ShowModified(EditorState& s) {
    if (!s.GroundImg || !s.MapShown) return;
    // Left of the cursor position; a star the author knows from other editors.
    engine::Surface& g = *s.GroundImg;
    const int x = g.Width() - 114;
    g.FillRect(x, 0, x + 12, 16, Black);
    if (Modified(s)) g.Text(x, 0, "*", s.CanvasFont, White);
    g.Repaint();
}

} // namespace editor
