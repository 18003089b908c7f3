// Script lines: the tokeniser and how a verb's arguments text takes a line apart.
#include "core/script.h"

#include <gtest/gtest.h>

namespace core::script {
namespace {

TEST(Script, TokeniseCutsWordsAndKeepsTheRestAsWritten) {
    // Blanks and tabs go from both ends, yet the double space after "save" stays in text. Only the
    // word list treats a run of blanks as one cut.
    const Line l = Tokenise(" \tsave  my tile.t24 \t");
    EXPECT_EQ(l.text, "save  my tile.t24");
    EXPECT_EQ(l.words, (std::vector<std::string>{"save", "my", "tile.t24"}));
    EXPECT_EQ(l.After(1), "my tile.t24");
    // After(n) is what follows the first n words, so with all three words taken nothing is left
    // and the result is empty.
    EXPECT_EQ(l.After(3), "");
    EXPECT_TRUE(Tokenise(" \t ").words.empty());
}

// Plain names take one word each, a closing FILE takes the rest of the line with its spaces, and
// FILE... gives one entry per word. For example "view 2 3 my view.png" yields "2", "3" and "my
// view.png". Bracketed arguments may be missing and come back in the order typed, not the order
// described.
TEST(Script, ArgumentsAreTakenAsTheirTextDescribes) {
    struct Case {
        const char* name;
        const char* arguments;
        const char* line;
        std::vector<std::string> args; // empty with fault set: refused
        bool fault = false;
    } cases[] = {
        {"point", "X Y", "point 3 4", {"3", "4"}},
        {"point", "X Y", "point 3", {}, true},
        {"point", "X Y", "point 3 4 5", {}, true},
        {"new", "", "new now", {}, true},
        {"save", "FILE", "save a b.qmf", {"a b.qmf"}},
        {"save", "FILE", "save", {}, true},
        {"name", "[TEXT]", "name", {}},
        {"hold", "[ground] [builds] [cover]", "hold cover ground", {"cover", "ground"}},
        {"chksums", "FILE...", "chksums a b", {"a", "b"}},
        {"chksums", "FILE...", "chksums", {}, true},
        {"view", "ZX ZY FILE", "view 2 3 my view.png", {"2", "3", "my view.png"}},
        {"palette load", "FILE", "palette load p.p24", {"p.p24"}},
    };
    for (const Case& c : cases) {
        // A name may be two words long, as in "palette load", so the arguments start behind as
        // many words as the name has.
        const Shape verb{c.name, c.arguments, ""};
        if (c.fault) {
            EXPECT_THROW(TakeArguments(Tokenise(c.line), verb), Fault) << c.line;
        } else {
            EXPECT_EQ(TakeArguments(Tokenise(c.line), verb), c.args) << c.line;
        }
    }
}

TEST(Script, TheLongestMatchingNameWinsAndALineThatNamesNoneIsRefused) {
    const std::vector<Shape> verbs = {
        {"down", "", ""}, {"palette load", "FILE", ""}, {"palette new", "", ""}};
    EXPECT_EQ(FindVerb(Tokenise("down"), verbs), 0u);
    // The result is the position in the list given, here 2 for the third entry.
    EXPECT_EQ(FindVerb(Tokenise("palette new"), verbs), 2u);
    // The message matters as well as the type, so the fault is caught by hand. It lists the verbs
    // that share the first word, each with its arguments text.
    try {
        FindVerb(Tokenise("palette old"), verbs);
        ADD_FAILURE() << "palette old was taken";
    } catch (const Fault& f) {
        EXPECT_STREQ(f.what(), "\"palette\" takes load FILE or new");
    }
    EXPECT_THROW(FindVerb(Tokenise("fly away"), verbs), Fault);
}

TEST(Script, AFaultNamesItsLineAndCommentsAndBlankLinesAreSkipped) {
    std::vector<std::string> seen;
    try {
        RunLines({"# note", "", "  one", "two"}, [&](const Line& l) {
            seen.push_back(l.text);
            if (l.text == "two") throw Fault("refused");
        });
        ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
        EXPECT_STREQ(f.what(), "line 4: refused");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

} // namespace
} // namespace core::script
