/*
 * Small byte-wise helpers for cutting, padding and converting text. Apart from PadLeft, which
 * edits its argument, the text functions take views and return fresh strings, so a result stays
 * valid after the source buffer is gone. Line readers chain them: SplitLines gives the lines, the
 * Field functions cut each one, and TextToInt turns a piece into a number.
 */
#include "core/text.h"

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace core {

std::string UpCaseStr(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string DropChars(int n, std::string_view text) {
    if (n <= 0) return std::string(text);
    // Tested before the cut because substr throws when its start lies beyond the end.
    if (size_t(n) >= text.size()) return {};
    return std::string(text.substr(size_t(n)));
}

std::string CharStr(char c, uint8_t n) {
    return std::string(n, c);
}

std::string TrimTrailingSpaces(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(0, end));
}

std::string TrimLeadingSpaces(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    return std::string(text.substr(start));
}

std::string IntToText(int32_t n) {
    return std::to_string(n);
}

// Blanks are skipped only before the sign: "+ -12" reads as -12, but "- 5" stops at the blank and
// gives 0.
int32_t TextToInt(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '+') text.remove_prefix(1);
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i < text.size() && text[i] == '$') {
        uint32_t value = 0;
        for (++i; i < text.size(); ++i) {
            char c = text[i];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) break;
            value = value << 4 | uint32_t(digit); // hex keeps the low 32 bits, as a literal would
        }
        // Negating as unsigned avoids signed overflow: "-$10" gives -16, and "$FFFFFFFF" comes out
        // as -1.
        return negative ? int32_t(0u - value) : int32_t(value);
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT32_MAX so that -2147483648 survives the negation below; capping
        // at each digit also keeps a long run from overflowing 64 bits.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1; // saturate
    }
    if (negative) return int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// An empty separator is treated as absent, since find would match it at 0 and yield an empty
// field.
std::string FieldBefore(std::string_view sep, std::string_view text) {
    size_t p = sep.empty() ? std::string_view::npos : text.find(sep);
    return std::string(p == std::string_view::npos ? text : text.substr(0, p));
}

// Cuts at the first separator only: with "=", "a=b=c" gives "b=c".
std::string FieldAfter(std::string_view sep, std::string_view text) {
    size_t p = sep.empty() ? std::string_view::npos : text.find(sep);
    return std::string(p == std::string_view::npos ? text : text.substr(p + sep.size()));
}

bool FilePresent(const std::string& name) {
    // Without O_CREAT the probe never creates the file.
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void PadLeft(std::string& text, char c, uint8_t w) {
    if (text.size() < w) text.insert(0, w - text.size(), c);
}

std::string PaddedLeft(std::string_view text, char c, uint8_t w) {
    std::string out(text);
    PadLeft(out, c, w);
    return out;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        // The end > start test keeps an empty first line from reading the byte before the buffer.
        // A CR is dropped only in front of an LF, so a last line without LF keeps its own.
        size_t stop = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
        lines.emplace_back(bytes.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

} // namespace core
