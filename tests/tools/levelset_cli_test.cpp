// quoxtool levelset makes a set of three maps; sim --set plays it from a password, refuses a
// changed map as the game's own levels refuse one, and replays name the set; damaged sets and
// bad maps are refused with one line.
#include "cli_fixture.h"

#include "core/archive.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds level sets from map files with quoxtool levelset and plays them with sim, checking
// passwords, checksums, replays and refusals. The fixture first lays out a data folder with
// painted tiles and its own two-level archive, made by the same command, so that a set can be
// compared with the game's own levels. ChangedLevel2 alters one byte of an archive for the tests
// that need a map which no longer fits its checksum. The last test feeds bad maps and damaged
// archives to the commands and expects a one-line refusal.
const std::string Autoplay = std::string(QUOX_TEST_DATA) + "/autoplay";

class QuoxtoolLevelSet : public clitest::ScratchTest {
  protected:
    // "data": the autoplay catalogue with painted tiles and its two levels as the game's own;
    // the maps a.qmf, b.qmf and c.qmf for a set.
    void SetUp() override {
        ScratchTest::SetUp();
        const std::string ini = core::ReadFileBytes(Autoplay + "/graphics.ini");
        Put("data/graphics.ini", ini);
        // The catalogue's second field is the tile's path and its first the name:
        // "block000,tiles/block.t24,KILL" would give data/tiles/block.t24, painted for block000.
        for (const std::string& line : core::SplitLines(ini))
            if (!line.empty() && line[0] != '#')
                Put("data/" + core::FieldBefore(",", core::FieldAfter(",", line)),
                    clitest::PaintTile(core::FieldBefore(",", line)));
        level1 = core::ReadFileBytes(Autoplay + "/levels/level01.qmf");
        level2 = core::ReadFileBytes(Autoplay + "/levels/level02.qmf");
        Put("a.qmf", level1);
        Put("b.qmf", level2);
        // The search runs from the end because the map's name stands there. It must succeed: with
        // npos, substr would keep the whole map and the new name would just be added after the old
        // one.
        const size_t name = level2.rfind("Open field");
        ASSERT_NE(name, std::string::npos);
        Put("c.qmf", level2.substr(0, name) + "Third field\r\n");
        // Seed 1 is used for the game's own levels and seed 7 for the set in the first test, which
        // is why their passwords differ.
        ASSERT_EQ(
            Tool("levelset data/quoxel.grpa --data data --title Own --seed 1 a.qmf b.qmf").code, 0);
    }

    // The archive with one byte of level 2's map changed, its length kept.
    std::string ChangedLevel2(const std::string& archive) const {
        std::string bytes = Get(archive);
        // The name can be found in the archive because the map's text is stored there as it is.
        // Overwriting one letter keeps sizes and positions valid, so the archive still opens and
        // the checksum alone no longer fits.
        const size_t at = bytes.find("Open field");
        EXPECT_NE(at, std::string::npos);
        bytes[at] = 'X';
        return bytes;
    }

    std::string level1, level2;
};

TEST_F(QuoxtoolLevelSet, MadeFromThreeMapsPlaysLevelTwoFromItsPassword) {
    const clitest::Result made = Tool("levelset data/levels/mine.grpa --data data --title "
                                      "'My Levels' --author Ann --seed 7 a.qmf b.qmf c.qmf");
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, "data/levels/mine.grpa: 3 levels\n");
    const std::string list = Tool("list data/levels/mine.grpa").out;
    // The tab after the name makes the search match the end of the entry's name, not just its
    // beginning.
    for (const char* entry : {"maps\\level01.qmf\t", "maps\\level02.qmf\t", "maps\\level03.qmf\t",
                              "maps\\chksum.dat\t", "password.dat\t", "levelset.ini\t"})
        EXPECT_NE(list.find(entry), std::string::npos) << entry << "\n" << list;
    // The same seed makes the same set.
    ASSERT_EQ(Tool("levelset again.grpa --data data --title 'My Levels' --author Ann --seed 7 "
                   "a.qmf b.qmf c.qmf")
                  .code,
              0);
    // Compares the archives byte for byte, so nothing that varies between runs, such as the
    // output's path, may get into them.
    EXPECT_EQ(Get("again.grpa"), Get("data/levels/mine.grpa"));

    // Level 2's password out of the set's own table ("2 SUM PASSWORD").
    std::string password;
    // Searching at position 0 only accepts lines that start with "2 ", so a level 12 would not
    // match. The password is what follows the last space.
    for (const std::string& line : core::SplitLines(Tool("tables data/levels/mine.grpa").out))
        if (line.rfind("2 ", 0) == 0) password = line.substr(line.rfind(' ') + 1);
    // Also stops the test when no line for level 2 was found, since the password is then still
    // empty.
    ASSERT_EQ(password.size(), 8u);
    const clitest::Result played =
        Tool("sim --data data --set data/levels/mine.grpa --password " + password + " --steps 1");
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_NE(played.out.find("\"level\":2,\"levelSequence\":true,\"running\":true"),
              std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("\"mapName\":\"Open field\""), std::string::npos);
    // The game's own levels have other passwords.
    EXPECT_EQ(Tool("sim --data data --password " + password).err,
              "quoxtool sim: " + password + " is the password of no level\n");

    const clitest::Result table = Tool("levels --data data --set data/levels/mine.grpa");
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_NE(table.out.find(" 3  Third field"), std::string::npos) << table.out;

    // A replay names the set; played back from the data folder, it finds it in "levels".
    ASSERT_EQ(Tool("sim --data data --set data/levels/mine.grpa --level 3 --steps 5 "
                   "--record game.qrp")
                  .code,
              0);
    // The line end in front shows that the entry starts a line of its own. The next check wants a
    // space right before "mine.grpa", so the folder given to --set is not part of the recorded
    // name.
    EXPECT_NE(Get("game.qrp").find("\nlevel-set "), std::string::npos);
    EXPECT_NE(Get("game.qrp").find(" mine.grpa\n"), std::string::npos);
    // No --set is given here, so the set can only come from the name in the replay.
    const clitest::Result replayed = Tool("sim --data data --replay game.qrp");
    EXPECT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("\"mapName\":\"Third field\""), std::string::npos);
    // The changed set keeps its name, place and length, so the refusal must come from its content.
    Put("data/levels/mine.grpa", ChangedLevel2("data/levels/mine.grpa"));
    ExpectRefused({"sim --data data --replay game.qrp",
                   "game.qrp: This replay was recorded on a different version of the level set "
                   "mine.grpa, so it cannot be played."});
}

TEST_F(QuoxtoolLevelSet, AChangedMapFailsItsChecksumAsTheGamesOwnDoes) {
    ASSERT_EQ(Tool("levelset set.grpa --data data --title Set a.qmf b.qmf").code, 0);
    Put("changed.grpa", ChangedLevel2("set.grpa"));
    const clitest::Result set = Tool("sim --data data --set changed.grpa --level 2 --steps 1");
    // A map that fails its checksum is not an error of the tool: sim still ends with 0 and reports
    // the window the player would see.
    ASSERT_EQ(set.code, 0) << set.err;
    Put("data/quoxel.grpa", ChangedLevel2("data/quoxel.grpa"));
    const clitest::Result own = Tool("sim --data data --level 2 --steps 1");
    ASSERT_EQ(own.code, 0) << own.err;
    EXPECT_NE(set.out.find("\"window\":\"InfoBadChksum\",\"lines\":[\"Level 2:\""),
              std::string::npos)
        << set.out;
    // The outputs must match as a whole, so nothing in them may depend on which archive the level
    // came from.
    EXPECT_EQ(set.out, own.out);
}

TEST_F(QuoxtoolLevelSet, BadMapsAndDamagedSetsAreRefusedWithOneLine) {
    ASSERT_EQ(Tool("levelset set.grpa --data data --title Set a.qmf").code, 0);
    const std::string set = Get("set.grpa");
    // Cutting 20 bytes off the end leaves the start of the archive readable, but its last entry,
    // levelset.ini, now reaches past the end.
    Put("cut.grpa", set.substr(0, set.size() - 20));
    // The text is split because a hex escape takes in every hex digit that follows: written as
    // one, \x01B would be a single character instead of the control character and a B.
    Put("control.grpa", core::EncodeArchive({{"levelset.ini", "[TITLE]=A\x01"
                                                              "B\r\n"}}));
    // This archive and the next hold levelset.ini alone. The first fails for its missing title;
    // the second has one and gets as far as the missing maps\chksum.dat.
    Put("untitled.grpa", core::EncodeArchive({{"levelset.ini", "[AUTHOR]=Ann\r\n"}}));
    Put("notables.grpa", core::EncodeArchive({{"levelset.ini", "[TITLE]=T\r\n"}}));
    Put("worms.qmf", core::ReadFileBytes(std::string(QUOX_TEST_DATA) +
                                         "/engine/controls_reset_next_level/levels/level01.qmf"));
    // 41 characters, one more than a title may have.
    const std::string longTitle =
        "levelset bad.grpa --data data a.qmf --title " + std::string(41, 't');
    // The map with several faults shows how the message stays on one line: it names the first
    // fault and counts the others. The blank title is a single space, which is refused as empty.
    const clitest::Refusal cases[] = {
        {"levelset bad.grpa --data data --title T a.qmf worms.qmf",
         "worms.qmf: worm 2 has no start cell (sprite 2) (and 5 more: quoxtool check lists them)"},
        {"levelset bad.grpa --data data --title T a.qmf none.qmf", "none.qmf"},
        {"levelset bad.grpa --data data --title ' ' a.qmf", "the title is empty", 2},
        {longTitle.c_str(), "the title is longer than 40 characters", 2},
        {"sim --data data --set a.qmf --level 1", "a.qmf: not a level set (no GRPA archive)"},
        {"sim --data data --set cut.grpa --level 1", "cut.grpa: damaged: levelset.ini reaches "
                                                     "past the end"},
        {"sim --data data --set control.grpa --level 1",
         "control.grpa (levelset.ini): the title holds a character that cannot be shown"},
        {"sim --data data --set untitled.grpa --level 1",
         "untitled.grpa (levelset.ini): the set has no title"},
        {"sim --data data --set notables.grpa --level 1",
         "notables.grpa: not a level set: it holds no maps\\chksum.dat"},
        {"levels --data data --set cut.grpa", "cut.grpa: damaged"},
    };
    for (const clitest::Refusal& c : cases)
        ExpectRefused(c);
    // Checked once at the end, for the four levelset commands above that name bad.grpa as their
    // output.
    EXPECT_FALSE(Exists("bad.grpa"));
}

} // namespace
