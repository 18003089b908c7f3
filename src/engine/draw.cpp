// Drawing of the field, worms, coins, key ring, status lines, title strip and message line.
// Everything is painted straight onto the surface; nothing is kept besides the surface itself.
#include "core/text.h"
#include "engine/fielddraw.h"
#include "engine/game.h"
#include "engine/rules.h"

#include <algorithm>
#include <array>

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

bool FieldCell(int x, int y) {
    return core::InField(x, y);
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
    if (g.TileSize != TileSide) g.TilesAsDrawn = engine::ScaledTiles(*g.Tiles, g.TileSize);
    g.TilesScaled = 1;
}

void DrawCell(GameState& g, int x, int y) {
    if (!g.surface || !FieldCell(x, y)) return;
    const int t = g.TileSize;
    DrawCellLayers(*g.surface, Drawn(g), g.Cells[size_t(x)][size_t(y)], CellLeft(x, t),
                   CellTop(y, t), t);
}

void DrawTileUnder(GameState& g, int px, int py, uint32_t t, uint32_t u) {
    const core::TileTable& tiles = Drawn(g);
    const core::TTile* tile = tiles.Get(t);
    if (!g.surface || !tile) return;
    const core::TTile& under = TileOrBlank(tiles, u);
    const int size = g.TileSize;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
            const size_t k = size_t(i * TileSide + j);
            const uint32_t colour = tile->Pixels[k];
            if (colour == core::TransparentColour) continue;
            if (under.Pixels[k] != core::TransparentColour) continue;
            g.surface->SetPixel(px + i, py + TitleHeight + j, colour);
        }
}

void DrawTile(GameState& g, int px, int py, uint32_t t) {
    DrawTileUnder(g, px, py, t, 0);
}

void RedrawField(GameState& g) {
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            g.Cells[size_t(x)][size_t(y)].Mark = 0;
    if (!g.surface) return;
    DrawField(*g.surface, Drawn(g), g.Cells, g.TileSize);
    // Mark is the redraw's scratch flag: every cell has now been drawn.
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            g.Cells[size_t(x)][size_t(y)].Mark = 1;
    g.surface->Repaint();
}

void DrawWormTileAt(GameState& g, int number, int x, int y) {
    if (!detail::ValidPlayer(number) || !FieldCell(x, y)) return;
    const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
    const int t = g.TileSize;
    // A worm runs under bridges and tunnels drawn in the cover layer.
    DrawTileUnder(g, (x - 1) * t, (y - 1) * t, g.Players[size_t(number)].WormTile, c.Cover);
}

void DrawCoin(GameState& g, int x, int y) {
    if (!FieldCell(x, y) || g.CoinNumber < 1 || g.CoinNumber > 9) return;
    const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
    const int t = g.TileSize;
    DrawTileUnder(g, (x - 1) * t, (y - 1) * t, g.CoinSprites[g.CoinNumber], c.Cover);
}

void DrawSegment(GameState& g, int number, int i) {
    if (!detail::ValidPlayer(number) || i < 1 || i > MaxSegments) return;
    const TPos p = g.Players[size_t(number)].Segments[size_t(i)];
    DrawWormTileAt(g, number, p.x, p.y);
}

void EraseSegment(GameState& g, int number, int i) {
    if (!detail::ValidPlayer(number) || i < 1 || i > MaxSegments) return;
    const TPos p = g.Players[size_t(number)].Segments[size_t(i)];
    if (!FieldCell(p.x, p.y)) return;
    DrawCell(g, p.x, p.y);
    g.Cells[p.x][p.y].Occupant = OccupantNone;
}

void DrawSegments(GameState& g, int number, int from, int to) {
    for (int i = from; i <= to; ++i)
        DrawSegment(g, number, i);
}

void EraseWorm(GameState& g, int number, int from, int to) {
    if (!detail::ValidPlayer(number)) return;
    from = std::max(from, 1);
    to = std::min(to, MaxSegments);
    const TPlayer& p = g.Players[size_t(number)];
    std::array<bool, MaxSegments + 1> handled{};
    const int t = g.TileSize;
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
            cb.Occupant = OccupantNone;
            if (!drawn) continue;
            const core::TCell& ca = g.Cells[a.x][a.y];
            if (ca.Ground == cb.Ground && ca.Builds == cb.Builds && ca.Cover == cb.Cover) {
                if (g.surface)
                    g.surface->CopyRect((a.x - 1) * t, (a.y - 1) * t + TitleHeight, t, t,
                                        (b.x - 1) * t, (b.y - 1) * t + TitleHeight);
                handled[size_t(j)] = true;
            }
        }
    }
}

void DrawStatus(GameState& g, int number) {
    if (!g.surface || !detail::ValidPlayer(number)) return;
    const TPlayer& p = g.Players[size_t(number)];
    const int y0 = TitleHeight + core::FieldRows * g.TileSize + p.StatusY;
    const int x0 = p.StatusX;
    Surface& s = *g.surface;
    s.Line(x0 - 2, y0 + 7, x0 + 300, y0 + 7, StatusLineGrey);
    const Font f = MessageFont(true);
    s.Text(x0, y0, p.Name, f, p.Colour);
    s.Text(x0 + 142, y0, "c:" + core::IntToText(p.Coins), f, p.Colour);
    s.Text(x0 + 180, y0, "pts:" + core::IntToText(p.Points), f, p.Colour);
    s.Text(x0 + 270, y0, "liv:" + core::IntToText(p.Lives), f, p.Colour);
}

std::string TitleText(const GameState& g) {
    if (!g.LevelSequence && g.TitleByName) return "test play: " + g.MapName;
    std::string text = "level ";
    text += g.LevelSequence ? core::IntToText(g.Level) : g.MapPath;
    if (!g.MapName.empty()) text += ": " + g.MapName;
    return text;
}

void DrawTitle(GameState& g) {
    if (!g.surface) return;
    Surface& s = *g.surface;
    s.FillRect(0, 0, s.Width(), s.Height(), Black);
    DrawTitleStrip(s, TitleText(g));
}

void DrawKeyRing(GameState& g) {
    if (!g.surface) return;
    Surface& s = *g.surface;
    const int w = s.Width();
    const int left = s.TextWidth("QUOXEL", TitleFont()) / 2 + w / 2 + 2;
    s.FillRect(left, 0, left + w, TitleHeight, Black);
    int x = w;
    for (int k = 1; k <= KeyKinds; ++k) {
        if (g.KeyRing[size_t(k)].Count <= 0) continue;
        x -= g.TileSize + 2;
        DrawTile(g, x, -16, uint32_t(g.KeyRing[size_t(k)].Tile));
    }
}

void ShowGameMessage(GameState& g, const std::string& text, uint32_t colour) {
    g.MessageSteps = 0;
    g.MessageFaded = 0;
    g.MessageShown = 1;
    g.MessageText = text;
    if (!g.surface) return;
    const Font f = MessageFont(true);
    g.surface->Text(g.surface->Width() - g.surface->TextWidth(text, f), 1, text, f, colour);
}

void FadeGameMessage(GameState& g, uint32_t colour) {
    g.MessageShown = 1;
    if (g.surface) {
        Surface& s = *g.surface;
        const Font bold = MessageFont(true);
        const Font normal = MessageFont(false);
        s.Text(s.Width() - s.TextWidth(g.MessageText, bold), 1, g.MessageText, bold, Black);
        s.Text(s.Width() - s.TextWidth(g.MessageText, normal), 1, g.MessageText, normal, colour);
    }
    if (colour == Black) DrawKeyRing(g);
}

void MessageCountdown(GameState& g) {
    if (!g.MessageShown) return;
    g.MessageSteps += 1;
    if (g.MessageSteps > 50 && !g.MessageFaded) {
        FadeGameMessage(g, Silver);
        g.MessageFaded = 1;
    } else if (g.MessageSteps > 60) {
        FadeGameMessage(g, Black);
        g.MessageShown = 0;
        g.MessageFaded = 0;
        g.MessageSteps = 0;
    }
}

} // namespace engine
