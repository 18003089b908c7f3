#pragma once
// Helpers the editor's source files share; not for the windows.
#include "editor/editor.h"

namespace editor::detail {

// A command that changes cells, tags, the map name or its file wraps the change in these;
// nested calls join the outer step. A step that changed nothing is dropped.
void BeginStep(EditorState& s);
void EndStep(EditorState& s);
// Forgets every step; the present state counts as saved.
void ResetHistory(EditorState& s);

inline core::TCell& Cell(EditorState& s, int x, int y) {
    return s.EditCells[size_t(x)][size_t(y)];
}
inline const core::TCell& Cell(const EditorState& s, int x, int y) {
    return s.EditCells[size_t(x)][size_t(y)];
}
// What a cell looks like: its three layers and its sprite.
inline bool SameLook(const core::TCell& a, const core::TCell& b) {
    return a.Ground == b.Ground && a.Builds == b.Builds && a.Cover == b.Cover &&
           a.Sprite == b.Sprite;
}
inline uint64_t LookKey(const core::TCell& c) {
    return uint64_t(c.Ground) << 48 | uint64_t(c.Builds) << 32 | uint64_t(c.Cover) << 16 |
           uint64_t(c.Sprite);
}
// Everything a map keeps of a cell (Mark and Occupant are scratch).
inline bool SameContent(const core::TCell& a, const core::TCell& b) {
    return SameLook(a, b) && a.HT == b.HT && a.LT == b.LT && a.ST == b.ST;
}
// Draws the cells anew from a black square, each distinct look once (undo and redo).
void RedrawCells(EditorState& s, const std::vector<CellPos>& cells);
// Signed 8-bit cell coordinate; values it cannot hold become 0 (outside the field) instead of
// wrapping back into it.
inline int8_t CellCoord(int v) {
    return v >= -128 && v <= 127 ? int8_t(v) : int8_t(0);
}

} // namespace editor::detail
