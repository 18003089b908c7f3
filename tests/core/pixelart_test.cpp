// Pixel-art text: parsing, picture expressions and their faults.
#include "core/error.h"
#include "core/pixelart.h"
#include "core/tiles.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

// A 13 x 13 base of "g" and a 3 x 2 overlay "ab/~b" to turn and move about.
const char* Book = "# test art\n"
                   "colour r ff0000\n"
                   "colour g 00ff00\n"
                   "colour b 0000ff\n"
                   "picture base\n"
                   "ggggggggggggg\nggggggggggggg\nggggggggggggg\nggggggggggggg\nggggggggggggg\n"
                   "ggggggggggggg\nggggggggggggg\nggggggggggggg\nggggggggggggg\nggggggggggggg\n"
                   "ggggggggggggg\nggggggggggggg\nggggggggggggg\n"
                   "\n"
                   "picture mark\n"
                   "rbr\n"
                   "~b~\n";

core::ArtBook Parsed() {
    core::ArtBook book;
    core::ParseArtText(Book, "test.txt", book);
    return book;
}

uint32_t At(const std::array<uint32_t, 169>& p, int x, int y) {
    return p[size_t(x * 13 + y)];
}

TEST(PixelArt, ParsesColoursInWebOrderAndPictures) {
    const auto book = Parsed();
    EXPECT_EQ(book.Colours.at('r'), Red); // RRGGBB becomes 0x00BBGGRR
    EXPECT_EQ(book.Colours.at('b'), Blue);
    EXPECT_EQ(book.ColourOrder, (std::vector<char>{'r', 'g', 'b'}));
    ASSERT_EQ(book.Pictures.count("mark"), 1u);
    EXPECT_EQ(book.Pictures.at("mark").Width, 3);
    EXPECT_EQ(book.Pictures.at("mark").Height, 2);
}

TEST(PixelArt, ComposesLayersWithTurnsRecoloursAndOffsets) {
    const auto book = Parsed();
    struct Case {
        const char* expression;
        std::vector<std::tuple<int, int, uint32_t>> expected; // x, y, colour
    };
    const Case cases[] = {
        // Columns come first in the result; "~" leaves the layer below.
        {"base+mark", {{0, 0, Red}, {1, 0, Blue}, {2, 0, Red}, {0, 1, Green}, {1, 1, Blue}}},
        {"base+mark@10,11", {{10, 11, Red}, {11, 12, Blue}, {10, 12, Green}, {0, 0, Green}}},
        // A quarter turn clockwise: the left column "r~" becomes the top row "~r".
        {"base+mark/r", {{0, 0, Green}, {1, 0, Red}, {0, 1, Blue}, {1, 1, Blue}, {1, 2, Red}}},
        {"base+mark/v", {{0, 0, Green}, {1, 0, Blue}, {0, 1, Red}}},
        {"base+mark:rg:bg", {{0, 0, Green}, {1, 0, Green}, {1, 1, Green}}},
        {"mark", {{0, 0, Red}, {0, 1, core::TransparentColour}, {5, 5, core::TransparentColour}}},
    };
    for (const auto& c : cases) {
        const auto pixels = core::ComposeArt(book, c.expression, "list");
        for (const auto& [x, y, colour] : c.expected)
            EXPECT_EQ(At(pixels, x, y), colour) << c.expression << " at " << x << "," << y;
    }
}

TEST(PixelArt, MalformedArtAndExpressionsNameTheSource) {
    const char* badTexts[] = {
        "colour r ff00\n",                    // not six hex digits
        "colour r ff0000\ncolour r 00ff00\n", // defined twice
        "colour ~ ff0000\n",                  // reserved for see-through
        "picture p\nrr\nrrr\n",               // rows of unequal length
        "picture p\nrrrrrrrrrrrrrr\n",        // wider than a tile
        "picture p\n\n",                      // no rows
        "picture\n",                          // no name
        "shade r ff0000\n",                   // unknown line
    };
    for (const char* text : badTexts) {
        core::ArtBook book;
        try {
            core::ParseArtText(text, "bad.txt", book);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const core::IoError& e) {
            EXPECT_EQ(e.file(), "bad.txt");
        }
    }
    const auto book = Parsed();
    for (const char* expression : {"nothing", "base+", "mark@11,0", "mark/x", "mark:rz", "mark@1"})
        EXPECT_THROW(core::ComposeArt(book, expression, "list"), core::IoError) << expression;
}

} // namespace
