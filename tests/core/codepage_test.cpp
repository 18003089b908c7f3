// Windows-1252 bytes as Unicode.
#include "core/codepage.h"

#include <gtest/gtest.h>

// The five bytes Windows-1252 leaves unassigned come out as the code point of the same value, so
// 0x81 becomes C2 81. The explicit length 3 keeps the zero byte, at which a plain literal would
// end.
TEST(CodePage, BytesBecomeUtf8) {
    const struct {
        std::string bytes, utf8;
    } cases[] = {
        {"Ann", "Ann"},
        {"", ""},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},                                   // é: Latin-1 range
        {"\x80", "\xE2\x82\xAC"},                                             // €
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},                                     // Ÿ ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // holes
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::CodePageToUtf8(c.bytes), c.utf8) << c.bytes;
    EXPECT_EQ(core::CodePageChar(0x99), U'\u2122'); // ™
}
