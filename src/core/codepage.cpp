/*
 * Converts Windows-1252 bytes to Unicode and then to UTF-8. CodePageToUtf8 passes each byte
 * through CodePageChar, which consults the table only for 0x80..0x9F.
 */
#include "core/codepage.h"

namespace core {

namespace {
// 0x80..0x9F; 0 where the code page leaves a hole.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

char32_t CodePageChar(unsigned char byte) {
    // A hole such as 0x81 reads 0 here and falls through to its own value.
    if (byte >= 0x80 && byte < 0xA0 && High[byte - 0x80]) return High[byte - 0x80];
    return byte;
}

std::string CodePageToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        const char32_t c = CodePageChar(byte);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // 0xE9 becomes C3 A9 here; 0x80 maps to U+20AC and takes the three-byte branch as E2
            // 82 AC.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else { // the code page reaches no further than U+FFFF
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace core
