#include "core/archive.h"
#include "core/mapfile.h"
#include "core/sprites.h"

#include "core/error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

using namespace core;

namespace {

// Tiles 1..count named "t1".."tN", with some names replaced.
std::unique_ptr<TileTable>
MakeTiles(int count, std::initializer_list<std::pair<int, const char*>> names = {}) {
    auto t = std::make_unique<TileTable>();
    t->TileCount = uint16_t(count);
    for (int i = 1; i <= count; ++i)
        t->Tiles[size_t(i)].Name = "t" + std::to_string(i);
    for (auto [n, name] : names)
        t->Tiles[size_t(n)].Name = name;
    return t;
}

std::unique_ptr<CellGrid> EmptyGrid() {
    return std::make_unique<CellGrid>();
}

TCell Layers(uint16_t g, uint16_t b, uint16_t c) {
    TCell cell;
    cell.Ground = g;
    cell.Builds = b;
    cell.Cover = c;
    return cell;
}

std::string Join(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines)
        out += std::string(l) + "\r\n";
    return out;
}

// The line of MAP_DATA that holds column x (1-based), when the map has no "L" lines before it.
std::string DataLine(const std::string& text, int index) {
    size_t pos = text.find("MAP_DATA\r\n") + 10;
    for (int i = 1; i < index; ++i)
        pos = text.find("\r\n", pos) + 2;
    return text.substr(pos, text.find("\r\n", pos) - pos);
}

const TCell Sentinel = [] {
    TCell c;
    c.HT = c.LT = c.ST = 4321;
    c.Sprite = 77;
    c.Ground = c.Builds = c.Cover = 999;
    return c;
}();

void FillAll(CellGrid& cells, const TCell& value) {
    for (auto& column : cells)
        column.fill(value);
}

void ExpectOutsideUntouched(const CellGrid& cells, const std::string& what) {
    for (size_t x = 0; x < cells.size(); ++x)
        for (size_t y = 0; y < cells[x].size(); ++y)
            if (!InField(int(x), int(y))) {
                ASSERT_EQ(cells[x][y], Sentinel) << what << " at " << x << "," << y;
            }
}

} // namespace

TEST(MapFile, FreshMapIsWrittenByteForByte) {
    auto tiles = MakeTiles(6, {{2, "block000"}, {5, "grass000"}});
    auto cells = EmptyGrid();
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y) {
            const bool border = x == 1 || x == 61 || y == 1 || y == 41;
            (*cells)[x][y] = border ? Layers(0, 2, 0) : Layers(5, 0, 0);
        }
    const std::string expected =
        Join({"# quoxel map file", "REINDEX_TABLE", "0,---", "1,block000", "2,grass000",
              "REINDEX_TABLE_END", "MAP_DATA", "000001 R40", "R 002 R38 000001 ", "L58", "R41",
              "MAP_DATA_END", "SPRITE_DATA", "SPRITE_DATA_END", "MAP_NAME", "map_noname"});
    EXPECT_EQ(MapText(*cells, *tiles, "map_noname"), expected);

    for (MapReader reader : {MapReader::Editor, MapReader::Game}) {
        auto back = EmptyGrid();
        FillAll(*back, Sentinel);
        std::string name = "Untitled";
        ReadMapText(expected, *tiles, *back, name, reader);
        EXPECT_EQ(name, "map_noname");
        for (int x = 1; x <= 61; ++x)
            for (int y = 1; y <= 41; ++y) {
                const TCell& c = (*back)[x][y];
                ASSERT_EQ(Layers(c.Ground, c.Builds, c.Cover), (*cells)[x][y]) << x << "," << y;
                ASSERT_EQ(c.Sprite, core::sprites::Plain); // the sprite section clears every sprite
                ASSERT_EQ(c.HT, Sentinel.HT); // tags of cells without sprites are not stored
            }
        ExpectOutsideUntouched(*back, "fresh map");
    }
}

TEST(MapFile, CellTextsRunsAndLineRepeatsRoundTrip) {
    // 101 tiles all on layers, so local index = tile number and index 100 exists.
    auto tiles = MakeTiles(101);
    auto cells = EmptyGrid();
    for (int x = 3; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y)
            (*cells)[x][y] = Layers(0, 0, 7);
    for (int t = 1; t <= 41; ++t)
        (*cells)[3][t] = Layers(uint16_t(t), 0, 0);
    for (int t = 42; t <= 82; ++t)
        (*cells)[4][t - 41] = Layers(uint16_t(t), 0, 0);
    for (int t = 83; t <= 101; ++t)
        (*cells)[5][t - 82] = Layers(uint16_t(t), 0, 0);
    (*cells)[1][1] = Layers(1, 0, 2);   // inner zeros stay
    (*cells)[1][2] = Layers(100, 0, 0); // trailing zeros go
    // Column 1 rows 3..39 stay all-zero ("0"); a run of tile 9 spans the end of column 1 and
    // the start of column 2.
    (*cells)[1][40] = (*cells)[1][41] = (*cells)[2][1] = (*cells)[2][2] = Layers(9, 9, 9);

    const std::string text = MapText(*cells, *tiles, "runs");
    EXPECT_EQ(DataLine(text, 1), "001000002 1 0 R36 009009009 R");
    EXPECT_EQ(DataLine(text, 2), "R2 0 R38");
    // Columns 6..61 repeat one line: the run reaching column 61 carries its count.
    EXPECT_NE(text.find("\r\nL55\r\nMAP_DATA_END"), std::string::npos);

    for (MapReader reader : {MapReader::Editor, MapReader::Game}) {
        auto back = EmptyGrid();
        FillAll(*back, Sentinel);
        std::string name;
        ReadMapText(text, *tiles, *back, name, reader);
        for (int x = 1; x <= 61; ++x)
            for (int y = 1; y <= 41; ++y) {
                const TCell& c = (*back)[x][y];
                ASSERT_EQ(Layers(c.Ground, c.Builds, c.Cover), (*cells)[x][y]) << x << "," << y;
            }
        EXPECT_EQ(MapText(*back, *tiles, name), text);
    }
}

TEST(MapFile, SpriteEntries) {
    using namespace core::sprites;
    auto tiles = MakeTiles(12, {{3, "lava"}, {4, "water"}, {5, "big Wall"}});
    auto cells = EmptyGrid();
    (*cells)[1][1] = Layers(4, 0, 0); // "water" lies on a layer: local index 1
    struct Case {
        int x, y;
        uint16_t sprite, ht, lt, st;
        const char* entry;
    } cases[] = {
        {1, 1, 65, 0, 0, 0, "!!a000000000000000 "}, // 65..90 become lowercase letters
        {1, 2, SwitchedCell, 1, 2, ToggleDown, "!\"<000010000200666 "}, // steps stay numbers
        {2, 5, SwitchedCell, 0, 0, 3, "\"%<0000000000{:lava} "},        // tile on no layer: by name
        {3, 41, Gate, 5, 6, 4, "#I>0000500006{1} "},                    // tile on a layer
        {4, 1, TrailerTrack, TrailerHeading, 1, 4, "$!A000020000100004 "}, // a plain number
        {5, 1, TrailerTrack, TrailerCover, 1, 4, "%!A0000700001{1} "},     // a tile
        {6, 1, OneShotSwitch, 0, 0, 5, "&!=000000000000005 "}, // a name with a space: the number
        {61, 41, MaxStored, 65535, 999, 12,
         "]I\xA0"
         "655350099900012 "},
    };
    for (const auto& c : cases) {
        TCell& cell = (*cells)[c.x][c.y];
        cell.Sprite = c.sprite;
        cell.HT = c.ht;
        cell.LT = c.lt;
        cell.ST = c.st;
    }
    const std::string text = MapText(*cells, *tiles, "sprites");
    for (const auto& c : cases)
        EXPECT_NE(text.find(c.entry), std::string::npos) << c.entry;

    for (MapReader reader : {MapReader::Editor, MapReader::Game}) {
        auto back = EmptyGrid();
        std::string name;
        ReadMapText(text, *tiles, *back, name, reader);
        for (const auto& c : cases) {
            const TCell& cell = (*back)[c.x][c.y];
            EXPECT_EQ(cell.Sprite, c.sprite) << c.entry;
            EXPECT_EQ(cell.HT, c.ht) << c.entry;
            EXPECT_EQ(cell.LT, c.lt) << c.entry;
            EXPECT_EQ(cell.ST, c.st) << c.entry;
        }
    }
}

TEST(MapFile, NamesAndReindexLookup) {
    // "grass000" twice in the catalogue: the later one wins; names match in any letter case.
    auto tiles = MakeTiles(8, {{2, "grass000"}, {6, "Grass000"}, {7, "stone"}});
    const std::string text = Join({"REINDEX_TABLE",
                                   "  # a comment",
                                   "",
                                   "3,GRASS000 ",
                                   "4,grass000",
                                   "4, STONE",
                                   "5,nothing",
                                   "x,stone",
                                   "7stone",
                                   "1000,stone",
                                   "REINDEX_TABLE_END",
                                   "MAP_DATA",
                                   "003004005 R",
                                   "006003",
                                   "MAP_DATA_END",
                                   "SPRITE_DATA",
                                   "!#<0000000000{:STONE} ",
                                   "SPRITE_DATA_END",
                                   "MAP_NAME",
                                   "A map name of 25 letters!"});
    auto cells = EmptyGrid();
    std::string name = "Untitled";
    ReadMapText(text, *tiles, *cells, name, MapReader::Editor);
    EXPECT_EQ(name, "A map name of 25 let");
    EXPECT_EQ((*cells)[1][1], Layers(6, 7, 0)); // unknown name and unset index read as 0
    EXPECT_EQ((*cells)[1][2], Layers(6, 7, 0));
    EXPECT_EQ((*cells)[2][1], Layers(0, 6, 0)); // malformed reindex lines set nothing
    EXPECT_EQ((*cells)[1][3].ST, 7);
}

TEST(MapFile, GameReaderParticulars) {
    auto tiles = MakeTiles(3, {{1, "a"}, {2, "b"}});
    // MAP_NAME before another section: the game's name ends up empty, the editor's survives.
    // "l" anywhere in a data line repeats the last column line for the game only; the game
    // also upper-cases and trims, so "r40" and the lowercase keywords work for both.
    const std::string text =
        Join({"reindex_table", "0,---", "1,a", "2,b", " Reindex_Table_End ", "MAP_NAME",
              "Level One", "map_data", "001 r40", "  002 L  ", "map_data_end", "sprite_data",
              "!!a00001000020003a ", "sprite_data_end"});
    auto editor = EmptyGrid();
    auto game = EmptyGrid();
    std::string editorName = "Untitled", gameName = "stale";
    ReadMapText(text, *tiles, *editor, editorName, MapReader::Editor);
    ReadMapText(text, *tiles, *game, gameName, MapReader::Game);
    EXPECT_EQ(editorName, "Level One");
    EXPECT_EQ(gameName, "");
    for (int y = 1; y <= 41; ++y)
        EXPECT_EQ((*game)[2][y], Layers(1, 0, 0)) << y;
    EXPECT_EQ((*editor)[2][1], Layers(2, 0, 0));
    EXPECT_EQ((*editor)[2][2], Layers(0, 0, 0)); // the token "L" is a cell text there
    for (auto* cells : {editor.get(), game.get()}) {
        EXPECT_EQ((*cells)[1][41], Layers(1, 0, 0));
        // Sprite characters are never case-folded, tags read 5 characters at a time.
        EXPECT_EQ((*cells)[1][1].Sprite, 65);
        EXPECT_EQ((*cells)[1][1].ST, 3);
    }

    // A name line that ends the file survives in the game too.
    std::string name = "stale";
    ReadMapText(Join({"# header", "MAP_NAME", " Padded Name "}), *tiles, *game, name,
                MapReader::Game);
    EXPECT_EQ(name, " Padded Name ");
}

TEST(MapFile, ReadersChangeOnlyWhatTheFileSets) {
    auto tiles = MakeTiles(2);
    auto cells = EmptyGrid();
    FillAll(*cells, Sentinel);
    std::string name = "Untitled";
    // No sprite section: sprites and tags stay; one column line changes only column 1.
    ReadMapText(Join({"REINDEX_TABLE", "1,t1", "REINDEX_TABLE_END", "MAP_DATA", "001 R40"}), *tiles,
                *cells, name, MapReader::Editor);
    EXPECT_EQ(name, "Untitled");
    TCell expected = Sentinel;
    expected.Ground = 1;
    expected.Builds = expected.Cover = 0;
    EXPECT_EQ((*cells)[1][7], expected);
    EXPECT_EQ((*cells)[2][7], Sentinel);
}

TEST(MapFile, MalformedInputStaysInsideTheField) {
    const char* inputs[] = {
        // 70 column lines, 50 cells in a column, huge repeat counts
        "MAP_DATA\r\n1\r\nL69\r\n",
        "MAP_DATA\r\n1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 "
        "4 5 6 7 8 9 1\r\n",
        "MAP_DATA\r\nR2147483647 1 R99999\r\nL2147483647\r\nL-5\r\nL\r\n",
        "MAP_DATA\r\nL5\r\n1\r\nXL2000000000\r\n",
        // local indices outside the table; an index with a hex or minus sign
        "REINDEX_TABLE\r\n999,t1\r\n-1,t1\r\n$3E7,t1\r\nMAP_DATA\r\n999999999 -01-01-01 $3E "
        "$FF\r\n",
        // sprite entries short, out of range, with open references
        "SPRITE_DATA\r\n! !! ^!!00001 !^! !!\xA1 !! !!!{ !!!{:} !!!{99999}{-3}{:x \x7F\x7F\x7F\r\n",
    };
    auto tiles = MakeTiles(2);
    for (MapReader reader : {MapReader::Editor, MapReader::Game})
        for (const char* input : inputs) {
            auto cells = EmptyGrid();
            FillAll(*cells, Sentinel);
            std::string name;
            ReadMapText(input, *tiles, *cells, name, reader);
            ExpectOutsideUntouched(*cells, input);
        }

    // The sprite entries that were refused left their cells alone: only "!!!..." entries are
    // at (1,1) and are valid.
    auto cells = EmptyGrid();
    std::string name;
    ReadMapText(inputs[5], *tiles, *cells, name, MapReader::Editor);
    EXPECT_EQ((*cells)[1][1].Sprite, core::sprites::WormStart(1));
    int sprites = 0;
    for (int x = 1; x <= 61; ++x)
        for (int y = 1; y <= 41; ++y)
            sprites += (*cells)[x][y].Sprite != core::sprites::Plain;
    EXPECT_EQ(sprites, 1);
}

TEST(MapFile, WriterRefusesMoreThanAThousandTiles) {
    auto tiles = MakeTiles(1024);
    auto cells = EmptyGrid();
    // Tile 0 and tiles 2..1000 make 1000 local indices: still writable.
    int t = 2;
    for (int x = 1; x <= 61 && t <= 1000; ++x)
        for (int y = 1; y <= 41 && t <= 1000; ++y)
            (*cells)[x][y] = Layers(uint16_t(t++), 0, 0);
    EXPECT_NO_THROW(MapText(*cells, *tiles, "full"));
    (*cells)[61][41].Cover = 1001;
    EXPECT_THROW(MapText(*cells, *tiles, "full"), MapTooLarge);
    // Values beyond the loaded tiles are written as 0.
    tiles->TileCount = 5;
    const std::string text = MapText(*cells, *tiles, "cut");
    EXPECT_NE(
        text.find("REINDEX_TABLE\r\n0,---\r\n1,t2\r\n2,t3\r\n3,t4\r\n4,t5\r\nREINDEX_TABLE_END"),
        std::string::npos);
}

TEST(MapFile, FilesGoThroughTheDisk) {
    auto tiles = MakeTiles(3);
    auto cells = EmptyGrid();
    (*cells)[5][5] = Layers(1, 2, 3);
    const std::string path = ::testing::TempDir() + "mapfile_test.qmf";
    WriteMapFile(path, *cells, *tiles, "disk");
    auto back = EmptyGrid();
    std::string name;
    ReadMapFile(path, *tiles, *back, name, MapReader::Editor);
    EXPECT_EQ((*back)[5][5], Layers(1, 2, 3));
    EXPECT_EQ(name, "disk");
    std::remove(path.c_str());
    EXPECT_THROW(ReadMapFile(path, *tiles, *back, name, MapReader::Game), IoError);
}

TEST(MapFile, LayoutFaultNamesTheFirstDamage) {
    auto tiles = MakeTiles(6);
    auto cells = EmptyGrid();
    // Every column differs, so each has a line of its own to cut into.
    for (int x = 1; x <= FieldColumns; ++x)
        for (int y = 1; y <= FieldRows; ++y)
            (*cells)[size_t(x)][size_t(y)] =
                Layers(uint16_t(x * y % 6 + 1), 0, uint16_t(x % 7 + 1));
    (*cells)[4][7].Sprite = sprites::Teleport;
    (*cells)[4][7].HT = 3;
    const std::string map = MapText(*cells, *tiles, "Whole");
    auto upTo = [&](const std::string& marker, size_t extra) {
        return map.substr(0, map.find("\n" + marker) + 1 + extra);
    };
    // Half of the line that holds column 31 (none of the columns repeats its neighbour).
    const std::string column31 = DataLine(map, 31);
    const std::string cutIn31 = upTo(column31, column31.size() / 2);
    std::string randomBytes;
    std::mt19937 random(1);
    for (int i = 0; i < 600; ++i)
        randomBytes += char(random());
    const std::string archive = EncodeArchive({{"maps\\level01.qmf", map}});
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = map;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string sixtyColumns = replace(DataLine(map, 61) + "\r\n", "");

    struct Case {
        const char* name;
        std::string text;
        std::string fault;
    } cases[] = {
        {"whole", map, ""},
        {"without a name", upTo("MAP_NAME", 0), ""},
        {"hand-made without header", map.substr(map.find("REINDEX_TABLE")), ""},
        {"empty", "", "is empty"},
        {"archive", archive, "is a GRPA archive, not a map"},
        {"random bytes", randomBytes, "line 1: REINDEX_TABLE expected"},
        {"only a header", upTo("REINDEX_TABLE", 0), "ends before REINDEX_TABLE"},
        {"cut in the reindex table", upTo("1,t", 3), "ends inside REINDEX_TABLE"},
        {"cut in column 31", cutIn31, "ends inside MAP_DATA at column 31"},
        {"cut after a whole column", upTo(column31, column31.size() + 2),
         "ends inside MAP_DATA at column 32"},
        {"cut in the sprites", upTo("SPRITE_DATA\r\n", 16), "ends inside SPRITE_DATA"},
        {"cut after MAP_NAME", upTo("MAP_NAME\r\n", 10), "ends inside MAP_NAME"},
        {"cut in the name", map.substr(0, map.size() - 4), "ends inside MAP_NAME"},
        {"sixty columns", sixtyColumns, "line 72: MAP_DATA_END after column 60; a map has 61"},
        {"a short column", replace(DataLine(map, 1), DataLine(map, 1).substr(0, 2)),
         "line 12: column 1 has 1 cells; a column has 41"},
        {"a stray token", replace(DataLine(map, 2), "x" + DataLine(map, 2)),
         "line 13: column 2 holds a token that is neither a cell nor a repeat"},
        {"sprites before the map data", replace("MAP_DATA\r\n", "SPRITE_DATA\r\nMAP_DATA\r\n"),
         "line 11: MAP_DATA expected"},
        {"a damaged sprite entry", replace("$'200003", "$'20003"),
         "line 75: sprite entry 1 is not column, row, sprite 1..128 and three tags"},
        {"text after the name", map + "more\r\n", "line 79: text after the map name"},
    };
    for (const Case& c : cases) {
        const std::string fault = MapLayoutFault(c.text);
        if (c.fault.empty())
            EXPECT_EQ(fault, "") << c.name;
        else
            EXPECT_EQ(fault.substr(0, c.fault.size()), c.fault) << c.name << ": " << fault;
    }
}

TEST(MapFile, WholeMapReadingRefusesDamageBeforeChangingAnything) {
    auto tiles = MakeTiles(3);
    const std::string path = ::testing::TempDir() + "mapfile_whole.qmf";
    auto cells = EmptyGrid();
    (*cells)[2][2] = Layers(1, 2, 3);
    WriteMapFile(path, *cells, *tiles, "whole");
    auto back = EmptyGrid();
    std::string name = "before";
    ReadWholeMapFile(path, *tiles, *back, name);
    EXPECT_EQ((*back)[2][2], Layers(1, 2, 3));
    EXPECT_EQ(name, "whole");

    const std::string text = MapText(*cells, *tiles, "whole");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.find("MAP_DATA_END"), f);
    std::fclose(f);
    auto untouched = EmptyGrid();
    FillAll(*untouched, Sentinel);
    name = "before";
    try {
        ReadWholeMapFile(path, *tiles, *untouched, name);
        ADD_FAILURE() << "a cut map was read";
    } catch (const IoError& e) {
        EXPECT_EQ(e.file(), path);
        EXPECT_EQ(e.reason(), "ends inside MAP_DATA at column 61");
    }
    EXPECT_EQ((*untouched)[2][2], Sentinel);
    EXPECT_EQ(name, "before");
    std::remove(path.c_str());
}
