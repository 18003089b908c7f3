// The map and level table commands of quoxtool, run as the real binary in a scratch folder.
#include "cli_fixture.h"
#include "core/fileio.h"
#include "core/leveltables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using clitest::Result;

class MapsCli : public clitest::ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        fs::create_directories(dir_ / "maps");
    }
};

// Status 1 for a bad input file, 2 for a bad command line.
void ExpectOneLineFailure(const Result& r, const std::string& mentions, int status = 1) {
    // A failure leaves stdout empty, so a caller reading it can't take half a result for a whole
    // one.
    EXPECT_EQ(r.code, status);
    EXPECT_EQ(r.out, "");
    // Counting newlines catches both a second line and a message that lacks its line end.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(mentions), std::string::npos) << r.err;
}

} // namespace

TEST_F(MapsCli, TablesRoundTripThroughAnArchive) {
    // The checksum is the sum of the file's bytes: "abc" gives 97 + 98 + 99 = 294, the single byte
    // 5 gives 5, and an empty map gives 0.
    Put("maps/level02.qmf", "abc");
    Put("maps/level01.qmf", "\x05");
    Put("maps/level03.qmf", "");
    // The maps are named in reverse, yet the output and chksum.dat must come out in level order.
    // Run from maps, the command leaves chksum.dat there.
    Result sums = Tool("checksums level03.qmf level02.qmf level01.qmf", "maps");
    ASSERT_EQ(sums.code, 0) << sums.err;
    EXPECT_EQ(sums.out, "level01.qmf 5\nlevel02.qmf 294\nlevel03.qmf 0\n");
    EXPECT_EQ(Get("maps/chksum.dat"), core::ChecksumFileBytes({5, 294, 0}));

    ASSERT_EQ(Tool("passwords password.dat --seed 12").code, 0);
    const std::string passwordFile = Get("password.dat");
    EXPECT_EQ(passwordFile.size(), core::PasswordFileSize);
    // The same seed must give the same file byte for byte; the runs without a seed below must
    // differ.
    ASSERT_EQ(Tool("passwords again.dat --seed 12").code, 0);
    EXPECT_EQ(Get("again.dat"), passwordFile);
    ASSERT_EQ(Tool("passwords fresh.dat").code, 0);
    ASSERT_EQ(Tool("passwords fresh2.dat").code, 0);
    EXPECT_NE(Get("fresh.dat"), Get("fresh2.dat")); // unseeded runs draw new passwords

    // The script lists full paths; --relative names the leading part that the archive's entry
    // names are to do without.
    Put("set.grs", dir_.string() + "/maps/chksum.dat\r\n" + dir_.string() + "/password.dat\r\n");
    ASSERT_EQ(Tool("pack set.grs quoxel.grpa --relative '" + dir_.string() + "/'").code, 0);
    Result tables = Tool("tables quoxel.grpa");
    ASSERT_EQ(tables.code, 0) << tables.err;
    // The expected passwords come from the file packed above, so this checks that tables reads
    // back what went in, whatever the seed drew.
    const auto passwords = core::ReadPasswordTable(passwordFile);
    std::ostringstream expected;
    expected << "3\n";
    // Slot 0 is a filler so that the index is the level number. Levels 4 to 99 have no checksum in
    // the file and print 0, but still have a password.
    const int checksums[] = {0, 5, 294, 0};
    for (int level = 1; level <= 99; ++level)
        expected << level << ' ' << (level <= 3 ? checksums[level] : 0) << ' '
                 << core::PasswordText(passwords[size_t(level)]) << '\n';
    EXPECT_EQ(tables.out, expected.str());
}

TEST_F(MapsCli, ResaveIsStable) {
    const std::string tile(12 + 169 * 4, '\0');
    for (const char* t : {"block", "grass", "lava"})
        Put(std::string("maps/") + t + ".t24", tile);
    Put("graphics.ini", "# tiles\r\nblock000,maps/block.t24,\r\ngrass000,maps/grass.t24,\r\n"
                        "lava,maps/lava.t24,KILL\r\n");
    // Written by hand: lowercase keywords, comments, a reindex table out of order, a sprite
    // naming a tile that lies on no layer.
    Put("in.qmf", "REINDEX_TABLE\r\n2,GRASS000\r\n0,---\r\n1,block000\r\nREINDEX_TABLE_END\r\n"
                  "map_data\r\n# first column\r\n002 r40\r\nL60\r\nmap_data_end\r\n"
                  "SPRITE_DATA\r\n!!<0000000000{:lava} \r\nSPRITE_DATA_END\r\n"
                  "MAP_NAME\r\nHand made\r\n");
    Result first = Tool("resave in.qmf once.qmf");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(Tool("resave once.qmf twice.qmf").code, 0);
    const std::string once = Get("once.qmf");
    // The writer's own output must be a fixed point: reading it and writing it again changes
    // nothing. The input stood for 1 + 60 = 61 columns, and so does the output: the first, one
    // written as R41, and 59 repeats. Tile grass000 moves from number 2 to 1 because block000 is
    // not used.
    EXPECT_EQ(Get("twice.qmf"), once);
    // Renumbered from the tiles in use; the column line and its 60 repeats in the writer's form.
    EXPECT_NE(once.find("REINDEX_TABLE\r\n0,---\r\n1,grass000\r\nREINDEX_TABLE_END\r\n"
                        "MAP_DATA\r\n001 R40\r\nR41\r\nL59\r\nMAP_DATA_END\r\n"),
              std::string::npos)
        << once;
    // The lava tile gets no number in the new table, as it lies on no layer, but the sprite refers
    // to it by name and must keep it.
    EXPECT_NE(once.find("\r\n!!<0000000000{:lava} \r\n"), std::string::npos) << once;
    EXPECT_NE(once.find("MAP_NAME\r\nHand made\r\n"), std::string::npos);

    ExpectOneLineFailure(Tool("resave absent.qmf out.qmf"), "absent.qmf");
    EXPECT_FALSE(Exists("out.qmf"));
    // in.qmf was resaved without error above, so the missing catalogue is what makes this run
    // fail.
    fs::remove(dir_ / "graphics.ini");
    ExpectOneLineFailure(Tool("resave in.qmf out.qmf"), "graphics.ini");
    EXPECT_FALSE(Exists("out.qmf"));
}

TEST_F(MapsCli, BadInputFailsWithOneLineAndNoOutput) {
    Put("maps/level01.qmf", "x");
    Put("notes.txt", "not an archive");
    // One bad command: its arguments, a text its message must hold, a path it must not leave
    // behind (empty when there is none to check), and its exit status, 1 where a row leaves it
    // out.
    struct Case {
        const char* args;
        const char* mentions;
        const char* mustNotExist;
        int status = 1;
    } cases[] = {
        {"checksums maps/level01.qmf maps/absent.qmf", "absent.qmf", "chksum.dat"},
        {"checksums", "MAP is required", "chksum.dat", 2},
        {"passwords out.dat --seed x1", "--seed", "out.dat", 2},
        {"passwords nofolder/out.dat", "nofolder/out.dat", "nofolder"},
        {"tables absent.grpa", "absent.grpa", ""},
        {"tables notes.txt", "notes.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ExpectOneLineFailure(Tool(c.args), c.mentions, c.status);
        // For the nofolder row the path is the folder itself: a failed write must not have created
        // it.
        if (*c.mustNotExist) EXPECT_FALSE(Exists(c.mustNotExist));
    }

    // An archive without the tables names what it lacks.
    Put("only.grs", dir_.string() + "/maps/level01.qmf\r\n");
    // This archive is well formed but holds just a map, so tables gets past opening it and fails
    // on the missing entry.
    ASSERT_EQ(Tool("pack only.grs bare.grpa --relative '" + dir_.string() + "/'").code, 0);
    ExpectOneLineFailure(Tool("tables bare.grpa"), "doesn't contain checksums");

    // More maps than the checksum command holds: refused before anything is read or written.
    std::string many = "checksums";
    // Counting from 0 with <= gives MaxChecksumMaps + 1 names, one over the limit. The repeated
    // file exists, so a missing map can't be the reason for the refusal.
    for (size_t i = 0; i <= core::MaxChecksumMaps; ++i)
        many += " maps/level01.qmf";
    ExpectOneLineFailure(Tool(many), "1026");
    EXPECT_FALSE(Exists("chksum.dat"));
}
