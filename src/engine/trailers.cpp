// Trailers: objects of the map that run along a track of sprite 33 cells, stamping their look
// and an optional special sprite onto the cell they occupy.
#include "core/sprites.h"
#include "core/text.h"
#include "engine/game.h"
#include "engine/rules.h"

namespace engine {

namespace {

void SaveCell(TTrailer& t, const core::TCell& c) {
    t.SavedSprite = c.Sprite;
    t.SavedHT = c.HT;
    t.SavedLT = c.LT;
    t.SavedST = c.ST;
    t.SavedBuilds = c.Builds;
    t.SavedCover = c.Cover;
}

} // namespace

void SetUpTrailer(GameState& g, int n) {
    if (n < 1 || n > MaxTrailers) return;
    TTrailer& t = g.Trailers[size_t(n)];
    t.Number = n;
    t.DX = core::SignOf(t.SecondX - t.X);
    t.DY = core::SignOf(t.SecondY - t.Y);
    if (core::InField(t.X, t.Y)) SaveCell(t, g.Cells[size_t(t.X)][size_t(t.Y)]);
}

void StampTrailer(GameState& g, TTrailer& t) {
    if (!core::InField(t.X, t.Y)) return;
    core::TCell& c = g.Cells[size_t(t.X)][size_t(t.Y)];
    SaveCell(t, c);
    c.HT = uint16_t(t.HT);
    c.LT = uint16_t(t.LT);
    c.ST = uint16_t(t.ST);
    if (t.Sprite != core::sprites::Plain) c.Sprite = uint16_t(t.Sprite);
    if (t.Builds != 0) c.Builds = t.Builds;
    if (t.Cover != 0) c.Cover = t.Cover;
    DrawCell(g, t.X, t.Y);
}

void UnstampTrailer(GameState& g, TTrailer& t) {
    if (!core::InField(t.X, t.Y)) return;
    core::TCell& c = g.Cells[size_t(t.X)][size_t(t.Y)];
    c.Sprite = uint16_t(t.SavedSprite);
    c.HT = uint16_t(t.SavedHT);
    c.LT = uint16_t(t.SavedLT);
    c.ST = uint16_t(t.SavedST);
    c.Builds = uint16_t(t.SavedBuilds);
    c.Cover = uint16_t(t.SavedCover);
    DrawCell(g, t.X, t.Y);
}

void MoveTrailer(GameState& g, TTrailer& t) {
    if (!core::InField(t.X, t.Y)) return;
    UnstampTrailer(g, t);
    const core::TCell& c = g.Cells[size_t(t.X)][size_t(t.Y)];
    const int o = c.Occupant;
    if ((o >= 1 && o <= MaxPlayers) || (o >= 11 && o <= 10 + MaxPlayers)) {
        const int worm = o > 10 ? o - 10 : o;
        DrawWormTileAt(g, worm, t.X, t.Y);
        if (t.Sprite == core::sprites::Plain)
            g.Players[size_t(worm)].Dead = 1; // caught by the trailer
    } else if (o == OccupantCoin) {
        DrawCoin(g, t.X, t.Y);
    }
    if (c.Sprite == core::sprites::TrailerTrack && c.LT == t.Number &&
        c.HT == core::sprites::TrailerTurn) {
        detail::TurnByCode(c.ST, t.DX, t.DY);
    }
    // At the field's edge the trailer stops and stays on its last cell.
    if (core::InField(t.X + t.DX, t.Y + t.DY)) {
        t.X += t.DX;
        t.Y += t.DY;
    }
    StampTrailer(g, t);
}

} // namespace engine
