/*
 * Checks how a tile's keywords become one number, and how the check file strings these numbers
 * together and closes with their sum.
 */
#include "core/tileattrs.h"

#include "core/fileio.h"

#include <gtest/gtest.h>

#include <memory>

using namespace core;

// Kill counts 1, noctrl 10, push 100 a step, float 1000 a step and switch 10000. In the file each
// value follows its own number of digits: 10300 has five, so it is written 510300.
TEST(TileAttributes, ValuesAndText) {
    struct Case {
        const char* keywords;
        int32_t value;
        const char* written;
    } cases[] = {
        {"KILL", 1, "11"},
        {"", 0, "10"},
        {"push3 switch", 10300, "510300"},
        {"noctrl float4", 4010, "44010"},
        {"kill noctrl push4 float4 switch", 14411, "514411"},
    };
    auto table = std::make_unique<TileTable>();
    std::string line;
    int32_t sum = 0;
    for (const Case& c : cases) {
        const uint16_t t = RegisterCachedTile(*table, "t", c.keywords);
        EXPECT_EQ(TileAttributeValue(table->Tiles[t]), c.value) << c.keywords;
        line += c.written;
        sum += c.value;
    }
    ASSERT_EQ(sum, 28722);
    const std::string expected = "# Quoxel tile attribscheck file\r\n" + line + "\r\n#t_28722\r\n";
    EXPECT_EQ(TileAttributesText(*table), expected);

    const std::string path = ::testing::TempDir() + "tileattrs_test.dat";
    WriteTileAttributes(path, *table);
    EXPECT_EQ(ReadFileBytes(path), expected);

    // The blank tile 0 is no loaded tile; an empty table still has its three lines.
    EXPECT_EQ(TileAttributesText(TileTable{}), "# Quoxel tile attribscheck file\r\n\r\n#t_0\r\n");
}
