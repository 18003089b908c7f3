// Drawing: the screen geometry, tile scaling, cell layering, the whole-field redraw, worms under
// covers, the key ring, the status lines and the message line's countdown.
#include "engine_fixture.h"

#include "engine/fielddraw.h"

using namespace engine;
using enginetest::Game;

namespace {
constexpr uint32_t T = core::TransparentColour;

// A tile whose left half (columns 1..6) is see-through.
uint16_t HalfTile(Game& t, const std::string& name, uint32_t colour) {
    const uint16_t n = t.Tile(name, colour);
    // Pixels are stored column by column, 13 to a column, so the first 6 x 13 = 78 entries are
    // columns 1 to 6.
    for (int i = 0; i < 6 * 13; ++i)
        t.g.Tiles->Tiles[n].Pixels[size_t(i)] = T;
    return n;
}
} // namespace

// The tile size fits 61 columns into the width and 41 rows into the height less 62, rounded down
// but at least 1: for 640 x 480, 640 / 61 and 418 / 41 both give 10. The first status row starts
// at 17 + 41 tiles, here 17 + 410 = 427, and the second 20 lower. On the 40 x 40 surface both rows
// fall below the edge, but the calls are still recorded.
TEST(Geometry, TileSizeAndStatusRowsFollowTheSurface) {
    struct Case {
        int w, h;
        int tile;
        int status1, status2;
    } cases[] = {{800, 600, 13, 550, 570},
                 {640, 480, 10, 427, 447},
                 {300, 250, 4, 181, 201},
                 {40, 40, 1, 58, 78}};
    for (const Case& c : cases) {
        Game t(c.w, c.h);
        EXPECT_EQ(t.g.TileSize, c.tile) << c.w;
        EXPECT_EQ(t.g.FieldWidth, c.w);
        EXPECT_EQ(t.g.FieldHeight, c.h - 62);
        for (int k : {1, 2}) {
            t.P(k).StatusY = uint16_t(k == 1 ? 0 : 20);
            t.surface.texts.clear();
            DrawStatus(t.g, k);
            ASSERT_EQ(t.surface.texts.size(), 4u);
            EXPECT_EQ(t.surface.texts[0].y, k == 1 ? c.status1 : c.status2) << c.w;
        }
    }
}

// The places are offsets from StatusX: 142 for the coins, 180 for the points and 270 for the
// lives, so the coins stand at 400 + 142 = 542.
TEST(Geometry, StatusTextsAndTheirPlaces) {
    Game t;
    TPlayer& p = t.P(3);
    p.Name = "Cid", p.StatusX = 400, p.Coins = 7, p.Points = -5, p.Lives = 2, p.Colour = 0x123456;
    DrawStatus(t.g, 3);
    const std::pair<int, std::string> expect[] = {
        {400, "Cid"}, {542, "c:7"}, {580, "pts:-5"}, {670, "liv:2"}};
    ASSERT_EQ(t.surface.texts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.surface.texts[i].x, expect[i].first);
        EXPECT_EQ(t.surface.texts[i].text, expect[i].second);
        EXPECT_EQ(t.surface.texts[i].colour, 0x123456u);
    }
    EXPECT_EQ(t.surface.GetPixel(398, 557), StatusLineGrey);
    EXPECT_EQ(t.surface.GetPixel(700, 557), StatusLineGrey);
}

TEST(Geometry, ALongNameStopsShortOfTheCoins) {
    Game t;
    TPlayer& p = t.P(1);
    p.Name = std::string(60, 'W') + " the Magnificent";
    DrawStatus(t.g, 1);
    ASSERT_EQ(t.surface.texts.size(), 4u);
    const auto& name = t.surface.texts[0];
    ASSERT_FALSE(name.text.empty());
    EXPECT_EQ(p.Name.rfind(name.text, 0), 0u); // its start
    const int right = name.x + t.surface.TextWidth(name.text, name.font);
    EXPECT_LT(right, t.surface.texts[1].x);                      // "c:"
    // The name opens with 60 letters W, so the first letter cut is a W; adding it back would carry
    // the text past 138.
    EXPECT_GT(right + t.surface.TextWidth("W", name.font), 138); // no more than needed is cut
    EXPECT_EQ(p.Name.size(), 76u);                               // the name itself is kept
}

// Each source pixel holds its column x 100 + its row, so a scaled pixel names the one it was taken
// from: at size 4 the destination (1, 1) reads 404, from source (4, 4).
TEST(Scaling, NearestPixelsOnACopyAndNothingOutsideTheTile) {
    struct Case {
        int w, h, size;
        int dc, dr, sc, sr; // destination pixel (1-based) and the source it takes
    } cases[] = {{640, 480, 10, 10, 10, 13, 13},
                 {640, 480, 10, 1, 1, 1, 1},
                 {640, 480, 10, 9, 5, 12, 7},
                 {300, 250, 4, 1, 1, 4, 4},
                 {300, 250, 4, 4, 4, 13, 13}};
    auto at = [](int col, int row) { return size_t((col - 1) * 13 + row - 1); };
    for (const Case& c : cases) {
        // A bare GameState is used because the fixture already scales its tiles on construction,
        // and a second scaling does nothing; the test picture must be in place before the first.
        engine::GameState g;
        PixelSurface surface(c.w, c.h);
        g.surface = &surface;
        const uint16_t n = core::RegisterCachedTile(*g.Tiles, "grid", "KILL");
        auto& px = g.Tiles->Tiles[n].Pixels;
        for (int col = 1; col <= 13; ++col)
            for (int row = 1; row <= 13; ++row)
                px[at(col, row)] = uint32_t(col * 100 + row);
        const auto original = px;
        ScaleTiles(g);
        ASSERT_EQ(g.TileSize, c.size);
        ASSERT_TRUE(g.TilesAsDrawn);
        const core::TTile& scaled = g.TilesAsDrawn->Tiles[n];
        EXPECT_EQ(scaled.Pixels[at(c.dc, c.dr)], uint32_t(c.sc * 100 + c.sr)) << c.size;
        EXPECT_EQ(scaled.Pixels[at(13, 13)], 1313u); // beyond the scaled picture: left as it was
        EXPECT_EQ(scaled.Kill, 1);
        EXPECT_TRUE(px == original) << c.size; // the shared pictures stay as loaded
        // An unchanged address shows that the second call kept the copy and made no new one.
        const core::TileTable* first = g.TilesAsDrawn.get();
        ScaleTiles(g); // once per run
        EXPECT_EQ(g.TilesAsDrawn.get(), first);
    }
}

TEST(Scaling, FullSizeDrawsTheTilesThemselves) {
    Game t;
    EXPECT_EQ(t.g.TileSize, 13);
    EXPECT_FALSE(t.g.TilesAsDrawn);
    EXPECT_EQ(engine::TileSizeFor(0, 0), 1);
}

TEST(Cells, CoverOverBuildsOverGroundOverBlack) {
    Game t;
    const uint16_t cover = HalfTile(t, "cover", 0x0000AA);
    t.C(3, 4) = core::TCell{};
    DrawCell(t.g, 3, 4);
    // Cell (x, y) starts at pixel ((x - 1) x 13, 17 + (y - 1) x 13), so cell (3, 4) starts at (26,
    // 56).
    EXPECT_EQ(t.surface.GetPixel(2 * 13, 17 + 3 * 13), Black);
    t.C(3, 4).Ground = t.floor;
    t.C(3, 4).Cover = cover;
    t.C(3, 4).Builds = 2000; // beyond the table: no tile
    DrawCell(t.g, 3, 4);
    // The cover is see-through on its left half and the Builds number counts as none, so the
    // ground shows here; the far corner of the cell shows the cover.
    EXPECT_EQ(t.surface.GetPixel(2 * 13, 17 + 3 * 13), 0x101010u);
    EXPECT_EQ(t.surface.GetPixel(2 * 13 + 12, 17 + 3 * 13 + 12), 0x0000AAu);
    EXPECT_EQ(t.surface.GetPixel(2 * 13 - 1, 17 + 3 * 13), 0u); // the neighbour is untouched
}

TEST(Cells, RedrawFieldEqualsDrawingEveryCell) {
    Game t;
    const uint16_t cover = HalfTile(t, "cover", 0x0000AA);
    const uint16_t pick[] = {0, t.floor, t.wall, cover, t.key};
    core::Random r(7);
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y) {
            core::TCell& c = t.C(x, y);
            c.Ground = pick[r.Below(3)];
            // About three cells in four get no Builds and four in five no Cover, so the lower
            // layers are seen as well as hidden.
            c.Builds = r.Below(4) ? 0 : pick[r.Below(5)];
            c.Cover = r.Below(5) ? 0 : cover;
        }
    RedrawField(t.g);
    Game u;
    // Tile numbers hold only for the table they came from, and the cover tile was made in t alone,
    // so u takes over that table along with the cells.
    u.g.Tiles.swap(t.g.Tiles);
    u.g.Cells = t.g.Cells;
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y)
            DrawCell(u.g, x, y);
    EXPECT_TRUE(t.surface.Pixels() == u.surface.Pixels());
    EXPECT_EQ(t.surface.repaints, 1);
    EXPECT_EQ(t.C(61, 41).Mark, 1);
}

TEST(Worms, SegmentsShowOnlyWhereTheCoverIsClear) {
    Game t;
    const uint16_t cover = HalfTile(t, "cover", 0x0000AA);
    t.Worm(1, 10, 10, 1, 0, 1);
    t.C(10, 10).Cover = cover;
    DrawCell(t.g, 10, 10);
    DrawSegment(t.g, 1, 1);
    const uint32_t worm = t.g.Tiles->Tiles[t.worm[1]].Pixels[0];
    EXPECT_EQ(t.surface.GetPixel(9 * 13, 17 + 9 * 13), worm);
    EXPECT_EQ(t.surface.GetPixel(9 * 13 + 12, 17 + 9 * 13), 0x0000AAu);
}

TEST(Worms, EraseWormRestoresCellsAndClearsOccupants) {
    Game t;
    const uint16_t cover = HalfTile(t, "cover", 0x0000AA);
    t.C(8, 10).Cover = cover;
    RedrawField(t.g);
    const std::vector<uint32_t> before = t.surface.Pixels();
    // Six segments back from (12, 10) reach (7, 10) and pass under the cover at (8, 10), so the
    // erase has to restore a layered cell too.
    t.Worm(1, 12, 10, 1, 0, 6);
    DrawSegments(t.g, 1, 1, 6);
    EraseWorm(t.g, 1, 1, 6);
    EXPECT_TRUE(t.surface.Pixels() == before);
    for (int x = 7; x <= 12; ++x)
        EXPECT_EQ(t.C(x, 10).Occupant, 0) << x;
}

TEST(KeyRing, HeldKindsLineUpFromTheRight) {
    Game t;
    t.g.KeyRing[1] = {2, t.key};
    t.g.KeyRing[3] = {1, t.wall};
    // Painted grey first, so that black pixels found later prove that DrawKeyRing wiped the place.
    t.surface.FillRect(500, 0, 800, 17, 0x777777);
    DrawKeyRing(t.g);
    // Tiles stand 15 pixels apart: the first covers columns 785 to 797, the next 770 to 782. Kind
    // 2 is not held and leaves no gap, so kind 3 comes second.
    EXPECT_EQ(t.surface.GetPixel(800 - 15, 1), t.g.Tiles->Tiles[t.key].Pixels[0]);
    EXPECT_EQ(t.surface.GetPixel(800 - 30, 13), t.g.Tiles->Tiles[t.wall].Pixels[0]);
    EXPECT_EQ(t.surface.GetPixel(800 - 31, 5), Black);
    EXPECT_EQ(t.surface.GetPixel(800 - 2, 5), Black);
}

TEST(MessageLine, RedFiftyStepsSilverTenThenGone) {
    Game t;
    ShowGameMessage(t.g, "You need a key !", Red);
    const PixelSurface::TextCall shown = t.surface.texts.back();
    EXPECT_EQ(shown.x, 800 - t.surface.TextWidth("You need a key !", Font{}));
    EXPECT_EQ(shown.y, 1);
    for (int i = 0; i < 50; ++i)
        MessageCountdown(t.g);
    EXPECT_EQ(t.surface.texts.size(), 1u);
    // The 51st call changes the look. It wipes the bold text in black before writing the plain
    // one, which is narrower and would leave the end of the bold text standing.
    MessageCountdown(t.g);
    ASSERT_EQ(t.surface.texts.size(), 3u);
    EXPECT_EQ(t.surface.texts[1].colour, Black); // the bold text wiped
    EXPECT_TRUE(t.surface.texts[1].font.bold);
    EXPECT_EQ(t.surface.texts[2].colour, Silver);
    EXPECT_FALSE(t.surface.texts[2].font.bold);
    // The key ring shares the corner with the message, so a key held now must appear again once
    // the message is wiped.
    t.g.KeyRing[2] = {1, t.key};
    for (int i = 0; i < 9; ++i)
        MessageCountdown(t.g);
    EXPECT_EQ(t.g.MessageShown, 1);
    MessageCountdown(t.g);
    EXPECT_EQ(t.g.MessageShown, 0);
    EXPECT_EQ(t.surface.texts.back().colour, Black);
    EXPECT_EQ(t.surface.GetPixel(800 - 15, 1), t.g.Tiles->Tiles[t.key].Pixels[0]); // keys back
    const size_t calls = t.surface.texts.size();
    MessageCountdown(t.g);
    EXPECT_EQ(t.surface.texts.size(), calls);
}

TEST(Title, TextsAndPlaces) {
    Game t;
    t.g.MapPath = "maps/x.qmf";
    // An empty map name makes the title fall back to the path.
    t.g.MapName = "";
    DrawTitle(t.g);
    ASSERT_EQ(t.surface.texts.size(), 2u);
    EXPECT_EQ(t.surface.texts[0].text, "QUOXEL");
    EXPECT_EQ(t.surface.texts[0].x,
              400 - t.surface.TextWidth("QUOXEL", t.surface.texts[0].font) / 2);
    EXPECT_EQ(t.surface.texts[0].colour, TitleRed);
    EXPECT_EQ(t.surface.texts[1].text, "level maps/x.qmf");
    EXPECT_EQ(t.surface.texts[1].x, 0);
}

// "Clear worms": a worm in its colour with a dark outline, and on the head a wedge whose broad
// end is at the back, whichever way it goes; a step moves the mark onto the new head.
TEST(Worms, ClearWormsMarkTheHeadWhereItGoes) {
    const uint32_t colour = ClearWormColours[1];
    struct Way {
        int dx, dy;
    };
    for (const Way w : {Way{1, 0}, Way{-1, 0}, Way{0, 1}, Way{0, -1}}) {
        Game t;
        t.g.ClearWorms = 1;
        t.Worm(1, 20, 20, w.dx, w.dy, 3);
        DrawSegments(t.g, 1, 1, 3);
        // Pixel (u, v) of cell (x, y): u from the back of the cell to its front, v across it.
        auto at = [&](int x, int y, int u, int v) {
            // Turns the worm's view into tile pixels: when it heads left, the back of the cell is
            // its right edge, so u = 0 gives i = 12.
            int i = w.dx > 0 ? u : w.dx < 0 ? 12 - u : v;
            int j = w.dy > 0 ? u : w.dy < 0 ? 12 - u : v;
            return t.surface.GetPixel((x - 1) * 13 + i, 17 + (y - 1) * 13 + j);
        };
        auto marked = [&](int x, int y, int u) {
            int n = 0;
            // Leaves out v = 0 and v = 12, where the outline along the sides would be counted as
            // part of the mark.
            for (int v = 1; v < 12; ++v)
                n += at(x, y, u, v) == ClearWormOutline;
            return n;
        };
        const TPos tail = t.P(1).Segments[3];
        EXPECT_EQ(at(tail.x, tail.y, 6, 6), colour);
        EXPECT_EQ(at(tail.x, tail.y, 0, 6), ClearWormOutline);
        EXPECT_EQ(at(tail.x, tail.y, 6, 12), ClearWormOutline);
        EXPECT_EQ(marked(tail.x, tail.y, 4) + marked(tail.x, tail.y, 8), 0);
        // u = 4 lies nearer the back than u = 8, so the larger count there proves which way the
        // wedge points.
        EXPECT_GT(marked(20, 20, 4), marked(20, 20, 8)) << w.dx << "," << w.dy;
        EXPECT_GT(marked(20, 20, 8), 0);
        EXPECT_EQ(at(20, 20, 1, 1), colour);

        t.g.Running = 1;
        t.Steps(1);
        const TPos head = t.P(1).Segments[1];
        ASSERT_EQ(head.x, 20 + w.dx);
        ASSERT_EQ(head.y, 20 + w.dy);
        // The step has to repaint the old head as plain body, or two marks would show.
        EXPECT_EQ(marked(20, 20, 4) + marked(20, 20, 8), 0);
        EXPECT_GT(marked(head.x, head.y, 4), marked(head.x, head.y, 8));
    }
}
