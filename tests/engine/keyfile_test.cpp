// Key files: what the headless game reads and quoxtool autoplay writes.
#include "engine/keyfile.h"

#include "core/error.h"

#include <gtest/gtest.h>

namespace {

// The text mixes a CRLF header, an empty line and spaces before and after the numbers, all of
// which must be accepted. Two presses at step 3 keep the order they have in the text.
TEST(KeyFile, ReadsPressesByStepAndTheStepsItsHeaderNames) {
    const engine::KeyFile f = engine::ParseKeyFile(
        "# quoxtool sim --level 4 --steps 369 --keys level04.keys\r\n\n  3 38\n3 37 \n10 40\n",
        "walk.keys");
    // The step count comes from the --steps option inside the header comment, not from the last
    // press, which is at step 10.
    EXPECT_EQ(f.steps, 369);
    EXPECT_EQ(f.presses, 3);
    EXPECT_EQ(f.At(3), (std::vector<uint32_t>{38, 37}));
    EXPECT_EQ(f.At(10), (std::vector<uint32_t>{40}));
    EXPECT_TRUE(f.At(4).empty());
}

// Steps count from 1 and key codes end at 255, so "0 38" and "1 256" fail just as missing, extra
// or non-numeric parts do.
TEST(KeyFile, RefusesABadLineNamingItsNumber) {
    for (const char* line : {"0 38", "1 256", "1 38 x", "1", "up 38", "-2 38"}) {
        try {
            // The header and a good press come first, so the bad line is the third and the message
            // must say 3.
            engine::ParseKeyFile(std::string("# header\n5 38\n") + line + "\n", "walk.keys");
            ADD_FAILURE() << line;
        } catch (const core::IoError& e) {
            EXPECT_STREQ(e.what(), "walk.keys:3: expected \"STEP KEYCODE\"") << line;
        }
    }
}

TEST(KeyFile, WrittenTextReadsBack) {
    const std::vector<engine::KeyPress> presses = {{2, 38}, {2, 39}, {17, 27}};
    const std::string text = engine::KeyFileText({"quoxtool sim --steps 20", "a note"}, presses);
    EXPECT_EQ(text, "# quoxtool sim --steps 20\n# a note\n2 38\n2 39\n17 27\n");
    const engine::KeyFile back = engine::ParseKeyFile(text, "k");
    // The count survives because the first note written contains "--steps 20".
    EXPECT_EQ(back.steps, 20);
    EXPECT_EQ(back.presses, 3);
    EXPECT_EQ(back.At(2), (std::vector<uint32_t>{38, 39}));
}

} // namespace
