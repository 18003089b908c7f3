// quoxtool edit: golden scripts (tests/data/edit/<case>/script.txt with the maps, cells, picture
// and printed lines they must give), the level-table commands and the script's errors.
#include "core/archive.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/png.h"
#include "core/tilefile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// QUOX_TEST_DATA is a string literal, so the two join at compile time. Below this folder lie
// "fixture", which every test starts from, and the golden cases, which are recognised by their
// script.txt.
const std::string Cases = QUOX_TEST_DATA "/edit";

// How one run of the tool ended. Tool() discards the output, so only `code` means anything in its
// results.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// A square of one colour with a darker rim, so scaled drawing shows where pixels land.
std::array<uint32_t, 169> Square(uint32_t colour, bool seeThroughRim) {
    // 169 is 13 x 13. The rim is the cells whose row or column is 0 or 12.
    std::array<uint32_t, 169> p{};
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 13; ++j) {
            const bool rim = i == 0 || j == 0 || i == 12 || j == 12;
            // Halving the whole number darkens all three channels at once, but it also moves the
            // lowest bit of a channel into the top bit of the one below: 0x000100 / 2 is 0x000080.
            // The mask 0x7F7F7F clears those strays. The lever's 0x0000FF gets the rim 0x00007F.
            p[size_t(i * 13 + j)] =
                rim ? (seeThroughRim ? 0x00FEFE00u : colour / 2 & 0x7F7F7F) : colour;
        }
    return p;
}

// Gives each test a small game folder of its own, named after the test, and runs the tool inside
// it. Scripts and expected messages can therefore use bare file names.
class EditCli : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("edit_cli_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off never reached TearDown, so its leftovers go first; otherwise
        // an old output file could pass for a new one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Copies what is inside "fixture", not the folder itself, so its files land directly in
        // dir_. The pictures written below come after it and sit beside them.
        fs::copy(Cases + "/fixture", dir_, fs::copy_options::recursive);
        const std::pair<const char*, uint32_t> tiles[] = {{"grass000", 0x00208020},
                                                          {"block000", 0x00808080},
                                                          {"water000", 0x00C04010},
                                                          {"sand000", 0x0060C0E0},
                                                          {"lever000", 0x000000FF}};
        for (auto [name, colour] : tiles)
            core::WriteTile13((dir_ / (std::string(name) + ".t24")).string(),
                              Square(colour, false));
        const std::pair<const char*, uint32_t> sprites[] = {
            {"start1", 0x00FFFFFF}, {"start2", 0x0000FFFF}, {"teleport", 0x00FF00FF}};
        for (auto [name, colour] : sprites)
            core::WriteTile13((dir_ / (std::string(name) + ".t24")).string(), Square(colour, true));
        // The coin is written as a loose file only to get its encoded bytes. Once they are packed
        // into quoxel.grpa the file is removed, which leaves the archive as the only place that
        // holds this picture.
        core::WriteTile13((dir_ / "coin.t24").string(), Square(0x0000C0C0, true));
        core::WriteFileAtomic(
            (dir_ / "quoxel.grpa").string(),
            core::EncodeArchive(
                {{"sprites\\coin.t24", core::ReadFileBytes((dir_ / "coin.t24").string())}}));
        fs::remove(dir_ / "coin.t24");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs "edit" from inside dir_. `options` goes in unquoted, so the shell splits it into
    // several arguments, while `script` stays one word. A relative script name is looked up below
    // dir_, because the cd comes first.
    Result Edit(const std::string& options, const std::string& script) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string command = "cd '" + dir_.string() + "' && '" QUOXTOOL "' edit " + options +
                                    " '" + script + "' >'" + out.string() + "' 2>'" + err.string() +
                                    "'";
        const int status = std::system(command.c_str());
        // Members in a braced list are initialised from left to right, and both files are read
        // before they are removed. Removing them keeps one run's output out of the next.
        Result r{WEXITSTATUS(status), core::ReadFileBytes(out.string()),
                 core::ReadFileBytes(err.string())};
        fs::remove(out);
        fs::remove(err);
        return r;
    }
    Result Script(const std::string& text) {
        core::WriteFileAtomic((dir_ / "script.txt").string(), text);
        return Edit("", "script.txt");
    }
    // Runs any other quoxtool command in dir_ for its exit status alone.
    Result Tool(const std::string& args) {
        const std::string command =
            "cd '" + dir_.string() + "' && '" QUOXTOOL "' " + args + " >/dev/null 2>&1";
        return {WEXITSTATUS(std::system(command.c_str())), "", ""};
    }
    // A missing file yields a text with its name instead of an error. A comparison then fails with
    // a readable message, and two missing files of different names do not compare equal.
    std::string Get(const std::string& name) {
        return fs::exists(dir_ / name) ? core::ReadFileBytes((dir_ / name).string())
                                       : "(no file " + name + ")";
    }

    // QUOX_REGENERATE_EDIT=1 writes a case's expected files from this run, after a deliberate
    // change of what the editor draws or saves; review the differences before committing them.
    void Regenerate(const fs::path& c, const std::string& out) {
        const std::pair<const char*, const char*> outputs[] = {{"out.qmf", "expected.qmf"},
                                                               {"cells.json", "expected.json"},
                                                               {"out.png", "expected.png"}};
        // Writes an expected file for each output that this run made, even where the case had none
        // before. An output that was not made leaves its old expected file in place, and so does
        // an empty stdout.
        for (auto [made, expected] : outputs)
            if (fs::exists(dir_ / made)) core::WriteFileAtomic((c / expected).string(), Get(made));
        if (!out.empty()) core::WriteFileAtomic((c / "expected.txt").string(), out);
    }

    fs::path dir_;
};

// The files present in a case's folder decide what is checked: an expected file that is absent is
// not compared, and a case with none of them only has to exit with 0.
TEST_F(EditCli, GoldenScripts) {
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(Cases)) {
        const fs::path c = entry.path();
        if (!fs::exists(c / "script.txt")) continue;
        ++cases;
        const std::string name = c.filename().string();
        std::string options;
        if (fs::exists(c / "args")) options = core::ReadFileBytes((c / "args").string());
        // The options end up in the middle of a shell command, where a line break would end the
        // command before the script's name.
        while (!options.empty() && (options.back() == '\n' || options.back() == '\r'))
            options.pop_back();
        // All cases share one dir_. Without this, a case that writes no picture could be compared
        // with the picture of the case before it.
        for (const char* made : {"out.qmf", "cells.json", "out.png"})
            fs::remove(dir_ / made);
        const Result r = Edit(options, (c / "script.txt").string());
        // This ends the whole test, so the cases after a failing script are not run.
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        // Comes before the comparisons, which then read the files just written.
        if (std::getenv("QUOX_REGENERATE_EDIT")) Regenerate(c, r.out);
        const std::pair<const char*, const char*> outputs[] = {{"expected.qmf", "out.qmf"},
                                                               {"expected.json", "cells.json"},
                                                               {"expected.png", "out.png"}};
        for (auto [expected, made] : outputs) {
            if (!fs::exists(c / expected)) continue;
            const std::string want = core::ReadFileBytes((c / expected).string());
            if (std::string(made) == "out.png") {
                // Pictures are compared by their pixels, whatever the encoder's bytes.
                const core::PngPicture a = core::DecodePng(Get(made)), b = core::DecodePng(want);
                EXPECT_TRUE(a.width == b.width && a.height == b.height && a.pixels == b.pixels)
                    << name << ": " << made << " differs from " << expected;
            } else {
                EXPECT_EQ(Get(made), want) << name << ": " << made << " differs from " << expected;
            }
        }
        if (fs::exists(c / "expected.txt")) {
            EXPECT_EQ(r.out, core::ReadFileBytes((c / "expected.txt").string())) << name;
        }
        // Only cases with an expected map are sure to need out.qmf, so the round trip is limited
        // to them.
        if (fs::exists(c / "expected.qmf")) {
            // What the editor saves is what the resave command writes for it.
            ASSERT_EQ(Tool("resave out.qmf again.qmf").code, 0) << name;
            EXPECT_EQ(Get("again.qmf"), Get("out.qmf")) << name;
        }
    }
    // A loop that found no scripts would otherwise pass without testing anything.
    EXPECT_GE(cases, 4);
}

TEST_F(EditCli, LevelTablesMatchTheStandaloneCommands) {
    core::WriteFileAtomic((dir_ / "b.qmf").string(), "MAP_NAME\r\nb\r\n");
    core::WriteFileAtomic((dir_ / "a.qmf").string(), "MAP_NAME\r\na\r\n");
    // The maps are named b first, yet the table below is expected with a's checksum first: the
    // order comes from the names, not from the arguments. The script names no file for the
    // checksums, which land in chksum.dat.
    const Result r = Script("chksums b.qmf a.qmf\npasswords pw.dat\ntileattrs attrs.dat\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "passwords were generated and saved to file pw.dat\n");
    EXPECT_EQ(Get("chksum.dat"), core::ChecksumFileBytes({core::MapChecksum(Get("a.qmf")),
                                                          core::MapChecksum(Get("b.qmf"))}));
    // The script gives no seed, so this also pins that its passwords are those of seed 1.
    ASSERT_EQ(Tool("passwords pw2.dat --seed 1").code, 0);
    EXPECT_EQ(Get("pw.dat"), Get("pw2.dat"));
    ASSERT_EQ(Tool("tileattrs attrs2.dat").code, 0);
    EXPECT_EQ(Get("attrs.dat"), Get("attrs2.dat"));
    // Comparing the two commands would miss a change that affects both alike; the literal bytes,
    // line ends included, catch it.
    EXPECT_EQ(Get("attrs.dat"),
              "# Quoxel tile attribscheck file\r\n10111110510000\r\n#t_10002\r\n");
}

TEST_F(EditCli, OpeningAMapReplacesEveryCellAndTag) {
    // A: a sprite with tags where B has none; B: a fresh field.
    ASSERT_EQ(Script("new\nkey w\npoint 10 10\nkey s\ndown left\nup\ntags 7 8 9\nset\n"
                     "save a.qmf\nnew\nsave b.qmf\n")
                  .code,
              0);
    // Makes sure that the tags really reached a.qmf. If they had not, the comparison below would
    // hold without proving anything.
    ASSERT_NE(Get("a.qmf").find("00007000080000"), std::string::npos);
    // ab.json is B opened over A, b.json is B opened over a new field. Any cell or tag left from A
    // would make them differ.
    const Result r = Script("new\nopen a.qmf\nopen b.qmf\ncells ab.json\nnew\nopen b.qmf\n"
                            "cells b.json\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get("ab.json"), Get("b.json"));
}

TEST_F(EditCli, ADamagedMapIsRefusedByOpenAndByCheckWithOneMessage) {
    ASSERT_EQ(Script("new\nsave whole.qmf\n").code, 0);
    // The damaged files are cut from a map that the editor has just saved, so the cut is all that
    // is wrong with them. The first keeps the line break and stops before the "L"; the second
    // keeps only "SPRI" of the end marker's last word pair.
    const std::string whole = Get("whole.qmf");
    const std::string archive = Get("quoxel.grpa");
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"level1.qmf", whole.substr(0, whole.find("\r\nL") + 2),
         "level1.qmf: ends inside MAP_DATA at column 3"},
        {"cut.qmf", whole.substr(0, whole.find("SPRITE_DATA_END") + 4),
         "cut.qmf: ends inside "
         "SPRITE_DATA"},
        {"empty.qmf", "", "empty.qmf: is empty"},
        {"archive.qmf", archive, "archive.qmf: is a GRPA archive, not a map"},
    };
    for (const Case& c : cases) {
        core::WriteFileAtomic((dir_ / c.file).string(), c.bytes);
        const Result open = Script(std::string("new\nopen ") + c.file + "\n");
        EXPECT_EQ(open.code, 1) << c.file;
        EXPECT_EQ(open.err, std::string("quoxtool edit: line 2: ") + c.message + "\n") << c.file;
        const std::string command =
            "cd '" + dir_.string() + "' && '" QUOXTOOL "' check " + c.file + " >check.txt 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << c.file;
        EXPECT_EQ(Get("check.txt"), std::string(c.message) + "\n") << c.file;
    }
}

TEST_F(EditCli, FillToolsPaintTheHeldLayers) {
    // Ground 3 ("water000"): flooded over the grass inside the wall, then a rectangle and a
    // line of Builds 2 over it.
    const Result r = Script("new\nkey ]\nkey ]\nkey ]\nkey '\nkey '\nhold ground\npoint 30 20\n"
                            "flood\nhold\npoint 2 2\ndown left\npoint 4 3\nup\nhold builds\n"
                            "fillrect\npoint 10 3\nline\nhold\ncells cells.json\nprint\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string cells = Get("cells.json");
    // Counts the cells with exactly these seven values; the brackets in the pattern keep it from
    // matching part of a longer list.
    auto count = [&](const std::string& cell) {
        size_t n = 0;
        for (size_t at = cells.find(cell); at != std::string::npos; at = cells.find(cell, at + 1))
            ++n;
        return n;
    };
    // 59 x 39 inner cells: 6 in the rectangle and 6 more on the line from (4, 3) to (10, 3)
    // carry Builds 2 over the water.
    EXPECT_EQ(count("[3,0,0,0,0,0,0]"), 59u * 39u - 12u);
    // The rectangle from (2, 2) to (4, 3) is 3 x 2 = 6 cells. The line covers 7, but its first,
    // (4, 3), is already in the rectangle, which leaves 6 more. So 2301 - 12 = 2289 cells stay
    // plain water.
    EXPECT_EQ(count("[3,2,0,0,0,0,0]"), 12u);
    // Three fills were made, the flood, the rectangle and the line, and the count is 3 however
    // many cells each one changed.
    EXPECT_NE(r.out.find("\"undo\":3"), std::string::npos) << r.out;
}

TEST_F(EditCli, AFaultyLineStopsTheScriptNamingIt) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"new\n\n# fine\nfly away\n", "line 4: unknown command \"fly\""},
        {"new\npoint 3\n", "line 2: "},
        {"new\nkey ab\n", "line 2: key takes one character"},
        {"new\nopen missing.qmf\n", "line 2: missing.qmf"},
        {"new\npalette sprite 200\n", "line 2: slot 200 lies below"},
        {"new\ntags 1 2 1000\n", "line 2: "},
        {"new\ndown middle\n", "line 2: \"down\" takes left or right"},
        {"new\nclear now\n", "line 2: \"clear\" takes nothing more"},
    };
    for (const Case& c : cases) {
        const Result r = Script(c.script);
        EXPECT_EQ(r.code, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave " << r.err;
    }
}

} // namespace
