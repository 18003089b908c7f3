// The rules' state is a value: a copy of it plays on exactly as the game it was copied from.
#include "engine_fixture.h"

using namespace engine;
using enginetest::Game;

TEST(PlayState, ACopyPlaysOnLikeTheOriginal) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.Worm(2, 10, 20, 1, 0);
    t.Sprite(30, 10, sprites::ArrowDown);
    t.g.Trailers[1] =
        TTrailer{.X = 5, .Y = 30, .Active = 1, .Builds = t.key, .SecondX = 6, .SecondY = 30};
    SetUpTrailer(t.g, 1);
    t.g.TrailersPresent = 1;
    t.g.Random.Seed(42);
    PlaceCoin(t.g, 0);
    t.Steps(5);

    GameState copy;
    copy.Play() = t.g.Play();
    EXPECT_EQ(copy.Tiles, t.g.Tiles); // shared, not duplicated
    EXPECT_EQ(copy.surface, nullptr);
    for (int i = 0; i < 40; ++i) {
        OneGameStep(t.g);
        OneGameStep(copy);
    }
    EXPECT_TRUE(copy.Cells == t.g.Cells);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(copy.Players[size_t(k)].Segments, t.P(k).Segments) << k;
        EXPECT_EQ(copy.Players[size_t(k)].Points, t.P(k).Points) << k;
        EXPECT_EQ(copy.Players[size_t(k)].Lives, t.P(k).Lives) << k;
    }
    EXPECT_EQ(copy.Trailers[1].X, t.g.Trailers[1].X);
    EXPECT_EQ(copy.CoinX, t.g.CoinX);
    EXPECT_EQ(copy.Random.Next(), t.g.Random.Next());
}
