// The File and Edit commands and the field's pointer and key events.
#include "fixture.h"

#include "core/sprites.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "editor/internal.h"

#include <filesystem>
#include <set>
#include <vector>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// Drives an in-memory editor through the File and Edit commands and the field's pointer and key
// events, then reads back cells, pixels, drawn texts and undo steps. New comes first wherever a
// map is needed, since Open and Save do nothing before it. MouseDown takes no position, so the
// pointer is moved beforehand, and the held layer keys decide whether a press paints or selects.
// Values written through e.cell() bypass both the undo history and the picture. TempPath keeps the
// files in a directory named after the process id, so that test processes running at once do not
// share them.
std::string TempPath(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("quoxedit_model_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

// The cell size is the whole number of pixels a column gets, held between 1 and 13. A width of 700
// gives 700 / 61 = 11, 1600 would give 26 and stops at 13, and 30 would give 0 and is raised to 1.
TEST(EditorCommands, TileSizeFollowsThePicture) {
    struct Case {
        int w, h, tileSize;
    } cases[] = {{800, 580, 13}, {700, 500, 11}, {1600, 1200, 13}, {61, 58, 1}, {30, 30, 1}};
    for (const Case& c : cases) {
        Editor e(8, 40, c.w, c.h);
        New(*e);
        EXPECT_EQ(e->TileSize, c.tileSize) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(e->ScaleX, c.tileSize / 13.0);
    }
}

TEST(EditorCommands, NewMakesGrassFramedByBlockNamedUntitledAndKeepsCurrentAndBuffer) {
    Editor e;
    // These three are set before New to tell apart what it resets (the name) from what it leaves
    // alone (the current tile and the buffer size).
    e->MapName = "kept";
    e->CurrentBuilds = 3;
    e->BufferWidth = 2;
    New(*e);
    EXPECT_TRUE(e->MapShown);
    EXPECT_EQ(e->MapName, "Untitled"); // not the name of the map before
    EXPECT_EQ(e->CurrentBuilds, 3);
    EXPECT_EQ(e->BufferWidth, 2);
    // The outer ring has a block in Builds and no Ground, while the cells inside have grass and no
    // Builds.
    EXPECT_EQ(e.cell(1, 1).Ground, 0);
    EXPECT_EQ(e.cell(1, 1).Builds, 2);
    EXPECT_EQ(e.cell(30, 20).Ground, 5); // the later "grass000"
    EXPECT_EQ(e.cell(30, 20).Builds, 0);
    EXPECT_EQ(e.CellPixel(30, 20), TileColour(5));
    // front() on an empty list is undefined, so the test has to stop here if no text was drawn.
    ASSERT_FALSE(e.ground.texts.empty());
    const auto& title = e.ground.texts.front();
    EXPECT_EQ(title.text, TitleText);
    EXPECT_EQ(title.colour, TitleColour);
    EXPECT_EQ(title.y, 1);
    EXPECT_TRUE(title.font.bold && title.font.fixedPitch);
    // Centred on the picture: 400 is half the default width of 800.
    EXPECT_EQ(title.x, 400 - e.ground.TextWidth(TitleText, title.font) / 2);
}

TEST(EditorCommands, OpenAndSaveDoNothingBeforeNew) {
    Editor e;
    const std::string path = TempPath("before_new.qmf");
    core::WriteFileAtomic(path, "MAP_NAME\r\nshould not load\r\n");
    Open(*e, path);
    EXPECT_EQ(e->MapName, DefaultMapName);
    const std::string out = TempPath("never_written.qmf");
    // The check relies on no other test here writing a file of this name.
    Save(*e, out);
    EXPECT_FALSE(fs::exists(out));
}

// Opening must replace every cell, including tags the new map does not mention, and must still be
// a single step that Undo can take back whole.
TEST(EditorCommands, OpenReadsAWholeMapIntoAFreshFieldAndNamesAMapWithoutNameUntitled) {
    Editor e;
    New(*e);
    // The map to open: water everywhere, one teleport, no name.
    auto water = std::make_unique<core::CellGrid>();
    // Field cells count from 1; the grid also has cells outside the field, which are not set here.
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            (*water)[size_t(x)][size_t(y)].Ground = 3;
    (*water)[7][7].Sprite = core::sprites::Teleport;
    (*water)[7][7].HT = 4;
    const std::string map = core::MapText(*water, *e->Tiles, "");
    const std::string path = TempPath("no_name.qmf");
    // An empty name would still leave the MAP_NAME section in the text, so the text is cut before
    // it to get a file without any name.
    core::WriteFileAtomic(path, map.substr(0, map.find("MAP_NAME")));
    // What the old map leaves behind: a sprite with tags where the new map has none, and tags
    // on a cell without a sprite.
    e.cell(5, 5).Sprite = core::sprites::Switch;
    e.cell(5, 5).LT = 3;
    e.cell(6, 6).HT = 9;
    // Copied by value, because Open overwrites the cell and Undo is compared with this later.
    const core::TCell before = e.cell(5, 5);
    Open(*e, path);
    EXPECT_EQ(e->MapName, OpenedMapName);
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell want = (*water)[size_t(x)][size_t(y)];
            // Mark is taken from the cell itself, which leaves it out of the comparison while the
            // other fields must match.
            want.Mark = e.cell(x, y).Mark;
            ASSERT_EQ(e.cell(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(e.CellPixel(1, 1), TileColour(3));
    EXPECT_FALSE(Modified(*e));
    // The first New leaves no step and the direct cell writes are not recorded, so the one step is
    // Open's.
    EXPECT_EQ(e->history.undo.size(), 1u);
    Undo(*e);
    EXPECT_TRUE(detail::SameContent(e.cell(5, 5), before));
    // The stray tag sat on a cell without a sprite; it must come back too, although nothing on the
    // map showed it.
    EXPECT_EQ(e.cell(6, 6).HT, 9);
    // The file path belongs to the step as well: undoing the Open returns to a map that had no
    // file.
    EXPECT_EQ(e->MapFile, "");
    EXPECT_THROW(Open(*e, TempPath("missing.qmf")), core::IoError);
}

TEST(EditorCommands, OpenRefusesADamagedMapAndChangesNothing) {
    Editor e;
    New(*e);
    e.cell(5, 5).HT = 9;
    // Unlike the direct write above, this is a recorded step, which is why the map counts as
    // modified before and after the failed Open.
    SetMapName(*e, "kept");
    const auto cells = std::make_unique<core::CellGrid>(e->EditCells);
    const size_t steps = e->history.undo.size();
    const std::string map = core::MapText(e->EditCells, *e->Tiles, "other");
    const std::string path = TempPath("level1.qmf");
    // The cut falls five characters before the end marker, inside the data of the last column, so
    // the reader has accepted nearly the whole map when it fails. Cells stored straight into the
    // field while reading would show up in the comparison below.
    core::WriteFileAtomic(path, map.substr(0, map.find("MAP_DATA_END") - 5));
    try {
        Open(*e, path);
        // Reached only if Open returns normally; without it the test would pass when nothing is
        // thrown.
        ADD_FAILURE() << "a cut map was opened";
    } catch (const core::IoError& err) {
        EXPECT_EQ(std::string(err.what()), path + ": ends inside MAP_DATA at column 61");
    }
    EXPECT_EQ(e->EditCells, *cells);
    EXPECT_EQ(e->MapName, "kept");
    EXPECT_EQ(e->MapFile, "");
    EXPECT_EQ(e->history.undo.size(), steps);
    EXPECT_TRUE(Modified(*e));
}

TEST(EditorCommands, SaveWritesWhatTheCoreWriterWrites) {
    Editor e;
    New(*e);
    e.cell(5, 5).Sprite = core::sprites::Teleport;
    e.cell(5, 5).LT = 4;
    SetMapName(*e, "A name longer than twenty characters");
    // Names are cut to 20 characters, counting spaces.
    EXPECT_EQ(e->MapName, "A name longer than t");
    const std::string path = TempPath("saved.qmf");
    Save(*e, path);
    // Compares bytes, so a difference in line ends would fail too.
    EXPECT_EQ(core::ReadFileBytes(path), core::MapText(e->EditCells, *e->Tiles, e->MapName));
    EXPECT_EQ(e->MapFile, path);
    EXPECT_FALSE(Modified(*e));
}

// With 13-pixel cells the field starts at y = 17. Pixel (12, 29) is the last of cell (1, 1) and
// (13, 30) the first of (2, 2); (792, 549) is the last pixel of cell (61, 41), as 61 * 13 = 793
// and 17 + 41 * 13 = 550. A pointer in the strip above, such as (5, 5), is held to row 1.
TEST(EditorCommands, CursorFollowsThePointerAndShowsItsPosition) {
    Editor e;
    New(*e);
    struct Case {
        int px, py, x, y;
    } cases[] = {{0, 17, 1, 1}, {12, 29, 1, 1}, {13, 30, 2, 2}, {5, 5, 1, 1}, {792, 549, 61, 41}};
    for (const Case& c : cases) {
        MouseMove(*e, c.px, c.py);
        EXPECT_EQ(e->CursorCell, (CellPos{int8_t(c.x), int8_t(c.y)})) << c.px << "," << c.py;
    }
    EXPECT_EQ(e.ground.texts.back().text, "X:61 Y:41");
    EXPECT_EQ(e.ground.texts.back().x, 710);
}

// With 8 tiles and 40 sprites the upper limits are 8 and 40, the lower one is 0, and a step past
// either end leaves the value as it is. Both characters of a key do the same, so Shift, which also
// selects a layer, does not disturb stepping.
TEST(EditorCommands, KeysStepTheCurrentValuesWithinTheirRange) {
    Editor e(8, 40);
    New(*e);
    struct Case {
        char key;
        uint16_t EditorState::*value;
        uint16_t from, to;
    } cases[] = {
        {'[', &EditorState::CurrentGround, 0, 0},   {'{', &EditorState::CurrentGround, 3, 2},
        {']', &EditorState::CurrentGround, 8, 8},   {'}', &EditorState::CurrentGround, 7, 8},
        {';', &EditorState::CurrentBuilds, 1, 0},   {':', &EditorState::CurrentBuilds, 0, 0},
        {'\'', &EditorState::CurrentBuilds, 0, 1},  {'"', &EditorState::CurrentBuilds, 8, 8},
        {'.', &EditorState::CurrentCover, 2, 1},    {'>', &EditorState::CurrentCover, 0, 0},
        {'/', &EditorState::CurrentCover, 0, 1},    {'?', &EditorState::CurrentCover, 8, 8},
        {'q', &EditorState::CurrentSprite, 0, 0},   {'Q', &EditorState::CurrentSprite, 5, 4},
        {'w', &EditorState::CurrentSprite, 40, 40}, {'W', &EditorState::CurrentSprite, 1, 2},
        {'x', &EditorState::CurrentGround, 4, 4},
    };
    for (const Case& c : cases) {
        (*e).*c.value = c.from;
        KeyPress(*e, c.key);
        EXPECT_EQ((*e).*c.value, c.to) << c.key;
    }
    EXPECT_EQ(e.ground.texts.back().text, "2"); // "W" showed sprite 2 last; "x" drew nothing
}

TEST(EditorCommands, ModifierKeysSetTheSwitchesAndTheirStatusText) {
    Editor e;
    // The three flags are Shift, Ctrl and Alt, which switch Ground, Builds and Cover in that
    // order.
    KeyChange(*e, true, false, true); // works before New as well
    EXPECT_TRUE(e->PaintGround && !e->PaintBuilds && e->PaintCover);
    EXPECT_EQ(e.ground.texts.back().text, "Ground Cover");
    KeyChange(*e, false, true, false);
    // The trailing space is part of the drawn text.
    EXPECT_EQ(e.ground.texts.back().text, "Builds ");
}

TEST(EditorCommands, DraggingWithShiftPaintsGroundUntilShiftIsReleased) {
    Editor e;
    New(*e);
    e->CurrentGround = 3;
    // Shift must be down before the button: a press with no layer held starts a selection instead
    // of a stroke.
    KeyChange(*e, true, false, false);
    e.Point(10, 10);
    MouseDown(*e, MouseButton::Left);
    EXPECT_TRUE(e->Painting);
    e.Point(11, 10);
    e.Point(12, 10);
    // Shift goes up while the button is still down, so the move to (13, 10) must leave its grass.
    KeyChange(*e, false, false, false);
    e.Point(13, 10);
    MouseUp(*e);
    for (int x : {10, 11, 12})
        EXPECT_EQ(e.cell(x, 10).Ground, 3) << x;
    EXPECT_EQ(e.cell(13, 10).Ground, 5);
    EXPECT_FALSE(e->Painting);
    EXPECT_FALSE(e->HasSelection);
    EXPECT_EQ(e.CellPixel(11, 10), TileColour(3));
}

TEST(EditorCommands, AStrokePaintsEveryCellBetweenTwoMovesRoundingHalvesAwayFromZero) {
    using Cells = std::set<std::pair<int, int>>;
    constexpr int Outside = 70; // a column beyond the field's right edge
    struct Case {
        std::vector<std::pair<int, int>> moves; // the first is where the button goes down
        Cells painted;
    } cases[] = {
        {{{10, 10}, {15, 12}}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12}}},
        {{{15, 12}, {11, 13}}, {{15, 12}, {14, 12}, {13, 13}, {12, 13}, {11, 13}}},
        {{{11, 13}, {7, 12}}, {{11, 13}, {10, 13}, {9, 12}, {8, 12}, {7, 12}}},
        // Out of the field: painted up to its edge; back in: a fresh start.
        {{{59, 20}, {Outside, 20}, {58, 22}}, {{59, 20}, {60, 20}, {61, 20}, {58, 22}}},
    };
    for (const Case& c : cases) {
        // A fresh editor for each case, since the scan below counts all water on the field.
        Editor e;
        New(*e);
        e->CurrentGround = 3;
        KeyChange(*e, true, false, false);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            const auto [x, y] = c.moves[i];
            if (x == Outside)
                MouseMove(*e, (x - 1) * e->TileSize, TopStrip + (y - 1) * e->TileSize);
            else
                e.Point(x, y);
            // Pressed once, after the first move has set the cursor cell; the later moves extend
            // the same stroke.
            if (i == 0) MouseDown(*e, MouseButton::Left);
        }
        MouseUp(*e);
        Cells painted;
        // Scans the whole field, so a cell painted by mistake fails the case as surely as a missed
        // one. New lays no water, so each 3 comes from the stroke.
        for (int x = 1; x <= 61; ++x)
            for (int y = 1; y <= 41; ++y)
                if (e.cell(x, y).Ground == 3) painted.insert({x, y});
        EXPECT_EQ(painted, c.painted) << c.moves.back().first << "," << c.moves.back().second;
    }
}

TEST(EditorCommands, RightClickPicksUpACellForTheNextPaint) {
    Editor e;
    New(*e);
    e.Click(1, 1, MouseButton::Right);
    EXPECT_EQ(e->CurrentBuilds, 2);
    EXPECT_EQ(e->CurrentGround, 0);
    // Only Builds is held, so the Ground of 0 that was picked up as well must not reach (20, 20).
    KeyChange(*e, false, true, false);
    e.Click(20, 20);
    EXPECT_EQ(e.cell(20, 20).Builds, 2);
    EXPECT_EQ(e.cell(20, 20).Ground, 5);
}

TEST(EditorCommands, SKeySetsTheSpriteUnderTheCursor) {
    Editor e;
    New(*e);
    e->CurrentSprite = core::sprites::Teleport;
    KeyPress(*e, 's'); // cursor still outside the field: nothing
    e.Point(7, 8);
    KeyPress(*e, 'S');
    EXPECT_EQ(e.cell(7, 8).Sprite, core::sprites::Teleport);
    EXPECT_EQ(e.CellPixel(7, 8), SpriteColour(core::sprites::Teleport));
}

TEST(EditorCommands, ClickSelectsOneCellAndDragSelectsARectangle) {
    Editor e;
    New(*e);
    e.Click(5, 6);
    EXPECT_TRUE(e->HasSelection);
    EXPECT_EQ(e->Corner1, (CellPos{5, 6}));
    EXPECT_EQ(e->Corner2, (CellPos{5, 6}));
    // Dragged from bottom right to top left; SelectionRect must still put the smaller corner
    // first.
    e.Select(9, 9, 3, 4);
    const Rect r = SelectionRect(*e);
    EXPECT_EQ(r.x1, 3);
    EXPECT_EQ(r.y1, 4);
    EXPECT_EQ(r.x2, 9);
    EXPECT_EQ(r.y2, 9);
}

TEST(EditorCommands, ADragEndingInTheBottomStripEndsTheSelectionAtTheLastRow) {
    Editor e;
    New(*e);
    e.Point(4, 38);
    MouseDown(*e, MouseButton::Left);
    // Pixel x = 60 lies in column 60 / 13 + 1 = 5.
    MouseMove(*e, 60, 575); // below row 41: row 44 of a picture 580 high
    MouseUp(*e);
    EXPECT_EQ(e->Corner2, (CellPos{5, 41}));
    e->CurrentGround = 3;
    Clear(*e); // must stay within the field
    EXPECT_EQ(e.cell(5, 41).Ground, 3);
}

TEST(EditorCommands, ClearFillsTheSelectionWithTheCurrentValuesAndNoTags) {
    Editor e;
    New(*e);
    // A tag that Clear has to wipe along with the old values.
    e.cell(4, 4).LT = 9;
    e->CurrentGround = 3;
    e->CurrentSprite = 2;
    e.Select(3, 3, 5, 6);
    Clear(*e);
    for (int x = 3; x <= 5; ++x)
        for (int y = 3; y <= 6; ++y) {
            const core::TCell& c = e.cell(x, y);
            EXPECT_TRUE(c.Ground == 3 && c.Builds == 0 && c.Sprite == 2 && c.LT == 0);
            EXPECT_EQ(e.CellPixel(x, y), SpriteColour(2));
        }
    // The nearest cell diagonally outside the selection keeps its grass.
    EXPECT_EQ(e.cell(6, 6).Ground, 5);
}

TEST(EditorCommands, CopyAndPasteMoveABlockAndPasteBorderOnlyItsEdge) {
    Editor e;
    New(*e);
    for (int x = 2; x <= 4; ++x)
        for (int y = 2; y <= 3; ++y)
            e.cell(x, y) = {1, 2, 3, uint16_t(x + y), 3, 0, 0, 0, 0};
    // Sprite x + y shows where a pasted cell came from: (22, 21) takes the place of (4, 3) and
    // must hold 4 + 3 = 7.
    e.Select(2, 2, 4, 3);
    Copy(*e);
    EXPECT_EQ(e->BufferWidth, 3);
    EXPECT_EQ(e->BufferHeight, 2);
    e.Click(20, 20);
    Paste(*e);
    EXPECT_EQ(e.cell(20, 20).Sprite, 4);
    EXPECT_EQ(e.cell(22, 21).Sprite, 7);
    EXPECT_EQ(e.cell(22, 21).HT, 1);
    EXPECT_EQ(e.cell(23, 20).Sprite, 0);
    EXPECT_EQ(e.CellPixel(22, 21), SpriteColour(7));

    // A 5 x 4 buffer pasted by its border leaves the inner 3 x 2 cells alone.
    e.Select(10, 10, 14, 13);
    Copy(*e);
    // With water all over, grass found in the target can only come from the buffer.
    FillField(*e, "water000", "---", "---");
    e.Click(30, 30);
    PasteBorder(*e);
    int fromBuffer = 0;
    for (int x = 30; x <= 34; ++x)
        for (int y = 30; y <= 33; ++y)
            fromBuffer += e.cell(x, y).Ground == 5;
    // The buffer has 5 * 4 = 20 cells and 3 * 2 = 6 of them are inside, which leaves 14 on the
    // edge.
    EXPECT_EQ(fromBuffer, 14);
    EXPECT_EQ(e.cell(31, 31).Ground, 3);
}

TEST(EditorCommands, APasteReachingPastTheFieldIsClipped) {
    Editor e;
    New(*e);
    e.Select(10, 10, 14, 14);
    e->CurrentSprite = 9;
    Clear(*e);
    Copy(*e);
    // This cell exists in the grid but lies just outside the field. The 5 x 5 paste at (59, 39)
    // would reach (63, 43), so only columns 59 to 61 and rows 39 to 41 may be written.
    const core::TCell beyond = e->EditCells[62][42];
    e.Click(59, 39);
    Paste(*e);
    EXPECT_EQ(e.cell(61, 41).Sprite, 9);
    EXPECT_EQ(e.cell(59, 39).Sprite, 9);
    EXPECT_EQ(e->EditCells[62][42], beyond);
}

TEST(EditorCommands, TagEditorFollowsThePointerOrTheSelectionsFirstCorner) {
    Editor e;
    New(*e);
    e.cell(3, 3).HT = 7;
    e.cell(3, 8).HT = 8;
    e.Point(3, 3);
    EXPECT_EQ(e->TagHT, 7);
    e.Click(3, 3);
    // A selection now exists, so the tags stay with its corner although the pointer is over
    // another cell.
    e.Point(10, 10);
    EXPECT_EQ(e->TagHT, 7);
    // Typed values must survive pointer moves as long as the corner stays the same; otherwise they
    // would be lost on the way to the command.
    SetTagValues(*e, 42, 0, 0); // typed by the user
    e.Point(11, 11);
    EXPECT_EQ(e->TagHT, 42);
    // Only the row differs from the old corner, so comparing columns alone would miss the change.
    e.Click(3, 8); // same column, new corner
    e.Point(12, 12);
    EXPECT_EQ(e->TagHT, 8);
}

} // namespace
} // namespace editor::test
