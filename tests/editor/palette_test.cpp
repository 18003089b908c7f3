// The palette window: its grids, cursors and picking.
#include "fixture.h"

namespace editor::test {
namespace {

// The pointer over the centre of slot n of a grid with 21 slots a row.
std::pair<int, int> SlotCentre(int n) {
    return {(n % 21) * 13 + 6, (n / 21) * 13 + 6};
}

TEST(Palette, GridsShowEachNumberInItsSlot) {
    Editor e(50, 40);
    New(*e);
    EXPECT_EQ(e->TilesPerRow, 21);
    EXPECT_EQ(e->TileRows, 51);
    EXPECT_EQ(e->SpritesPerRow, 21);
    EXPECT_EQ(e->SpriteRows, 7);
    struct Case {
        int tile, px, py;
    } cases[] = {{1, 13, 0}, {20, 260, 0}, {21, 0, 13}, {50, 8 * 13, 26}};
    for (const Case& c : cases)
        EXPECT_EQ(e.til.GetPixel(c.px + 6, c.py + 6), TileColour(c.tile)) << c.tile;
    EXPECT_EQ(e.til.GetPixel(6, 6), Black); // slot of tile 0
    EXPECT_EQ(e.spr.GetPixel(21 * 13 - 13 + 6, 6), SpriteColour(20));
    EXPECT_EQ(e.spr.GetPixel(6, 13 + 6), SpriteColour(21));
}

TEST(Palette, ClickPicksATileForEveryHeldLayer) {
    struct Case {
        bool shift, ctrl, alt;
        int slot;
        uint16_t ground, builds, cover;
    } cases[] = {
        {true, false, false, 0, 0, 9, 9},
        {true, false, true, 4, 4, 9, 4},
        {false, true, false, 30, 9, 30, 9},
        {false, false, false, 4, 9, 9, 9},
    };
    for (const Case& c : cases) {
        Editor e(50, 40);
        New(*e);
        e->CurrentGround = e->CurrentBuilds = e->CurrentCover = 9;
        KeyChange(*e, c.shift, c.ctrl, c.alt);
        auto [px, py] = SlotCentre(c.slot);
        PaletteTileMove(*e, px, py);
        PaletteTileClick(*e);
        EXPECT_EQ(e->CurrentGround, c.ground) << c.slot;
        EXPECT_EQ(e->CurrentBuilds, c.builds) << c.slot;
        EXPECT_EQ(e->CurrentCover, c.cover) << c.slot;
    }
}

TEST(Palette, ClickPicksASpriteWithoutASwitch) {
    Editor e(50, 40);
    New(*e);
    PaletteSpriteMove(*e, 13 * 3 + 2, 13 + 2);
    PaletteSpriteClick(*e);
    EXPECT_EQ(e->CurrentSprite, 24);
    EXPECT_EQ(e.ground.texts.back().text, "24");
}

TEST(Palette, MovingTheCursorLeavesNoFrameBehind) {
    Editor e(1024, 40);
    New(*e);
    const int row45 = 44 * 21 + 3; // tile in row 45, column 4
    auto [px, py] = SlotCentre(row45);
    PaletteTileMove(*e, px, py);
    EXPECT_EQ(e.til.GetPixel(3 * 13, 44 * 13), White);
    EXPECT_EQ(e.til.GetPixel(4 * 13 - 1, 45 * 13 - 1), LightGrey);
    PaletteTileMove(*e, 5, 5);
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 13; ++j)
            ASSERT_EQ(e.til.GetPixel(3 * 13 + i, 44 * 13 + j), TileColour(row45)) << i << "," << j;
}

TEST(Palette, CursorWaitsForTheFirstNew) {
    Editor e(50, 40);
    KeyChange(*e, true, false, false);
    PaletteTileMove(*e, 20, 20);
    PaletteTileClick(*e);
    EXPECT_EQ(e->TileSlot, (CellPos{0, 0}));
    EXPECT_EQ(e->CurrentGround, 0);
}

TEST(Palette, EverySpriteCanBeClicked) {
    Editor e(50, 128);
    New(*e);
    // Sprite 128 is slot 3 of the seventh row; sprites 105 and up lay below five rows once.
    PaletteSpriteMove(*e, 2 * PaletteSlot + 6, 6 * PaletteSlot + 6);
    PaletteSpriteClick(*e);
    EXPECT_EQ(e->CurrentSprite, 128);
    PaletteSpriteMove(*e, 6, SpritePictureHeight - 1);
    PaletteSpriteClick(*e);
    EXPECT_EQ(e->CurrentSprite, 126); // first slot of the last row
}

TEST(Palette, KeysTypedInThePaletteActOnTheMainWindowsState) {
    // The palette hands its keys to the same handler; "]" there is "]" here.
    Editor e(50, 40);
    New(*e);
    KeyPress(*e, ']');
    EXPECT_EQ(e->CurrentGround, 1);
}

} // namespace
} // namespace editor::test
