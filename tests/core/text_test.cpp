/*
 * Runs the small text and number helpers over tables of inputs, chosen mostly at the edges:
 * missing separators, empty text, lone signs and numbers too large to hold. The last test works on
 * a real file, since it is about access rights.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace core;

// Without a match, or with an empty separator, both functions return the whole text. A separator
// may be several characters long and is then matched as a unit.
TEST(Text, FieldsCutAtTheFirstSeparator) {
    struct Case {
        const char* sep;
        const char* text;
        const char* before;
        const char* after;
    } cases[] = {
        {",", "a,b,c", "a", "b,c"},
        {",", "abc", "abc", "abc"},
        {",", "abc,", "abc", ""},
        {",", ",x", "", "x"},
        {"#chngd", "#chngd 123", "", " 123"},
        {"", "a,b", "a,b", "a,b"},
        {"=", "[P2]=1,Ann,Bob", "[P2]", "1,Ann,Bob"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldBefore(c.sep, c.text), c.before) << c.text;
        EXPECT_EQ(FieldAfter(c.sep, c.text), c.after) << c.text;
    }
    // A separator beyond the 255th character is still found.
    std::string longLine = std::string(300, 'x') + ",tail";
    EXPECT_EQ(FieldAfter(",", longLine), "tail");
}

// Leading spaces are skipped, $ starts a hexadecimal number, and reading ends at the first
// character that does not fit; with no digits the result is 0. Decimal values too large stop at
// the 32-bit limits, but $FFFFFFFF fills all 32 bits and becomes -1. The lowest value is written
// as a subtraction because 2147483648 does not fit a 32-bit int.
TEST(Text, TextToIntReadsAsFarAsItCan) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"+15", 15},
        {"  -3", -3},
        {"$1F", 31},
        {"$1f", 31},
        {"12abc", 12},
        {"", 0},
        {"x1", 0},
        {"-", 0},
        {"   ", 0},
        {"-12abc", -12},
        {"+-4", -4},
        {"007", 7},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"12 ", 12},
        {"$", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, TrimPadDropAndCase) {
    EXPECT_EQ(TrimTrailingSpaces("  a  "), "  a");
    EXPECT_EQ(TrimLeadingSpaces("  a  "), "a  ");
    EXPECT_EQ(TrimTrailingSpaces("   "), "");
    EXPECT_EQ(TrimLeadingSpaces(""), "");
    // Only spaces are trimmed; a tab stays.
    EXPECT_EQ(TrimTrailingSpaces("a\t"), "a\t");
    EXPECT_EQ(DropChars(1, "xtile"), "tile");
    EXPECT_EQ(DropChars(0, "ab"), "ab");
    // A count below zero drops nothing, and one beyond the length leaves an empty string.
    EXPECT_EQ(DropChars(-3, "ab"), "ab");
    EXPECT_EQ(DropChars(5, "ab"), "");
    EXPECT_EQ(PaddedLeft("7", '0', 3), "007");
    // Padding never shortens: text already longer than the width comes back whole.
    EXPECT_EQ(PaddedLeft("1234", '0', 3), "1234");
    std::string s = "abc";
    PadLeft(s, '0', 0);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(CharStr('x', 0), "");
    EXPECT_EQ(CharStr('x', 255), std::string(255, 'x'));
    EXPECT_EQ(UpCaseStr("maps\\level1.qmf"), "MAPS\\LEVEL1.QMF");
    // Bytes outside ASCII pass unchanged. The literal is split because a hex escape swallows every
    // hex digit after it, so "\xE909" would be one escape.
    EXPECT_EQ(UpCaseStr("\xE9"
                        "09"),
              "\xE9"
              "09");
    EXPECT_EQ(IntToText(-40), "-40");
    EXPECT_EQ(IntToText(0), "0");
}

TEST(Text, NumbersAndSwaps) {
    EXPECT_EQ(SignOf(0), 0);
    EXPECT_EQ(SignOf(-7), -1);
    EXPECT_EQ(SignOf(9), 1);
    EXPECT_EQ(SmallerOf(-2, 5), -2);
    EXPECT_EQ(LargerOf(3, 3), 3);
    int32_t a = 1, b = 2;
    SwapInts(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(Text, SplitLinesTakesCrLfAndLf) {
    auto lines = SplitLines("a\r\nb\n\r\nlast");
    // The lone CR LF gives an empty third line, and "last" counts although nothing ends it. A
    // wrong size must stop the test here, before the indexing below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "last");
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(Text, FilePresentNeedsReadAndWrite) {
    const std::string name = testing::TempDir() + "present.txt";
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(FilePresent(name));
    // Mode 0444 leaves the file readable but not writable, which is enough to make it count as not
    // present.
    chmod(name.c_str(), 0444);
    if (geteuid() != 0) { // root may write anything
        EXPECT_FALSE(FilePresent(name));
    }
    std::remove(name.c_str());
    EXPECT_FALSE(FilePresent(name));
    // A folder is not a file, even one that can be read and written.
    EXPECT_FALSE(FilePresent(testing::TempDir()));
}
