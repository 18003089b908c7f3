/*
 * Checks how TileEditor keeps one current colour in step with its channel texts, scroll bars,
 * percentage and hex box, and how that colour goes into and comes out of the palette. A colour is
 * a number with red in the lowest byte, then green, then blue. Palette positions count from 1, and
 * a first position of 0 means an empty palette. The strip shows a run of positions starting at
 * paletteFirst; choosing a colour can move it while autoSeek is on, so several tests switch that
 * off or set the strip back with UpdatePalette.
 */
#include "core/error.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace tilepaint;
using tilepaint_test::TempDir;

TEST(Colour, ChannelsMakeTheCurrentColour) {
    TileEditor e;
    e.SetChannelText(Red, "300"); // the scroll bar takes it modulo 256 and writes it back
    EXPECT_EQ(e.channelText[Red], "44");
    EXPECT_EQ(e.channelScroll[Red], 44);
    e.SetChannelScroll(Blue, 2);
    EXPECT_EQ(e.channelText[Blue], "2");
    // Red counts once and blue 65536 times: 44 + 131072 = 131116. Green was never set and adds
    // nothing.
    EXPECT_EQ(e.colour, 44u + 65536u * 2);
    EXPECT_EQ(e.shapeColour, e.colour);
    e.SelectColor(0x00FDFD00);
    // The texts are in the order red, green, blue, the reverse of how the hex number reads.
    EXPECT_EQ(e.channelText, (std::array<std::string, 3>{"0", "253", "253"}));
    struct Case {
        SpecialColour special;
        uint32_t value;
    };
    // The special colours are ordinary values of the same number range, so choosing one simply
    // sets the current colour. Darker is the very value selected by number above.
    for (Case c :
         {Case{SpecialColour::Transparent, 0x00FEFE00}, Case{SpecialColour::Darker, 0x00FDFD00},
          Case{SpecialColour::Lighter, 0x00FCFC00}}) {
        e.SetSpecialColour(c.special);
        EXPECT_EQ(e.colour, c.value);
    }
}

TEST(Colour, PercentageAdjustsTheTickedChannels) {
    struct Case {
        int percent;
        std::array<bool, 3> ticked;
        std::array<uint8_t, 3> adjusted;
        const char* label;
    };
    // The percentage is taken of 255, not of the channel's own value, and the result is kept
    // within 0 to 255. From 200, 100, 0, +20% adds 51 and gives 251, 151, 51. -35% takes off 89:
    // red becomes 111, blue stays at 0, and the unticked green keeps its 100.
    const Case cases[] = {
        {20, {true, true, true}, {251, 151, 51}, "+20%"},
        {-100, {true, true, true}, {0, 0, 0}, "-100%"},
        {100, {false, false, true}, {200, 100, 255}, "+100%"},
        {-35, {true, false, true}, {111, 100, 0}, "-35%"},
        {0, {true, true, true}, {200, 100, 0}, "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TileEditor e;
        e.SelectColor(200 + 256 * 100);
        for (int ch = 0; ch < 3; ++ch)
            e.SetChannelTicked(ch, c.ticked[size_t(ch)]);
        e.SetPercent(c.percent);
        EXPECT_EQ(e.adjusted, c.adjusted);
        EXPECT_EQ(e.PercentLabel(), c.label);
        EXPECT_EQ(e.actualizeColourEnabled, c.percent != 0);
        // The preview shows the adjusted colour; the colour that paints stays.
        EXPECT_EQ(e.shapeColour, c.adjusted[0] + 256u * c.adjusted[1] + 65536u * c.adjusted[2]);
        EXPECT_EQ(e.colour, 200u + 256 * 100);
    }
}

TEST(Colour, ActualizeMakesTheAdjustedColourCurrent) {
    TileEditor e;
    e.SelectColor(200 + 256 * 100);
    e.SetPercent(20);
    // The percentage goes back to 0 together with the change; left at 20, it would be applied
    // again to the colour it had just produced.
    e.ActualizeColour();
    EXPECT_EQ(e.colour, 251u + 256 * 151 + 65536 * 51);
    EXPECT_EQ(e.percent, 0);
    EXPECT_EQ(e.PercentLabel(), "0%");
    EXPECT_FALSE(e.actualizeColourEnabled);
    // A channel change sets the percentage back to 0.
    e.SetPercent(-10);
    e.SetChannelText(Green, "1");
    EXPECT_EQ(e.percent, 0);
}

// A palette of the given colours, the strip at position 1.
TileEditor WithPalette(const std::vector<uint32_t>& colours) {
    // With automatic seek on, each SelectColor could move the strip to an equal colour already in
    // the palette. It is on again in the editor returned, whose current colour is the last one
    // added.
    TileEditor e;
    e.autoSeek = false;
    for (uint32_t c : colours) {
        e.SelectColor(c);
        e.AddColour();
    }
    e.UpdatePalette(1);
    e.autoSeek = true;
    return e;
}

TEST(Palette, AddInsertAndRemoveMoveColoursButNotMarks) {
    TileEditor e;
    EXPECT_FALSE(e.removeEnabled);
    e.SelectColor(5);
    e.AddColour();
    EXPECT_EQ(e.palette.Count, 1);
    EXPECT_EQ(e.paletteFirst, 1);
    EXPECT_EQ(e.paletteMin, 1);
    EXPECT_TRUE(e.removeEnabled);
    for (uint32_t c = 6; c <= 15; ++c) {
        e.SelectColor(c);
        e.AddColour();
    }
    EXPECT_EQ(e.paletteFirst, 1); // eleven colours fill the strip
    e.SelectColor(16);
    e.AddColour();
    // Eleven swatches fit, so showing position 12 as the last one needs 12 - 11 + 1 = 2 as the
    // first.
    EXPECT_EQ(e.paletteFirst, 2); // the twelfth scrolls it by one

    TileEditor f = WithPalette({1, 2, 3});
    f.UpdateMouseCoords(2 * SwatchSide, 0);
    EXPECT_TRUE(f.MarkRepositoryColor()); // position 3
    f.SelectColor(9);
    // Inserts before the first position shown, which is still 1 because 9 is not in the palette to
    // seek. The colours become 9, 1, 2, 3, while the mark stays at position 3, which now holds 2
    // instead of 3.
    f.InsertColour();
    EXPECT_EQ(f.palette.Count, 4);
    EXPECT_EQ(f.palette.Colours[1], 9u);
    EXPECT_EQ(f.palette.Colours[4], 3u);
    EXPECT_EQ(f.palette.Marks[3], 1);
    EXPECT_EQ(f.palette.Marks[4], 0);
    f.UpdatePalette(4);
    // Removes the first colour shown, here position 4. Only three are left, so the strip has to
    // step back to 3 to stay inside the palette.
    f.RemoveColour(); // the last one: the strip moves back by one
    EXPECT_EQ(f.palette.Count, 3);
    EXPECT_EQ(f.paletteFirst, 3);
    EXPECT_EQ(f.palette.Colours[3], 2u);

    TileEditor g = WithPalette({7});
    g.RemoveColour();
    EXPECT_EQ(g.palette.Count, 0);
    EXPECT_EQ(g.paletteFirst, 0);
    EXPECT_EQ(g.paletteMin, 0);
    EXPECT_FALSE(g.removeEnabled);
    g.InsertColour(); // on an empty palette it adds
    EXPECT_EQ(g.palette.Count, 1);
    EXPECT_EQ(g.paletteFirst, 1);
}

TEST(Palette, AFullPaletteRefusesMoreColours) {
    TileEditor e;
    // The count is set directly, as the refusal depends on it alone and not on the colours. It
    // must be unchanged after both attempts.
    e.palette.Count = core::PaletteSize;
    e.paletteMin = e.paletteFirst = 1;
    EXPECT_THROW(e.AddColour(), Refusal);
    EXPECT_THROW(e.InsertColour(), Refusal);
    EXPECT_EQ(e.palette.Count, core::PaletteSize);
}

TEST(Palette, SeekFindsTheNextPositionHoldingTheColour) {
    // The search begins after the first position shown, wraps at the end and tries that first
    // position last. From 3, colour 1 is looked for at 4, 5 and then 1. From 2, colour 2 is found
    // at 4, although position 2 holds it as well. A colour that is absent leaves the strip where
    // it was.
    struct Case {
        const char* name;
        int first;
        uint32_t colour;
        int expected;
    };
    // Palette: 1, 2, 3, 2, 5.
    const Case cases[] = {
        {"next one after the first shown", 1, 2, 2},
        {"wraps around", 3, 1, 1},
        {"only at the first shown position", 3, 3, 3},
        {"second occurrence", 2, 2, 4},
        {"absent", 2, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileEditor e = WithPalette({1, 2, 3, 2, 5});
        // Otherwise SelectColor would seek first and SeekOnPalette would go one further: from
        // position 1, colour 2 would end at 4 instead of 2.
        e.autoSeek = false;
        e.UpdatePalette(c.first);
        e.SelectColor(c.colour);
        e.SeekOnPalette();
        EXPECT_EQ(e.paletteFirst, c.expected);
    }
    // With "Automatic seek", SelectColor seeks by itself.
    TileEditor e = WithPalette({1, 2, 3});
    e.SelectColor(3);
    EXPECT_EQ(e.paletteFirst, 3);
}

TEST(Palette, SwatchClicksSelectAndMark) {
    TileEditor e = WithPalette({0x111111, 0x222222});
    e.UpdateMouseCoords(SwatchSide + 5, 3);
    e.HandlePalette(Button::Left);
    EXPECT_EQ(e.colour, 0x222222u);
    // WithPalette leaves automatic seek on, yet a click must not scroll the strip away under the
    // mouse.
    EXPECT_EQ(e.paletteFirst, 1); // no automatic seek here
    e.HandlePalette(Button::Right);
    EXPECT_EQ(e.palette.Marks[2], 1);
    // The third swatch of a palette of two: a left click keeps the colour, and marking reports
    // false.
    e.UpdateMouseCoords(2 * SwatchSide, 3); // beyond the palette
    e.HandlePalette(Button::Left);
    EXPECT_EQ(e.colour, 0x222222u);
    EXPECT_FALSE(e.MarkRepositoryColor());
}

TEST(Palette, StripPixels) {
    TileEditor e = WithPalette({0x123456, 0x00FF00});
    e.UpdateMouseCoords(0, 0);
    e.HandlePalette(Button::Right); // mark position 1
    e.SelectColor(0x00FF00);        // automatic seek: position 2 becomes the first shown
    // Brings position 1 back into view, so the marked swatch and the one with the current colour
    // are side by side.
    e.UpdatePalette(1);
    const PixelImage& s = e.strip;
    // Swatch 0: its colour, a tick, and the dotted left edge.
    EXPECT_EQ(s.Get(10, 10), 0x123456u);
    EXPECT_EQ(s.Get(0, 0), 0x123456u);
    // The edge alternates white and black down the column, starting below the corner, which keeps
    // the swatch's colour.
    EXPECT_EQ(s.Get(0, 1), 0xFFFFFFu);
    EXPECT_EQ(s.Get(0, 2), 0u);
    EXPECT_EQ(s.Get(3, 1), 0xFFFFFFu);
    EXPECT_EQ(s.Get(3, 5), 0xFFFFFFu);
    EXPECT_EQ(s.Get(4, 5), 0u);
    EXPECT_EQ(s.Get(3, 6), 0x123456u);
    // Swatch 1 holds the current colour: a white and a black diagonal.
    EXPECT_EQ(s.Get(21, 1), 0xFFFFFFu);
    // Swatches are 20 pixels wide, so this one starts at x = 20. White runs from its top left to
    // its bottom right, black the other way.
    EXPECT_EQ(s.Get(39, 19), 0xFFFFFFu);
    EXPECT_EQ(s.Get(39, 1), 0u);
    EXPECT_EQ(s.Get(21, 19), 0u);
    EXPECT_EQ(s.Get(25, 10), 0x00FF00u);
    // Beyond the palette: black.
    EXPECT_EQ(s.Get(50, 10), 0u);
}

TEST(Palette, FilesLoadSaveAndNewAreUndoable) {
    const auto dir = TempDir("palette");
    const std::string file = (dir / "p.p24").string();
    TileEditor e = WithPalette({1, 2, 3});
    EXPECT_TRUE(e.PaletteModified());
    e.UpdateMouseCoords(SwatchSide, 0);
    e.MarkRepositoryColor();
    e.SavePalette(file);
    EXPECT_FALSE(e.PaletteModified());
    // Beside 8 fixed bytes, the three colours take four bytes each and the three marks one each,
    // 23 in all.
    EXPECT_EQ(std::filesystem::file_size(file), 8u + 12 + 3);
    e.NewPalette();
    EXPECT_EQ(e.palette.Count, 0);
    EXPECT_FALSE(e.removeEnabled);
    // An emptied palette counts as modified, since it no longer matches the file saved before.
    EXPECT_TRUE(e.PaletteModified());
    e.LoadPalette(file);
    EXPECT_EQ(e.palette.Count, 3);
    EXPECT_EQ(e.palette.Marks[2], 1);
    EXPECT_EQ(e.paletteFirst, 1);
    EXPECT_TRUE(e.removeEnabled);
    EXPECT_FALSE(e.PaletteModified());
    // Undo takes back the whole load in one step, colours and marks together.
    EXPECT_TRUE(e.Undo()); // back to the empty palette
    EXPECT_EQ(e.palette.Count, 0);
    EXPECT_THROW(e.LoadPalette((dir / "missing.p24").string()), core::IoError);
    // A load that fails leaves the palette as it was.
    EXPECT_EQ(e.palette.Count, 0);
    std::filesystem::remove_all(dir);
}

} // namespace

TEST(Colour, HexBoxShowsAndSetsTheColour) {
    TileEditor e;
    e.SelectColor(0x3A8A1F); // blue 0x3A, green 0x8A, red 0x1F
    EXPECT_EQ(e.HexText(), "#1F8A3A");
    // The # may be left out and small letters will do, but there must be exactly six hex digits.
    const std::pair<const char*, bool> typed[] = {{"#C0FFEE", true},  {"c0ffee", true},
                                                  {"#C0FFE", false},  {"#C0FFEEE", false},
                                                  {"#GGGGGG", false}, {"", false}};
    for (const auto& [text, taken] : typed) {
        // Set anew for each text, so that a refused one can be seen to leave the colour alone.
        e.SelectColor(5);
        EXPECT_EQ(e.SetHex(text), taken) << text;
        // The text reads red, green, blue and the number the other way round: C0FFEE becomes
        // 0xEEFFC0, with red 0xC0 = 192.
        EXPECT_EQ(e.colour, taken ? 0xEEFFC0u : 5u) << text;
        EXPECT_EQ(e.channelText[0], taken ? "192" : "5") << text;
    }
}

TEST(Colour, RecentColoursAreThoseLastPaintedWith) {
    TileEditor e;
    // Two more than the list holds, so colours 1 and 2 drop out at the old end.
    for (uint32_t c = 1; c <= 14; ++c) {
        e.SelectColor(c);
        tilepaint_test::Click(e, 0, 0);
    }
    e.SelectColor(10);
    tilepaint_test::Click(e, 1, 1); // comes first again, once
    // Only painting enters a colour in the list, so 99 must not appear at the front.
    e.SelectColor(99);              // chosen, not painted with
    ASSERT_EQ(e.recentColours.size(), 12u);
    EXPECT_EQ(e.recentColours[0], 10u);
    EXPECT_EQ(e.recentColours[1], 14u);
    EXPECT_EQ(e.recentColours[11], 3u); // 14 down to 3, 10 moved to the front
    EXPECT_EQ(std::count(e.recentColours.begin(), e.recentColours.end(), 10u), 1);
}

TEST(Palette, TheGridShowsEveryPositionAndEmptiesTheRest) {
    TileEditor e;
    for (uint32_t c = 1; c <= 20; ++c) {
        // Position p holds p * 1000, so a pixel read from the grid tells which position was drawn
        // there.
        e.SelectColor(c * 1000);
        e.AddColour();
    }
    PixelImage grid(GridWidth, GridHeight);
    e.DrawPaletteGrid(grid, 0xABCDEF);
    EXPECT_EQ(grid.Get(5, 10), 1000u);                              // position 1
    // A row has 16 positions: 18 is the second of the second row, and 21 would be at column 4 of
    // it.
    EXPECT_EQ(grid.Get(GridSide + 8, GridSide + 8), 18000u);        // 18: row 1, column 1
    EXPECT_EQ(grid.Get(4 * GridSide + 8, GridSide + 8), 0xABCDEFu); // 21: beyond the end
    EXPECT_EQ(grid.Get(GridSide - 1, 5), 0xABCDEFu);                // the gap between swatches
    EXPECT_TRUE(e.SelectPaletteColour(18));
    EXPECT_EQ(e.colour, 18000u);
    // Choosing from the grid also scrolls the strip to the position, unlike a click on the strip
    // itself.
    EXPECT_EQ(e.paletteFirst, 18);
    EXPECT_FALSE(e.SelectPaletteColour(21));
    EXPECT_TRUE(e.MarkPaletteColour(3));
    EXPECT_EQ(e.palette.Marks[3], 1);
    // Positions run from 1 to the count; 0 and 21 both lie outside and are refused with false.
    EXPECT_FALSE(e.MarkPaletteColour(0));
    // Marking changes only the palette, so the image has to be drawn again before the tick can be
    // seen.
    e.DrawPaletteGrid(grid, 0xABCDEF);
    EXPECT_EQ(grid.Get(2 * GridSide + 2, 2), 0xFFFFFFu); // the mark's tick
}
