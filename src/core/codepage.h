#pragma once
// Texts are 8-bit Windows-1252 bytes in core and engine; these turn them into Unicode where
// something outside reads them (the windows, JSON).
#include <string>
#include <string_view>

namespace core {

// The Unicode character of one byte. The five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same value.
char32_t CodePageChar(unsigned char byte);

// The bytes as UTF-8, one character per byte; never fails.
std::string CodePageToUtf8(std::string_view bytes);

} // namespace core
