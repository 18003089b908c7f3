/*
 * Turns scripts, lists of file names mixed with comments and blank lines, into archives in a
 * temporary folder and compares the results. The first two tests need no files: they check the
 * name stored for a script line and the prefix proposed for cutting. The others share a fixture
 * whose Put writes an input file and returns its path as a script line, and whose Create runs the
 * grouper and collects its progress reports.
 */
#include "core/grouper.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <unistd.h>

using namespace core;
namespace fs = std::filesystem;

// The relative name is matched without regard to letter case, and a match cuts that many
// characters from the front of the line. So "data/", five characters, turns x/data/a into a/a,
// stored as a\a. Separators left in front are dropped. A rest that is empty or starts with # or ;
// gives no name, so a cut can turn a file line into a comment.
TEST(Grouper, EntryNames) {
    struct Case {
        const char* relative;
        const char* line;
        std::optional<std::string> name;
    } cases[] = {
        {"C:\\data\\", "C:\\DATA\\maps\\level01.qmf", "maps\\level01.qmf"},
        {"C:\\data\\", "c:\\data\\password.dat", "password.dat"},
        {"", "\\maps\\chksum.dat", "maps\\chksum.dat"},
        {"", "\\\\\\x.t24", "x.t24"},
        {"/home/u/data/", "/home/u/data/maps/a.qmf", "maps\\a.qmf"},
        {"/home/u/data", "/home/U/DATA/maps/a.qmf", "maps\\a.qmf"},
        // Found anywhere, but the line's first characters are the ones cut.
        {"data/", "x/data/a", "a\\a"},
        {"C:\\data\\", "D:\\other\\b.t24", "D:\\other\\b.t24"},
        {"C:\\data\\", "C:\\data\\", std::nullopt},
        {"C:\\data\\", "C:\\data\\#old.t24", std::nullopt},
        {"C:\\data\\", "C:\\data\\;old.t24", std::nullopt},
        {"C:\\data\\", "#C:\\data\\x.t24", std::nullopt},
        {"", "# GRPA grouper script", std::nullopt},
        {"", ";x", std::nullopt},
        {"", "", std::nullopt},
        {"", "\\", std::nullopt},
        {"", "  a", "  a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryName(c.line, c.relative), c.name) << c.line;
}

// The expected values are the longest start of the first file line that also occurs in the other
// one. Letter case counts here, unlike in EntryName: C:\Data\a and C:\data\b share just C:\. The
// proposal need not end at a folder, and a lone file line is proposed whole.
TEST(Grouper, SeekRelative) {
    using Lines = std::vector<std::string>;
    struct Case {
        Lines script;
        std::string proposed;
    } cases[] = {
        {{"# GRPA grouper script", "C:\\data\\maps\\a.qmf", "C:\\data\\tiles\\b.t24"},
         "C:\\data\\"},
        {{"C:\\data\\a1.t24", "C:\\data\\a2.t24"}, "C:\\data\\a"},
        {{"# c", "C:\\data\\a1.t24"}, "C:\\data\\a1.t24"},
        {{"C:\\Data\\a", "C:\\data\\b"}, "C:\\"},
        {{"", "   ", ";C:\\x", "maps/a.qmf", "# maps", "maps/b.qmf"}, "maps/"},
        {{"b.t24", "ab.t24"}, "b.t24"}, // contained anywhere, not only at the start
        {{"x.t24", "y.t24"}, ""},
        {{"# GRPA grouper script", "", "  "}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeekRelative(c.script), c.proposed) << c.proposed;
}

namespace {

class Group : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side out of each other's folder.
        dir = fs::temp_directory_path() /
              ("grouper_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "maps");
        root = dir.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Put(const std::string& name, const std::string& bytes) {
        WriteFileAtomic(root + name, bytes);
        return root + name;
    }
    // Passing the root in capitals makes each run through here depend on the cut ignoring letter
    // case; otherwise full paths would be stored.
    std::vector<GroupProgress> Create(const std::vector<std::string>& script,
                                      const std::string& archive) {
        std::vector<GroupProgress> seen;
        CreateGroup(script, UpperRoot(), archive,
                    [&](const GroupProgress& g) { seen.push_back(g); });
        return seen;
    }
    // The relative name as a user might type it, in other letter case.
    std::string UpperRoot() const {
        std::string r = root;
        for (char& c : r)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return r;
    }
    fs::path dir;
    std::string root;
};

// Steps of 13 repeat after 256 bytes, so without i / 509 all blocks of 16384 bytes would be alike.
// With it the second block starts 32 higher (16384 / 509), and swapped or repeated blocks show up.
std::string Bytes(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(seed + i * 13 + i / 509);
    return s;
}

} // namespace

TEST_F(Group, WritesTableAndDataInScriptOrder) {
    const std::string level = Bytes(16384, 'L'), chk = Bytes(5, 'C'), big = Bytes(40000, 'B');
    std::vector<std::string> script = {
        GroupScriptFirstLine, Put("maps/level01.qmf", level), Put("maps/chksum.dat", chk), "",
        Put("empty.t24", ""), "; " + root + "skipped",        Put("big.t24", big)};
    const std::string archive = root + "out.grpa";
    Create(script, archive);

    std::string bytes = ReadFileBytes(archive);
    // The count 4 leaves out comment and blank lines. Offsets run from the end of the table: 16384
    // + 5 = 16389 for the empty file, which adds nothing, so big.t24 has the same offset.
    std::string expected = EncodeArchiveRecord("GRPA__ver{253}__#ntr{4}", 0, 0) +
                           EncodeArchiveRecord("maps\\level01.qmf", 16384, 0) +
                           EncodeArchiveRecord("maps\\chksum.dat", 5, 16384) +
                           EncodeArchiveRecord("empty.t24", 0, 16389) +
                           EncodeArchiveRecord("big.t24", 40000, 16389) +
                           EncodeArchiveRecord("F_END", 0, 0) + level + chk + big;
    EXPECT_EQ(bytes, expected);

    // The readers take back what the grouper wrote.
    const std::pair<const char*, const std::string*> entries[] = {
        {"maps\\level01.qmf", &level}, {"MAPS\\CHKSUM.DAT", &chk}, {"big.t24", &big}};
    for (const auto& [name, data] : entries) {
        ArchiveExtract(archive, name, root + "x");
        EXPECT_EQ(ReadFileBytes(root + "x"), *data) << name;
    }
}

TEST_F(Group, CommentOnlyScriptGivesTheEmptyArchive) {
    const std::string archive = root + "empty.grpa";
    Create({GroupScriptFirstLine}, archive);
    EXPECT_EQ(ReadFileBytes(archive), EncodeArchiveRecord("GRPA__ver{253}__#ntr{0}", 0, 0) +
                                          EncodeArchiveRecord("F_END", 0, 0));
}

TEST_F(Group, LongNamesAreCutTo54) {
    // 56 letters and .t24 make 60 characters, so the cut takes the extension too. The lookup does
    // not cut the name it is given, hence no match.
    const std::string name60 = std::string(56, 'n') + ".t24";
    const std::string archive = root + "a.grpa";
    Create({Put(name60, "abc")}, archive);
    auto list = ArchiveList(archive);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, name60.substr(0, 54));
    EXPECT_FALSE(ArchiveContains(archive, name60));
}

// The error has to name the file that caused it; for too many entries that is the archive, as no
// single input is to blame.
TEST_F(Group, FailureLeavesThePreviousArchive) {
    const std::string archive = Put("a.grpa", "previous");
    const std::string present = Put("present.t24", "p");
    // One existing file repeated, so the number of entries is the sole reason to fail.
    std::vector<std::string> tooMany(65536, present);
    struct Case {
        const char* what;
        std::vector<std::string> script;
        std::string named;
    } cases[] = {
        {"missing file", {present, root + "missing.t24"}, root + "missing.t24"},
        {"folder", {present, root + "maps"}, root + "maps"},
        {"reserved name", {present, Put("F_END", "x")}, root + "F_END"},
        {"reserved name with a space", {Put("F_END x", "x")}, root + "F_END x"},
        {"too many entries", tooMany, archive},
    };
    for (const auto& c : cases) {
        try {
            CreateGroup(c.script, root, archive);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.file(), c.named) << c.what;
        }
        EXPECT_EQ(ReadFileBytes(archive), "previous") << c.what;
    }
    // Nothing half-written stays beside the archive.
    size_t files = 0;
    // The maps folder is no regular file and is not counted; a leftover temporary file would make
    // five.
    for (const auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 4u); // a.grpa, present.t24, F_END, "F_END x", and nothing else
}

TEST_F(Group, GaugesFollowLinesAndBytes) {
    // Eight lines step the line gauges by 12.5, rounded half up. The 49152-byte file is copied
    // in three blocks; T = 49164.
    std::vector<std::string> eight = {GroupScriptFirstLine};
    // The comment line takes a gauge step too. Six files of 2 bytes and f4 give T = 12 + 49152.
    // With the 6 bytes before it, f4's first block brings Data storing to 16390 / 49164, or 33
    // percent, then 67 and 100. The last line reports 100 directly, not 87.5 rounded to 88.
    for (int i = 1; i < 8; ++i)
        eight.push_back(Put("f" + std::to_string(i), i == 4 ? Bytes(3 * 16384, 'x') : "ab"));
    using Gauges = std::vector<std::array<int, 3>>; // File list, Data storing, Files stored
    struct Case {
        const char* what;
        std::vector<std::string> script;
        Gauges seen;
    } cases[] = {
        {"eight lines", eight, {{0, 0, 0},       {13, 0, 0},     {25, 0, 0},     {38, 0, 0},
                                {50, 0, 0},      {63, 0, 0},     {75, 0, 0},     {100, 0, 0},
                                {100, 0, 0},     {100, 0, 0},    {100, 0, 13},   {100, 0, 13},
                                {100, 0, 25},    {100, 0, 25},   {100, 0, 38},   {100, 33, 38},
                                {100, 67, 38},   {100, 100, 38}, {100, 100, 50}, {100, 100, 50},
                                {100, 100, 63},  {100, 100, 63}, {100, 100, 75}, {100, 100, 75},
                                {100, 100, 100}, {0, 0, 0}}},
        {"empty script", {}, {{100, 100, 100}, {0, 0, 0}}},
        {"only empty files",
         {Put("e1", ""), Put("e2", "")},
         {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}, {0, 0, 0}}},
    };
    // Order and number of the reports count as well as their values. Each run ends with all gauges
    // back at 0, and without bytes to copy Data storing still reaches 100.
    for (const auto& c : cases) {
        Gauges seen;
        for (const auto& g : Create(c.script, root + "a.grpa"))
            seen.push_back({g.FileList, g.DataStoring, g.FilesStored});
        EXPECT_EQ(seen, c.seen) << c.what;
    }
}

TEST_F(Group, ScriptFilesUseCrLfLines) {
    std::vector<std::string> lines = {GroupScriptFirstLine, root + "a.t24", "", "; note"};
    SaveGroupScript(root + "g.grs", lines);
    // Saving ends the last line with CR LF too, yet loading yields no extra empty line for it.
    EXPECT_EQ(ReadFileBytes(root + "g.grs"),
              std::string(GroupScriptFirstLine) + "\r\n" + root + "a.t24\r\n\r\n; note\r\n");
    EXPECT_EQ(LoadGroupScript(root + "g.grs"), lines);
    Put("lf.grs", "a\nb");
    EXPECT_EQ(LoadGroupScript(root + "lf.grs"), (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(LoadGroupScript(root + "missing.grs"), IoError);
}
