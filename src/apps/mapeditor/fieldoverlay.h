#pragma once
// What the main window's view paints over the field picture: the selection's outline, the
// cells' tags when they are asked for, and the status lines in the strip under the field. None
// of it goes into the picture, which stays what the editor drew.
#include "editor/editor.h"

#include <QColor>
#include <QRect>
#include <QStringList>

class QPainter;

namespace quoxedit {

inline const QColor LinkColour{0, 255, 255};

struct FieldOverlay {
    const editor::EditorState& s;
    double zoom = 1;

    // The cell under the pointer with its tiles, sprite and tags; then the current tiles and
    // sprite. Empty before the first New; the first is empty while the pointer is off the field.
    static QStringList StatusLines(const editor::EditorState& s);
    // The rectangle of cells from (x1, y1) to (x2, y2) in the view's pixels.
    QRect CellsRect(int x1, int y1, int x2, int y2) const;
    // The rectangle being dragged or the selection made, as a dashed outline.
    void PaintSelection(QPainter& p) const;
    // Where a paste would land: the copied block's outline from the cell under the pointer,
    // cut at the field's edge, in yellow dashes. Nothing without a copy, or while dragging.
    void PaintPastePreview(QPainter& p) const;
    // A mark on every cell with a tag, and its three numbers where a cell is big enough; a
    // thin cyan line for each link from the centre of one cell to the other's.
    void PaintTags(QPainter& p) const;
    void PaintStatus(QPainter& p) const;
};

} // namespace quoxedit
