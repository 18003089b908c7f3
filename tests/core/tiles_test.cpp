/*
 * Fills a tile table from files and from keywords alone, then checks pixels, attributes and lookup
 * by name. Tiles are numbered from 1 to MaxTiles; entry 0 is the blank tile, and the number 0 also
 * stands for "not found" and "not added". A tile counts only once its file has been read in full,
 * so a failed load leaves the table's count as it was.
 */
#include "core/tiles.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/tilefile.h"

#include <gtest/gtest.h>

#include <memory>

using namespace core;

namespace {

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "tiles_test_" + name;
}

std::array<uint32_t, TilePixels> Numbered(uint32_t base) {
    std::array<uint32_t, TilePixels> pixels{};
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = base + uint32_t(i);
    return pixels;
}

} // namespace

// Keywords are found anywhere in the text, in any case and with or without separators between
// them. Near misses such as "push5" or "kil" set nothing.
TEST(Tiles, AttributeKeywords) {
    struct Case {
        const char* text;
        int kill, noCtrl, push, flt, sw;
    } cases[] = {
        {"", 0, 0, 0, 0, 0},
        {"kill", 1, 0, 0, 0, 0},
        {"KILLPUSH2", 1, 0, 2, 0, 0},      // run together
        {" Kill , push2 ", 1, 0, 2, 0, 0}, // apart, any case
        {"push3 push1", 0, 0, 3, 0, 0},    // the higher keyword wins whatever the order
        {"PUSH1PUSH3", 0, 0, 3, 0, 0},
        {"float2 float1", 0, 0, 0, 2, 0},
        {"noctrl,switch,float4", 0, 1, 0, 4, 1},
        {"push5 float0 kil", 0, 0, 0, 0, 0}, // near misses
        {"pUsH4fLoAt3", 0, 0, 4, 3, 0},
    };
    for (const Case& c : cases) {
        TTile tile;
        // Parsing has to reset all the fields first: the empty text must turn this 4 and the kill
        // flag below back to 0.
        tile.Push = 4; // earlier values do not survive
        tile.Kill = 1;
        ParseAttributes(tile, c.text);
        EXPECT_EQ(tile.Kill, c.kill) << c.text;
        EXPECT_EQ(tile.NoCtrl, c.noCtrl) << c.text;
        EXPECT_EQ(tile.Push, c.push) << c.text;
        EXPECT_EQ(tile.Float, c.flt) << c.text;
        EXPECT_EQ(tile.Switch, c.sw) << c.text;
    }
}

TEST(Tiles, FindTileByNameTakesTheLastMatch) {
    auto table = std::make_unique<TileTable>();
    RegisterCachedTile(*table, "grass", "");
    // A repeated name gets a tile of its own. Case and outer spaces do not count in the
    // comparison, so this one hides tile 1 from lookups.
    RegisterCachedTile(*table, "  GRASS ", "");
    RegisterCachedTile(*table, "wall", "kill");
    EXPECT_EQ(FindTileByName(*table, "Grass"), 2);
    EXPECT_EQ(FindTileByName(*table, " grass  "), 2);
    EXPECT_EQ(FindTileByName(*table, "wall"), 3);
    EXPECT_EQ(FindTileByName(*table, "gras"), 0);
    EXPECT_EQ(FindTileByName(*table, ""), 0);
    EXPECT_EQ(table->Get(0), nullptr); // the blank tile is no lookup result
    EXPECT_EQ(table->Get(4), nullptr);
}

TEST(Tiles, LoadTileFileReadsPixelsNameAndAttributes) {
    auto table = std::make_unique<TileTable>();
    const std::string path = TempPath("ok.t24");
    const auto pixels = Numbered(0x10000);
    WriteTile13(path, pixels);
    LoadTileFile(*table, "brick", path, "KILL");
    ASSERT_EQ(table->TileCount, 1);
    const TTile& tile = table->Tiles[1];
    EXPECT_EQ(tile.Pixels, pixels);
    // Column 1, row 0 is pixel 1 * 13 + 0.
    EXPECT_EQ(tile.Pixel(1, 0), 0x10000u + 13); // column by column
    EXPECT_EQ(tile.Name, "brick");
    EXPECT_EQ(tile.Kill, 1);
    EXPECT_EQ(table->Tiles[0].Pixels[0], TransparentColour);
}

TEST(Tiles, ShortOrMissingTileFileIsAnIoError) {
    auto table = std::make_unique<TileTable>();
    const std::string path = TempPath("short.t24");
    // This makes 687 bytes, one short of a whole tile.
    std::string bytes(12 + TilePixels * 4 - 1, '\0');
    WriteFileAtomic(path, bytes);
    EXPECT_THROW(LoadTileFile(*table, "a", path, ""), IoError);
    EXPECT_THROW(LoadTileFile(*table, "a", TempPath("absent.t24"), ""), IoError);
    EXPECT_EQ(table->TileCount, 0);
    bytes.push_back('\0'); // exactly 688 bytes is enough
    WriteFileAtomic(path, bytes);
    LoadTileFile(*table, "a", path, "");
    EXPECT_EQ(table->TileCount, 1);
}

TEST(Tiles, TilesBeyond1024AreIgnored) {
    auto table = std::make_unique<TileTable>();
    const std::string path = TempPath("full.t24");
    WriteTile13(path, Numbered(7));
    // Leaves exactly one free place, which the tile file below takes.
    for (int i = 0; i < MaxTiles - 1; ++i)
        RegisterCachedTile(*table, "t", "");
    LoadTileFile(*table, "last", path, "switch");
    ASSERT_EQ(table->TileCount, MaxTiles);
    EXPECT_EQ(RegisterCachedTile(*table, "extra", "kill"), 0);
    // The path does not exist, so an attempt to open it would throw and fail the test. The check
    // for a full table must therefore come before any reading.
    LoadTileFile(*table, "extra", TempPath("absent.t24"), ""); // not even opened
    EXPECT_EQ(table->TileCount, MaxTiles);
    EXPECT_EQ(table->Tiles[MaxTiles].Name, "last");
    EXPECT_EQ(table->Tiles[MaxTiles].Switch, 1);
    EXPECT_EQ(FindTileByName(*table, "extra"), 0);
}
