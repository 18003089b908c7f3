/*
 * Checks that the tileattrs command turns a small tile catalogue into the expected attribute
 * record, and that a missing tile makes it fail without writing its output.
 */
#include "cli_fixture.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Tile() {
    // The explicit length keeps the zero byte, which would otherwise end the string after three
    // characters.
    std::string bytes("T24\0", 4);
    core::PutU32LE(bytes, 12);
    core::PutU32LE(bytes, 12);
    return bytes + std::string(169 * 4, '\x11');
}

class TileAttrsCli : public clitest::ScratchTest {};

} // namespace

TEST_F(TileAttrsCli, WritesTheRecordOfTheCatalogueHere) {
    Put("a.t24", Tile());
    Put("graphics.ini", "# tiles\r\nwall,a.t24,KILL\r\ngrass,a.t24,\r\nbox,a.t24,PUSH3 SWITCH\r\n");

    ASSERT_EQ(Tool("tileattrs tilesatt.dat").code, 0);
    EXPECT_EQ(Get("tilesatt.dat"), "# Quoxel tile attribscheck file\r\n1110510300\r\n#t_10301\r\n");
    EXPECT_TRUE(Exists("floadg.scr")); // loaded as the editor loads: cache rewritten
    EXPECT_TRUE(Exists("floadg.dat"));

    // All three catalogue entries share this tile, so none can be loaded from its file in the
    // second run.
    fs::remove(Path("a.t24"));
    fs::remove(Path("floadg.dat"));
    const clitest::Result second = Tool("tileattrs second.dat");
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("a.t24"), std::string::npos) << second.err;
    EXPECT_FALSE(Exists("second.dat"));
}
