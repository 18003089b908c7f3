// The renderer: a step's record painted onto the surface, exactly as the drawing calls would
// have painted it at once, and the record's sounds, windows and level load carried out.
#include "engine/render.h"

#include "core/error.h"
#include "core/sounds.h"
#include "core/text.h"
#include "engine/fielddraw.h"
#include "engine/game.h"
#include "engine/rules.h"
#include "engine/shell.h"
#include "engine/surface.h"

#include <array>
#include <cstdlib>
#include <type_traits>

namespace engine {

namespace {

constexpr int TileSide = core::TileSide;

Font MessageFont(bool bold) {
    Font f;
    f.bold = bold;
    return f;
}

Font TitleFont() {
    Font f;
    f.fixedPitch = true;
    return f;
}

// The pictures as drawn: scaled to TileSize once ScaleTiles has run.
const core::TileTable& Drawn(const GameState& g) {
    return g.TilesAsDrawn ? *g.TilesAsDrawn : *g.Tiles;
}

// Tile record 0 is transparent throughout, so a missing layer reads as see-through.
const core::TTile& TileOrBlank(const core::TileTable& tiles, uint32_t number) {
    const core::TTile* t = tiles.Get(number);
    return t ? *t : tiles.Tiles[0];
}

void TileUnder(GameState& g, Surface& s, int px, int py, uint32_t t, uint32_t u) {
    const core::TileTable& tiles = Drawn(g);
    const core::TTile* tile = tiles.Get(t);
    if (!tile) return;
    const core::TTile& under = TileOrBlank(tiles, u);
    const int size = g.TileSize;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
            const size_t k = size_t(i * TileSide + j);
            const uint32_t colour = tile->Pixels[k];
            if (colour == core::TransparentColour) continue;
            if (under.Pixels[k] != core::TransparentColour) continue;
            s.SetPixel(px + i, py + TitleHeight + j, colour);
        }
}

void Paint(GameState& g, Surface& s, const PaintCell& e) {
    const int t = g.TileSize;
    DrawCellLayers(s, Drawn(g), e.cell, CellLeft(e.x, t), CellTop(e.y, t), t);
}

void Paint(GameState& g, Surface& s, const PaintTileUnder& e) {
    TileUnder(g, s, e.px, e.py, e.tile, e.under);
}

void Paint(GameState& g, Surface& s, const PaintCopyCell& e) {
    const int t = g.TileSize;
    s.CopyRect((e.fromX - 1) * t, (e.fromY - 1) * t + TitleHeight, t, t, (e.toX - 1) * t,
               (e.toY - 1) * t + TitleHeight);
}

// Whether pixel (i, j) of a cell of `size` belongs to the head's mark: a wedge in the middle
// of the cell pointing along (dx, dy).
bool InHeadMark(int i, int j, int size, int dx, int dy) {
    // u runs from the back of the cell to its front, v across it.
    int u = i, v = j;
    if (dx < 0) u = size - 1 - i;
    if (dy != 0) {
        u = dy > 0 ? j : size - 1 - j;
        v = i;
    }
    const int back = size / 4, front = size - 1 - size / 4;
    if (u < back || u > front) return false;
    const int half = (front - u) / 2; // widest at the back, a point at the front
    return std::abs(2 * v - (size - 1)) <= 2 * half + 1;
}

void Paint(GameState& g, Surface& s, const PaintClearWorm& e) {
    const core::TTile& cover = TileOrBlank(Drawn(g), e.cover);
    const int t = g.TileSize, px = (e.x - 1) * t, py = (e.y - 1) * t;
    for (int i = 0; i < t; ++i)
        for (int j = 0; j < t; ++j) {
            // Under bridges and tunnels as the worm's tile would be.
            if (cover.Pixels[size_t(i * core::TileSide + j)] != core::TransparentColour) continue;
            const bool edge = i == 0 || j == 0 || i == t - 1 || j == t - 1;
            const bool mark = e.head && InHeadMark(i, j, t, e.dx, e.dy);
            s.SetPixel(px + i, py + TitleHeight + j,
                       edge || mark ? ClearWormOutline : ClearWormColours[e.number]);
        }
}

// "c:" begins 142 pixels right of the name: a few pixels stay free between them.
constexpr int StatusNameWidth = 138;

// The longest start of `text` at most `width` pixels wide.
std::string ClippedTo(const Surface& s, const std::string& text, const Font& f, int width) {
    if (s.TextWidth(text, f) <= width) return text;
    size_t fits = 0, tooWide = text.size();
    while (tooWide - fits > 1) {
        const size_t mid = (fits + tooWide) / 2;
        (s.TextWidth(text.substr(0, mid), f) <= width ? fits : tooWide) = mid;
    }
    return text.substr(0, fits);
}

void Paint(GameState& g, Surface& s, const PaintStatus& e) {
    if (e.number >= 1 && e.number <= MaxPlayers) g.StatusDrawn[size_t(e.number)] = 1;
    const int y0 = TitleHeight + core::FieldRows * g.TileSize + e.y;
    const int x0 = e.x;
    s.Line(x0 - 2, y0 + 7, x0 + 300, y0 + 7, StatusLineGrey);
    const Font f = MessageFont(true);
    // A long name (the settings file keeps any length) stops short of "c:".
    s.Text(x0, y0, ClippedTo(s, e.name, f, StatusNameWidth), f, e.colour);
    s.Text(x0 + 142, y0, "c:" + core::IntToText(e.coins), f, e.colour);
    s.Text(x0 + 180, y0, "pts:" + core::IntToText(e.points), f, e.colour);
    s.Text(x0 + 270, y0, "liv:" + core::IntToText(e.lives), f, e.colour);
}

void Paint(GameState& g, Surface& s, const PaintTitle& e) {
    g.StatusDrawn.fill(0);
    s.FillRect(0, 0, s.Width(), s.Height(), Black);
    DrawTitleStrip(s, e.text);
}

void Paint(GameState& g, Surface& s, const PaintField& e) {
    DrawField(s, Drawn(g), e.cells ? *e.cells : g.Cells, g.TileSize);
}

void Paint(GameState& g, Surface& s, const PaintKeyRing& e) {
    const int w = s.Width();
    const int left = s.TextWidth("QUOXEL", TitleFont()) / 2 + w / 2 + 2;
    s.FillRect(left, 0, left + w, TitleHeight, Black);
    int x = w;
    for (int32_t tile : e.tiles) {
        x -= g.TileSize + 2;
        TileUnder(g, s, x, -16, uint32_t(tile), 0);
    }
}

void Paint(GameState&, Surface& s, const PaintMessage& e) {
    const Font bold = MessageFont(true);
    if (!e.fade) {
        s.Text(s.Width() - s.TextWidth(e.text, bold), 1, e.text, bold, e.colour);
        return;
    }
    const Font normal = MessageFont(false);
    s.Text(s.Width() - s.TextWidth(e.text, bold), 1, e.text, bold, Black);
    s.Text(s.Width() - s.TextWidth(e.text, normal), 1, e.text, normal, e.colour);
}

void Paint(GameState&, Surface& s, const PaintRepaint&) {
    s.Repaint();
}

void Paint(GameState&, Surface& s, const PaintFlip&) {
    s.Flip();
}

} // namespace

void ScaleTiles(GameState& g) {
    if (g.TilesScaled || !g.surface) return;
    const int w = g.surface->Width();
    const int h = g.surface->Height();
    g.FieldWidth = w;
    g.FieldHeight = h - TitleHeight - StatusHeight;
    g.TileSize = uint16_t(TileSizeFor(w, h));
    // The catalogue's own pictures stay as loaded: the rules and other views share them.
    if (g.TileSize != core::TileSide) g.TilesAsDrawn = engine::ScaledTiles(*g.Tiles, g.TileSize);
    g.TilesScaled = 1;
}

void CarryOut(GameState& g, const StepEvent& event) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, PlaySoundEvent>) {
                if (g.shell) g.shell->PlaySound(e.n);
            } else if constexpr (std::is_same_v<E, ShowWindow>) {
                if (g.shell) g.shell->ShowInfo(e.message);
            } else if constexpr (std::is_same_v<E, ShowQuitWindow>) {
                if (g.shell) g.shell->ShowQuitConfirmation();
            } else if constexpr (std::is_same_v<E, StepIntervalEvent>) {
                if (g.shell) g.shell->SetStepInterval(e.milliseconds);
            } else if constexpr (std::is_same_v<E, PasswordEntryEvent>) {
                if (g.shell) g.shell->SetPasswordEntry(e.text);
            } else if constexpr (std::is_same_v<E, LoadLevelRequest>) {
                LoadLevel(g, e.level, true);
                CoinLife(g, e.player);
            } else {
                if (g.surface) Paint(g, *g.surface, e);
                if constexpr (std::is_same_v<E, PaintMessage>)
                    if (g.shell) g.shell->MessageLine(e.text, e.colour);
            }
        },
        event);
}

void RedrawAll(GameState& g) {
    if (!g.surface) return;
    ScaleTiles(g);
    Surface& s = *g.surface;
    StepRecord* kept = g.Record;
    g.Record = nullptr;
    const std::array<uint8_t, MaxPlayers + 1> statuses = g.StatusDrawn;
    // Painted at once, as the game paints a level it begins: title, field, coin, worms.
    DrawTitle(g);
    Paint(g, s, PaintField{});
    if (g.CoinX >= 1) DrawCoin(g, g.CoinX, g.CoinY);
    for (int k = 1; k <= MaxPlayers; ++k) {
        const TPlayer& p = g.Players[size_t(k)];
        if (p.Alive) DrawSegments(g, k, 1, p.Length);
    }
    for (int k = 1; k <= MaxPlayers; ++k)
        if (g.Players[size_t(k)].Alive || statuses[size_t(k)]) DrawStatus(g, k);
    DrawKeyRing(g);
    if (g.MessageShown) {
        if (g.MessageFaded)
            Paint(g, s, PaintMessage{g.MessageText, Silver, true});
        else
            Paint(g, s, PaintMessage{g.MessageText, g.MessageColour, false});
    }
    g.Record = kept;
    s.Repaint();
}

void CarryOut(GameState& g, StepRecord& record) {
    // Carried out with no record kept: what a level load draws is painted at once.
    StepRecord* kept = g.Record;
    g.Record = nullptr;
    std::vector<StepEvent> events;
    events.swap(record.events);
    try {
        for (const StepEvent& e : events)
            CarryOut(g, e);
    } catch (...) {
        g.Record = kept;
        throw;
    }
    g.Record = kept;
}

void Emit(GameState& g, StepEvent e) {
    if (g.Record)
        g.Record->events.push_back(std::move(e));
    else
        CarryOut(g, e);
}

} // namespace engine
