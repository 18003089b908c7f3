/*
 * Exercises the score tables in three layers: a ScoreTable in memory, its tab-separated text, and
 * the file on disk. Entries go in through Enter, and List gives them back best first. ScoresText
 * writes a table, while ParseScores reads one strictly and stops with a fault that names the line;
 * SalvageScores instead keeps the sound lines and collects the faults. The file tests run in a
 * scratch folder of their own, where LoadScoresFile also moves a damaged file aside before writing
 * back what could be kept.
 */
#include "core/scores.h"

#include "core/error.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace core;
namespace fs = std::filesystem;

namespace {

// Fills the fields in the order name, points, level, map, date. The map stays empty, which is
// sound only beside a level other than 0, hence the default of 3.
ScoreEntry Entry(const std::string& name, int32_t points, const std::string& date = "2026-01-02",
                 uint16_t level = 3) {
    return ScoreEntry{name, points, level, "", date};
}

// Keeps the order of the list, so comparing the result checks the ranking as well as who is in it.
std::vector<std::string> Names(const ScoreTable& t, int d, int mode) {
    std::vector<std::string> names;
    for (const ScoreEntry& e : t.List(d, mode))
        names.push_back(e.Name);
    return names;
}

// Gives each test a folder named after the process and the test, so that tests running side by
// side do not touch each other's files. Backups and leftovers land in the same folder and go with
// it in TearDown.
class ScoresFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quox_scores_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path() const { return (dir_ / ScoresFileName).string(); }
    fs::path dir_;
};

} // namespace

// Enter returns the place taken, counted from 1, or 0 when the entry is not taken.
TEST(ScoreTable, KeepsTheBestTenInOrderAndTheOlderOfEqualScoresFirst) {
    ScoreTable t;
    EXPECT_TRUE(t.Empty());
    EXPECT_EQ(t.Enter(3, 0, Entry("a", 50)), 1);
    EXPECT_EQ(t.Enter(3, 0, Entry("b", 70)), 1);
    EXPECT_EQ(t.Enter(3, 0, Entry("c", 50)), 3); // equal to a: after it
    EXPECT_EQ(t.Enter(3, 0, Entry("d", 60)), 2);
    EXPECT_EQ(Names(t, 3, 0), (std::vector<std::string>{"b", "d", "a", "c"}));
    // Four entries are in already, so the six equal ones line up behind each other at places 5 to
    // 10.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(t.Enter(3, 0, Entry("f" + std::to_string(k), 10)), 5 + k);
    // Full: an equal last score misses, a better one pushes the last out.
    EXPECT_EQ(t.Enter(3, 0, Entry("late", 10)), 0);
    // 55 goes behind 70 and 60 and ahead of both 50s, so it is third. The list was full, so f5
    // drops out and f4 becomes the last.
    EXPECT_EQ(t.Enter(3, 0, Entry("g", 55)), 3);
    ASSERT_EQ(t.List(3, 0).size(), ScorePlaces);
    EXPECT_EQ(t.List(3, 0).back().Name, "f4");
    // Other tables are apart; nothing enters with no points or out of range.
    EXPECT_TRUE(t.List(3, 1).empty() && t.List(2, 0).empty());
    // Refused in turn for zero points, for difficulty 0 (they run from 1 to 5) and for mode 4
    // (they run from 0 to 3). Asking List for difficulty 6 yields an empty list rather than a
    // failure.
    EXPECT_EQ(t.Enter(3, 1, Entry("z", 0)), 0);
    EXPECT_EQ(t.Enter(0, 0, Entry("z", 5)), 0);
    EXPECT_EQ(t.Enter(3, 4, Entry("z", 5)), 0);
    EXPECT_TRUE(t.List(6, 0).empty());
}

TEST(ScoreTable, TextsAreCleanedAndCut) {
    ScoreTable t;
    // A tab or line end inside a name would split the line in the file, so each such character
    // becomes one space; CR LF therefore gives two. The 306 characters are then cut to 255, the
    // longest text the reader accepts.
    t.Enter(1, 2, Entry("A\tB\r\nC" + std::string(300, 'x'), 5));
    EXPECT_EQ(t.List(1, 2)[0].Name.substr(0, 7), "A B  Cx");
    EXPECT_EQ(t.List(1, 2)[0].Name.size(), 255u);
    // Level 0 always gets a map name, so that the file always reads back; beside a level the
    // text is the level set's title.
    EXPECT_EQ(t.Enter(1, 0, ScoreEntry{"a", 9, 0, "", "2026-01-02"}), 1);
    // Level 120 is brought down to 99, the highest the reader takes, and the tab in the title
    // becomes a space.
    EXPECT_EQ(t.Enter(1, 0, ScoreEntry{"b", 8, 120, "My\tset", "2026-01-02"}), 2);
    EXPECT_EQ(t.List(1, 0)[0].Map, "?");
    EXPECT_EQ(t.List(1, 0)[1].Level, 99);
    EXPECT_EQ(t.List(1, 0)[1].Map, "My set");
    // A date that is not in the year-month-day form refuses the whole entry, since the reader
    // would reject its line.
    EXPECT_EQ(t.Enter(1, 0, ScoreEntry{"c", 7, 1, "", "yesterday"}), 0);
    ScoreTable back;
    // Whatever Enter let in after its repairs must pass the strict reader and come back equal.
    EXPECT_EQ(ParseScores(ScoresText(t), back), std::nullopt);
    EXPECT_EQ(back, t);
}

TEST(ScoreTable, TextRoundTrip) {
    ScoreTable t;
    t.Enter(1, 0, Entry("Ann", 1234, "2024-02-29", 7));
    // Uses the largest int32_t score and a name with a byte above 127, which must pass through
    // unchanged. With level 0 the map name is what identifies the game.
    t.Enter(5, 3, ScoreEntry{"B\xe9la", 2147483647, 0, "My map", "2026-12-15"});
    t.Enter(5, 3, Entry("", 1));
    const std::string text = ScoresText(t);
    // The fields are difficulty, mode, points, level, date, map and name. Empty texts keep their
    // tabs, so the last line ends in two tabs and still has seven fields.
    EXPECT_EQ(text, "QUOXEL SCORES 1\r\n"
                    "1\tplain\t1234\t7\t2024-02-29\t\tAnn\r\n"
                    "5\tfight+ilmatch\t2147483647\t0\t2026-12-15\tMy map\tB\xe9la\r\n"
                    "5\tfight+ilmatch\t1\t3\t2026-01-02\t\t\r\n");
    ScoreTable back;
    EXPECT_EQ(ParseScores(text, back), std::nullopt);
    EXPECT_EQ(back, t);
    // An empty table is the header alone, and LF line ends read as well.
    ScoreTable empty;
    EXPECT_EQ(ParseScores("QUOXEL SCORES 1\n", empty), std::nullopt);
    EXPECT_TRUE(empty.Empty());
}

TEST(ScoreTable, DamagedTextsAreRefusedWithTheirLine) {
    const std::string head = "QUOXEL SCORES 1\r\n";
    const std::string good = "3\tplain\t100\t2\t2026-01-02\t\tAnn\r\n";
    std::string eleven;
    for (int k = 0; k < 11; ++k)
        eleven += good;
    // Each text breaks one rule, and the fault given is only the beginning of the expected
    // message. Numbers must be in plain form: 0100 is refused although its value would be in
    // range. A blank line counts as a line with too few fields.
    struct Case {
        std::string text;
        const char* fault;
    } cases[] = {
        {"", "line 1: not a scores file"},
        {"QUOXEL SCORES 2\r\n", "line 1: not a scores file"},
        {head + "3\tplain\t100\t2\t2026-01-02\tAnn\r\n", "line 2: needs 7 fields"},
        {head + "6\tplain\t100\t2\t2026-01-02\t\tAnn\r\n", "line 2: bad difficulty"},
        {head + "3\tPlain\t100\t2\t2026-01-02\t\tAnn\r\n", "line 2: unknown mode"},
        {head + "3\tplain\t0\t2\t2026-01-02\t\tAnn\r\n", "line 2: points out of range"},
        {head + "3\tplain\t-5\t2\t2026-01-02\t\tAnn\r\n", "line 2: points out of range"},
        {head + "3\tplain\t2147483648\t2\t2026-01-02\t\tAnn\r\n", "line 2: points out of range"},
        {head + "3\tplain\t0100\t2\t2026-01-02\t\tAnn\r\n", "line 2: points out of range"},
        {head + "3\tplain\t100\t100\t2026-01-02\t\tAnn\r\n", "line 2: bad level"},
        {head + "3\tplain\t100\t2\t2026-02-30\t\tAnn\r\n", "line 2: bad date"},
        {head + "3\tplain\t100\t2\t2026-1-02\t\tAnn\r\n", "line 2: bad date"},
        {head + "3\tplain\t100\t0\t2026-01-02\t\tAnn\r\n", "line 2: a chosen map's entry"},
        {head + "3\tplain\t100\t2\t2026-01-02\t\tA\x01nn\r\n", "line 2: a text too long"},
        {head + "3\tplain\t100\t2\t2026-01-02\t\t" + std::string(256, 'n'), "line 2: a text"},
        {head + good + "\r\n", "line 3: needs 7 fields"},
        {head + good + "3\tplain\t101\t2\t2026-01-02\t\tBob\r\n", "line 3: entries out of order"},
        {head + eleven, "line 12: more than ten entries"},
    };
    for (const Case& c : cases) {
        ScoreTable t;
        // One entry is put in beforehand, so a reader that cleared or half filled the table before
        // failing would be noticed.
        t.Enter(1, 0, Entry("kept", 9));
        const ScoreTable before = t;
        const auto fault = ParseScores(c.text, t);
        // Stops here when no fault came back, because the next line reads the optional's value.
        ASSERT_TRUE(fault) << c.fault;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the expected words.
        EXPECT_EQ(fault->rfind(c.fault, 0), 0u) << *fault;
        EXPECT_EQ(t, before) << c.fault;
    }
}

TEST_F(ScoresFile, MissingFileIsAnEmptyTableAndASavedOneSurvivesARestart) {
    // A missing file is the normal first start: the table is empty and no damage is reported.
    ScoresLoad first = LoadScoresFile(Path());
    EXPECT_TRUE(first.table.Empty());
    EXPECT_TRUE(first.damage.empty());
    first.table.Enter(2, 1, Entry("Ann", 300));
    SaveScoresFile(Path(), first.table);
    const ScoresLoad again = LoadScoresFile(Path());
    EXPECT_TRUE(again.damage.empty());
    EXPECT_EQ(again.table, first.table);
}

TEST(ScoreTable, SalvageKeepsEverySoundLine) {
    const std::string head = "QUOXEL SCORES 1\r\n";
    auto line = [](int points, const char* name) {
        return "3\tplain\t" + std::to_string(points) + "\t2\t2026-01-02\t\t" + name + "\r\n";
    };
    std::string text = head + line(50, "Ann") + "garbage\r\n" + line(80, "Bob") +
                       "3\tplain\t70\t2\t2026-02-30\t\tCid\r\n" + line(50, "Dee");
    for (int k = 0; k < 9; ++k)
        text += line(10, "Low");
    const ScoresSalvage s = SalvageScores(text);
    // Put in order, the older of equal scores first; the eleventh sound entry does not fit.
    EXPECT_EQ(Names(s.table, 3, 0), (std::vector<std::string>{"Bob", "Ann", "Dee", "Low", "Low",
                                                              "Low", "Low", "Low", "Low", "Low"}));
    EXPECT_EQ(s.faults, (std::vector<std::string>{"line 3: needs 7 fields separated by tabs",
                                                  "line 5: bad date",
                                                  "line 14: more than ten entries in one table",
                                                  "line 15: more than ten entries in one table"}));
    // A text without the header is not taken for scores at all.
    const ScoresSalvage none = SalvageScores(line(50, "Ann"));
    EXPECT_TRUE(none.table.Empty());
    EXPECT_EQ(none.faults, std::vector<std::string>{"line 1: not a scores file"});
}

TEST_F(ScoresFile, ADamagedFileKeepsItsSoundLinesAndNoBackupIsReplaced) {
    const std::string good = "3\tplain\t100\t2\t2026-01-02\t\tAnn\r\n";
    const std::string damaged = "QUOXEL SCORES 1\r\ngarbage\r\n" + good;
    // The first backup name is already taken, so the load has to move on to the next number
    // instead of writing over it.
    std::ofstream(Path() + ".damaged", std::ios::binary) << "an older one";
    std::ofstream(Path(), std::ios::binary) << damaged;
    const ScoresLoad load = LoadScoresFile(Path());
    EXPECT_EQ(load.damage, "line 2: needs 7 fields separated by tabs");
    EXPECT_EQ(load.faults, std::vector<std::string>{load.damage});
    EXPECT_EQ(load.setAside, Path() + ".damaged.1");
    EXPECT_EQ(Names(load.table, 3, 0), std::vector<std::string>{"Ann"});
    EXPECT_EQ(ReadFileBytes(Path() + ".damaged"), "an older one");
    // The backup holds the damaged file byte for byte, including the lines that could not be read.
    EXPECT_EQ(ReadFileBytes(Path() + ".damaged.1"), damaged);
    // The sound line is in the file again, so a restart finds it.
    const ScoresLoad again = LoadScoresFile(Path());
    EXPECT_TRUE(again.damage.empty());
    EXPECT_EQ(again.table, load.table);
    // A second damage takes the next free name; nothing sound means no new file.
    std::ofstream(Path(), std::ios::binary) << "QUOXEL SCORES 1\r\ngarbage\r\n";
    EXPECT_EQ(LoadScoresFile(Path()).setAside, Path() + ".damaged.2");
    EXPECT_EQ(ReadFileBytes(Path() + ".damaged.1"), damaged);
    // With no entry to keep, the damaged file is moved away and nothing is written in its place.
    EXPECT_FALSE(fs::exists(Path()));
    // Entries out of order are each sound: all are kept, in order, and the file says why.
    std::ofstream(Path(), std::ios::binary)
        << "QUOXEL SCORES 1\r\n" + good + "3\tplain\t200\t2\t2026-01-02\t\tBob\r\n";
    // 200 after 100 breaks the order the strict reader demands, so the file is still set aside,
    // though no entry is lost.
    const ScoresLoad order = LoadScoresFile(Path());
    EXPECT_EQ(order.faults, std::vector<std::string>{"line 3: entries out of order"});
    EXPECT_EQ(Names(order.table, 3, 0), (std::vector<std::string>{"Bob", "Ann"}));
    EXPECT_EQ(order.setAside, Path() + ".damaged.3");
}

TEST_F(ScoresFile, AFailedSaveLeavesNoPartialFile) {
    // A folder in the file's place refuses the final rename, as a full disk would the write.
    fs::create_directories(Path() + "/inside");
    ScoreTable t;
    t.Enter(1, 0, Entry("Ann", 10));
    EXPECT_THROW(SaveScoresFile(Path(), t), IoError);
    EXPECT_TRUE(fs::is_directory(Path() + "/inside"));
    // The only thing left in the folder is the directory standing at the score file's path, so the
    // failed save left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}
