// Drawing of the field, worms, coins, key ring, status lines, title strip and message line.
// Each call notes what it draws, with the values drawn, in the step's record (engine/render.h
// paints it); outside a step it is painted at once.
#include "core/text.h"
#include "engine/game.h"
#include "engine/render.h"
#include "engine/rules.h"

#include <algorithm>
#include <array>
#include <memory>

namespace engine {

namespace {

bool FieldCell(int x, int y) {
    return core::InField(x, y);
}

// Checks nothing itself: callers must have made sure of a valid player, a cell in the field and
// Painting.
void DrawClearWormAt(GameState& g, int number, int x, int y, bool head) {
    const TPlayer& p = g.Players[size_t(number)];
    Emit(g, PaintClearWorm{number, x, y, g.Cells[size_t(x)][size_t(y)].Cover, head, p.DX, p.DY});
}

} // namespace

void DrawCell(GameState& g, int x, int y) {
    if (!Painting(g) || !FieldCell(x, y)) return;
    Emit(g, PaintCell{x, y, g.Cells[size_t(x)][size_t(y)]});
}

// Takes pixels, not cells: with 16-pixel tiles, cell (3, 2) is at (32, 16). u is the tile laid
// over t, 0 for none.
void DrawTileUnder(GameState& g, int px, int py, uint32_t t, uint32_t u) {
    if (!Painting(g)) return;
    Emit(g, PaintTileUnder{px, py, t, u});
}

void DrawTile(GameState& g, int px, int py, uint32_t t) {
    DrawTileUnder(g, px, py, t, 0);
}

void RedrawField(GameState& g) {
    // Mark is the redraw's scratch flag: every cell is drawn now, whatever paints it, so the
    // state does not depend on there being a picture.
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            g.Cells[size_t(x)][size_t(y)].Mark = 1;
    // Returning before the loop would leave Mark unset in a game without a picture, and
    // PlayDigest, which hashes Mark, would tell it from a painted one.
    if (!Painting(g)) return;
    // Kept for later, the field as it is now; painted now, the field itself.
    Emit(g, PaintField{g.Record ? std::make_shared<const core::CellGrid>(g.Cells) : nullptr});
    Emit(g, PaintRepaint{});
}

void DrawWormTileAt(GameState& g, int number, int x, int y) {
    if (!detail::ValidPlayer(number) || !FieldCell(x, y)) return;
    const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
    const int t = g.TileSize;
    // Clear worms are painted as a body piece here, without the head's mark; DrawSegment is what
    // marks a head.
    if (g.ClearWorms) {
        if (Painting(g)) DrawClearWormAt(g, number, x, y, false);
        return;
    }
    // A worm runs under bridges and tunnels drawn in the cover layer.
    DrawTileUnder(g, (x - 1) * t, (y - 1) * t, g.Players[size_t(number)].WormTile, c.Cover);
}

// The range check also guards the index into CoinSprites. A coin that found no room is at (0, 0),
// outside the field, and is not drawn.
void DrawCoin(GameState& g, int x, int y) {
    if (!FieldCell(x, y) || g.CoinNumber < 1 || g.CoinNumber > 9) return;
    const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
    const int t = g.TileSize;
    DrawTileUnder(g, (x - 1) * t, (y - 1) * t, g.CoinSprites[g.CoinNumber], c.Cover);
}

// Segment 1 is the head. Drawing it in the clear style also repaints segment 2, where the head's
// mark was a step ago.
void DrawSegment(GameState& g, int number, int i) {
    if (!detail::ValidPlayer(number) || i < 1 || i > MaxSegments) return;
    const TPlayer& worm = g.Players[size_t(number)];
    const TPos p = worm.Segments[size_t(i)];
    // If this fails while ClearWorms is set, the call at the end draws nothing either, as
    // DrawWormTileAt makes the same checks.
    if (g.ClearWorms && Painting(g) && FieldCell(p.x, p.y)) {
        const TPos head = worm.Segments[1];
        const bool onHead = p.x == head.x && p.y == head.y;
        // The body never covers the head's mark; a new head takes the mark off the old one.
        if (i > 1 && onHead) return;
        DrawClearWormAt(g, number, p.x, p.y, i == 1);
        const TPos neck = worm.Segments[2];
        // Segments may share a cell. A neck on the head's own cell is skipped, or its body piece
        // would cover the head just drawn.
        if (i == 1 && worm.Length >= 2 && FieldCell(neck.x, neck.y) &&
            (neck.x != head.x || neck.y != head.y))
            DrawClearWormAt(g, number, neck.x, neck.y, false);
        return;
    }
    DrawWormTileAt(g, number, p.x, p.y);
}

// Clears the cell's Occupant even when nothing is painted, since that is game state; the Segments
// entry itself stays.
void EraseSegment(GameState& g, int number, int i) {
    if (!detail::ValidPlayer(number) || i < 1 || i > MaxSegments) return;
    const TPos p = g.Players[size_t(number)].Segments[size_t(i)];
    if (!FieldCell(p.x, p.y)) return;
    DrawCell(g, p.x, p.y);
    g.Cells[p.x][p.y].Occupant = OccupantNone;
}

// DrawSegment ignores numbers outside 1..MaxSegments, so the range needs no clamping here.
void DrawSegments(GameState& g, int number, int from, int to) {
    for (int i = from; i <= to; ++i)
        DrawSegment(g, number, i);
}

// Paints one cell from its tiles, then copies that picture to the worm's other cells with the same
// three tiles. If segments 1 and 3 lie on grass and 2 on sand, 1 is drawn, 3 is copied from it,
// and 2 gets its own turn.
void EraseWorm(GameState& g, int number, int from, int to) {
    if (!detail::ValidPlayer(number)) return;
    from = std::max(from, 1);
    to = std::min(to, MaxSegments);
    const TPlayer& p = g.Players[size_t(number)];
    std::array<bool, MaxSegments + 1> handled{};
    for (int i = from; i <= to; ++i) {
        if (handled[size_t(i)]) continue;
        handled[size_t(i)] = true;
        EraseSegment(g, number, i);
        const TPos a = p.Segments[size_t(i)];
        const bool drawn = FieldCell(a.x, a.y);
        for (int j = from; j <= to; ++j) {
            if (handled[size_t(j)]) continue;
            const TPos b = p.Segments[size_t(j)];
            if (!FieldCell(b.x, b.y)) continue;
            core::TCell& cb = g.Cells[b.x][b.y];
            // Done for cells with different tiles too; those are still drawn when i reaches them.
            cb.Occupant = OccupantNone;
            // A segment outside the field left no picture to copy from.
            if (!drawn) continue;
            const core::TCell& ca = g.Cells[a.x][a.y];
            if (ca.Ground == cb.Ground && ca.Builds == cb.Builds && ca.Cover == cb.Cover) {
                if (Painting(g)) Emit(g, PaintCopyCell{a.x, a.y, b.x, b.y});
                // Set whether or not the copy was painted, so the loop runs the same way without a
                // picture.
                handled[size_t(j)] = true;
            }
        }
    }
}

void DrawStatus(GameState& g, int number) {
    if (!Painting(g) || !detail::ValidPlayer(number)) return;
    const TPlayer& p = g.Players[size_t(number)];
    // The status line takes the colour the worm is shown in, which for clear worms is not the
    // player's own.
    const uint32_t colour = g.ClearWorms ? ClearWormColours[number] : p.Colour;
    Emit(g, PaintStatus{number, p.StatusX, p.StatusY, p.Name, colour, p.Coins, p.Points, p.Lives});
}

// Level 3 of a sequence named Maze gives "level 3: Maze", or "level 3" without a name. Outside a
// sequence the map's path stands in for the number, unless TitleByName asks for the test play
// title.
std::string TitleText(const GameState& g) {
    if (!g.LevelSequence && g.TitleByName) return "test play: " + g.MapName;
    std::string text = "level ";
    text += g.LevelSequence ? core::IntToText(g.Level) : g.MapPath;
    if (!g.MapName.empty()) text += ": " + g.MapName;
    return text;
}

void DrawTitle(GameState& g) {
    if (!Painting(g)) return;
    Emit(g, PaintTitle{TitleText(g)});
}

void DrawKeyRing(GameState& g) {
    if (!Painting(g)) return;
    PaintKeyRing ring;
    // One tile for each kind held, however many keys of it there are. Kinds with none leave no
    // gap: counts 2, 0, 1 give two tiles.
    for (int k = 1; k <= KeyKinds; ++k)
        if (g.KeyRing[size_t(k)].Count > 0) ring.tiles.push_back(g.KeyRing[size_t(k)].Tile);
    Emit(g, std::move(ring));
}

// Replaces a message still showing and restarts its countdown. The fields are set without a
// picture too, as PlayDigest hashes them.
void ShowGameMessage(GameState& g, const std::string& text, uint32_t colour) {
    g.MessageSteps = 0;
    g.MessageFaded = 0;
    g.MessageShown = 1;
    g.MessageText = text;
    g.MessageColour = colour;
    if (Painting(g)) Emit(g, PaintMessage{text, colour, false});
}

void FadeGameMessage(GameState& g, uint32_t colour) {
    g.MessageShown = 1;
    if (Painting(g)) Emit(g, PaintMessage{g.MessageText, colour, true});
    // Black is the last stage of a message; the key ring is painted again after it.
    if (colour == Black) DrawKeyRing(g);
}

// Counts one step per call. On step 51 the text turns silver, and MessageFaded keeps steps 52 to
// 60 from repeating that; on step 61 it turns black and the message ends.
void MessageCountdown(GameState& g) {
    if (!g.MessageShown) return;
    g.MessageSteps += 1;
    if (g.MessageSteps > 50 && !g.MessageFaded) {
        FadeGameMessage(g, Silver);
        g.MessageFaded = 1;
    } else if (g.MessageSteps > 60) {
        FadeGameMessage(g, Black);
        // Must follow the call above, which sets MessageShown to 1; the other way round the
        // message would count down again.
        g.MessageShown = 0;
        g.MessageFaded = 0;
        g.MessageSteps = 0;
    }
}

} // namespace engine
