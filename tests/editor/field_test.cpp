// The field, its filling operations and the pixel mapping of the picture.
#include "fixture.h"

#include "core/sprites.h"

namespace editor::test {
namespace {

// Names are compared without outer blanks and without regard to case. An unknown name gives 0, the
// same as "---", so callers cannot tell the two apart.
TEST(Field, FindTileTrimsFoldsCaseAndTakesTheLaterOfTwo) {
    Editor e;
    struct Case {
        const char* name;
        uint16_t tile;
    } cases[] = {{"BLOCK000 ", 2}, {"  water000", 3}, {"grass000", 5}, {"---", 0}, {"nope", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FindTile(*e, c.name), c.tile) << c.name;
}

TEST(Field, FillFieldSetsLayersAndClearsSpritesAndTags) {
    Editor e;
    // Tags, sprite and the three layers all start non-zero, so anything FillField leaves behind
    // shows.
    e.cell(7, 9) = {1, 2, 3, 4, 9, 9, 9, 0, 0};
    FillField(*e, "water000", "---", "---");
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y) {
            const core::TCell& c = e.cell(x, y);
            // An assert stops at the first bad cell instead of reporting up to 2501 of them.
            ASSERT_TRUE(c.Ground == 3 && c.Builds == 0 && c.Cover == 0 && c.Sprite == 0 &&
                        c.HT == 0 && c.LT == 0 && c.ST == 0)
                << x << "," << y;
        }
}

TEST(Field, SetFrameCellsChangesTheEdgeOnlyAndKeepsSpritesAndTags) {
    Editor e;
    e.cell(1, 1).Sprite = core::sprites::Teleport;
    e.cell(1, 1).LT = 5;
    SetFrameCells(*e, "---", "block000", "---", 1, 1, 61, 41);
    int changed = 0;
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y)
            changed += e.cell(x, y).Builds == 2;
    // Two rows of 61 and two columns of 41, less the 4 corners counted twice: 122 + 82 - 4 = 200.
    EXPECT_EQ(changed, 200);
    EXPECT_EQ(e.cell(2, 2).Builds, 0);
    EXPECT_EQ(e.cell(1, 1).Sprite, core::sprites::Teleport);
    EXPECT_EQ(e.cell(1, 1).LT, 5);
}

TEST(Field, PaintCellDrawsOnlyWhenASwitchedLayerChanges) {
    Editor e;
    e->CurrentBuilds = 2;
    PaintCell(*e, 4, 4); // no switch on
    EXPECT_EQ(e.cell(4, 4).Builds, 0);
    EXPECT_EQ(e.ground.pixelsSet, 0);

    e->PaintBuilds = true;
    PaintCell(*e, 4, 4);
    EXPECT_EQ(e.cell(4, 4).Builds, 2);
    // One tile is 13 * 13 = 169 pixels. The cell has no ground, so nothing else is drawn.
    EXPECT_EQ(e.ground.pixelsSet, 169);

    // The counters go back to zero while the picture stays, so the next check counts only the
    // second call.
    e.ground.Reset();
    PaintCell(*e, 4, 4); // already tile 2
    EXPECT_EQ(e.ground.pixelsSet, 0);
}

TEST(Field, TileCornersLandOnTheCellSquareAtFullSize) {
    Editor e;
    e->Tiles->Tiles[1].Pixels.fill(core::TransparentColour);
    e->Tiles->Tiles[1].Pixels[0] = 0x111111;           // pixel (1, 1)
    e->Tiles->Tiles[1].Pixels[168] = 0x222222;         // pixel (13, 13)
    // Pixels are stored column by column: the index is (x - 1) * 13 + (y - 1). Swapping the axes
    // would put this one at the bottom left instead of the top right.
    e->Tiles->Tiles[1].Pixels[12 * 13 + 0] = 0x333333; // pixel (13, 1)
    e.cell(1, 1).Ground = 1;
    DrawEditCell(*e, 1, 1);
    EXPECT_EQ(e.ground.GetPixel(0, 17), 0x111111u);
    EXPECT_EQ(e.ground.GetPixel(12, 29), 0x222222u);
    EXPECT_EQ(e.ground.GetPixel(12, 17), 0x333333u);
    EXPECT_EQ(e.ground.pixelsSet, 3); // transparent pixels are never drawn
}

// The position passed to DrawTileAt leaves out the top strip: for y 100 the first pixel lands at
// 100 + 17 + 0 - 1 = 116, and pixel 7 at 100 + 17 + 3 - 1 = 119.
TEST(Field, SmallerTileSizesRoundEachPixelToItsSpot) {
    // TileSize 6: pixel i lands at left + round(6 i / 13) - 1, so pixel 1 falls on left - 1.
    Editor e(8, 40, 6 * 61, 17 + 6 * 41);
    New(*e);
    ASSERT_EQ(e->TileSize, 6);
    e->Tiles->Tiles[3].Pixels.fill(core::TransparentColour);
    e->Tiles->Tiles[3].Pixels[0] = 0x010101;            // (1, 1)
    e->Tiles->Tiles[3].Pixels[6 * 13 + 6] = 0x020202;   // (7, 7): round(42 / 13) = 3
    e->Tiles->Tiles[3].Pixels[12 * 13 + 12] = 0x030303; // (13, 13)
    DrawTileAt(*e, e.ground, 60, 100, 3);
    EXPECT_EQ(e.ground.GetPixel(59, 116), 0x010101u);
    EXPECT_EQ(e.ground.GetPixel(62, 119), 0x020202u);
    EXPECT_EQ(e.ground.GetPixel(65, 122), 0x030303u);
}

// 0 stands for nothing, and 9 and 41 are the first numbers past the 8 tiles and 40 sprites. Such
// numbers can stand in a cell, so drawing has to pass over them quietly.
TEST(Field, NumbersBeyondTheLoadedOnesDrawNothing) {
    Editor e(8, 40);
    for (uint32_t n : {0u, 9u, 1000u})
        DrawTileAt(*e, e.ground, 0, 0, n);
    for (uint32_t n : {0u, 41u})
        DrawSpriteAt(*e, e.ground, 0, 0, n);
    EXPECT_EQ(e.ground.pixelsSet, 0);
}

TEST(Field, ASpriteKeepsTheLayersUnderItsSeeThroughPixels) {
    Editor e;
    e.cell(3, 3).Ground = 1;
    e.cell(3, 3).Sprite = 7;
    DrawEditCell(*e, 3, 3);
    // Pixel (0, 0) lies in the sprite's transparent ring and (6, 6) in its solid middle.
    EXPECT_EQ(e.CellPixel(3, 3, 0, 0), TileColour(1));
    EXPECT_EQ(e.CellPixel(3, 3, 6, 6), SpriteColour(7));
}

TEST(Field, FullRedrawDrawsEachDistinctContentOnceAndCopiesTheRest) {
    Editor e;
    FillField(*e, "water000", "---", "---");
    RedrawEditField(*e);
    EXPECT_EQ(e.ground.pixelsSet, 169);
    // The first of the 2501 cells is drawn and the other 2500 are copied from it.
    EXPECT_EQ(e.ground.copies, 61 * 41 - 1);
    EXPECT_EQ(e.CellPixel(61, 41), TileColour(3));

    e.ground.Reset();
    e.cell(10, 10).Builds = 2;
    e.cell(50, 30).Builds = 2;
    RedrawEditField(*e);
    // The count leaves no room for setting the water's pixels a second time under the block.
    EXPECT_EQ(e.ground.pixelsSet, 2 * 169); // water, and block over water, drawn once each
    EXPECT_EQ(e.CellPixel(50, 30), TileColour(2));
    EXPECT_EQ(e.CellPixel(49, 30), TileColour(3));
}

TEST(Field, CellFrameIsWhiteTopLeftAndBlackBottomRight) {
    Editor e;
    New(*e);
    // The frame stays inside the cell's own square, so redrawing that one cell is enough to remove
    // it.
    DrawCellFrame(*e, 2, 3); // square x 13..25, y 43..55
    EXPECT_EQ(e.ground.GetPixel(13, 54), White);
    EXPECT_EQ(e.ground.GetPixel(13, 55), Black); // the black line ends over the white one
    EXPECT_EQ(e.ground.GetPixel(13, 43), White);
    EXPECT_EQ(e.ground.GetPixel(24, 43), White);
    EXPECT_EQ(e.ground.GetPixel(25, 44), Black);
    EXPECT_EQ(e.ground.GetPixel(20, 55), Black);
    EXPECT_EQ(e.ground.GetPixel(19, 49), TileColour(5)); // inside untouched
}

} // namespace
} // namespace editor::test
