// Trailers: moving along their track, turning, stamping their sprite, catching worms, and
// stopping at the field's edge.
#include "engine_fixture.h"

using namespace engine;
using enginetest::Game;

namespace {
// Trailer n at (x, y) heading towards (x + dx, y + dy), as a map would set it up.
TTrailer& Trailer(Game& t, int n, int x, int y, int dx, int dy, int sprite = 0) {
    TTrailer& tr = t.g.Trailers[size_t(n)];
    tr.Active = 1;
    tr.X = x, tr.Y = y;
    tr.SecondX = x + dx, tr.SecondY = y + dy;
    tr.Sprite = sprite;
    tr.Builds = t.key;
    SetUpTrailer(t.g, n);
    t.g.TrailersPresent = 1;
    return tr;
}
} // namespace

TEST(Trailers, RunsTurnsAndRestoresTheCellsItLeaves) {
    Game t;
    TTrailer& tr = Trailer(t, 1, 5, 10, 1, 0);
    t.Sprite(7, 10, sprites::TrailerTrack, sprites::TrailerTurn, 1, 3); // turning point: down
    t.Sprite(6, 10, sprites::Reverser);
    t.Steps(1);
    EXPECT_EQ(tr.X, 6);
    EXPECT_EQ(t.C(6, 10).Builds, t.key);
    EXPECT_EQ(t.C(6, 10).Sprite, sprites::Reverser); // no sprite of its own: the cell keeps its own
    t.Steps(3);
    EXPECT_EQ(tr.X, 7);
    EXPECT_EQ(tr.Y, 12);
    EXPECT_EQ(t.C(6, 10).Builds, 0);
    EXPECT_EQ(t.C(7, 10).Sprite, sprites::TrailerTrack);
    EXPECT_EQ(t.C(7, 10).ST, 3);
    EXPECT_EQ(t.surface.GetPixel(6 * 13, 17 + 11 * 13), t.g.Tiles->Tiles[t.key].Pixels[0]);
}

TEST(Trailers, WithoutSpriteCatchesAWormOnTheCellItLeaves) {
    Game t;
    t.Worm(1, 7, 10, 0, -1);
    t.Sprite(7, 9, sprites::Stop); // the worm stays put
    Trailer(t, 1, 5, 10, 1, 0);
    t.Steps(2);
    EXPECT_EQ(t.P(1).Lives, 3); // the trailer came onto the worm: unharmed yet
    t.Steps(1);
    EXPECT_EQ(t.P(1).Lives, 2);
}

TEST(Trailers, StopTrailerBlocksWhileItIsThere) {
    Game t;
    t.Worm(1, 10, 13, 0, -1, 1);
    TTrailer& tr = Trailer(t, 1, 10, 10, 0, 1, sprites::Stop);
    t.Steps(1); // worm to (10, 12); trailer onto (10, 11)
    EXPECT_EQ(t.C(10, 11).Sprite, sprites::Stop);
    tr.DY = 0; // hold it there
    t.Steps(1);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{10, 12}));
    tr.DX = 1;
    t.Steps(2);
    EXPECT_EQ(t.C(10, 11).Sprite, sprites::Plain);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{10, 11})); // passable again
}

TEST(Trailers, StopsAtTheFieldEdge) {
    Game t;
    TTrailer& tr = Trailer(t, 2, 59, 41, 1, 0);
    t.Steps(5);
    EXPECT_EQ(tr.X, 61);
    EXPECT_EQ(t.C(61, 41).Builds, t.key);
    EXPECT_EQ(t.C(62, 41), core::TCell{});
}
