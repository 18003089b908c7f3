/*
 * Tests what LoadStartup does with a data folder in three situations: files or tables missing,
 * everything present, and contents that break off part way. Each fixture test gets a temporary
 * folder and a GameState of its own, fills the folder, starts the load and then checks the labels
 * reported, the state filled in and the work files left behind. Failed presence checks come back
 * as a result that is not ok, while missing tiles or short tables throw core::IoError. Path
 * building is tested apart, without a folder.
 */
#include "engine/startup.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/leveltables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a tile of one colour: the four bytes "T24" and zero, two 32-bit values of 12, then
// TilePixels colours, low byte first. The zero is pushed separately because a string literal
// assigned to std::string ends at its first zero byte.
std::string TileFile(uint32_t colour) {
    std::string bytes = "T24";
    bytes.push_back(0);
    core::PutU32LE(bytes, 12);
    core::PutU32LE(bytes, 12);
    for (int i = 0; i < core::TilePixels; ++i)
        core::PutU32LE(bytes, colour);
    return bytes;
}

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "startup-test-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer; the
        // finished name is copied to dir only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& bytes) {
        core::WriteFileAtomic(dir + "/" + name, bytes);
    }
    // Catalogue of a floor tile, coins 1..9 less coin 5, one tile taken from the archive.
    void WriteGoodFolder() {
        // The order of these lines decides the tile numbers the load test expects: floor is 1, the
        // eight coins are 2 to 9 and stone is 10.
        std::string ini = "# tiles\r\nfloor,floor.t24,\r\n";
        for (int n = 1; n <= 9; ++n)
            if (n != 5) ini += "coin" + std::to_string(n) + ",coin.t24,\r\n";
        ini += "stone,@tiles\\stone.t24,KILL\r\n";
        Write("graphics.ini", ini);
        Write("floor.t24", TileFile(0x112233));
        Write("coin.t24", TileFile(0x00FFFF));
        core::Random random(5);
        // Kept in the fixture so that a test can compare the loaded table with the very bytes that
        // went into the archive.
        passwords = core::PasswordFileBytes(random);
        Write("quoxel.grpa",
              core::EncodeArchive({{"maps\\chksum.dat", core::ChecksumFileBytes({5, 1234, -7})},
                                   {"tiles\\stone.t24", TileFile(0x808080)},
                                   {"password.dat", passwords}}));
    }
    // Collects the labels in the order they are reported. If LoadStartup throws, result keeps what
    // it held before.
    std::vector<std::string> Run(engine::StartupResult& result) {
        std::vector<std::string> labels;
        result = engine::LoadStartup(g, dir, [&](const std::string& t) { labels.push_back(t); });
        return labels;
    }
    std::string dir;
    std::string passwords;
    engine::GameState g;
};

TEST_F(Startup, FailedChecksShowTheLastMessageAndLoadNothing) {
    const std::string noTables = core::EncodeArchive({{"maps\\level01.qmf", "x"}});
    struct Case {
        bool archive, catalogue;
        std::string archiveBytes;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {false, true, "", {"file quoxel.grpa not found..."}},
        {true, false, noTables, {"file graphics.ini not found..."}},
        // Both missing: the catalogue's message replaces the archive's.
        {false, false, "", {"file quoxel.grpa not found...", "file graphics.ini not found..."}},
        // Both tables missing: both are tested, the passwords message comes last.
        {true,
         true,
         noTables,
         {"quoxel.grpa doesn't contain checksums", "quoxel.grpa doesn't contain passwords"}},
        {true,
         true,
         core::EncodeArchive({{"maps\\chksum.dat", core::ChecksumFileBytes({1})}}),
         {"quoxel.grpa doesn't contain passwords"}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or an archive or catalogue from the case before would satisfy a
        // check meant to fail. The game state does carry over, so a tile count still at 0 in the
        // last case shows that no case loaded any.
        fs::remove_all(dir);
        fs::create_directory(dir);
        if (c.archive) Write("quoxel.grpa", c.archiveBytes);
        if (c.catalogue) Write("graphics.ini", "floor,floor.t24,\r\n");
        // Present in every case, so a missing tile file can't be the reason that nothing loads.
        Write("floor.t24", TileFile(1));
        engine::StartupResult result;
        EXPECT_EQ(Run(result), c.labels);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.label, c.labels.back());
        EXPECT_EQ(g.Tiles->TileCount, 0);
        // A completed load leaves floadg.scr in the folder, so its absence here shows the tile
        // stage left nothing behind.
        EXPECT_FALSE(fs::exists(dir + "/floadg.scr"));
        EXPECT_FALSE(fs::exists(dir + "/TEMP.CHK"));
    }
    EXPECT_STREQ(engine::InitProblemsText, "Quoxel will be closed due to init problems.");
}

TEST_F(Startup, LoadsTablesTilesAndCoinsAndRemovesItsWorkFiles) {
    WriteGoodFolder();
    // Cleared first, so the transparent colour found in tile 0 below must come from the load.
    g.Tiles->Tiles[0].Pixels.fill(0);
    engine::StartupResult result;
    const std::vector<std::string> labels = Run(result);
    ASSERT_TRUE(result.ok);
    // Labels follow catalogue order and end in a space. As floor.t24 comes first, checks that pass
    // report nothing before it.
    EXPECT_EQ(labels.front(), "floor.t24 ");
    EXPECT_EQ(labels.back(), "tiles\\stone.t24 ");

    EXPECT_EQ(g.ChecksumCount, 3);
    // The table counts from 1: the sums 5, 1234 and -7 fill entries 1 to 3, and entry 4 stays 0.
    EXPECT_EQ(g.Checksums[1], 5);
    EXPECT_EQ(g.Checksums[2], 1234);
    EXPECT_EQ(g.Checksums[3], -7);
    EXPECT_EQ(g.Checksums[4], 0);
    EXPECT_EQ(g.Passwords, core::ReadPasswordTable(passwords));
    // Guards the comparison above, which two tables of nothing but zeros would also pass.
    EXPECT_NE(g.Passwords[99], 0);

    ASSERT_EQ(g.Tiles->TileCount, 10);
    EXPECT_EQ(g.Tiles->Tiles[10].Pixels[0], 0x808080u);
    EXPECT_EQ(g.Tiles->Tiles[10].Kill, 1);
    EXPECT_EQ(g.Tiles->Tiles[0].Pixels[168], core::TransparentColour);
    // coin1..coin4 are tiles 2..5, coin6..coin9 tiles 6..9; coin5 is unknown and gives 0.
    const std::array<uint16_t, 10> coins = {0, 2, 3, 4, 5, 0, 6, 7, 8, 9};
    EXPECT_EQ(g.CoinSprites, coins);

    // The names are expected with symbolic links resolved, which matters where the temporary
    // folder is itself reached through a link.
    const std::string abs = fs::canonical(dir).string();
    EXPECT_EQ(result.ArchiveFile, abs + "/quoxel.grpa");
    EXPECT_EQ(g.ArchiveName, result.ArchiveFile);
    // The test writes neither an ini file nor sounds: these names are filled in without the files
    // having to be there.
    EXPECT_EQ(result.IniFile, abs + "/quoxel.ini");
    EXPECT_EQ(result.SoundFiles[1], abs + "/sounds/coin.wav");
    EXPECT_EQ(result.SoundFiles[6], abs + "/sounds/drown.wav");

    EXPECT_FALSE(fs::exists(dir + "/TEMP.CHK"));
    EXPECT_FALSE(fs::exists(dir + "/temp.pwd"));
    EXPECT_TRUE(fs::exists(dir + "/floadg.scr"));
    EXPECT_TRUE(fs::exists(dir + "/floadg.dat"));
}

TEST_F(Startup, MissingTileFileIsAnIoErrorAfterTheChecks) {
    WriteGoodFolder();
    fs::remove(dir + "/coin.t24");
    EXPECT_THROW(engine::LoadStartup(g, dir), core::IoError);
    // The checksum table was read and its work file removed before the tiles failed.
    EXPECT_EQ(g.ChecksumCount, 3);
    EXPECT_FALSE(fs::exists(dir + "/TEMP.CHK"));
}

TEST_F(Startup, ShortLevelTablesStopTheStartUpWithAnIoError) {
    const std::string sums = core::ChecksumFileBytes({5, 1234, -7});
    core::Random random(5);
    // Hides the fixture's member of the same name; the seed is the same as in WriteGoodFolder, so
    // the bytes are too.
    const std::string passwords = core::PasswordFileBytes(random);
    struct Case {
        std::string sums, passwords, entry;
    } cases[] = {
        {sums.substr(0, 8), passwords, "maps\\chksum.dat"}, // the third sum is missing
        {"", passwords, "maps\\chksum.dat"},
        {sums, passwords.substr(0, 1000), "password.dat"},
    };
    for (const Case& c : cases) {
        // Restores a complete folder, then only the archive is replaced, leaving the shortened
        // table as the one thing that can fail.
        WriteGoodFolder();
        Write("quoxel.grpa", core::EncodeArchive({{"maps\\chksum.dat", c.sums},
                                                  {"tiles\\stone.t24", TileFile(0x808080)},
                                                  {"password.dat", c.passwords}}));
        // Caught by hand because the error's contents are checked too; the failure line is reached
        // only when nothing was thrown.
        try {
            engine::LoadStartup(g, dir);
            ADD_FAILURE() << c.entry << " cut short was accepted";
        } catch (const core::IoError& e) {
            // The error names the archive with the entry in brackets, as in "quoxel.grpa
            // (password.dat)".
            EXPECT_EQ(e.file(), "quoxel.grpa (" + c.entry + ")");
            EXPECT_NE(e.reason().find("read beyond end of file"), std::string::npos);
        }
        // Work files must be gone even when reading them is what failed.
        EXPECT_FALSE(fs::exists(dir + "/TEMP.CHK"));
        EXPECT_FALSE(fs::exists(dir + "/temp.pwd"));
    }
}

// Folder and name are joined with a slash: "/tmp/" loses its own slash first, "/" keeps it and so
// yields two, and an empty folder stands for the current one.
TEST(StartupNames, AbsoluteNamesUseSlashesAndKeepTheRootsDoubleSlash) {
    EXPECT_EQ(engine::AbsoluteName("/", "sounds\\boom.wav"), "//sounds/boom.wav");
    EXPECT_EQ(engine::AbsoluteName("/tmp/", "quoxel.ini"), "/tmp/quoxel.ini");
    EXPECT_EQ(engine::AbsoluteName("", "quoxel.ini"), fs::current_path().string() + "/quoxel.ini");
}

} // namespace
