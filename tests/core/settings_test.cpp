/*
 * Checks how Settings turn into the lines of the INI file and back. SettingsText writes a fixed
 * block of lines followed by optional ones, and ApplySettingsText lays a text over an existing
 * Settings, leaving alone what the text does not mention. Many tests therefore start from known
 * values and look at what changed. The file functions are covered by one round trip and one
 * missing file.
 */
#include "core/settings.h"

#include "core/error.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace core;

TEST(Settings, DefaultsWriteTheFourteenLines) {
    const std::string expected =
        "# Quoxel INI file. Please do not modify\r\n"
        "[P1]=0,Player 1\r\n[P2]=0,Player 2\r\n[P3]=0,Player 3\r\n[P4]=0,Player 4\r\n"
        "[C1]=38,40,37,39\r\n[C2]=87,83,65,68\r\n[C3]=73,75,74,76\r\n[C4]=104,101,100,102\r\n"
        "[D]=3\r\n[FIGHT]=0\r\n[IL]=0\r\n[S]=1\r\n[TR]=0\r\n"
        "[FULLSCREEN]=1\r\n"; // after the fourteen, for readers that know it
    // Compares the whole text, so the order of the lines, the CR LF ends and each default are
    // fixed together.
    EXPECT_EQ(SettingsText(Settings{}), expected);
}

TEST(Settings, LinesApplyByTheirExactKeys) {
    Settings s;
    ApplySettingsText("[P2]=1,Ann,Bob\r\n"
                      "[P3]=1\r\n" // no comma: the whole value is flag and name
                      "[P4]=1,A name much longer than twenty\r\n"
                      "[p1]=1,ignored\r\n" // keys are matched in their case
                      "[C1]=65\r\n"        // one field repeats
                      "[C2]=1,2\r\n"
                      "[C3]=10,20,30,40,50\r\n" // the fourth field takes the rest
                      "[D]=4\n[D]=9\n"          // a bad difficulty changes nothing
                      "[FIGHT]=1\r\n[IL]=yes\r\n[S]=0\r\n[TR]=1\r\n[TR]=1 \r\n", // later wins
                      s);
    // The key [p1] did not match, so player 1 still has the defaults.
    EXPECT_FALSE(s.Playing[0]);
    EXPECT_EQ(s.Names[0], "Player 1");
    EXPECT_TRUE(s.Playing[1]);
    EXPECT_EQ(s.Names[1], "Ann,Bob");
    EXPECT_TRUE(s.Playing[2]);
    // Without a comma the same text serves twice: "1" turns the player on and is also the name.
    EXPECT_EQ(s.Names[2], "1");
    EXPECT_TRUE(s.Playing[3]);
    EXPECT_EQ(s.Names[3], "A name much longer than twenty");
    EXPECT_EQ(s.Controls[0], (std::array<int32_t, 4>{65, 65, 65, 65}));
    // Fields that are missing take the last one present, so "1,2" becomes 1, 2, 2, 2.
    EXPECT_EQ(s.Controls[1], (std::array<int32_t, 4>{1, 2, 2, 2}));
    // The fourth field is the text "40,50", and reading its number stops at the comma.
    EXPECT_EQ(s.Controls[2], (std::array<int32_t, 4>{10, 20, 30, 40}));
    EXPECT_EQ(s.Controls[3], Settings{}.Controls[3]); // absent key: unchanged
    EXPECT_EQ(s.Difficulty, 4);
    EXPECT_TRUE(s.Fight);
    EXPECT_FALSE(s.ILmatch);
    EXPECT_FALSE(s.Sounds);
    // The later [TR] line has a space after the 1. Only the exact text "1" means on, so it turns
    // the setting off again.
    EXPECT_FALSE(s.Trainer);
}

// The value must be a single digit from 1 to 5; a leading zero or space is refused.
TEST(Settings, DifficultyAcceptsOnlyOneToFive) {
    struct Case {
        const char* line;
        int difficulty;
    } cases[] = {{"[D]=1", 1},  {"[D]=5", 5},  {"[D]=0", 2}, {"[D]=6", 2},
                 {"[D]=05", 2}, {"[D]= 3", 2}, {"[D]=", 2},  {"[D]", 2}};
    for (const auto& c : cases) {
        Settings s;
        // Starts from 2 and not from the default 3, so that a refused line can be told from one
        // that resets the difficulty.
        s.Difficulty = 2;
        ApplySettingsText(c.line, s);
        EXPECT_EQ(s.Difficulty, c.difficulty) << c.line;
    }
}

TEST(Settings, FileRoundTrip) {
    Settings s;
    s.Playing = {true, false, true, false};
    s.Names[2] = "Cleo";
    s.Controls[1][0] = 81;
    s.Difficulty = 5;
    s.ILmatch = s.Trainer = true;
    s.Sounds = false;
    const std::string path = ::testing::TempDir() + "settings_test.ini";
    SaveSettingsFile(path, s);
    Settings back;
    LoadSettingsFile(path, back);
    EXPECT_EQ(SettingsText(back), SettingsText(s));
    // Makes sure the changed key code reached the text; the comparison above would also hold if
    // both sides had lost it.
    EXPECT_NE(SettingsText(back).find("[C2]=81,83,65,68\r\n"), std::string::npos);
    // With the file gone, the load must throw and leave the settings passed in as they were.
    std::remove(path.c_str());
    Settings untouched;
    untouched.Difficulty = 1;
    EXPECT_THROW(LoadSettingsFile(path, untouched), IoError);
    EXPECT_EQ(untouched.Difficulty, 1);
}

TEST(Settings, ComputerPlayersFollowTheFourteenLinesBeforeFullScreen) {
    Settings s;
    s.Computer = {false, true, false, true};
    const std::string text = SettingsText(s);
    // Only players who are on get a line, numbered from 1: indexes 1 and 3 give CPU2 and CPU4.
    const std::string tail = "[TR]=0\r\n[CPU2]=1\r\n[CPU4]=1\r\n[FULLSCREEN]=1\r\n";
    // The sizes are unsigned, so a text shorter than the tail would make the subtraction below
    // wrap round.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    Settings back;
    ApplySettingsText(text, back);
    EXPECT_EQ(back.Computer, s.Computer);
    EXPECT_EQ(SettingsText(back), text);

    // A file of an older version has no such lines: nobody is a computer player.
    Settings fresh;
    ApplySettingsText(SettingsText(Settings{}), fresh);
    EXPECT_EQ(fresh.Computer, (std::array<bool, 4>{}));
    // Only "1" makes one; the keys are exact.
    ApplySettingsText("[CPU1]=1\r\n[CPU1]=0\r\n[CPU3]=yes\r\n[cpu2]=1\r\n[CPU5]=1\r\n", fresh);
    EXPECT_EQ(fresh.Computer, (std::array<bool, 4>{}));
}

// The default is on, so only a line with the exact key can turn it off, and any value but "1" does
// so, as "yes" shows.
TEST(Settings, FullScreenIsRememberedAfterTheFourteenLines) {
    struct Case {
        const char* text;
        bool full;
    } cases[] = {{"", true}, // a file of an older version: full screen, as it always was
                 {"[FULLSCREEN]=0\r\n", false},
                 {"[FULLSCREEN]=1\r\n", true},
                 {"[FULLSCREEN]=yes\r\n", false},
                 {"[fullscreen]=0\r\n", true}};
    for (const Case& c : cases) {
        Settings s;
        ApplySettingsText(c.text, s);
        EXPECT_EQ(s.FullScreen, c.full) << c.text;
        Settings back;
        // Writing and reading once more must keep the value, also when it came from a missing or
        // odd line.
        ApplySettingsText(SettingsText(s), back);
        EXPECT_EQ(back.FullScreen, c.full) << c.text;
    }
}

TEST(Settings, ScalingIsRememberedOnlyWhenNotSharp) {
    struct Case {
        const char* text;
        ScalingMode scaling;
        const char* written;                   // the line SettingsText ends with, "" for none
    } cases[] = {{"", ScalingMode::Sharp, ""}, // an older file: sharp
                 {"[SCALING]=smooth\r\n", ScalingMode::Smooth, "[SCALING]=smooth\r\n"},
                 {"[SCALING]=whole\r\n", ScalingMode::Whole, "[SCALING]=whole\r\n"},
                 {"[SCALING]=whole\r\n[SCALING]=sharp\r\n", ScalingMode::Sharp, ""},
                 {"[SCALING]=Whole\r\n", ScalingMode::Sharp, ""},
                 {"[scaling]=smooth\r\n", ScalingMode::Sharp, ""}};
    for (const Case& c : cases) {
        Settings s;
        ApplySettingsText(c.text, s);
        EXPECT_EQ(s.Scaling, c.scaling) << c.text;
        const std::string text = SettingsText(s);
        // Sharp is the default and is written as no line at all, so the key must be absent just
        // when the expected line is empty.
        EXPECT_EQ(text.find("[SCALING]") != std::string::npos, *c.written != 0) << c.text;
        const std::string written = c.written;
        if (!written.empty()) EXPECT_EQ(text.substr(text.size() - written.size()), written);
    }
}

TEST(Settings, ClearWormsIsWrittenOnlyWhenOn) {
    Settings s;
    EXPECT_EQ(SettingsText(s).find("[CLEARWORMS]"), std::string::npos);
    s.ClearWorms = true;
    // Sets the scaling too, so that the order of the two optional lines is checked: scaling first.
    s.Scaling = ScalingMode::Whole;
    const std::string text = SettingsText(s);
    const std::string tail = "[SCALING]=whole\r\n[CLEARWORMS]=1\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    Settings back;
    ApplySettingsText(text, back);
    EXPECT_TRUE(back.ClearWorms);
    // The setting is on at this point, so the odd value is seen to turn it off and not merely to
    // be ignored.
    ApplySettingsText("[CLEARWORMS]=yes\r\n", back);
    EXPECT_FALSE(back.ClearWorms);
}
