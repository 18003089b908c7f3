#include "core/fileio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Tile() {
    std::string bytes("T24\0", 4);
    core::PutU32LE(bytes, 12);
    core::PutU32LE(bytes, 12);
    return bytes + std::string(169 * 4, '\x11');
}

// Runs quoxtool tileattrs inside dir; returns its exit status.
int TileAttrs(const fs::path& dir, const std::string& out) {
    const std::string cmd = "cd '" + dir.string() + "' && '" QUOXTOOL "' tileattrs '" + out +
                            "' >/dev/null 2>'" + (dir / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

TEST(TileAttrsCli, WritesTheRecordOfTheCatalogueHere) {
    const fs::path dir =
        fs::temp_directory_path() / ("tileattrs_cli_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    core::WriteFileAtomic((dir / "a.t24").string(), Tile());
    core::WriteFileAtomic(
        (dir / "graphics.ini").string(),
        "# tiles\r\nwall,a.t24,KILL\r\ngrass,a.t24,\r\nbox,a.t24,PUSH3 SWITCH\r\n");

    ASSERT_EQ(TileAttrs(dir, "tilesatt.dat"), 0);
    EXPECT_EQ(core::ReadFileBytes((dir / "tilesatt.dat").string()),
              "# Quoxel tile attribscheck file\r\n1110510300\r\n#t_10301\r\n");
    EXPECT_TRUE(fs::exists(dir / "floadg.scr")); // loaded as the editor loads: cache rewritten
    EXPECT_TRUE(fs::exists(dir / "floadg.dat"));

    fs::remove(dir / "a.t24");
    fs::remove(dir / "floadg.dat");
    EXPECT_EQ(TileAttrs(dir, "second.dat"), 1);
    EXPECT_NE(core::ReadFileBytes((dir / "err").string()).find("a.t24"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "second.dat"));
    fs::remove_all(dir);
}
