/*
 * Widens bytes to Unicode through core::CodePageChar and narrows text by searching the same table
 * backwards, so each byte or UTF-16 unit gives exactly one on the other side.
 */
#include "platform/codepage.h"

#include "core/codepage.h"

namespace platform {

QString FromCodePage(const std::string& bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (unsigned char c : bytes)
        out.append(QChar(char16_t(core::CodePageChar(c))));
    return out;
}

std::string ToCodePage(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(char(u));
            continue;
        }
        // The code page's own characters of 0x80..0x9F; the C1 controls have no place.
        char found = '?';
        // U+20AC, for example, is found at 0x80; a unit that matches nothing leaves '?'.
        for (int c = 0x80; c < 0xA0 && u >= 0x100; ++c)
            if (core::CodePageChar(uint8_t(c)) == u) found = char(c);
        out.push_back(found);
    }
    return out;
}

} // namespace platform
