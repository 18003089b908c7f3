/*
 * Runs the real quoxtool to pack files named by a script into an archive, then lists and extracts
 * them and compares names, sizes, offsets and bytes. Each test first puts its inputs into a
 * scratch folder of its own and runs the tool there, so relative names in scripts and arguments
 * resolve inside it. The tests cover the round trip, the choice of the folder cut from entry
 * names, and failures that must leave no output behind.
 */
#include "cli_fixture.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using clitest::Result;

class ArchiveCli : public clitest::ScratchTest {
  protected:
    void SetUp() override {
        // The base goes first because it deletes and recreates the scratch folder, which would
        // take "maps" with it.
        ScratchTest::SetUp();
        fs::create_directories(dir_ / "maps");
    }
    // Scripts list files relative to the scratch folder, where the tool runs.
    std::string File(const std::string& name) const { return Path(name).string(); }
};

// Repeatable binary content that differs by seed. The i * 31 part alone repeats every 256 bytes; i
// / 113 shifts it, so byte 256 is seed + 2 instead of seed and a misplaced block shows up. Sums
// beyond a byte keep their low 8 bits.
std::string Bytes(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(seed + i * 31 + i / 113);
    return s;
}

} // namespace

TEST_F(ArchiveCli, PackListExtractRoundTrip) {
    const std::string level = Bytes(20000, 'l'), chk = Bytes(16384, 'c'), pwd = Bytes(7, 'p');
    Put("maps/level01.qmf", level);
    Put("maps/chksum.dat", chk);
    Put("password.dat", pwd);
    Put("game.grs", "# GRPA grouper script\r\nmaps/level01.qmf\r\nmaps/chksum.dat\r\n"
                    "password.dat\r\n");

    Result pack = ToolArgs({"pack", "game.grs", "game.grpa"});
    ASSERT_EQ(pack.code, 0) << pack.err;

    Result list = ToolArgs({"list", "game.grpa"});
    ASSERT_EQ(list.code, 0) << list.err;
    // Each line gives name, size and offset, with / stored as a backslash. Offsets add up the
    // sizes before them: 20000 + 16384 = 36384. The three files share no folder, so "maps" stays
    // in the names.
    EXPECT_EQ(list.out, "maps\\level01.qmf\t20000\t0\n"
                        "maps\\chksum.dat\t16384\t20000\n"
                        "password.dat\t7\t36384\n");

    // The second name is in capitals on purpose: an entry is found whatever its case.
    const std::pair<const char*, const std::string*> entries[] = {
        {"maps\\level01.qmf", &level}, {"MAPS\\CHKSUM.DAT", &chk}, {"password.dat", &pwd}};
    for (const auto& [name, data] : entries) {
        Result x = ToolArgs({"extract", "game.grpa", name, "out.bin"});
        ASSERT_EQ(x.code, 0) << name << ": " << x.err;
        EXPECT_EQ(Get("out.bin"), *data) << name;
    }
}

TEST_F(ArchiveCli, RelativeNameChoice) {
    Put("maps/a.qmf", "a");
    Put("maps/b.qmf", "bb");
    const std::string abs = File("maps/a.qmf");
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> option;
        std::string listing;
    } cases[] = {
        // Seek relative would propose "maps/" and cut the folder away.
        {"proposed", "maps/a.qmf\r\nmaps/b.qmf\r\n", {}, "a.qmf\t1\t0\nb.qmf\t2\t1\n"},
        {"empty given",
         "maps/a.qmf\r\nmaps/b.qmf\r\n",
         {"--relative", ""},
         "maps\\a.qmf\t1\t0\nmaps\\b.qmf\t2\t1\n"},
        {"absolute path", abs + "\r\n", {"--relative", dir_.string()}, "maps\\a.qmf\t1\t0\n"},
        // One line: the whole line would be proposed, leaving nothing; its folder is used.
        {"single line", abs + "\r\n", {}, "a.qmf\t1\t0\n"},
        {"single line without folder", "password.dat\r\n", {}, "password.dat\t3\t0\n"},
        {"comments only", "# GRPA grouper script\r\n", {}, ""},
    };
    Put("password.dat", "pwd");
    // Every case packs over the same s.grpa, so an existing archive must be replaced and not added
    // to.
    for (const auto& c : cases) {
        Put("s.grs", c.script);
        std::vector<std::string> args = {"pack", "s.grs", "s.grpa"};
        // An empty --relative value reaches the tool as an argument of its own because ToolArgs
        // quotes each one. No option at all makes the tool propose the folder itself.
        args.insert(args.end(), c.option.begin(), c.option.end());
        Result pack = ToolArgs(args);
        ASSERT_EQ(pack.code, 0) << c.what << ": " << pack.err;
        EXPECT_EQ(ToolArgs({"list", "s.grpa"}).out, c.listing) << c.what;
    }
    // Depends on "comments only" being the last case: its archive has no entries and still takes
    // 128 bytes.
    EXPECT_EQ(fs::file_size(Path("s.grpa")), 128u);
}

TEST_F(ArchiveCli, BadInputFailsWithOneLineAndNoOutput) {
    Put("a.t24", "a");
    Put("ok.grs", "a.t24\r\n");
    // The first file exists, so packing fails only at the second line, after one good entry.
    Put("missing.grs", "a.t24\r\nnot-there.t24\r\n");
    Put("junk.grpa", "this is not an archive");
    // A valid archive with one entry, so that the extract cases on it fail for the missing entry
    // or the unwritable output and not for the archive.
    ASSERT_EQ(ToolArgs({"pack", "ok.grs", "ok.grpa", "--relative", ""}).code, 0);
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
        const char* output; // must not exist afterwards
        int status = 1;     // 2: a bad command line
    } cases[] = {
        {{"pack", "missing.grs", "out.grpa"}, "not-there.t24", "out.grpa"},
        {{"pack", "nothing.grs", "out.grpa"}, "nothing.grs", "out.grpa"},
        {{"pack", "ok.grs"}, "OUT.grpa is required", "out.grpa", 2},
        {{"list", "junk.grpa"}, "junk.grpa", ""},
        {{"list", "nothing.grpa"}, "nothing.grpa", ""},
        {{"extract", "ok.grpa", "b.t24", "out.bin"}, "b.t24", "out.bin"},
        {{"extract", "ok.grpa", "a.t24", "no/folder/out.bin"}, "no/folder/out.bin", "no"},
        {{"extract", "junk.grpa", "a.t24", "out.bin"}, "junk.grpa", "out.bin"},
        {{"extract", "nothing.grpa", "a.t24", "out.bin"}, "nothing.grpa", "out.bin"},
    };
    // The cases share output names, so a file left by one would also fail the later ones that name
    // it.
    for (const auto& c : cases) {
        Result r = ToolArgs(c.args);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.code, c.status) << what;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        // An empty output means that the command writes no file. It has to be skipped, since
        // Path("") is the scratch folder itself, which exists. For "no/folder/out.bin" the check
        // is on "no": the tool must not create the folders either.
        if (*c.output) EXPECT_FALSE(fs::exists(Path(c.output))) << what;
    }
    // Nothing half-written beside the outputs either.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}
