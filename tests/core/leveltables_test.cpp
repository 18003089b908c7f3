#include "core/leveltables.h"

#include "core/error.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <set>

using namespace core;
using namespace core::scramble;

namespace {

char Digit(int d, int position) {
    return char(Base + Factor * d + position);
}
char Length(int n, int counter = 0) {
    return char(Base + n + counter);
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + name;
}

} // namespace

TEST(LevelTables, ChecksumFileLayout) {
    // Three maps picked in another order than their names; the file follows the names.
    const std::string dir = ::testing::TempDir();
    WriteFileAtomic(dir + "level01.qmf", std::string(5, '\x01'));
    WriteFileAtomic(dir + "level02.qmf", std::string(4, '\xFF') + std::string(1, char(214)));
    WriteFileAtomic(dir + "level03.qmf", "F");
    const auto sums = SumMapFiles({dir + "level03.qmf", dir + "level01.qmf", dir + "level02.qmf"});
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_EQ(sums[0].name, dir + "level01.qmf");
    std::vector<int32_t> values;
    for (const auto& s : sums)
        values.push_back(s.sum);
    EXPECT_EQ(values, (std::vector<int32_t>{5, 1234, 70}));

    const std::string expected = std::string{Length(1),    Digit(3, 1),                // count 3
                                             Length(1, 0), Length(4, 1), Length(2, 2), // lengths
                                             Digit(5, 1),                              // 5
                                             Digit(1, 1),  Digit(2, 2),  Digit(3, 3),
                                             Digit(4, 4),  Digit(7, 1),  Digit(0, 2)} + // 70
                                 std::string(Trailer);
    EXPECT_EQ(ChecksumFileBytes(values), expected);

    const ChecksumTable table = ReadChecksumTable(expected);
    EXPECT_EQ(table.ChecksumCount, 3);
    EXPECT_EQ(table.Checksums[1], 5);
    EXPECT_EQ(table.Checksums[2], 1234);
    EXPECT_EQ(table.Checksums[3], 70);
    EXPECT_EQ(table.Checksums[4], 0);
}

TEST(LevelTables, LengthCounterWrapsAfterItsPeriod) {
    const std::string bytes = ChecksumFileBytes(std::vector<int32_t>(Period + 2, 7));
    const size_t lengths = 2; // count of up to 9 maps: length letter and one digit
    for (int k = 0; k < Period + 2; ++k)
        EXPECT_EQ(bytes[lengths + size_t(k)], Length(1, k % Period)) << k;
    EXPECT_EQ(bytes[lengths + size_t(Period)], Length(1, 0));
}

TEST(LevelTables, ChecksumsOfMapBytes) {
    struct Case {
        std::string bytes;
        int32_t sum;
    } cases[] = {
        {"", 0},           {"AB", 131}, {"BB", 132}, // one byte from 65 to 66: one more
        {"BA", 131},                                 // swapped bytes: the same
        {"\xFF\x80", 383},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapChecksum(c.bytes), c.sum) << c.bytes;
    // A zero-byte map is stored as the one digit 0.
    EXPECT_EQ(ChecksumFileBytes({0}),
              (std::string{Length(1), Digit(1, 1), Length(1), Digit(0, 1)} + std::string(Trailer)));
}

TEST(LevelTables, ChecksumTablesRoundTrip) {
    Random random(7);
    for (size_t count : {0u, 1u, 10u, 99u, 150u}) {
        std::vector<int32_t> sums;
        for (size_t i = 0; i < count; ++i)
            sums.push_back(int32_t(random.Next()));
        if (count > 1) sums[1] = -1; // a wrapped sum: ten digits unsigned
        const std::string bytes = ChecksumFileBytes(sums);
        for (unsigned char b : bytes)
            ASSERT_GE(b, 1);
        const ChecksumTable table = ReadChecksumTable(bytes);
        // More than 99 maps: the game keeps the first 99.
        const size_t kept = std::min<size_t>(count, 99);
        EXPECT_EQ(table.ChecksumCount, kept);
        for (size_t level = 1; level <= 99; ++level)
            ASSERT_EQ(table.Checksums[level], level <= kept ? sums[level - 1] : 0)
                << count << "/" << level;
    }
}

TEST(LevelTables, DamagedChecksumTables) {
    const std::string good = ChecksumFileBytes({5, 1234, 70});
    // Cut anywhere before its last sum: an I/O error naming the file, never zero sums.
    for (size_t n = 0; n < good.size() - Trailer.size(); ++n)
        EXPECT_THROW(ReadChecksumTable(good.substr(0, n), "cut.dat"), IoError) << n;
    // The trailer is not read.
    EXPECT_EQ(ReadChecksumTable(good.substr(0, good.size() - Trailer.size())).Checksums[3], 70);
    try {
        ReadChecksumTable(good.substr(0, 8), "cut.dat");
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.file(), "cut.dat");
        EXPECT_EQ(e.reason(), "read beyond end of file: the checksum table ends after 8 bytes");
    }
    // More than 99 maps: the lengths stepped over must be there too.
    std::vector<int32_t> many(120, 7);
    const std::string big = ChecksumFileBytes(many);
    EXPECT_THROW(ReadChecksumTable(big.substr(0, 1 + 3 + 110)), IoError);
    // A byte that is no digit letter reads as 0; a length letter beyond ten digits as no digits.
    std::string bad = good;
    bad[8] = '\x01'; // third digit of 1234
    EXPECT_EQ(ReadChecksumTable(bad).Checksums[2], 1204);
    EXPECT_EQ(ReadChecksumTable(std::string(1, '\xF0') + "junk").ChecksumCount, 0);
}

TEST(LevelTables, PasswordFiles) {
    Random random(3);
    const std::string bytes = PasswordFileBytes(random);
    ASSERT_EQ(bytes.size(), PasswordFileSize);
    EXPECT_EQ(bytes.size(), 1603u);
    EXPECT_EQ(bytes.substr(0, 8), Header);
    EXPECT_EQ(bytes.substr(1592), Trailer);
    const auto passwords = ReadPasswordTable(bytes);
    EXPECT_EQ(ReadPasswordTable(bytes), passwords);
    std::set<int32_t> seen;
    for (int level = 1; level <= 99; ++level) {
        const std::string text = PasswordText(passwords[size_t(level)]);
        ASSERT_EQ(text.size(), 8u) << level;
        EXPECT_EQ(text.find('9'), std::string::npos) << text;
        EXPECT_NE(text[0], '0') << text;
        seen.insert(passwords[size_t(level)]);
    }
    EXPECT_EQ(seen.size(), 99u);
    Random other(4);
    EXPECT_NE(ReadPasswordTable(PasswordFileBytes(other)), passwords);
}

TEST(LevelTables, PasswordRecordDecoding) {
    // Q = 8 7 6 5 4 3 2 1 and P = 12345678: pair k holds Q_k and P_(9-k).
    std::string record;
    for (int k = 1; k <= 8; ++k) {
        record += char('0' + 9 - k + OffsetA);
        record += char('0' + 9 - k + OffsetB);
    }
    const std::string header(Header);
    std::string records;
    for (int level = 1; level <= 99; ++level)
        records += record;
    auto passwords = ReadPasswordTable(header + records); // no trailer: it is only stepped over
    EXPECT_EQ(passwords[1], 12345678);
    EXPECT_EQ(passwords[99], 12345678);
    // A permutation digit out of 1..8 and a stored byte that is no digit read as digit 0.
    std::string bad = record;
    bad[0] = 'z';           // Q_1 garbage: P_1 becomes 0
    bad[3] = char(OffsetB); // pair 2 stores P_7: no digit
    EXPECT_EQ(ReadPasswordTable(header + bad + records.substr(16))[1], 2345608);
    // A record cut short is an I/O error naming the file, not a level without a password.
    for (size_t cut : {size_t(0), size_t(8), header.size() + records.size() - 1})
        EXPECT_THROW(ReadPasswordTable((header + records).substr(0, cut), "p.dat"), IoError) << cut;
}

TEST(LevelTables, PasswordMatching) {
    std::array<int32_t, 100> passwords{};
    passwords[7] = 31415926;
    passwords[12] = 27182818;
    passwords[40] = 27182818;
    passwords[5] = 5;
    struct Case {
        const char* entry;
        int level;
    } cases[] = {
        {"31415926", 7}, {"27182818", 40}, // shared: the higher level
        {"3141592", 0},  {"3141592_", 0},  {"00000005", 5},
        {"5", 0},        {"00000000", 0}, // levels without a password never match
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchPassword(passwords, c.entry), c.level) << c.entry;
    EXPECT_EQ(PasswordText(5), "00000005");
    EXPECT_EQ(PasswordText(123456789), "123456789");
}

TEST(LevelTables, ChecksumCommandLimits) {
    EXPECT_THROW(SumMapFiles(std::vector<std::string>(MaxChecksumMaps + 1, "absent.qmf")),
                 TooManyMaps);
    EXPECT_THROW(SumMapFiles({TempPath("absent.qmf")}), IoError);
}
