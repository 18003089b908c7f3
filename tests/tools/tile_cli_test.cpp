/*
 * Runs the quoxtool program as a child process and checks what it leaves behind: its exit code,
 * its printed text and the tile and PNG files it writes. Most tests put a script of drawing lines
 * into a folder of their own, run the tile command there and read the results back, either byte
 * for byte or through the core readers. Others convert between PNG and tile files or feed in bad
 * lines and look for the message. The tests share no state beyond the read-only case data, so they
 * can run in any order.
 */
#include "core/fileio.h"
#include "core/png.h"
#include "core/tilefile.h"
#include "core/tiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path Cases = fs::path(QUOX_TEST_DATA) / "tile";

// The process id keeps test programs running at the same time apart, and clearing the folder first
// drops leftovers of an earlier run that had the same id. The caller removes the folder at its
// end; a failed ASSERT returns before that, so the files of the failed run stay on disk.
fs::path Scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("tile_cli_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs quoxtool with the arguments inside dir; stdout in dir/out, stderr in dir/err.
int Quoxtool(const fs::path& dir, const std::string& args) {
    // The cd comes first so that plain file names in args and in scripts land in dir. The shell
    // splits args into words, so a name with blanks in it would need its own quotes.
    const std::string cmd = "cd '" + dir.string() + "' && '" QUOXTOOL "' " + args + " >out 2>err";
    const int raw = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code, so the code has to be unpacked. A shell
    // that could not be started or did not exit normally gives -1, which matches neither the 0 nor
    // the 1 the tests expect.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Read(const fs::path& p) {
    return core::ReadFileBytes(p.string());
}

// Each folder under tests/data/tile: a script, the lines it prints (stdout) and the files it
// writes (expect/), byte for byte.
TEST(TileCli, ScriptsGiveTheExpectedTilesPalettesAndState) {
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(Cases)) {
        const fs::path c = entry.path();
        SCOPED_TRACE(c.filename().string());
        ++cases;
        const fs::path dir = Scratch(c.filename().string());
        // The script runs on a copy in the scratch folder, so the files it saves under plain names
        // do not end up among the test data.
        fs::copy_file(c / "script", dir / "script");
        ASSERT_EQ(Quoxtool(dir, "tile script"), 0) << Read(dir / "err");
        // A case without a stdout file must print nothing at all.
        EXPECT_EQ(Read(dir / "out"), fs::exists(c / "stdout") ? Read(c / "stdout") : "");
        // Each case needs an expect folder, since iterating over a missing one throws. Only the
        // files listed there are compared; extra files the script writes go unnoticed.
        for (const auto& expected : fs::directory_iterator(c / "expect"))
            EXPECT_EQ(Read(dir / expected.path().filename()), Read(expected.path()))
                << expected.path().filename();
        fs::remove_all(dir);
    }
    // Guards against a wrong or emptied data folder, where the loop would run no checks and the
    // test would still pass.
    EXPECT_GE(cases, 3);
}

TEST(TileCli, SavedTilesReadBackThroughTheGamesReader) {
    const fs::path dir = Scratch("game");
    // A press far beyond the picture paints nothing.
    core::WriteFileAtomic((dir / "script").string(),
                          "size 13 13\nselect 4660\nnewtile\nselect 16711168\npress 12 0 left\n"
                          "release\npress 2000000000 -2000000000 left\nrelease\nsave t.t24\n");
    ASSERT_EQ(Quoxtool(dir, "tile script"), 0) << Read(dir / "err");
    // 12 bytes of header (the mark and two 32-bit sizes) and 13 x 13 cells of 4 bytes: 12 + 676 =
    // 688.
    EXPECT_EQ(fs::file_size(dir / "t.t24"), 688u);
    core::TileTable table;
    core::LoadTileFile(table, "t", (dir / "t.t24").string(), "");
    // The corners (0, 0) and (12, 12) keep the 4660 that newtile filled in. Only (12, 0) was
    // pressed, so a reader that swapped x and y would fail here.
    EXPECT_EQ(table.Tiles[1].Pixel(0, 0), 4660u);
    EXPECT_EQ(table.Tiles[1].Pixel(12, 0), core::TransparentColour);
    EXPECT_EQ(table.Tiles[1].Pixel(12, 12), 4660u);
    fs::remove_all(dir);
}

TEST(TileCli, PicturesComeOutAsPngs) {
    const fs::path dir = Scratch("png");
    core::WriteFileAtomic((dir / "script").string(),
                          "size 2 1\nselect 255\npress 0 0 left\nrelease\nadd\n"
                          "png area.png\nstrip strip.png\nview 3 3 view.png\nexport tile.png\n");
    ASSERT_EQ(Quoxtool(dir, "tile script"), 0) << Read(dir / "err");
    struct Case {
        const char* file;
        int w, h;
        int x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        {"area.png", 188, 188, 19, 19, 0xFF0000FF}, // cell (0, 0), 20 x 20
        {"area.png", 188, 188, 20, 0, 0xFFAAAAAA},  // the dotted grid line after it
        {"area.png", 188, 188, 41, 0, 0xFFFFFFFF},  // the right edge
        {"strip.png", 220, 20, 10, 4, 0xFF0000FF},  // swatch 0, beside its cross
        {"view.png", 121, 110, 2, 2, 0xFF0000FF},   // cell (0, 0) at zoom 3
        {"view.png", 121, 110, 3, 2, 0xFF000000},   // cell (1, 0)
        {"view.png", 121, 110, 6, 5, 0xFF0000FF},   // the next copy
        {"tile.png", 2, 1, 0, 0, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const core::PngPicture p = core::ReadPng((dir / c.file).string());
        // The size is asserted before the pixel is read, because the index below is worked out
        // from the expected width and could otherwise fall outside the picture.
        ASSERT_EQ(p.width, c.w);
        ASSERT_EQ(p.height, c.h);
        EXPECT_EQ(p.pixels[size_t(c.y * c.w + c.x)], c.colour) << c.x << "," << c.y;
    }
    fs::remove_all(dir);
}

TEST(TileCli, PngAndTileConversions) {
    const fs::path dir = Scratch("convert");
    // A 5 x 3 sheet: columns 0..4 in 10, 20, ..; the pixel (4, 0) fully transparent.
    std::vector<uint32_t> sheet(15);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            sheet[size_t(y * 5 + x)] = 0xFF000000u | uint32_t(10 * (x + 1) + y);
    sheet[4] = 0;
    core::WritePngRgba((dir / "sheet.png").string(), 5, 3, sheet);

    ASSERT_EQ(Quoxtool(dir, "pngtot24 sheet.png t.t24"), 0) << Read(dir / "err");
    core::TilePicture t;
    core::ReadTileFile((dir / "t.t24").string(), t);
    EXPECT_EQ(t.MaxX, 4);
    EXPECT_EQ(t.MaxY, 2);
    // Cells are indexed [x][y], while the sheet is stored row by row: column 1, row 2 holds 10 * 2
    // + 2 = 22. MaxX and MaxY are the last indexes, one less than the size.
    EXPECT_EQ(t.PictureCells[1][2], 22u);
    EXPECT_EQ(t.PictureCells[4][0], core::TransparentColour);

    ASSERT_EQ(Quoxtool(dir, "t24topng t.t24 back.png"), 0) << Read(dir / "err");
    // The round trip must be exact, including the transparent pixel, which has to come back as 0
    // and not as an opaque colour.
    EXPECT_EQ(core::ReadPng((dir / "back.png").string()).pixels, sheet);

    // 2 x 2 pieces of a 5 x 3 sheet: two pieces, numbered left to right.
    ASSERT_EQ(Quoxtool(dir, "pngtotiles sheet.png 2 2 p_#3.t24"), 0) << Read(dir / "err");
    // Piece 001 starts at column 2, so its cell [0][1] is sheet column 2, row 1: 30 + 1 = 31. The
    // fifth column and third row do not fill a piece and are dropped.
    core::ReadTileFile((dir / "p_001.t24").string(), t);
    EXPECT_EQ(t.MaxX, 1);
    EXPECT_EQ(t.PictureCells[0][1], 31u);
    EXPECT_FALSE(fs::exists(dir / "p_002.t24"));
    fs::remove_all(dir);
}

// The tools' verbs on small pictures of letters: each case paints its picture, runs its lines in
// colour c (second colour d) and compares the cells quoxtool prints.
TEST(TileCli, ToolVerbsPaintTheExpectedCells) {
    const std::map<char, uint32_t> colour = {{'a', 10}, {'b', 20}, {'c', 30}, {'d', 40}};
    struct Case {
        // Rows from top to bottom, one letter per cell. All rows must be as long as the first,
        // which sets the width.
        std::vector<std::string> before;
        const char* lines;
        std::vector<std::string> after;
    };
    // For the line from (0, 0) to (3, 1), y runs through 0, 1/3, 2/3 and 1, rounded to 0, 0, 1, 1,
    // which gives "ccaa" over "aacc".
    const Case cases[] = {
        // Fill: the clicked colour's 4-connected area only, never across a corner.
        {{"aab", "aba", "baa"}, "fill 0 0\n", {"ccb", "cba", "baa"}},
        {{"aab", "aba", "baa"}, "fill 2 2\n", {"aab", "abc", "bcc"}},
        {{"aaa", "aaa"}, "fill 1 1\n", {"ccc", "ccc"}},
        {{"cca", "aaa"}, "fill 0 0\n", {"cca", "aaa"}},
        {{"aaa"}, "fill 5 0\n", {"aaa"}},
        // Line: one cell per step along the longer side, rounded; clipped at the edge.
        {{"aaaa", "aaaa"}, "line 0 0 3 1\n", {"ccaa", "aacc"}},
        {{"aaa", "aaa", "aaa"}, "line 2 2 0 0\n", {"caa", "aca", "aac"}},
        {{"aaa"}, "line -2 0 9 0\n", {"ccc"}},
        // Rectangle: outline or whole, from either corner.
        {{"aaaa", "aaaa", "aaaa", "aaaa"}, "rect 0 0 2 3 0\n", {"ccca", "caca", "caca", "ccca"}},
        {{"aaaa", "aaaa", "aaaa"}, "rect 3 0 1 2 1\n", {"accc", "accc", "accc"}},
        {{"aaa", "aaa"}, "rect 1 1 1 1 0\n", {"aaa", "aca"}},
        // The same tools through presses: the right button paints the second colour; a dragged
        // shape shows only where the button is released.
        {{"aaa", "aba", "aaa"}, "tool fill\npress 1 1 right\nrelease\n", {"aaa", "ada", "aaa"}},
        {{"aaaa", "aaaa"},
         "tool line\npress 0 0 left\ndrag 3 0\ndrag 3 1\nrelease\n",
         {"ccaa", "aacc"}},
        {{"aaa", "aaa", "aaa"},
         "tool rect\npress 0 0 right\ndrag 2 2\nrelease\n",
         {"ddd", "dad", "ddd"}},
        {{"aaa", "aaa"}, "tool filledrect\npress 2 1 left\ndrag 1 0\nrelease\n", {"acc", "acc"}},
        {{"aab", "aaa"}, "tool pick\npress 2 0 left\nrelease\nfill 0 0\n", {"bbb", "bbb"}},
        {{"aab", "aaa"}, "swap\nfill 0 0\n", {"ddb", "ddd"}},
        {{"ab"}, "tool pick\npress 1 0 right\nrelease\nswap\nfill 0 0\n", {"bb"}},
    };
    const fs::path dir = Scratch("tools");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const int w = int(c.before[0].size()), h = int(c.before.size());
        std::string script = "size " + std::to_string(w) + " " + std::to_string(h) + "\n";
        // Every cell is painted by its own press and release, relying on the tool a fresh run
        // starts with. Each case is a new process, so a tool chosen by one case does not carry
        // over to the next.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                script += "select " + std::to_string(colour.at(c.before[size_t(y)][size_t(x)])) +
                          "\npress " + std::to_string(x) + " " + std::to_string(y) +
                          " left\nrelease\n";
        // The colours are set after the painting, which changed the selected one, and must match
        // 'c' and 'd' in the map above. The lines of a case must end in a newline, as print is
        // joined straight on.
        script += "select 30\nsecond 40\n" + std::string(c.lines) + "print\n";
        core::WriteFileAtomic((dir / "script").string(), script);
        ASSERT_EQ(Quoxtool(dir, "tile script"), 0) << Read(dir / "err");
        const auto cells = nlohmann::json::parse(Read(dir / "out"))["cells"];
        // A cell whose value belongs to no letter stays '?', so it shows up in the failure text
        // instead of passing for a known colour.
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '?'));
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                for (const auto& [letter, value] : colour)
                    if (cells[size_t(x)][size_t(y)] == value) rows[size_t(y)][size_t(x)] = letter;
        EXPECT_EQ(rows, c.after);
    }
    fs::remove_all(dir);
}

TEST(TileCli, BadLinesAndFilesStopWithTheLineNumber) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"print\n\n# fine\nfly away\n", "line 4: unknown command \"fly\""},
        {"press 1 x left\n", "line 1: not a whole number: \"x\""},
        {"press 1 1 middle\n", "line 1: no button \"middle\""},
        {"tick purple 1\n", "line 1: no channel \"purple\""},
        {"load missing.t24\n", "line 1: missing.t24"},
        {"size 31 2\n", "line 1: Width must be a number from 1 to 30"},
        {"frag 2 2 tile.t24\n", "line 1: The file name pattern \"tile.t24\" needs \"#\""},
        {"add\nnewtile\nundo\nsave\n", "line 4: \"save\" takes FILE"},
        {"import big.png\n", "line 1: big.png is 31 x 1 pixels"},
        {"palette\n", "line 1: \"palette\" takes load FILE, save FILE or new"},
        {"press 1 1\n", "line 1: \"press\" takes X Y left|right"},
        {"tool spray\n", "line 1: no tool \"spray\""},
        {"rect 0 0 1 1 2\n", "line 1: expected 0 or 1, not \"2\""},
    };
    const fs::path dir = Scratch("errors");
    // One pixel wider than the limit of 30, so the import must refuse it.
    core::WritePng((dir / "big.png").string(), 31, 1, std::vector<uint32_t>(31));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        core::WriteFileAtomic((dir / "script").string(), c.script);
        // EXPECT lets the remaining scripts run after a failure. Each run overwrites err, so a
        // message from the case before cannot satisfy the search below.
        EXPECT_EQ(Quoxtool(dir, "tile script"), 1);
        EXPECT_NE(Read(dir / "err").find(c.message), std::string::npos) << Read(dir / "err");
    }
    fs::remove_all(dir);
}

} // namespace
