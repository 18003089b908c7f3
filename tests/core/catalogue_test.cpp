/*
 * Checks that graphics named in a catalogue load from tile files or an archive, and that later
 * starts are served from a cache until something it depends on changes. The fixture builds a small
 * folder on disk, and each load fills a new tile table and reports whether it used the files or
 * the cache. The folder outlives a load, so a test loads once to create the cache, edits files,
 * and loads again to see which way was taken. The closing tests call the cache script matching and
 * the archive age functions directly, without that folder.
 */
#include "core/catalogue.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"
#include "core/tilefile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace core;
namespace fs = std::filesystem;

namespace {

// Seed and index both enter the value: pixel 5 of seed 2 is 2005. Two tiles with different seeds
// therefore differ at every pixel, and a mixed-up tile cannot pass a comparison.
std::array<uint32_t, TilePixels> Pixels(uint32_t seed) {
    std::array<uint32_t, TilePixels> p{};
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = seed * 1000 + uint32_t(i);
    return p;
}

std::string TileBytes(uint32_t seed) {
    // The explicit length 4 keeps the zero byte in the string; without it the text would end after
    // "T24". With the two numbers that follow, the header is 12 bytes long, which is why other
    // tests cut 12 bytes to get at the bare pixels.
    std::string out("T24\0", 4);
    PutU32LE(out, 12);
    PutU32LE(out, 12);
    for (uint32_t v : Pixels(seed))
        PutU32LE(out, v);
    return out;
}

// Owns one temporary folder for each test, plus the results of the latest load. A load that throws
// leaves whatever it had put into the new table, so tests look at the table only after a load that
// returned.
class Catalogue : public ::testing::Test {
  protected:
    // Besides the framework's own call, tests call this again to get back to a fresh folder
    // without a cache, so it must wipe what is there before it writes.
    void SetUp() override {
        // Process id and test name keep tests that run at the same time in separate folders.
        dir = fs::temp_directory_path() /
              ("catalogue_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "tiles");
        Put("tiles/grass.t24", TileBytes(1));
        Put("tiles/wall.t24", TileBytes(2));
        // Seeds 3 and 4 exist only inside the archive. The catalogue starts out naming coin1
        // alone; coin2 is there for tests that switch to another entry.
        Put("quoxel.grpa", EncodeArchive({{"tiles\\coin1.t24", TileBytes(3)},
                                          {"tiles\\coin2.t24", TileBytes(4)}}));
        // Three of these lines become tiles: grass 1, wall 2 and coin1 3. The comment lines, one
        // of which looks like a real entry, and the empty line take no number.
        Put("graphics.ini", "# the catalogue\r\n"
                            "grass,tiles/grass.t24,\r\n"
                            "\r\n"
                            "wall,tiles/wall.t24,KILL\r\n"
                            "#coin1,@tiles\\coin1.t24,\r\n"
                            "coin1,@tiles\\coin1.t24,float2,push1\r\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const {
        WriteFileAtomic(Path(name), bytes);
    }
    std::string Get(const std::string& name) const { return ReadFileBytes(Path(name)); }
    // Gives 0 when the file cannot be read by stat. A file that is replaced by a new one normally
    // gets another inode, so an unchanged number shows that no replacement took place, which
    // comparing contents could not show.
    ino_t Inode(const std::string& name) const {
        struct stat st {};
        return ::stat(Path(name).c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // Starts with a new table and no labels, so nothing from an earlier load can satisfy a later
    // expectation. The files on disk are kept, and that is how one load sees the cache of the one
    // before.
    TilesFrom Load() {
        table = std::make_unique<TileTable>();
        labels.clear();
        CatalogueOptions options;
        options.Folder = dir.string();
        options.Label = [this](const std::string& label) { labels.push_back(label); };
        return LoadGraphics(*table, options);
    }
    void TouchArchive() const {
        const fs::path archive = dir / "quoxel.grpa";
        // The packed archive age counts seconds in steps of two, so a tiny shift could go
        // unnoticed; an hour cannot.
        fs::last_write_time(archive, fs::last_write_time(archive) + std::chrono::hours(1));
    }

    fs::path dir;
    std::unique_ptr<TileTable> table;
    std::vector<std::string> labels;
};

} // namespace

TEST_F(Catalogue, FirstStartLoadsFilesAndWritesTheCacheThenTheCacheServes) {
    // The first pass must read the files and the second the cache, and both must meet the same
    // expectations, down to the labels and the bytes of the cache files.
    for (TilesFrom expected : {TilesFrom::Files, TilesFrom::Cache}) {
        ASSERT_EQ(Load(), expected);
        // Tile numbers start at 1. The count is asserted before the slots are read.
        ASSERT_EQ(table->TileCount, 3);
        const std::vector<std::string> names = {table->Tiles[1].Name, table->Tiles[2].Name,
                                                table->Tiles[3].Name};
        EXPECT_EQ(names, (std::vector<std::string>{"grass", "wall", "coin1"}));
        EXPECT_EQ(table->Tiles[1].Source, "tiles/grass.t24");
        // The catalogue's leading @ marks an archive entry and is not part of the source name.
        EXPECT_EQ(table->Tiles[3].Source, "tiles\\coin1.t24");
        EXPECT_EQ(table->Tiles[1].Pixels, Pixels(1));
        EXPECT_EQ(table->Tiles[2].Pixels, Pixels(2));
        EXPECT_EQ(table->Tiles[3].Pixels, Pixels(3));
        EXPECT_EQ(table->Tiles[2].Kill, 1);
        EXPECT_EQ(table->Tiles[3].Float, 2); // attributes run on past the second comma
        EXPECT_EQ(table->Tiles[3].Push, 1);
        EXPECT_EQ(table->Tiles[0].Pixels[0], TransparentColour);
        EXPECT_EQ(labels, (std::vector<std::string>{"tiles/grass.t24 ", "tiles/wall.t24 ",
                                                    "tiles\\coin1.t24 "}));
        // The script holds the archive's age after #chngd and then one source per tile in tile
        // order. Names and attributes are not in it.
        EXPECT_EQ(Get("floadg.scr"),
                  "# floadg.dat script\r\n#chngd" + IntToText(ArchiveAge(Path("quoxel.grpa"))) +
                      "\r\ntiles/grass.t24\r\ntiles/wall.t24\r\ntiles\\coin1.t24\r\n");
        const std::string data = Get("floadg.dat");
        ASSERT_EQ(data.size(), 3 * CacheRecordSize);
        // A cache record is a tile's pixels without the 12-byte file header, and records follow
        // each other in tile order. Skipping the first record leaves those of tiles 2 and 3.
        EXPECT_EQ(data.substr(CacheRecordSize), TileBytes(2).substr(12) + TileBytes(3).substr(12));
    }
    EXPECT_EQ(Get("temp.t24"), TileBytes(3)); // the extraction's work file stays
}

TEST_F(Catalogue, ChangesThatSendTheNextStartToTheFiles) {
    const std::string catalogue = Get("graphics.ini");
    // Each change touches something the cache check depends on: the archive's age, the list of
    // sources with its order and exact spelling, or the presence of a cache file. With the archive
    // removed its age is -1, and the rewritten script then matches that value.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"archive touched", [&] { TouchArchive(); }},
        {"archive removed", [&] { fs::remove(dir / "quoxel.grpa"); }},
        {"entry added", [&] { Put("graphics.ini", catalogue + "more,tiles/wall.t24,\r\n"); }},
        {"entry removed",
         [&] { Put("graphics.ini", "grass,tiles/grass.t24,\r\nwall,tiles/wall.t24,\r\n"); }},
        {"entries reordered",
         [&] {
             Put("graphics.ini",
                 "wall,tiles/wall.t24,\r\ngrass,tiles/grass.t24,\r\ncoin1,@tiles\\coin1.t24,\r\n");
         }},
        {"file field changed",
         [&] {
             Put("graphics.ini",
                 "grass,tiles/grass.t24,\r\nwall,tiles/wall.t24,\r\ncoin1,@tiles\\coin2.t24,\r\n");
         }},
        {"file field letter case",
         [&] {
             Put("graphics.ini",
                 "grass,tiles/grass.t24,\r\nwall,tiles/wall.t24,\r\ncoin1,@TILES\\coin1.t24,\r\n");
         }},
        {"script deleted", [&] { fs::remove(dir / "floadg.scr"); }},
        {"data deleted", [&] { fs::remove(dir / "floadg.dat"); }},
    };
    for (const auto& [what, change] : cases) {
        // A fresh folder for each case keeps the changes from adding up.
        SetUp();
        ASSERT_EQ(Load(), TilesFrom::Files) << what;
        // Proves that the cache was valid just before the change, so the files load that follows
        // can be put down to the change.
        ASSERT_EQ(Load(), TilesFrom::Cache) << what;
        change();
        EXPECT_EQ(Load(), TilesFrom::Files) << what;
        EXPECT_EQ(Load(), TilesFrom::Cache) << what << " (the cache was rewritten)";
    }
}

TEST_F(Catalogue, CacheStartRewritesOnlyFilesThatDiffer) {
    ASSERT_EQ(Load(), TilesFrom::Files);
    const std::string script = Get("floadg.scr");
    const ino_t data = Inode("floadg.dat");
    // Accepted by the check (no age line, a blank line), though not laid out as the writer does.
    Put("floadg.scr", "tiles/grass.t24\ntiles/wall.t24\n\ntiles\\coin1.t24\n");
    ASSERT_EQ(Load(), TilesFrom::Cache);
    // The script's contents were valid but laid out differently, so it was put back into the
    // writer's own form, age line included.
    EXPECT_EQ(Get("floadg.scr"), script);
    EXPECT_EQ(Inode("floadg.dat"), data); // same bytes: not written again
}

TEST_F(Catalogue, NamesAttributesAndDiskTilesDoNotInvalidateTheCache) {
    ASSERT_EQ(Load(), TilesFrom::Files);
    // Same sources in the same order, but new names and attributes. These are taken from the
    // catalogue at each start, while the pixels come from the cache.
    Put("graphics.ini", "lawn,tiles/grass.t24,noctrl\r\n"
                        "  wall  ,tiles/wall.t24,switch\r\n"
                        "coin1,@tiles\\coin1.t24,\r\n");
    Put("tiles/grass.t24", TileBytes(9)); // changed on disk only: the cache cannot tell
    ASSERT_EQ(Load(), TilesFrom::Cache);
    EXPECT_EQ(table->Tiles[1].Name, "lawn");
    EXPECT_EQ(table->Tiles[1].NoCtrl, 1);
    EXPECT_EQ(table->Tiles[2].Name, "  wall  ");
    EXPECT_EQ(table->Tiles[2].Kill, 0);
    EXPECT_EQ(table->Tiles[2].Switch, 1);
    EXPECT_EQ(table->Tiles[1].Pixels, Pixels(1)); // old pixels, written back into the cache
    ASSERT_EQ(Load(), TilesFrom::Cache);
    EXPECT_EQ(table->Tiles[1].Pixels, Pixels(1));
    // Without its data file the cache cannot be used, so the disk tile with seed 9 is read at
    // last.
    fs::remove(dir / "floadg.dat");
    ASSERT_EQ(Load(), TilesFrom::Files);
    EXPECT_EQ(table->Tiles[1].Pixels, Pixels(9));
}

TEST_F(Catalogue, CatalogueLineShapes) {
    // The name runs to the first comma, the file to the second, and the attributes take the rest,
    // commas included. A missing field repeats the one before it: "one,two" gives the attributes
    // "two". A field that is present but empty stays empty, as in "last,,".
    const std::vector<CatalogueEntry> entries =
        ParseCatalogue("#comment,x,y\n"
                       "\n"
                       "   \n"
                       "one,two\r\n"
                       "alone\n"
                       " n , f , a,b \n"
                       "@at,@at,\n"
                       "last,,"); // no line end on the last line
    struct Expected {
        const char *name, *file, *attributes, *source;
    } expected[] = {
        {"   ", "   ", "   ", "   "},         // blanks only: an entry
        {"one", "two", "two", "two"},         // one comma
        {"alone", "alone", "alone", "alone"}, // no comma
        {" n ", " f ", " a,b ", " f "},       // nothing trimmed
        {"@at", "@at", "", "at"},
        {"last", "", "", ""},
    };
    // Eight lines give six entries, as the comment and the empty line are dropped. The size is
    // asserted first because the loop indexes both lists.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Name, expected[i].name) << i;
        EXPECT_EQ(entries[i].File, expected[i].file) << i;
        EXPECT_EQ(entries[i].Attributes, expected[i].attributes) << i;
        EXPECT_EQ(entries[i].Source(), expected[i].source) << i;
    }
}

TEST_F(Catalogue, BlankLineIsATileAndCommentsTakeNoNumber) {
    Put("   ", TileBytes(5)); // the blank line names this file
    // Grass is tile 1, the line of blanks tile 2 and wall tile 3; both comments and the truly
    // empty line are passed over.
    Put("graphics.ini",
        "#a\r\ngrass,tiles/grass.t24,\r\n#b\r\n   \r\n\r\nwall,tiles/wall.t24,\r\n");
    ASSERT_EQ(Load(), TilesFrom::Files);
    ASSERT_EQ(table->TileCount, 3);
    EXPECT_EQ(table->Tiles[2].Name, "   ");
    EXPECT_EQ(table->Tiles[2].Pixels, Pixels(5));
    EXPECT_EQ(FindTileByName(*table, "wall"), 3);
    EXPECT_EQ(Load(), TilesFrom::Cache);
}

TEST_F(Catalogue, MoreThan1024EntriesAreCutThere) {
    std::string text;
    // Entry t0 becomes tile 1, so tile n is named t(n-1). Even numbers use grass and odd ones
    // wall: tile 1024 is t1023 and must show wall's pixels, seed 2.
    for (int i = 0; i < MaxTiles + 6; ++i)
        text += "t" + std::to_string(i) + (i % 2 ? ",tiles/wall.t24,\n" : ",tiles/grass.t24,\n");
    Put("graphics.ini", text + "late,tiles/absent.t24,\n"); // never opened
    ASSERT_EQ(Load(), TilesFrom::Files);
    EXPECT_EQ(table->TileCount, MaxTiles);
    EXPECT_EQ(labels.size(), size_t(MaxTiles));
    EXPECT_EQ(table->Tiles[MaxTiles].Name, "t1023");
    EXPECT_EQ(Get("floadg.dat").size(), MaxTiles * CacheRecordSize);
    EXPECT_EQ(Load(), TilesFrom::Cache); // the cache describes what was loaded
    EXPECT_EQ(table->Tiles[MaxTiles].Pixels, Pixels(2));
}

TEST_F(Catalogue, LoadFailuresAreIoErrors) {
    ASSERT_EQ(Load(), TilesFrom::Files);
    // A data file shorter than the catalogue needs.
    Put("floadg.dat", Get("floadg.dat").substr(0, 3 * CacheRecordSize - 1));
    // The script still matches, so the load commits to the cache and fails on the missing byte. A
    // data file that is absent altogether leads back to the files instead.
    EXPECT_THROW(Load(), IoError);

    SetUp();
    // The first entry loads and the second names a file that does not exist, so the load breaks
    // off halfway.
    Put("graphics.ini", "grass,tiles/grass.t24,\r\nx,tiles/absent.t24,\r\n");
    EXPECT_THROW(Load(), IoError);
    EXPECT_FALSE(fs::exists(dir / "floadg.scr")); // an aborted load writes no cache

    SetUp();
    // The header is whole, but the pixels end too early.
    Put("tiles/grass.t24", TileBytes(1).substr(0, 687));
    EXPECT_THROW(Load(), IoError);

    SetUp();
    fs::remove(dir / "graphics.ini");
    EXPECT_THROW(Load(), IoError);
}

TEST_F(Catalogue, ADamagedArchiveIsNamedWithItsEntry) {
    // The archive cut short inside coin1's tile (coin2's comes after it): its table promises more.
    const std::string whole = Get("quoxel.grpa");
    Put("quoxel.grpa", whole.substr(0, whole.size() - TileBytes(4).size() - 100));
    // Caught by hand, since the test also looks at what the error says: it must name the archive
    // as the file and give the entry in its reason.
    try {
        Load();
        ADD_FAILURE() << "a damaged archive loaded";
    } catch (const IoError& e) {
        EXPECT_EQ(fs::path(e.file()).filename(), "quoxel.grpa");
        EXPECT_NE(e.reason().find("tiles\\coin1.t24"), std::string::npos) << e.reason();
        EXPECT_NE(e.reason().find("too short"), std::string::npos) << e.reason();
    }
}

TEST_F(Catalogue, ArchiveEntryMissingReusesTheWorkFile) {
    Put("graphics.ini", "absent,@tiles\\nothing.t24,\r\n");
    EXPECT_THROW(Load(), IoError); // no temp.t24 yet
    // The order matters: extracting coin2 leaves its tile in temp.t24, and the missing entry after
    // it then picks up that same file.
    Put("graphics.ini", "coin2,@tiles\\coin2.t24,\r\nabsent,@tiles\\nothing.t24,\r\n");
    ASSERT_EQ(Load(), TilesFrom::Files);
    EXPECT_EQ(table->Tiles[2].Pixels, Pixels(4)); // what the previous extraction left
    // The table still records the source that was asked for, although the pixels are coin2's.
    EXPECT_EQ(table->Tiles[2].Source, "tiles\\nothing.t24");
}

TEST(CacheScript, Matching) {
    const std::vector<std::string> names = {"a.t24", "b.t24"};
    struct Case {
        const char* script;
        bool valid;
    } cases[] = {
        {"# floadg.dat script\r\n#chngd77\r\na.t24\r\nb.t24\r\n", true},
        {"a.t24\nb.t24", true},                        // no age line: the age passes
        {"\n#chngd  77 \n\na.t24\n\nb.t24\n\n", true}, // blank lines skipped, age trimmed
        {"# other #chngd77 remark\na.t24\nb.t24\n", true},
        {"#chngd78\na.t24\nb.t24\n", false},
        {"a.t24\nb.t24\n#chngd76\n", false}, // the age counts wherever it stands
        {"#chngd\na.t24\nb.t24\n", false},   // reads as age 0
        {"a.t24\n", false},
        {"a.t24\nb.t24\nc.t24\n", false},
        {"A.t24\nb.t24\n", false},
        {"a.t24 \nb.t24\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CacheScriptMatches(c.script, names, 77), c.valid) << c.script;
    // What the writer produces must be accepted by the check, even with -1, the age of an archive
    // that does not exist.
    EXPECT_TRUE(CacheScriptMatches(CacheScriptText(-1, names), names, -1));
    EXPECT_TRUE(CacheScriptMatches("#chngd0\n", {}, 0));
}

TEST(CacheScript, ArchiveAgeIsPackedLocalTime) {
    struct Case {
        int year, month, day, hour, minute, second;
        // The high 16 bits hold year - 1980, month and day, the low 16 hour, minute and half the
        // seconds. For 2026 the year part is 46, and 39 seconds become 19. Seven bits for the year
        // end at 2107, and dates outside 1980 to 2107 give -1.
        int32_t packed;
    } cases[] = {
        {1980, 1, 1, 0, 0, 0, 0x00210000},
        {2026, 12, 15, 7, 53, 39,
         int32_t(uint32_t(46 << 9 | 12 << 5 | 15) << 16 | (7 << 11 | 53 << 5 | 19))},
        {2107, 12, 31, 23, 59, 59, int32_t(0xFF9FBF7Du)}, // negative as a signed number
        {1979, 12, 31, 23, 59, 59, -1},
        {2108, 1, 1, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0.
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(PackDosDateTime(t), c.packed) << c.year;
    }
    EXPECT_EQ(ArchiveAge(::testing::TempDir() + "catalogue_test_no_such.grpa"), -1);

    const std::string file = ::testing::TempDir() + "catalogue_test_age.grpa";
    WriteFileAtomic(file, "x");
    const time_t when = 1700000000; // 2023-11-14 22:13:20 UTC
    // The file clock may have another epoch than the system clock, so the time is converted rather
    // than copied.
    fs::last_write_time(
        file, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    std::tm local{};
    ::localtime_r(&when, &local);
    // The expected value goes through local time too, so the test holds in any time zone.
    EXPECT_EQ(ArchiveAge(file), PackDosDateTime(local));
    // Without this, two failures giving -1 on both sides would pass as equal.
    EXPECT_NE(ArchiveAge(file), -1);
}
