#pragma once
// Helpers on the system's 8-bit texts (bytes in std::string) that every line-oriented reader
// uses. None of them throws; malformed numbers read as 0 or as far as they go.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// a..z to A..Z; every other byte unchanged (no locale).
std::string UpCaseStr(std::string_view text);
// The text less its first n characters; n <= 0 gives the whole text.
std::string DropChars(int n, std::string_view text);
// n copies of c.
std::string CharStr(char c, uint8_t n);
std::string TrimTrailingSpaces(std::string_view text);
std::string TrimLeadingSpaces(std::string_view text);
std::string IntToText(int32_t n);
// Leading "+" dropped, blanks skipped, optional sign, decimal or "$" hex digits, read up to the
// first stranger. Decimal values beyond 32 bits saturate; hex keeps the low 32 bits.
int32_t TextToInt(std::string_view text);
// The text before / after the first occurrence of sep; the whole text when sep is absent or empty.
std::string FieldBefore(std::string_view sep, std::string_view text);
std::string FieldAfter(std::string_view sep, std::string_view text);
// True when the file opens for reading and writing (a read-only file counts as absent).
bool FilePresent(const std::string& name);
inline int32_t SmallerOf(int32_t a, int32_t b) {
    return a < b ? a : b;
}
inline int32_t LargerOf(int32_t a, int32_t b) {
    return a > b ? a : b;
}
inline int8_t SignOf(int32_t n) {
    return n > 0 ? 1 : (n < 0 ? -1 : 0);
}
inline void SwapInts(int32_t& a, int32_t& b) {
    int32_t t = a;
    a = b;
    b = t;
}
// Puts w - length copies of c in front when the text is shorter than w; never shortens.
void PadLeft(std::string& text, char c, uint8_t w);
std::string PaddedLeft(std::string_view text, char c, uint8_t w);

// Lines of a text file: CR LF or LF ends a line; a last line without an end still counts.
std::vector<std::string> SplitLines(std::string_view bytes);

} // namespace core
