/*
 * Turns the editor's state into what is painted over the field: the outlines of a selection and of
 * a coming paste, marks and numbers on tagged cells, link lines and two status lines. Cells are
 * counted from 1, and CellsRect converts them to view pixels from the tile size, the top strip and
 * the zoom. The paint methods only read the state, and they save and restore the painter, so their
 * order matters only for what lies on top. With no map shown they paint nothing.
 */
#include "apps/mapeditor/fieldoverlay.h"

#include "core/text.h"
#include "platform/codepage.h"

#include <QPainter>
#include <algorithm>

namespace quoxedit {

namespace {

// Number 0 means no tile. A number that Tiles has no entry for is still shown, as in "#57", so a
// cell with an unknown tile can be recognised.
QString TileName(const editor::EditorState& s, uint16_t n) {
    if (n == 0) return editor::NoTileName;
    if (const core::TTile* t = s.Tiles->Get(n))
        return platform::FromCodePage(core::TrimTrailingSpaces(core::TrimLeadingSpaces(t->Name)));
    return QString("#%1").arg(n);
}

QString SpriteName(const editor::EditorState& s, uint16_t n) {
    if (n == 0) return editor::NoTileName;
    if (const core::TSpriteImage* p = s.Sprites->Get(n))
        return QString("%1 %2").arg(n).arg(platform::FromCodePage(p->Name));
    return QString("#%1").arg(n);
}

QString Layers(const editor::EditorState& s, uint16_t g, uint16_t b, uint16_t c, uint16_t sprite) {
    // The four texts go into a single arg call, which replaces all markers in one pass; a "%2"
    // inside a tile name is therefore not taken for a marker.
    return QString("Ground %1   Builds %2   Cover %3   Sprite %4")
        .arg(TileName(s, g), TileName(s, b), TileName(s, c), SpriteName(s, sprite));
}

// The field's bottom edge and the picture's, in picture pixels.
int FieldBottom(const editor::EditorState& s) {
    return editor::TopStrip + core::FieldRows * s.TileSize;
}

} // namespace

QStringList FieldOverlay::StatusLines(const editor::EditorState& s) {
    if (!s.MapShown) return {};
    QString cell;
    // The check guards the indexing below, column first and then row.
    if (s.CursorCell.InField()) {
        const core::TCell& c = s.EditCells[size_t(s.CursorCell.x)][size_t(s.CursorCell.y)];
        cell = QString("%1, %2   ").arg(s.CursorCell.x).arg(s.CursorCell.y) +
               Layers(s, c.Ground, c.Builds, c.Cover, c.Sprite) +
               QString("   HT %1  LT %2  ST %3").arg(c.HT).arg(c.LT).arg(c.ST);
    }
    // The cell's text may be empty but keeps its entry, so the current tiles stay on the second
    // line.
    return {cell, "Current: " +
                      Layers(s, s.CurrentGround, s.CurrentBuilds, s.CurrentCover, s.CurrentSprite)};
}

QRect FieldOverlay::CellsRect(int x1, int y1, int x2, int y2) const {
    // Both corners are included and count from 1. With tiles of 32 pixels and zoom 1, columns 2 to
    // 3 run from pixel 32 to 95.
    const int t = s.TileSize;
    const double k = zoom;
    // Edges where the view's scaling puts the picture's pixels.
    auto at = [k](int v) { return int(v * k); };
    // Edges are scaled, not widths, so neighbouring cells meet without gaps: with tiles of 15 and
    // zoom 1.5, column 1 covers 0 to 21 and column 2 starts at 22. The -1 is there because a QRect
    // made of two points includes the second one.
    return QRect(QPoint(at((x1 - 1) * t), at(editor::TopStrip + (y1 - 1) * t)),
                 QPoint(at(x2 * t) - 1, at(editor::TopStrip + y2 * t) - 1));
}

void FieldOverlay::PaintSelection(QPainter& p) const {
    if (!s.MapShown) return;
    QRect cells;
    // A finished selection goes before a drag in progress.
    if (s.HasSelection) {
        const editor::Rect r = editor::SelectionRect(s);
        cells = CellsRect(r.x1, r.y1, r.x2, r.y2);
    } else if (s.Selecting) {
        // During a drag the pointer can be off the field, so both corners are brought back to its
        // nearest cell.
        auto clampX = [](int v) { return std::clamp(v, 1, core::FieldColumns); };
        auto clampY = [](int v) { return std::clamp(v, 1, core::FieldRows); };
        const int x1 = clampX(s.Corner1.x), y1 = clampY(s.Corner1.y);
        const int x2 = clampX(s.CursorCell.x), y2 = clampY(s.CursorCell.y);
        // A drag can go in any direction: from (5, 7) to (2, 9) the outline runs from (2, 7) to
        // (5, 9).
        cells = CellsRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    } else {
        return;
    }
    // Black under white dashes: seen on light and dark tiles alike.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(cells);
    QPen dashes(Qt::white, 1, Qt::DashLine);
    p.setPen(dashes);
    p.drawRect(cells);
    p.restore();
}

void FieldOverlay::PaintPastePreview(QPainter& p) const {
    if (!s.MapShown || s.BufferWidth <= 0 || s.BufferHeight <= 0 || !s.CursorCell.InField() ||
        s.Selecting || s.Painting)
        return;
    const int x1 = s.CursorCell.x, y1 = s.CursorCell.y;
    // The last column is included, hence the -1: a block 4 wide placed at column 3 ends at column
    // 6, or at the field's edge if that comes first.
    const QRect cells = CellsRect(x1, y1, std::min(x1 + s.BufferWidth - 1, int(core::FieldColumns)),
                                  std::min(y1 + s.BufferHeight - 1, int(core::FieldRows)));
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    // One pixel further in than the selection's outline, so both can be seen when they surround
    // the same cells.
    p.drawRect(cells.adjusted(1, 1, -1, -1));
    p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
    p.drawRect(cells.adjusted(1, 1, -1, -1));
    p.restore();
}

void FieldOverlay::PaintTags(QPainter& p) const {
    if (!s.MapShown) return;
    const int side = int(s.TileSize * zoom);
    // Three lines of digits need cells of 24 pixels or more on the screen.
    const bool numbers = side >= 24;
    QFont font("Liberation Sans");
    font.setPixelSize(std::max(side / 3, 1));
    p.save();
    p.setFont(font);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = s.EditCells[size_t(x)][size_t(y)];
            // Three zeros mean an untagged cell, which gets neither box nor mark.
            if (c.HT == 0 && c.LT == 0 && c.ST == 0) continue;
            const QRect r = CellsRect(x, y, x, y);
            if (numbers) {
                p.fillRect(r, QColor(0, 0, 0, 170));
                // Set anew for each cell, because the mark below switches the pen off.
                p.setPen(QColor(255, 216, 102));
                // Rounded down, so the three lines stay inside the cell: a height of 25 gives
                // lines of 8.
                const int line = r.height() / 3;
                const uint16_t values[] = {c.HT, c.LT, c.ST};
                for (int i = 0; i < 3; ++i)
                    p.drawText(QRect(r.left(), r.top() + i * line, r.width(), line),
                               Qt::AlignCenter, QString::number(values[i]));
            }
            // The mark: a yellow corner, seen at every zoom.
            const int corner = std::max(side / 3, 2);
            const QPoint tri[] = {r.topLeft(), r.topLeft() + QPoint(corner, 0),
                                  r.topLeft() + QPoint(0, corner)};
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 216, 0));
            p.drawPolygon(tri, 3);
        }
    // Links over the marks, from centre to centre.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(LinkColour, 1));
    for (const editor::FieldLink& l : editor::FieldLinks(s))
        p.drawLine(CellsRect(l.from.x, l.from.y, l.from.x, l.from.y).center(),
                   CellsRect(l.to.x, l.to.y, l.to.x, l.to.y).center());
    p.restore();
}

void FieldOverlay::PaintStatus(QPainter& p) const {
    const QStringList lines = StatusLines(s);
    if (lines.isEmpty() || !s.GroundImg) return;
    // Beside the current tiles' numbers, in the strip under the field.
    const int top = FieldBottom(s) + 1, strip = s.GroundImg->Height() - top;
    // The two lines would have less than 4 picture pixels each.
    if (strip < 8) return;
    // Half of the strip, up to 14: a strip of 20 gives lines of 10, one of 40 gives 14.
    const int line = std::min(strip / 2, 14);
    QFont font("Liberation Sans");
    // Qt needs a pixel size above 0, which a small zoom could otherwise round down to.
    font.setPixelSize(std::max(int((line - 1) * zoom), 1));
    p.save();
    p.setFont(font);
    p.setPen(QColor(200, 200, 200));
    // Positions are worked out in picture pixels and scaled last, so the text keeps its place
    // beside the picture at any zoom.
    const int left = int(200 * zoom), width = int((s.GroundImg->Width() - 200) * zoom);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(left, int((top + i * line) * zoom), width, int(line * zoom)),
                   Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    p.restore();
}

} // namespace quoxedit
