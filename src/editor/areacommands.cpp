// The Specials menu and the tag editor's buttons.
#include "core/mapfile.h"
#include "core/sprites.h"
#include "core/text.h"
#include "editor/internal.h"

#include <algorithm>
#include <cmath>

namespace editor {

using detail::Cell;

namespace {

// Carries out bulk edits of the field, writes tag numbers into selected cells, and answers
// questions about tags and links. Commands that change cells share one shape: leave early when
// there is nothing to work on, change EditCells between BeginStep and EndStep so that undo takes
// it as one step, then refresh the modified mark. The tag commands pass values through TagHT,
// TagLT and TagST, which SelectCell loads from a cell and TagSet or TagMul write back. The
// searches and the map check only read the state.
std::string TileName(const EditorState& s, uint16_t tile) {
    const core::TTile* t = s.Tiles->Get(tile);
    return t ? t->Name : NoTileName;
}

// Change and Circle work on the last selection's corners, shown or not.
bool SelectionMade(const EditorState& s) {
    return s.Corner1.InField() && s.Corner2.InField();
}

// HT, LT and ST stay as they are, unlike in Clear, so a changed cell keeps its tags.
void SetLook(EditorState& s, core::TCell& c) {
    c.Ground = s.CurrentGround;
    c.Builds = s.CurrentBuilds;
    c.Cover = s.CurrentCover;
    c.Sprite = s.CurrentSprite;
}

// Cell (x, y) must already hold its new look and is drawn first, because its picture is the one
// copied to the identical cells.
void DrawLikeAll(EditorState& s, int x, int y) {
    DrawEditCell(s, x, y);
    ClearMarks(s, 1, 1, core::FieldColumns, core::FieldRows);
    CopyIdenticalCells(s, x, y, 1, 1, core::FieldColumns, core::FieldRows);
}

} // namespace

void Border(EditorState& s) {
    if (!s.MapShown) return;
    detail::BeginStep(s);
    // By name, as the frame of New is made: a name two tiles share gives the later tile.
    SetFrameCells(s, TileName(s, s.CurrentGround), TileName(s, s.CurrentBuilds),
                  TileName(s, s.CurrentCover), 1, 1, core::FieldColumns, core::FieldRows);
    RedrawEditField(s);
    detail::EndStep(s);
    ShowModified(s);
}

void Change(EditorState& s) {
    if (!s.MapShown || !SelectionMade(s)) return;
    const Rect r = SelectionRect(s);
    // A copy, not a reference: the loop also changes this cell, and later cells must still be
    // compared with the old look.
    const core::TCell tpl = Cell(s, r.x1, r.y1);
    detail::BeginStep(s);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell& c = Cell(s, x, y);
            if (detail::SameLook(c, tpl)) SetLook(s, c);
        }
    DrawLikeAll(s, r.x1, r.y1);
    detail::EndStep(s);
    ShowModified(s);
}

void Circle(EditorState& s) {
    if (!s.MapShown || !SelectionMade(s)) return;
    const Rect r = SelectionRect(s);
    const double dx = r.x2 - r.x1, dy = r.y2 - r.y1;
    // The centre is the rectangle's top-left corner, whichever way the selection was dragged, and
    // the radius is its diagonal. Corners (5,5) and (8,9) give dx 3, dy 4 and radius 5.
    const long radius = std::lround(std::sqrt(dx * dx + dy * dy));
    detail::BeginStep(s);
    int lastX = 0, lastY = 0;
    // Steps of 0.01 radian up to 6.28, just short of a full turn. Each moves radius * 0.01 cells,
    // which is less than one cell for a radius below 100.
    for (int i = 1; i <= 628; ++i) {
        const double t = i * 0.01;
        const int x = int(std::lround(double(radius) * std::cos(t) + r.x1));
        const int y = int(std::lround(double(radius) * std::sin(t) + r.y1));
        if (!core::InField(x, y) || (x == lastX && y == lastY)) continue;
        SetLook(s, Cell(s, x, y));
        lastX = x;
        lastY = y;
    }
    // Field columns start at 1, so 0 means that no point of the circle fell inside the field.
    if (lastX != 0) DrawLikeAll(s, lastX, lastY);
    detail::EndStep(s);
    ShowModified(s);
}

void EraseUnusedTags(EditorState& s) {
    if (!s.MapShown) return;
    detail::BeginStep(s);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell& c = Cell(s, x, y);
            // A sprite number beyond the loaded ones counts as no sprite here; the number itself
            // stays in the cell.
            if (c.Sprite == core::sprites::Plain || c.Sprite > s.Sprites->SpriteCount)
                c.HT = c.LT = c.ST = 0;
        }
    detail::EndStep(s);
    ShowModified(s);
}

int FirstFreeLT(const EditorState& s) {
    int b = 0;
    // Scans again until a pass finds nothing, since the next number may sit in a cell already
    // passed. If LT 2 comes before LT 1 in scan order, the first pass reaches 1, the second 2, the
    // third nothing, and the result is 3.
    for (bool moved = true; moved;) {
        moved = false;
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y) {
                const core::TCell& c = Cell(s, x, y);
                if (c.Sprite != core::sprites::Plain && c.LT == b + 1) {
                    b = c.LT;
                    moved = true;
                }
            }
    }
    return b + 1;
}

std::string FindFirstFreeLT(const EditorState& s) {
    return "first free LT tagnumber is " + core::IntToText(FirstFreeLT(s));
}

void SetTagValues(EditorState& s, int ht, int lt, int st) {
    s.TagHT = std::clamp(ht, 0, TagLimit);
    s.TagLT = std::clamp(lt, 0, TagLimit);
    s.TagST = std::clamp(st, 0, TagLimit);
}

void TagSet(EditorState& s) {
    if (!s.HasSelection || !s.Corner1.InField()) return;
    detail::BeginStep(s);
    // Corner1 is where the drag began, not necessarily the top-left cell; the rest of the
    // selection is left alone.
    core::TCell& c = Cell(s, s.Corner1.x, s.Corner1.y);
    c.HT = uint16_t(s.TagHT);
    c.LT = uint16_t(s.TagLT);
    c.ST = uint16_t(s.TagST);
    detail::EndStep(s);
    ShowModified(s);
}

void TagMul(EditorState& s) {
    if (!s.HasSelection) return;
    const Rect r = SelectionRect(s);
    detail::BeginStep(s);
    for (int x = r.x1; x <= r.x2; ++x)
        for (int y = r.y1; y <= r.y2; ++y) {
            core::TCell& c = Cell(s, x, y);
            // In this command 999 means "leave this tag as it is" for each of the three, while
            // TagSet writes 999 like any other value.
            if (s.TagHT != TagLimit) c.HT = uint16_t(s.TagHT);
            if (s.TagLT != TagLimit) c.LT = uint16_t(s.TagLT);
            if (s.TagST != TagLimit) c.ST = uint16_t(s.TagST);
        }
    detail::EndStep(s);
    ShowModified(s);
}

std::vector<core::MapFinding> CheckFindings(const EditorState& s) {
    // The map as it would be saved and then read, as `quoxtool check` sees a file; but tags of
    // cells without a sprite, which a save drops, are shown too: the author may have meant them.
    auto saved = std::make_unique<core::CellGrid>();
    std::string name;
    core::ReadMapText(core::MapText(s.EditCells, *s.Tiles, s.MapName), *s.Tiles, *saved, name,
                      core::MapReader::Game);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = Cell(s, x, y);
            core::TCell& read = (*saved)[size_t(x)][size_t(y)];
            if (c.Sprite == core::sprites::Plain) {
                read.HT = c.HT;
                read.LT = c.LT;
                read.ST = c.ST;
            }
        }
    return core::CheckMap(*saved, *s.Tiles);
}

std::vector<FieldLink> FieldLinks(const EditorState& s) {
    namespace sp = core::sprites;
    std::vector<CellPos> all;
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            if (Cell(s, x, y).Sprite != sp::Plain) all.push_back({int8_t(x), int8_t(y)});
    // The relation has a direction: a acts on b. A lock answers to two tags: a switch with LT 7
    // reaches locks with LT 7, a key with LT 2 reaches locks with HT 2. A teleport with HT 0 links
    // to nothing.
    auto acts = [&](const core::TCell& a, const core::TCell& b) {
        if (sp::IsSwitch(a.Sprite))
            return (sp::IsSwitched(b.Sprite) || b.Sprite == sp::Lock ||
                    b.Sprite == sp::ConverterParams) &&
                   b.LT == a.LT;
        if (a.Sprite == sp::Key) return b.Sprite == sp::Lock && b.HT == a.LT;
        if (a.Sprite == sp::Teleport && a.HT != 0)
            return sp::IsTeleportEnd(b.Sprite) && b.LT == a.HT;
        return false;
    };
    std::vector<FieldLink> links;
    for (const CellPos& a : all)
        for (const CellPos& b : all)
            if (!(a == b) && acts(Cell(s, a.x, a.y), Cell(s, b.x, b.y))) links.push_back({a, b});
    return links;
}

void SelectCell(EditorState& s, int x, int y) {
    if (!s.MapShown || !core::InField(x, y)) return;
    if (s.HasSelection) {
        DrawEditCell(s, s.Corner1.x, s.Corner1.y);
        DrawEditCell(s, s.Corner2.x, s.Corner2.y);
    }
    // Ends a drag in progress, or the next MouseUp would move Corner2 to the cursor cell.
    s.Selecting = false;
    // TagCorner equal to Corner1 tells MouseMove that the tags are already loaded, so moving the
    // pointer does not overwrite values edited since.
    s.Corner1 = s.Corner2 = s.TagCorner = {int8_t(x), int8_t(y)};
    s.HasSelection = true;
    const core::TCell& c = Cell(s, x, y);
    SetTagValues(s, c.HT, c.LT, c.ST);
    DrawCellFrame(s, x, y);
    if (s.GroundImg) s.GroundImg->Repaint();
}

} // namespace editor
