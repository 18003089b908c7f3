/*
 * Exercises archive lookup, listing, extraction and encoding on files in a temporary folder. An
 * archive here is a header record, one 64-byte record for each entry, an end record, and then the
 * entries' bytes joined together. Tests on the fixture assemble such a string, write it to disk,
 * run a call on its path and compare the answer or the extracted file. The last two tests check
 * the encoder, first record by record and then by reading its output back.
 */
#include "core/archive.h"

#include "core/error.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace core;
namespace fs = std::filesystem;

namespace {

// A raw record, so tests can also write what no grouper would.
std::string RawRecord(std::string_view name, int32_t size, int32_t offset, uint8_t length = 54) {
    // The length byte, 54 bytes of name filled with spaces, one padding byte, then size and
    // offset: 1 + 54 + 1 + 4 + 4 = 64. The length is stored as given even if it disagrees with the
    // name, so a test can claim 255 or 1.
    std::string r(1, char(length));
    r += std::string(name.substr(0, 54));
    r.resize(55, ' ');
    r.push_back('\xAA'); // padding: readers ignore it
    PutU32LE(r, uint32_t(size));
    PutU32LE(r, uint32_t(offset));
    return r;
}

// The entry count is decimal text inside the name, as in #ntr{3}. Readers work out the start of
// the data from it, so tests also pass negative and huge counts.
std::string Header(int n) {
    return RawRecord("GRPA__ver{253}__#ntr{" + std::to_string(n) + "}", 0, 0);
}
std::string End() {
    return RawRecord("F_END", 0, 0);
}

// On its own, i * 7 repeats every 256 bytes, and so every 16384-byte block would look alike. The i
// / 251 term tells them apart: it adds 0 at byte 0 and 65 at byte 16384, so a swapped or repeated
// block shows.
std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(seed + i * 7 + i / 251);
    return s;
}

struct Packed {
    std::string name;
    std::string data;
};

std::string Build(const std::vector<Packed>& entries) {
    std::string table = Header(int(entries.size())), data;
    for (const auto& e : entries) {
        // Written before the entry's bytes are added, while data.size() is still the offset where
        // they will start. Entries of 4 and 2 bytes get offsets 0 and 4.
        table += RawRecord(e.name, int32_t(e.data.size()), int32_t(data.size()));
        data += e.data;
    }
    return table + End() + data;
}

class Archive : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("archive_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFileAtomic(Path(name), bytes);
        return Path(name);
    }
    fs::path dir;
};

// Fills the name field to its last byte, 50 + 4 = 54, so no space marks the end of the name.
const std::string Long54 = std::string(50, 'n') + ".dat";

} // namespace

TEST_F(Archive, NamesMatchIgnoringCaseAndSurroundingSpacesOnly) {
    std::string a =
        Write("a.grpa", Build({{"maps\\chksum.dat", "x"}, {"password.dat", "y"}, {Long54, "z"}}));
    struct Case {
        std::string name;
        bool found;
    } cases[] = {
        {"maps\\chksum.dat", true},
        {"MAPS\\CHKSUM.DAT", true},
        {"  maps\\chksum.dat  ", true},
        {"maps/chksum.dat", false},
        {"chksum.dat", false},
        {"Password.Dat", true},
        {Long54, true},
        {Long54 + "x", false},
        {"maps\\chksum.da", false},
        {"level01.qmf", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveContains(a, c.name), c.found) << c.name;
    EXPECT_FALSE(ArchiveContains(Path("missing.grpa"), "password.dat"));
}

TEST_F(Archive, EmptyArchiveHoldsNothing) {
    std::string a = Write("empty.grpa", Build({}));
    // Header and end record alone: 2 * 64 bytes.
    ASSERT_EQ(fs::file_size(a), 128u);
    EXPECT_FALSE(ArchiveContains(a, "password.dat"));
    EXPECT_TRUE(ArchiveList(a).empty());
    ArchiveExtract(a, "password.dat", Path("out"));
    EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(Archive, ExtractCopiesEachEntryExactly) {
    // Sizes around the 16384-byte block, with entries before and after each.
    std::vector<Packed> entries = {{"empty", ""},
                                   {"one block", Pattern(16384, 'a')},
                                   {"small", Pattern(3, 'b')},
                                   {"two blocks plus", Pattern(2 * 16384 + 5, 'c')},
                                   {"last two blocks", Pattern(2 * 16384, 'd')}};
    std::string a = Write("a.grpa", Build(entries));
    for (const auto& e : entries) {
        std::string out = Path("out");
        ArchiveExtract(a, e.name, out);
        ASSERT_TRUE(fs::exists(out)) << e.name;
        EXPECT_EQ(ReadFileBytes(out), e.data) << e.name;
        // Removed so that the exists check in the next round proves that its own extraction made
        // the file, even for an entry of zero bytes.
        fs::remove(out);
    }
}

TEST_F(Archive, ExtractReplacesAnExistingFileWholly) {
    std::string a = Write("a.grpa", Build({{"short", "abc"}}));
    std::string out = Write("out", std::string(40000, 'x'));
    ArchiveExtract(a, "SHORT", out);
    EXPECT_EQ(ReadFileBytes(out), "abc");
}

TEST_F(Archive, ExtractLeavesTheDestinationAloneWhenNothingMatches) {
    std::string good = Build({{"maps\\level01.qmf", "map"}});
    std::string notGrpa = good;
    notGrpa[1] = 'X'; // "XRPA__ver..." answers names but is no archive to extract from
    struct Case {
        const char* what;
        std::string archive;
        const char* entry;
    } cases[] = {
        {"absent entry", good, "maps\\level02.qmf"},
        {"slash for backslash", good, "maps/level01.qmf"},
        {"wrong header", notGrpa, "maps\\level01.qmf"},
    };
    for (const auto& c : cases) {
        std::string a = Write("a.grpa", c.archive);
        std::string kept = Write("kept", "old");
        ArchiveExtract(a, c.entry, kept);
        EXPECT_EQ(ReadFileBytes(kept), "old") << c.what;
        ArchiveExtract(a, c.entry, Path("fresh"));
        EXPECT_FALSE(fs::exists(Path("fresh"))) << c.what;
    }
    EXPECT_TRUE(ArchiveContains(Write("b.grpa", notGrpa), "maps\\level01.qmf"));
    ArchiveExtract(Path("missing.grpa"), "maps\\level01.qmf", Path("fresh"));
    EXPECT_FALSE(fs::exists(Path("fresh")));
}

TEST_F(Archive, EndRecordIsTheNameBeforeTheFirstSpaceInCapitals) {
    // "f_end" is an ordinary name; "F_END xyz" ends the table as "F_END" does.
    std::string table = Header(3) + RawRecord("f_end", 1, 0) + RawRecord("F_END xyz", 0, 0) +
                        RawRecord("after", 1, 1) + End() + "AB";
    std::string a = Write("a.grpa", table);
    // The query matches "f_end" because lookup ignores case. The test for the end of the table
    // does not, so that record is an ordinary entry.
    EXPECT_TRUE(ArchiveContains(a, "F_END"));
    EXPECT_FALSE(ArchiveContains(a, "after"));
    auto list = ArchiveList(a);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "f_end");
}

TEST_F(Archive, LyingOrTruncatedArchivesNeverReachPastTheirBytes) {
    const std::string data = "0123456789";
    // Data starts at (count + 2) * 64, the 2 being the header and end records, wherever the table
    // really stops. A count of -2 gives 0, so offset 0 reads the header itself. A missing count
    // acts as 0 and gives 128; offset 64 then leads to 192, just past the three records, hence
    // "01". Sizes are cut at the end of the file: offset 4 in 10 bytes leaves 6.
    struct Case {
        const char* what;
        std::string archive;
        bool found;
        std::string extracted;
    } cases[] = {
        {"data past the end", Header(1) + RawRecord("e", 25, 4) + End() + data, true, "456789"},
        {"offset past the end", Header(1) + RawRecord("e", 5, 1 << 30) + End() + data, true, ""},
        {"negative offset", Header(1) + RawRecord("e", 5, -1000) + End() + data, true, ""},
        {"negative size", Header(1) + RawRecord("e", -5, 0) + End() + data, true, ""},
        {"huge size", Header(1) + RawRecord("e", INT32_MAX, 2) + End() + data, true, "23456789"},
        {"count too large", Header(2147483647) + RawRecord("e", 5, 0) + End() + data, true, ""},
        {"count negative", Header(-2) + RawRecord("e", 3, 0) + End() + data, true,
         Header(-2).substr(0, 3)},
        {"count missing", RawRecord("GRPA", 0, 0) + RawRecord("e", 2, 64) + End() + data, true,
         "01"},
        {"no end record", Header(1) + RawRecord("e", 2, 0), true, ""},
        {"no end record, absent", Header(1) + RawRecord("x", 2, 0), false, ""},
        {"truncated record", Header(1) + RawRecord("e", 2, 0).substr(0, 40), false, ""},
        {"length byte past the field", Header(1) + RawRecord("e", 2, 0, 255) + End() + data, true,
         "01"},
        {"short length byte", Header(1) + RawRecord("exx", 2, 0, 1) + End() + data, true, "01"},
        {"header only", Header(5), false, ""},
    };
    for (const auto& c : cases) {
        std::string a = Write("a.grpa", c.archive);
        EXPECT_EQ(ArchiveContains(a, "e"), c.found) << c.what;
        std::string out = Path("out");
        fs::remove(out);
        ArchiveExtract(a, "e", out);
        // A matched entry yields a file even when none of its bytes can be read, so one flag
        // decides both checks.
        EXPECT_EQ(fs::exists(out), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(ReadFileBytes(out), c.extracted) << c.what;
        }
        EXPECT_NO_THROW(ArchiveList(a)) << c.what;
    }
}

TEST_F(Archive, ExtractToAFolderThatIsNotThereLeavesNothing) {
    std::string a = Write("a.grpa", Build({{"e", "abc"}}));
    // A destination that cannot be opened raises nothing, and the parent folders are not created.
    EXPECT_NO_THROW(ArchiveExtract(a, "e", Path("no/such/folder/out")));
    EXPECT_FALSE(fs::exists(Path("no")));
}

TEST_F(Archive, ListGivesNameSizeAndOffset) {
    std::string a = Write("a.grpa", Build({{"maps\\level01.qmf", "abcd"}, {" spaced ", "xy"}}));
    auto list = ArchiveList(a);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, "maps\\level01.qmf");
    EXPECT_EQ(list[0].Size, 4);
    EXPECT_EQ(list[0].Offset, 0);
    // Trailing spaces cannot be told from the filling of the name field, so they are lost; the
    // leading one is kept.
    EXPECT_EQ(list[1].Name, " spaced");
    EXPECT_EQ(list[1].Size, 2);
    EXPECT_EQ(list[1].Offset, 4);

    // Unlike lookup and extraction, listing throws when it finds no header to read: no file, an
    // end record in its place, 4 bytes where 64 are needed, or a folder.
    for (const std::string& bad : {Path("missing.grpa"), Write("x.grpa", End() + Header(0)),
                                   Write("short.grpa", "GRPA"), dir.string()})
        EXPECT_THROW(ArchiveList(bad), IoError) << bad;
}

TEST(ArchiveRecord, LayoutIsFixed) {
    // The 60-letter name is cut to 54, and both numbers are stored lowest byte first, so -2
    // becomes FE FF FF FF.
    std::string r = EncodeArchiveRecord(std::string(60, 'q'), 0x01020304, -2);
    ASSERT_EQ(r.size(), 64u);
    EXPECT_EQ(uint8_t(r[0]), 54);
    EXPECT_EQ(r.substr(1, 54), std::string(54, 'q'));
    EXPECT_EQ(r[55], ArchivePaddingByte);
    EXPECT_EQ(r.substr(56), std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));
    EXPECT_EQ(EncodeArchiveRecord("F_END", 0, 0).substr(1, 54), "F_END" + std::string(49, ' '));
    EXPECT_EQ(ArchiveHeaderName(12), "GRPA__ver{253}__#ntr{12}");
}

TEST(ArchiveEncode, InMemoryArchiveListsAndExtractsItsEntries) {
    const std::string path = testing::TempDir() + "encoded.grpa";
    WriteFileAtomic(path, EncodeArchive({{"maps\\a.qmf", "abc"}, {"empty", ""}, {"b", "xy"}}));
    const auto entries = ArchiveList(path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].Name, "b");
    EXPECT_EQ(entries[2].Size, 2);
    // The first entry takes 3 bytes and the empty one none, so this one starts at 3.
    EXPECT_EQ(entries[2].Offset, 3);
    const std::string out = testing::TempDir() + "encoded.out";
    ArchiveExtract(path, "B", out);
    EXPECT_EQ(ReadFileBytes(out), "xy");
    std::remove(path.c_str());
    std::remove(out.c_str());
}
