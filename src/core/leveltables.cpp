/*
 * Writes and reads the two scrambled tables, matches entered passwords and sums map files. Each
 * writer has a reader that undoes it step by step with the same constants, so a change of layout
 * has to be made on both sides. The readers throw when the bytes run out, whereas odd bytes decode
 * to 0. Both file writers build the whole contents in memory before handing them over.
 */
#include "core/leveltables.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"

#include <algorithm>

namespace core {

using namespace scramble;

namespace {

constexpr int MaxDigits = 10;
// Every scrambled byte must be 1..255 (no NUL) for numbers of up to ten digits.
static_assert(Base + 1 >= 1 && Base + Factor * 9 + MaxDigits <= 255);
static_assert(Base + MaxDigits + Period - 1 <= 255);
static_assert('0' + OffsetB >= 1 && '9' + OffsetB <= 255 && '1' + OffsetA >= 1 &&
              '8' + OffsetA <= 255);
static_assert(Header.size() == 8 && Trailer.size() == 11);

// Digit 3 at position 2 becomes 40 + 51 + 2 = 93. Results above 127 may turn negative in a signed
// char, so the readers go through uint8_t.
char DigitLetter(int digit, int position) {
    return char(Base + Factor * digit + position);
}

// Garbage bytes read as digit 0 rather than stop the reader: a wrong sum only fails a level's
// check, which is the safe outcome.
int DigitOf(uint8_t letter, int position) {
    // Byte 93 at position 2 leaves 51, thus digit 3; at position 3 it leaves 50, no multiple of
    // 17, and reads as 0.
    const int v = int(letter) - Base - position;
    return v >= 0 && v % Factor == 0 && v / Factor <= 9 ? v / Factor : 0;
}

// A length letter beyond 1..10 digits gives a number of no digits.
int LengthOf(uint8_t letter, int extra) {
    const int n = int(letter) - Base - extra;
    return n >= 1 && n <= MaxDigits ? n : 0;
}

std::string UnsignedDecimal(uint32_t n) {
    return std::to_string(n);
}

[[noreturn]] void ReadBeyondEnd(const std::string& file, std::string_view what, size_t size) {
    throw IoError(file, "read beyond end of file: " + std::string(what) + " ends after " +
                            std::to_string(size) + " bytes");
}

} // namespace

int32_t MapChecksum(std::string_view bytes) {
    uint32_t sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    return int32_t(sum);
}

// The order is count length, count digits, all lengths, the digits of all sums, trailer. Sums 300
// and 7 give 41, 75 for the count, 43, 42 for the lengths, then 92, 42, 43 and 160.
std::string ChecksumFileBytes(const std::vector<int32_t>& sums) {
    auto digits = [](std::string_view text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
            out += DigitLetter(text[i] - '0', int(i) + 1);
        return out;
    };
    const std::string count = UnsignedDecimal(uint32_t(sums.size()));
    std::string out(1, char(Base + int(count.size())));
    out += digits(count);
    std::vector<std::string> texts;
    for (size_t k = 0; k < sums.size(); ++k) {
        texts.push_back(UnsignedDecimal(uint32_t(sums[k])));
        out += char(Base + int(texts.back().size()) + int(k % Period));
    }
    for (const auto& t : texts)
        out += digits(t);
    out += Trailer;
    return out;
}

ChecksumTable ReadChecksumTable(std::string_view bytes, const std::string& file) {
    ChecksumTable table;
    size_t pos = 0;
    auto next = [&] {
        if (pos >= bytes.size()) ReadBeyondEnd(file, "the checksum table", bytes.size());
        return uint8_t(bytes[pos++]);
    };
    const int countDigits = LengthOf(next(), 0);
    uint64_t count = 0;
    for (int i = 1; i <= countDigits; ++i)
        count = count * 10 + uint64_t(DigitOf(next(), i));
    // Only 99 levels exist: keep the first 99 sums and step over the other lengths.
    const size_t kept = size_t(std::min<uint64_t>(count, MaxLevels));
    table.ChecksumCount = uint8_t(kept);
    std::array<int, MaxLevels + 1> lengths{};
    for (size_t k = 0; k < kept; ++k)
        lengths[k + 1] = LengthOf(next(), int(k % Period));
    // Compared by subtraction, as neither difference can be negative and nothing can overflow. A
    // count of 120 steps over 21 lengths; the digits of those extra sums come last and are left
    // unread.
    if (count - kept > bytes.size() - pos) ReadBeyondEnd(file, "the checksum table", bytes.size());
    pos += size_t(count - kept);
    for (size_t level = 1; level <= kept; ++level) {
        uint32_t sum = 0;
        for (int i = 1; i <= lengths[level]; ++i)
            sum = sum * 10 + uint32_t(DigitOf(next(), i));
        // A stored 4294967295 turns back into -1 here.
        table.Checksums[level] = int32_t(sum);
    }
    return table;
}

// Each level gets a shuffled q, the digits 1..8 once each, and a password p. Rejected draws are
// repeated, so the number of calls to `random` varies. p never starts with 0, which keeps it from
// reading as 0, the value MatchPassword passes over.
std::string PasswordFileBytes(Random& random) {
    std::string out(Header);
    std::vector<std::string> written;
    for (int level = 1; level <= MaxLevels; ++level) {
        std::string q;
        while (q.size() < 8) {
            const char d = char('1' + random.Below(8));
            if (q.find(d) == std::string::npos) q += d;
        }
        std::string p;
        do {
            p = std::string(1, char('1' + random.Below(8)));
            for (int i = 1; i < 8; ++i)
                p += char('0' + random.Below(9));
        } while (std::find(written.begin(), written.end(), p) != written.end());
        written.push_back(p);
        for (int k = 1; k <= 8; ++k) {
            // Pair k holds the kth digit of q and, beside it, the password digit whose place in q
            // holds k. If q starts with 3, the first password digit sits in pair 3.
            const size_t j = q.find(char('0' + k)); // Q_j = k
            out += char(q[size_t(k - 1)] + OffsetA);
            out += char(p[j] + OffsetB);
        }
    }
    out += Trailer;
    return out;
}

std::array<int32_t, MaxLevels + 1> ReadPasswordTable(std::string_view bytes,
                                                     const std::string& file) {
    if (bytes.size() < PasswordFileSize - Trailer.size())
        ReadBeyondEnd(file, "the password table", bytes.size());
    std::array<int32_t, MaxLevels + 1> passwords{};
    for (int level = 1; level <= MaxLevels; ++level) {
        const size_t start = Header.size() + size_t(level - 1) * 16;
        std::array<int, 9> q{};
        std::array<char, 9> stored{};
        for (int k = 1; k <= 8; ++k) {
            q[size_t(k)] = int(uint8_t(bytes[start + size_t(2 * (k - 1))])) - OffsetA - '0';
            const int s = int(uint8_t(bytes[start + size_t(2 * k - 1)])) - OffsetB;
            stored[size_t(k)] = s >= '0' && s <= '9' ? char(s) : '0';
        }
        // Needs all eight pairs unpacked first, because the digit for place i may sit in any of
        // them. A damaged q may hold other numbers, so its range is tested before it serves as an
        // index.
        std::string text;
        for (int i = 1; i <= 8; ++i)
            text += q[size_t(i)] >= 1 && q[size_t(i)] <= 8 ? stored[size_t(q[size_t(i)])] : '0';
        passwords[size_t(level)] = TextToInt(text);
    }
    return passwords;
}

std::string PasswordText(int32_t password) {
    return PaddedLeft(IntToText(password), '0', 8);
}

int MatchPassword(const std::array<int32_t, MaxLevels + 1>& passwords, std::string_view entry) {
    int match = 0;
    // Compares texts, so "123" does not match a password shown as "00000123"; there is no early
    // exit, which lets the highest level win.
    for (int level = 1; level <= MaxLevels; ++level)
        if (passwords[size_t(level)] != 0 && PasswordText(passwords[size_t(level)]) == entry)
            match = level;
    return match;
}

std::vector<MapSum> SumMapFiles(std::vector<std::string> names) {
    if (names.size() > MaxChecksumMaps)
        throw TooManyMaps(IntToText(int32_t(names.size())) + " maps selected; at most " +
                          IntToText(int32_t(MaxChecksumMaps)) + " can be summed");
    // "level10.qmf" comes before "level9.qmf" but after "level09.qmf", so single digits need their
    // leading zero.
    std::sort(names.begin(), names.end()); // byte-wise, as the level order needs
    std::vector<MapSum> sums;
    for (auto& name : names) {
        const int32_t sum = MapChecksum(ReadFileBytes(name));
        sums.push_back({std::move(name), sum});
    }
    return sums;
}

void WriteChecksumFile(const std::string& path, const std::vector<int32_t>& sums) {
    WriteFileAtomic(path, ChecksumFileBytes(sums));
}

void WritePasswordFile(const std::string& path, Random& random) {
    WriteFileAtomic(path, PasswordFileBytes(random));
}

} // namespace core
