/*
 * Drives the tile editor's model through moves, flips, turns, size fields, fragment cutting, tile
 * sheets, status texts and the two repeated views, and checks the outcome. Small pictures are
 * written as rows of letters, put in through SetPicture and read back through Rows; larger ones
 * are checked by single cells or pixels. The cutting tests work on real files: they make a
 * temporary folder the current one, so that relative names land there, and step out of it before
 * deleting it.
 */
#include "core/error.h"
#include "core/fileio.h"
#include "core/tilefile.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace tilepaint;
using tilepaint_test::Rows;
using tilepaint_test::SetPicture;
using Picture = std::vector<std::string>;

// The numbers must differ, because Rows turns a cell back into its letter by colour. A colour
// missing here reads as '?', so a stray value shows up in the comparison.
const std::map<char, uint32_t> C = {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 4}, {'e', 5}, {'f', 6}};

TEST(Transforms, MovesFlipsAndTurns) {
    struct Case {
        const char* name;
        // Holds a pointer to a member function; calling op(e) runs that member on e.
        std::function<void(TileEditor&)> op;
        Picture after;
    };
    // Six different letters in a picture that is not square, so a misplaced cell or swapped axes
    // change the result. With two rows, up, down and the vertical flip coincide.
    const Picture start = {"abc", "def"};
    const Case cases[] = {
        {"up", &TileEditor::MoveUp, {"def", "abc"}},
        {"down", &TileEditor::MoveDown, {"def", "abc"}},
        {"left", &TileEditor::MoveLeft, {"bca", "efd"}},
        {"right", &TileEditor::MoveRight, {"cab", "fde"}},
        {"flip horizontal", &TileEditor::FlipHorizontal, {"cba", "fed"}},
        {"flip vertical", &TileEditor::FlipVertical, {"def", "abc"}},
        // Clockwise: the top row is the old left column read from bottom to top.
        {"clockwise", &TileEditor::RotateClockwise, {"da", "eb", "fc"}},
        // Anticlockwise: the top row is the old right column read from top to bottom.
        {"anticlockwise", &TileEditor::RotateAnticlockwise, {"cf", "be", "ad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileEditor e;
        SetPicture(e, start, C);
        c.op(e);
        EXPECT_EQ(Rows(e, C), c.after);
        // A turn keeps the blocks and grid until the size is fitted again.
        EXPECT_EQ(e.BlockWidth, 20);
        // One Undo must bring back the size as well as the cells: after a turn the picture is 2 x
        // 3, and Rows takes its extent from MaxX and MaxY.
        EXPECT_TRUE(e.Undo());
        EXPECT_EQ(Rows(e, C), start);
    }
}

TEST(Transforms, RepeatedTransformsComeBackToTheStart) {
    struct Case {
        const char* name;
        std::function<void(TileEditor&)> op;
        int times;
        Picture start;
    };
    // Moves wrap round, so as many moves as there are rows, or columns for a sideways move,
    // restore the picture. With a single row or column, one move already does.
    const Case cases[] = {
        {"four moves up, 4 rows", &TileEditor::MoveUp, 4, {"ab", "cd", "ef", "ab"}},
        {"one move up, 1 row", &TileEditor::MoveUp, 1, {"abc"}},
        {"one move left, 1 column", &TileEditor::MoveLeft, 1, {"a", "b"}},
        {"two flips", &TileEditor::FlipHorizontal, 2, {"abc", "fed"}},
        {"two flips", &TileEditor::FlipVertical, 2, {"abc", "fed"}},
        {"four turns", &TileEditor::RotateClockwise, 4, {"abc", "def"}},
        {"four turns", &TileEditor::RotateAnticlockwise, 4, {"abc", "def"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileEditor e;
        SetPicture(e, c.start, C);
        for (int i = 0; i < c.times; ++i)
            c.op(e);
        EXPECT_EQ(Rows(e, C), c.start);
    }
}

TEST(Transforms, SizeFieldsActualizeAndGetActualSize) {
    TileEditor e;
    e.picture.PictureCells[10][0] = 7; // beyond the picture: kept, shown once it is included
    e.SetWidthText("300");             // low 8 bits 44: too large, the up-down stays
    EXPECT_EQ(e.widthUpDown, 9);
    e.SetWidthText("11");
    EXPECT_EQ(e.widthUpDown, 11);
    // The link works both ways: text that is accepted sets the up-down, and setting the up-down
    // rewrites the text.
    e.SetHeightUpDown(13);
    EXPECT_EQ(e.heightText, "13");
    e.ActualizePictureSize();
    EXPECT_EQ(e.picture.MaxX, 10);
    EXPECT_EQ(e.picture.MaxY, 12);
    EXPECT_EQ(e.BlockHeight, 13);
    // Column 10 starts at 10 * (16 + 1) = 170, as eleven columns get blocks 16 pixels wide plus
    // one pixel of grid line. The 7 stored before the resize appears there.
    EXPECT_EQ(e.drawingArea.Get(10 * 17, 0), 7u);
    for (const char* bad : {"0", "31", "x", "-2"}) {
        SCOPED_TRACE(bad);
        e.SetWidthText(bad);
        EXPECT_THROW(e.ActualizePictureSize(), Refusal);
        EXPECT_EQ(e.picture.MaxX, 10);
    }
    // The turn makes 11 x 13 into 13 x 11. GetActualSize then copies that size into the fields,
    // replacing the refused "-2" left by the loop.
    e.RotateClockwise();
    e.GetActualSize();
    EXPECT_EQ(e.widthText, "13");
    EXPECT_EQ(e.heightText, "11");
    EXPECT_EQ(e.heightUpDown, 11);
}

// Reads in binary mode so that files compare byte for byte. A file that cannot be opened gives an
// empty string.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Fragger, CutsThePictureIntoNumberedTiles) {
    const auto dir = tilepaint_test::TempDir("frag");
    std::filesystem::current_path(dir);
    TileEditor e;
    // 9 x 9, 9 x 9 fragments: one file identical to saving the picture.
    e.picture.PictureCells[3][4] = 0xABCDEF;
    EXPECT_EQ(e.FragIt(), std::vector<std::string>{"tile_00.t24"});
    e.SaveTile("saved.t24");
    EXPECT_EQ(Slurp("tile_00.t24"), Slurp("saved.t24"));

    // 30 x 30 into 13 x 13: four tiles, rows from the top, left to right.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            e.picture.PictureCells[size_t(x)][size_t(y)] = uint32_t(100 * x + y);
    // Sets the size directly to 30 x 30. Each cell holds 100 * column + row, so a value read from
    // a tile tells where it was cut.
    e.picture.MaxX = e.picture.MaxY = 29;
    e.SetFragWidthUpDown(13);
    e.SetFragHeightText("13");
    // "#3" stands for the tile number padded to three digits, counted from 0.
    e.fragFile = "sub_#3.t24";
    ASSERT_EQ(e.FragIt().size(), 4u);
    core::TilePicture t;
    core::ReadTileFile("sub_001.t24", t); // top right
    EXPECT_EQ(t.MaxX, 12);
    // The second tile starts at column 13, row 0: 100 * 13 + 0 = 1300.
    EXPECT_EQ(t.PictureCells[0][0], 1300u);
    core::ReadTileFile("sub_002.t24", t); // bottom left
    // The third tile starts at row 13, so its last cell is column 12, row 13 + 12 = 25 of the
    // picture.
    EXPECT_EQ(t.PictureCells[12][12], uint32_t(100 * 12 + 25));
    // Two tiles of 13 fit into 30 each way; the 4 columns and rows left over give no files.
    EXPECT_FALSE(std::filesystem::exists("sub_004.t24"));

    e.SetFragWidthText("1");
    e.SetFragHeightText("1");
    e.fragFile = "one/tile_#2.t24";
    std::filesystem::create_directory("one");
    const std::vector<std::string> names = e.FragIt();
    ASSERT_EQ(names.size(), 900u);
    EXPECT_EQ(names.front(), "one/tile_00.t24");
    // The digit is a least width, not a limit: number 899 keeps its three digits under "#2".
    EXPECT_EQ(names.back(), "one/tile_899.t24");
    // With 30 tiles to a row, number 31 is 1 * 30 + 1, which holds the cell 100 * 1 + 1 = 101.
    core::ReadTileFile("one/tile_31.t24", t); // row 1, column 1
    EXPECT_EQ(t.PictureCells[0][0], 101u);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
}

TEST(Fragger, RefusesSizesAndPatternsItCannotUse) {
    // The first '#' and the digit after it become the number, padded with zeros to that width; 0
    // means no padding, and a later '#' stays. A pattern without such a pair is refused.
    EXPECT_EQ(FragmentName("a#2b", 7), "a07b");
    EXPECT_EQ(FragmentName("#0", 12), "12");
    EXPECT_EQ(FragmentName("x#1#2", 3), "x3#2");
    for (const char* bad : {"tile.t24", "tile_#.t24", "tile#", "tile_#x.t24"})
        EXPECT_THROW(FragmentName(bad, 0), Refusal) << bad;
    TileEditor e;
    for (const char* size : {"0", "31", ""}) {
        e.SetFragWidthText(size);
        EXPECT_THROW(e.FragIt(), Refusal) << size;
    }
    // A fragment larger than the picture writes nothing, and says so.
    e.SetFragWidthText("10");
    // Unlike a size outside 1 to 30, a valid size that does not fit gives an empty list and no
    // exception.
    EXPECT_TRUE(e.FragIt().empty());
    EXPECT_EQ(e.FragMessage({}),
              "Nothing written: a fragment of 10 x 9 is larger than the picture (9 x 9)");
}

// A sheet holds the tiles row by row and cuts back into the same tiles; PlannedTiles names what
// the cut writes before it writes.
TEST(Fragger, SheetsOfTilesAndBack) {
    const auto dir = tilepaint_test::TempDir("sheet");
    std::filesystem::current_path(dir);
    std::vector<std::string> names;
    for (int k = 0; k < 5; ++k) {
        core::TilePicture t;
        t.MaxX = t.MaxY = 12;
        for (int x = 0; x < 13; ++x)
            for (int y = 0; y < 13; ++y)
                t.PictureCells[size_t(x)][size_t(y)] =
                    (x + y) % 4 == 0 ? TransparentColour : uint32_t(k * 1000 + x * 13 + y);
        names.push_back("t" + std::to_string(k) + ".t24");
        core::WriteTileFile(names.back(), t);
    }
    // Five tiles of 13 x 13 need two rows of three: 3 * 13 = 39 wide, 2 * 13 = 26 high.
    EXPECT_EQ(ExportSheet(names, "sheet.png"), std::make_pair(39, 26)); // 3 to a row
    const core::PngPicture sheet = ReadPngCells("sheet.png");
    // Pixel row 13, column 14 is cell (1, 0) of the tile at row 1, column 1, number 1 * 3 + 1 = 4.
    // Its coordinates add up to 1, so it is not transparent.
    EXPECT_EQ(sheet.pixels[size_t(13 * 39 + 13 + 1)], 4000u + 1 * 13 + 0); // t4: row 1, column 1
    EXPECT_EQ(sheet.pixels[0], TransparentColour);
    EXPECT_EQ(sheet.pixels[size_t(25 * 39 + 38)], TransparentColour); // the free sixth cell
    // Six names for five tiles: the count follows from the sheet's size alone, so the free cell is
    // cut as a tile too.
    const std::vector<std::string> planned = PlannedTiles(39, 26, 13, 13, "back_#1.t24");
    EXPECT_EQ(planned, (std::vector<std::string>{"back_0.t24", "back_1.t24", "back_2.t24",
                                                 "back_3.t24", "back_4.t24", "back_5.t24"}));
    EXPECT_EQ(CutIntoTiles(sheet.width, sheet.height, sheet.pixels, 13, 13, "back_#1.t24"),
              planned);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(core::ReadFileBytes("back_" + std::to_string(k) + ".t24"),
                  core::ReadFileBytes(names[size_t(k)]));
    EXPECT_TRUE(PlannedTiles(12, 40, 13, 13, "a_#1.t24").empty());
    // The pattern is checked even when no tile would fit, as with this width of 12.
    EXPECT_THROW(PlannedTiles(12, 40, 13, 13, "a.t24"), Refusal);
    EXPECT_THROW(PlannedTiles(40, 40, 31, 13, "a_#1.t24"), Refusal);
    EXPECT_THROW(ExportSheet({}, "none.png"), Refusal);
    EXPECT_THROW(ExportSheet({"missing.t24"}, "none.png"), core::IoError);
    EXPECT_FALSE(std::filesystem::exists("none.png"));
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
}

TEST(Fragger, MessagesNameWhatWasWritten) {
    using V = std::vector<std::string>;
    EXPECT_EQ(TilesWrittenMessage(V{"tile_00.t24"}), "1 tile written: tile_00.t24");
    EXPECT_EQ(TilesWrittenMessage(V{"a/t0.t24", "a/t1.t24"}), "2 tiles written: t0.t24, t1.t24");
    EXPECT_EQ(TilesWrittenMessage(V{"tile_00.t24", "tile_01.t24", "tile_02.t24", "tile_03.t24"}),
              "4 tiles written: tile_00.t24 \u2026 tile_03.t24");
    // The unit is chosen before rounding: 1048575 bytes are still below 1 MiB and so read "1024.0
    // KiB".
    const std::pair<uint64_t, const char*> sizes[] = {
        {1, "1 byte"},     {128, "128 bytes"},      {1023, "1023 bytes"}, {1024, "1.0 KiB"},
        {2560, "2.5 KiB"}, {1048575, "1024.0 KiB"}, {1468006, "1.4 MiB"}, {1048576, "1.0 MiB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(SizeText(bytes), text) << bytes;
    EXPECT_EQ(GroupWrittenMessage("out/group.grpa", 9, 1468006),
              "group.grpa written: 9 files, 1.4 MiB");
    EXPECT_EQ(GroupWrittenMessage("g.grpa", 1, 128), "g.grpa written: 1 file, 128 bytes");
}

TEST(MultipleView, RepeatsThePictureAtTheZoom) {
    TileEditor e;
    SetPicture(e, std::vector<std::string>(13, "abcdefabcdefa"), C);
    e.picture.PictureCells[12][12] = 9;
    e.BrowseTile(1, 1);
    // Nine full copies across 121 pixels (9 x 13 + 4), the tenth cut after 4 columns.
    for (int copy = 0; copy < 9; ++copy)
        EXPECT_EQ(e.view.Get(copy * 13 + 12, 12), 9u);
    EXPECT_EQ(e.view.Get(120, 12), 4u); // column 3
    EXPECT_EQ(e.view.Get(120, 13 * 8 + 5), 4u);
    // Assigning the fields draws nothing; the ZoomIn that follows takes 4 to 5 and redraws the
    // view.
    e.zoomX = e.zoomY = 4;
    e.ZoomIn();
    e.ZoomIn(); // stays at 5
    EXPECT_EQ(e.zoomX, 5);
    // At zoom 5 cell (0, 0) covers pixels 0 to 4, so the next column starts at pixel 5 and the
    // next copy at 13 * 5 = 65.
    EXPECT_EQ(e.view.Get(4, 4), 1u);
    EXPECT_EQ(e.view.Get(5, 4), 2u);
    EXPECT_EQ(e.view.Get(64, 64), 9u); // cell (12, 12) at 60..64
    EXPECT_EQ(e.view.Get(65, 65), 1u);
    // Four steps lead from 5 down to 1; the other two must leave it there.
    for (int i = 0; i < 6; ++i)
        e.ZoomOut();
    EXPECT_EQ(e.zoomY, 1);
}

} // namespace

TEST(MultipleView, TheLiveRepeatShowsNineCopiesAsLargeAsFit) {
    struct Case {
        int side, block;
    };
    // The block is the largest whole number of pixels with which three copies fit: 9 cells at 6
    // pixels take 3 * 54 = 162.
    for (Case c : {Case{9, 6}, Case{13, 4}, Case{30, 2}, Case{1, 60}}) {
        SCOPED_TRACE(c.side);
        TileEditor e;
        e.SetWidthText(std::to_string(c.side));
        e.SetHeightText(std::to_string(c.side));
        e.ActualizePictureSize();
        e.picture.PictureCells[0][0] = 0x123456;
        e.picture.PictureCells[size_t(c.side - 1)][0] = 0x654321;
        PixelImage repeat(RepeatSide, RepeatSide);
        e.DrawRepeat(repeat, 0xEEEEEE);
        const int copy = c.side * c.block;                          // one copy's side in pixels
        const uint32_t first = c.side == 1 ? 0x654321u : 0x123456u; // one cell: the last write
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(repeat.Get(k * copy, 2 * copy), first);
            // The last pixel of a copy belongs to its last column, and the next copy starts right
            // after it, with no grid line between.
            EXPECT_EQ(repeat.Get(k * copy + copy - 1, c.block - 1), 0x654321u);
        }
        // What the copies leave free keeps the colour passed in. The condition avoids reading
        // beyond the image when three copies fill it.
        if (3 * copy < RepeatSide) EXPECT_EQ(repeat.Get(3 * copy, 0), 0xEEEEEEu);
    }
}
