#include "core/error.h"
#include "core/png.h"
#include "core/tilefile.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tilepaint;
using tilepaint_test::Click;
using tilepaint_test::PointAt;
using tilepaint_test::Rows;
using tilepaint_test::SetPicture;

// Each letter needs a colour of its own, because Rows turns cells back into letters by comparing
// colours; a cell with none of these colours reads as '?'.
const std::map<char, uint32_t> C = {
    {'a', 0x0000AA}, {'b', 0x00BB00}, {'c', 0xCC0000}, {'d', 0x0D0D0D}, {'t', TransparentColour}};

TEST(Painting, BlockSizesAndGridLinesFollowThePictureSize) {
    struct Case {
        // Each cell takes its block plus one pixel of grid line, so the last line lies at side *
        // (block + 1) - 1. For side 13 that is 13 * 14 - 1 = 181. A single cell still gets only a
        // block of 20.
        int side, block, edge;
    };
    for (Case c : {Case{9, 20, 188}, Case{13, 13, 181}, Case{30, 5, 179}, Case{1, 20, 20}}) {
        SCOPED_TRACE(c.side);
        TileEditor e;
        e.SetWidthText(std::to_string(c.side));
        e.SetHeightText(std::to_string(c.side));
        e.ActualizePictureSize();
        EXPECT_EQ(e.BlockWidth, c.block);
        EXPECT_EQ(e.BlockHeight, c.block);
        // The closing line is read only where it falls within the drawing area.
        if (c.edge < DrawingAreaSide) {
            // The last line is solid white and marks the picture's right and bottom edge.
            for (int i : {0, 1, 100, 187}) {
                EXPECT_EQ(e.drawingArea.Get(c.edge, i), 0xFFFFFFu);
                EXPECT_EQ(e.drawingArea.Get(i, c.edge), 0xFFFFFFu);
            }
        }
        // With a single cell the line after the block is the closing one, so there is no dotted
        // line to look at.
        if (c.side > 1) {
            // Inner lines are dotted: even positions 0xAAAAAA, odd 0x888888.
            EXPECT_EQ(e.drawingArea.Get(c.block, 0), 0xAAAAAAu);
            EXPECT_EQ(e.drawingArea.Get(c.block, 1), 0x888888u);
            EXPECT_EQ(e.drawingArea.Get(3, c.block), 0x888888u);
        }
    }
}

TEST(Painting, CellRedrawFillsItsBlockMarksTransparencyAndSetsBothPreviews) {
    TileEditor e;
    e.DrawGrid();
    e.SetSpecialColour(SpecialColour::Transparent);
    PointAt(e, 2, 1);
    e.BeginDrawing(Button::Left);
    e.EndDrawing();
    // Cell (2, 1) at (42, 21), 20 x 20.
    EXPECT_EQ(e.drawingArea.Get(42, 21), TransparentColour);
    EXPECT_EQ(e.drawingArea.Get(61, 40), TransparentColour);
    // Transparent cells carry a mark in another colour, here two pixels in from the block's
    // corner, to set them apart from cells merely painted in that colour.
    EXPECT_EQ(e.drawingArea.Get(44, 23), 0xFF0000u);
    EXPECT_EQ(e.drawingArea.Get(62, 21), 0x888888u); // the grid line after it
    EXPECT_EQ(e.preview1.Get(2, 1), TransparentColour);
    // The second preview draws each cell as 2 x 2 pixels, so cell (2, 1) covers columns 4 and 5 of
    // rows 2 and 3; column 6 belongs to the next cell.
    for (int x : {4, 5})
        for (int y : {2, 3})
            EXPECT_EQ(e.preview2.Get(x, y), TransparentColour);
    EXPECT_EQ(e.preview2.Get(6, 2), 0u);
}

TEST(Painting, ADragPaintsOnlyInsideThePictureAndIsOneUndoStep) {
    TileEditor e;
    SetPicture(e, {"aaa", "aaa"}, C);
    e.SelectColor(C.at('b'));
    // Setting up the picture may leave undo steps of its own, so the stroke is measured against
    // the count at this point.
    const size_t steps = e.UndoCount();
    PointAt(e, 0, 0);
    e.BeginDrawing(Button::Left);
    EXPECT_TRUE(e.drawing);
    for (int x : {1, 2, 3, 4, 5})
        PointAt(e, x, 1); // leaves the picture at x = 3
    // The stroke goes on when the pointer comes back with the button still down. Only the cell
    // pointed at is painted: the jump from (5, 1) to (2, 0) leaves (1, 0) alone.
    PointAt(e, 2, 0);
    e.EndDrawing();
    EXPECT_FALSE(e.drawing);
    PointAt(e, 1, 0); // moving without the button paints nothing
    EXPECT_EQ(Rows(e, C), (std::vector<std::string>{"bab", "abb"}));
    EXPECT_EQ(e.UndoCount(), steps + 1);
    EXPECT_TRUE(e.Undo());
    EXPECT_EQ(Rows(e, C), (std::vector<std::string>{"aaa", "aaa"}));
    EXPECT_TRUE(e.Redo());
    EXPECT_EQ(Rows(e, C), (std::vector<std::string>{"bab", "abb"}));
}

// However far the pointer jumps between two moves, the stroke paints every cell on the line
// (one per step along the longer side, the other rounded, halves away from zero).
TEST(Painting, AFastDragPaintsEveryCellOnTheWay) {
    struct Case {
        std::vector<std::pair<int, int>> pointer; // press, then moves
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{{0, 0}, {5, 0}}, {"bbbbbba", "aaaaaaa", "aaaaaaa", "aaaaaaa"}},
        {{{0, 0}, {6, 3}}, {"baaaaaa", "abbaaaa", "aaabbaa", "aaaaabb"}},
        {{{0, 3}, {3, 0}, {6, 3}}, {"aaabaaa", "aababaa", "abaaaba", "baaaaab"}},
        {{{1, 0}, {2, 3}}, {"abaaaaa", "abaaaaa", "aabaaaa", "aabaaaa"}},
        // Out of the picture and back: the way back in starts afresh at the first cell inside.
        {{{4, 1}, {9, 1}, {9, 3}, {5, 3}}, {"aaaaaaa", "aaaabbb", "aaaaaaa", "aaaaaba"}},
    };
    for (const Case& c : cases) {
        TileEditor e;
        SetPicture(e, {"aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"}, C);
        e.SelectColor(C.at('b'));
        const size_t steps = e.UndoCount();
        PointAt(e, c.pointer[0].first, c.pointer[0].second);
        e.BeginDrawing(Button::Left);
        for (size_t i = 1; i < c.pointer.size(); ++i)
            PointAt(e, c.pointer[i].first, c.pointer[i].second);
        e.EndDrawing();
        EXPECT_EQ(Rows(e, C), c.rows);
        EXPECT_EQ(e.UndoCount(), steps + 1); // the whole stroke is one step
    }
}

TEST(Painting, ChangeColorTurnsEveryCellOfTheClickedColour) {
    TileEditor e;
    // With 5 columns and 3 rows, a loop that mixed up width and height would miss cells or leave
    // the picture.
    SetPicture(e, {"aaaaa", "abaaa", "aaaab"}, C); // not square: every row counts
    e.SelectColor(C.at('c'));
    e.ChooseAction(ChangeColor);
    Click(e, 0, 2);
    EXPECT_EQ(Rows(e, C), (std::vector<std::string>{"ccccc", "cbccc", "ccccb"}));
    EXPECT_EQ(e.action, NoAction); // not persistent
}

TEST(Painting, ColorAroundPaintsTheRimOfTheClickedColour) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        int x, y;
        // The check box decides whether cells touching only at a corner count as neighbours.
        bool diagonal;
        std::vector<std::string> after;
    };
    // The click only chooses the colour to look for; a cell of that colour turns if a neighbour
    // has a different one. In the 3 x 3 block the eight outer cells turn, while the clicked centre
    // has only 'a' around it and stays. Neighbours are judged by the picture before the action, or
    // the fresh rim would turn the centre too.
    const Case cases[] = {
        {"single cell", {"ddd", "dad", "ddd"}, 1, 1, false, {"ddd", "dbd", "ddd"}},
        {"3 x 3 block",
         {"ddddd", "daaad", "daaad", "daaad", "ddddd"},
         2,
         2,
         false,
         {"ddddd", "dbbbd", "dbabd", "dbbbd", "ddddd"}},
        {"corner only, no diagonal", {"daa", "aaa", "aaa"}, 1, 1, false, {"dba", "baa", "aaa"}},
        {"corner only, diagonal", {"daa", "aaa", "aaa"}, 1, 1, true, {"dba", "bba", "aaa"}},
        // The picture's edge is no neighbour: a picture of one colour stays as it is.
        {"edge", {"aaa", "aaa"}, 0, 0, true, {"aaa", "aaa"}},
        // Cells turning to the current colour do not make their neighbours turn.
        {"current colour", {"aab", "aaa"}, 0, 0, false, {"aab", "aaa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileEditor e;
        SetPicture(e, c.before, C);
        e.SelectColor(C.at('b'));
        e.ChooseAction(ColorAround);
        e.SetCheck(c.diagonal);
        Click(e, c.x, c.y);
        EXPECT_EQ(Rows(e, C), c.after);
    }
}

TEST(Painting, RandomizeChangesOneCellInNOfTheEligibleOnes) {
    struct Case {
        int density;
        bool clickFixed;
    };
    for (Case c : {Case{2, false}, Case{5, false}, Case{4, true}}) {
        SCOPED_TRACE(c.density);
        // A fixed seed makes the random choice repeatable.
        TileEditor e(1234);
        std::vector<std::string> rows(30, std::string(15, 'a') + std::string(15, 'd'));
        SetPicture(e, rows, C);
        e.SelectColor(C.at('b'));
        e.ChooseAction(Randomize);
        e.SetTrack(c.density);
        e.SetCheck(c.clickFixed);
        Click(e, 0, 0); // clicked colour "a"
        int a = 0, b = 0;
        for (const std::string& row : Rows(e, C))
            for (char ch : row) {
                a += ch == 'a';
                b += ch == 'b';
            }
        // Half of the 30 x 30 cells are 'a' and half 'd', so 450 cells are eligible whichever way
        // the check box stands.
        const int eligible = 450;
        const int expected = eligible / c.density;
        // Each eligible cell changes with a chance of 1 in N, so the count varies around 450 / N.
        // The square root of the expected count is slightly more than the standard deviation; for
        // N = 2 the result may lie up to 60 from 225.
        EXPECT_NEAR(b, expected, 4 * std::sqrt(expected)) << b;
        // With "Click fixed" the clicked colour never changes, and otherwise only it does.
        EXPECT_EQ(a, c.clickFixed ? 450 : 450 - b);
    }
}

TEST(Painting, ActionsReturnToNoActionUnlessPersistent) {
    TileEditor e;
    SetPicture(e, {"ab"}, C);
    e.ChooseAction(ChangeColor);
    Click(e, 1, 0, Button::Right); // picks the colour and ends the action
    EXPECT_EQ(e.colour, C.at('b'));
    EXPECT_EQ(e.action, NoAction);
    e.ChooseAction(ChangeColor);
    // This has to follow ChooseAction, which clears the flag.
    e.SetPersistent(true);
    Click(e, 0, 0);
    EXPECT_EQ(e.action, ChangeColor);
    EXPECT_TRUE(e.persistent);
    e.ChooseAction(ColorAround); // choosing clears "Persistent"
    EXPECT_FALSE(e.persistent);
    e.ChooseAction(NoAction);
    e.SetPersistent(true); // disabled for "No action"
    EXPECT_FALSE(e.persistent);
    // A click beside the picture with an action does nothing at all.
    e.ChooseAction(ChangeColor);
    Click(e, 5, 5);
    // The action is not persistent here, so a click inside the picture would have ended it; one
    // outside leaves it waiting.
    EXPECT_EQ(e.action, ChangeColor);
}

TEST(Painting, EachActionRemembersItsTrackAndCheckBox) {
    TileEditor e;
    e.ChooseAction(Randomize);
    EXPECT_EQ(e.SpecialActions[Randomize].trackPosition, 5);
    e.SetTrack(12);
    e.SetCheck(true);
    e.ChooseAction(ColorAround);
    // The limits belong to the action: 12 was accepted for Randomize, but here -9 becomes -5.
    e.SetTrack(-9); // kept within -5..5
    EXPECT_EQ(e.SpecialActions[ColorAround].trackPosition, -5);
    e.ChooseAction(ChangeColor);
    e.SetCheck(true); // its check box is disabled
    EXPECT_FALSE(e.SpecialActions[ChangeColor].checked);
    e.ChooseAction(Randomize);
    EXPECT_EQ(e.SpecialActions[Randomize].trackPosition, 12);
    EXPECT_TRUE(e.SpecialActions[Randomize].checked);
}

TEST(Painting, TheColourStepWalksAlongThePalette) {
    struct Case {
        int track;
        int first;
        uint32_t start, expected;
    };
    // Palette 1..5: 10, 20, 30, 40, 50.
    const Case cases[] = {
        {1, 1, 20, 30},  {-1, 1, 20, 10},
        {2, 1, 40, 50},  {3, 1, 40, 50}, // beyond the end: the last colour
        {-5, 1, 20, 10},                 // before the start: the first colour
        {1, 1, 77, 77},                  // not in the palette: unchanged
        {0, 1, 20, 20},                  // no step
        {1, 3, 20, 20},                  // before the first shown position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        TileEditor e;
        // Seeking is off so that selecting the start colour does not move the strip away from the
        // position the case asks for.
        e.autoSeek = false;
        for (uint32_t v : {10u, 20u, 30u, 40u, 50u}) {
            e.SelectColor(v);
            e.AddColour();
        }
        e.UpdatePalette(c.first);
        SetPicture(e, {"aa"}, C);
        e.SelectColor(c.start);
        e.ChooseAction(ChangeColor);
        e.SetTrack(c.track);
        Click(e, 0, 0);
        // The cell gets the colour that was current at the click; the step only affects the next
        // use.
        EXPECT_EQ(e.picture.PictureCells[0][0], c.start);
        EXPECT_EQ(e.colour, c.expected);
    }
}

TEST(Painting, TileFilesLoadSaveAndOverlay) {
    const auto dir = tilepaint_test::TempDir("tiles");
    TileEditor e;
    SetPicture(e, {"abc", "tdd"}, C);
    EXPECT_TRUE(e.PictureModified());
    const std::string saved = (dir / "x.t24").string();
    e.SaveTile(saved);
    EXPECT_FALSE(e.PictureModified());
    // A 12-byte header and 4 bytes for each of the six cells.
    EXPECT_EQ(std::filesystem::file_size(saved), 12u + 4 * 6);

    TileEditor f;
    f.LoadTile(saved);
    EXPECT_EQ(Rows(f, C), (std::vector<std::string>{"abc", "tdd"}));
    EXPECT_EQ(f.BlockWidth, 20);
    EXPECT_FALSE(f.PictureModified());
    // A bad file leaves the picture as it was.
    std::filesystem::resize_file(saved, 20);
    EXPECT_THROW(f.LoadTile(saved), core::IoError);
    EXPECT_EQ(Rows(f, C), (std::vector<std::string>{"abc", "tdd"}));

    // "Load Trnsprnt": takes the file's size; transparent cells leave the picture's cells.
    core::TilePicture over;
    // MaxX and MaxY are the highest indices, so 1 means two cells.
    over.MaxX = 1;
    over.MaxY = 1;
    // PictureCells is indexed by column first, so this is the left column from top to bottom:
    // transparent, then 'c'. Over "ab" and "td", the result is "ad" and "cd".
    over.PictureCells[0] = {TransparentColour, C.at('c')};
    over.PictureCells[1] = {C.at('d'), TransparentColour};
    core::WriteTileFile((dir / "over.t24").string(), over);
    f.LoadTransparent((dir / "over.t24").string());
    EXPECT_EQ(Rows(f, C), (std::vector<std::string>{"ad", "cd"}));
    EXPECT_TRUE(f.Undo());
    EXPECT_EQ(Rows(f, C), (std::vector<std::string>{"abc", "tdd"}));
    std::filesystem::remove_all(dir);
}

TEST(Painting, PngImportAndExportKeepTransparency) {
    const auto dir = tilepaint_test::TempDir("png");
    TileEditor e;
    SetPicture(e, {"ab", "tc", "dd"}, C);
    const std::string png = (dir / "x.png").string();
    e.ExportPng(png);
    const core::PngPicture read = core::ReadPng(png);
    ASSERT_EQ(read.width, 2);
    ASSERT_EQ(read.height, 3);
    // Pixels are stored row by row, so with width 2 index 2 is cell (0, 1), the transparent one.
    // Transparency is written as alpha 0 and other cells as alpha 255.
    EXPECT_EQ(read.pixels[2] >> 24, 0u);
    EXPECT_EQ(read.pixels[1], C.at('b') | 0xFF000000u);

    TileEditor f;
    f.ImportPng(png);
    EXPECT_EQ(Rows(f, C), (std::vector<std::string>{"ab", "tc", "dd"}));
    EXPECT_EQ(f.BlockHeight, 20);
    core::WritePng((dir / "big.png").string(), 31, 2, std::vector<uint32_t>(62));
    // A readable image that is too wide is a Refusal, while a file that cannot be read is an
    // IoError; neither may touch the picture.
    EXPECT_THROW(f.ImportPng((dir / "big.png").string()), Refusal);
    EXPECT_THROW(f.ImportPng((dir / "none.png").string()), core::IoError);
    EXPECT_EQ(Rows(f, C), (std::vector<std::string>{"ab", "tc", "dd"}));
    std::filesystem::remove_all(dir);
}

TEST(Painting, UndoCoversPictureAndPaletteAndTracksUnsavedChanges) {
    TileEditor e;
    EXPECT_FALSE(e.Undo());
    EXPECT_FALSE(e.PictureModified());
    e.SelectColor(0x123456);
    e.NewTile();
    e.AddColour();
    e.RotateClockwise();
    EXPECT_EQ(e.UndoCount(), 2u); // turning a square of one colour changes nothing
    EXPECT_TRUE(e.PaletteModified());
    // The last step was the palette's, so the first undo clears only the palette's unsaved state
    // and the second restores the picture.
    EXPECT_TRUE(e.Undo());
    EXPECT_EQ(e.palette.Count, 0);
    EXPECT_FALSE(e.PaletteModified());
    EXPECT_TRUE(e.Undo());
    EXPECT_FALSE(e.PictureModified());
    EXPECT_EQ(e.picture.PictureCells[4][4], 0u);
    EXPECT_EQ(e.RedoCount(), 2u);
    EXPECT_TRUE(e.Redo());
    // The drawing area is checked because a redo must repaint the screen image as well as restore
    // the cells.
    EXPECT_EQ(e.drawingArea.Get(5, 5), 0x123456u);
    e.MoveUp(); // a new change drops what could be redone (nothing changes here: no step)
    // The picture is all 0x123456, so painting with 1 is a real change; it drops the palette step
    // that was still waiting to be redone.
    e.SelectColor(1);
    PointAt(e, 0, 0);
    e.BeginDrawing(Button::Left);
    e.EndDrawing();
    EXPECT_EQ(e.RedoCount(), 0u);
}

} // namespace
