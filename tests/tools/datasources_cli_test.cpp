// quoxtool buildmap and art on small sources in a scratch folder: what they write, and that a
// faulty source stops them with one line and no output file.
#include "cli_fixture.h"
#include "core/catalogue.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/sprites.h"
#include "core/tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Runs quoxtool's buildmap and art on text sources written into a scratch folder, then reads the
// results back through the core library or compares their bytes. The setup writes a three-line
// catalogue whose order fixes the tile numbers the map test expects, and makes the folder for the
// art sources. MapSource supplies a complete grid, so a map test spells out just the lines before
// and after it. The failure cases also check that the named output is absent after the run.
class DataSourcesCli : public clitest::ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        fs::create_directories(dir_ / "src" / "art");
        Put("graphics.ini", "grass000,tiles/grass.t24,\r\nblock000,tiles/block.t24,KILL\r\n"
                            "leveroff,@tiles\\l0.t24,SWITCH\r\n");
    }

    // A map source: the given lines, a grid of border and floor, then the lines after it.
    static std::string MapSource(const std::string& before, const std::string& after = "") {
        std::string grid = "grid\n";
        // Rows and columns count from 1: 41 rows of 61 characters. Row 1 and row 41 are solid '#';
        // a row between them is '.' with '#' at both ends.
        for (int y = 1; y <= 41; ++y) {
            std::string row(61, y == 1 || y == 41 ? '#' : '.');
            row.front() = row.back() = '#';
            grid += row + "\n";
        }
        return before + grid + after;
    }
};

TEST_F(DataSourcesCli, BuildmapWritesTheLayersSpritesAndTagsOfTheSource) {
    Put("level.txt", MapSource("# a comment\nname Test Field\nkey . grass000 - -\n"
                               "key # grass000 block000 -\n",
                               "cell 5 6 27 1 3 =leveroff\ncell 7 8 18 2 0 11\n"));
    const auto [code, out, err] = Tool("buildmap level.txt level.qmf");
    ASSERT_EQ(code, 0) << err;

    core::TileTable tiles;
    // Registering in catalogue order gives grass000 number 1, block000 2 and leveroff 3, which the
    // expected cells below rely on.
    for (const auto& e : core::ParseCatalogue(Get("graphics.ini")))
        core::RegisterCachedTile(tiles, e.Name, e.Attributes);
    auto cells = std::make_unique<core::CellGrid>();
    std::string name;
    core::ReadMapText(Get("level.qmf"), tiles, *cells, name, core::MapReader::Editor);
    EXPECT_EQ(name, "Test Field");
    // The corner is '#', whose key line gives grass000 and block000 and leaves the third layer
    // empty with '-'. Members not named in the initialiser keep their defaults, so the comparison
    // also fails if another layer was filled.
    EXPECT_EQ((*cells)[1][1], (core::TCell{.Ground = 1, .Builds = 2}));
    EXPECT_EQ((*cells)[30][20], (core::TCell{.Ground = 1}));
    // The first index is the column and the second the row, so this is the bottom right corner of
    // the border.
    EXPECT_EQ((*cells)[61][41].Builds, 2);
    // The cell line gives column 5, row 6, the sprite, HT, LT and ST. "=leveroff" is turned into
    // that tile's number, 3, while the ground still comes from the '.' in the grid.
    EXPECT_EQ(
        (*cells)[5][6],
        (core::TCell{.HT = 1, .LT = 3, .ST = 3, .Sprite = core::sprites::Switch, .Ground = 1}));
    // Here ST is a plain number, 11, taken as it stands and not looked up as a tile.
    EXPECT_EQ((*cells)[7][8],
              (core::TCell{.HT = 2, .ST = 11, .Sprite = core::sprites::Teleport, .Ground = 1}));
}

TEST_F(DataSourcesCli, FaultySourcesStopWithOneLineAndNoOutput) {
    const std::string keys = "name Bad\nkey . grass000 - -\nkey # grass000 block000 -\n";
    // Pairs a source with a fragment its message must contain. Numbers sit just past their limits:
    // column 62 of 61, sprite 129 of 128. The long name has 25 characters, and keys.substr(9)
    // drops the nine characters of "name Bad" and its line end so that the name is given once. The
    // last case skips MapSource to get a row of 5 characters.
    const std::pair<std::string, std::string> cases[] = {
        {MapSource("name Bad\nkey . grass000 - -\nkey # grass000 wall999 -\n"), "wall999"},
        {MapSource("name Bad\nkey . grass000 - -\n"), "no key for #"},
        {MapSource(keys, "cell 62 1 1 0 0 0\n"), "outside the field"},
        {MapSource(keys, "cell 2 2 129 0 0 0\n"), "0 to 128"},
        {MapSource(keys, "cell 2 2 27 0 0 =nothing\n"), "nothing"},
        {MapSource("key . grass000 - -\nkey # grass000 block000 -\n"), "no name"},
        {MapSource("name A name longer than twenty\n" + keys.substr(9)), "1 to 20"},
        {keys + "grid\n#####\n", "61 characters"},
    };
    for (const auto& [source, mentions] : cases) {
        Put("bad.txt", source);
        const auto [code, out, err] = Tool("buildmap bad.txt bad.qmf");
        EXPECT_EQ(code, 1) << mentions;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(mentions), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir_ / "bad.qmf")) << mentions;
    }
}

TEST_F(DataSourcesCli, ArtWritesCatalogueTilesSpritesAndPalette) {
    Put("src/art/a.txt",
        "colour r ff0000\ncolour b 0000ff\ncolour g 00ff00\n"
        "picture red\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\n"
        "rrrrrrrrrrrrr\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\n"
        "rrrrrrrrrrrrr\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\nrrrrrrrrrrrrr\n\n"
        "picture dot\nb\n");
    // "red+dot@6,6" lays the one-pixel dot over the red picture at its middle, as 13 pixels run
    // from 0 to 12.
    Put("src/tiles.txt", "# name, place, attributes, picture\n"
                         "wall, disk, KILL, red\nspot, archive, SWITCH PUSH2, red+dot@6,6\n");
    Put("src/sprites.txt", "mark, dot:bg@0,0\n");
    const auto [code, out, err] = Tool("art src out stage");
    ASSERT_EQ(code, 0) << err;
    // The comparison starts at the first entry, so text before it is not pinned down. The disk
    // tile is listed with a forward slash, the archive tile with '@' and a backslash.
    EXPECT_EQ(Get("out/graphics.ini").substr(Get("out/graphics.ini").find("wall")),
              "wall,tiles/wall.t24,KILL\r\nspot,@tiles\\spot.t24,SWITCH PUSH2\r\n");
    EXPECT_EQ(Get("out/sprites.ini").substr(Get("out/sprites.ini").find("mark")),
              "mark,sprites/mark.t24\r\n");
    EXPECT_EQ(Get("out/tiles/wall.t24").size(), 688u);
    EXPECT_EQ(Get("stage/tiles/spot.t24").size(), 688u);
    // A tile meant for the archive goes to the stage folder and must not appear among the loose
    // files.
    EXPECT_FALSE(fs::exists(dir_ / "out/tiles/spot.t24"));
    // The palette: the three used colours in the order the art defines them, no marks.
    std::string p24("P24\0\3\0\0\0", 8);
    // Red sits in the low byte: ff0000 in the source is expected as 0x0000FF, and 0000ff as
    // 0xFF0000.
    for (uint32_t c : {0x0000FFu, 0xFF0000u, 0x00FF00u})
        core::PutU32LE(p24, c);
    p24.append(3, '\0');
    EXPECT_EQ(Get("out/default.p24"), p24);

    Put("src/tiles.txt", "wall, shelf, KILL, red\n"); // no such place
    // New output folders are needed here: the first run already left a graphics.ini in "out",
    // which would make the check for a missing file meaningless.
    const auto [bad, badOut, badErr] = Tool("art src out2 stage2");
    EXPECT_EQ(bad, 1);
    EXPECT_NE(badErr.find("disk or archive"), std::string::npos) << badErr;
    EXPECT_FALSE(fs::exists(dir_ / "out2/graphics.ini"));
}

} // namespace
