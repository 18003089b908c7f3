#pragma once
// The level tables: "chksum.dat" (one byte sum per level map) and "password.dat" (one
// eight-digit password per level), both stored scrambled. The editor writes them, the game reads
// them out of the archive; the scrambling values below are the one copy both sides use.
#include "core/random.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

namespace scramble {
// Digit d at position i (from 1) of a number is the byte Base + Factor * d + i; a length n is
// Base + n (+ the counter for checksum lengths). With ten digits and the counter at most
// Period - 1 every byte stays within 41..203.
constexpr int Base = 40;
constexpr int Factor = 17;
constexpr int Period = 7;
// Password pairs: the permutation digit's character plus OffsetA, the password digit's plus
// OffsetB.
constexpr int OffsetA = 61;
constexpr int OffsetB = 23;
constexpr std::string_view Header = "QXPASSWD";     // 8 characters, password.dat only
constexpr std::string_view Trailer = "QXLEVELDATA"; // 11 characters, both files
} // namespace scramble

constexpr int MaxLevels = 99;
// The checksum command's table of sums; more maps are refused.
constexpr size_t MaxChecksumMaps = 1025;
constexpr size_t PasswordFileSize = 8 + MaxLevels * 16 + 11; // 1603

// Sum of all bytes, each unsigned, in 32 bits (wrapping).
int32_t MapChecksum(std::string_view bytes);

// chksum.dat for these sums, in the order given. A sum is written as its unsigned 32-bit
// decimal, so a wrapped (negative) sum survives the round trip.
std::string ChecksumFileBytes(const std::vector<int32_t>& sums);

struct ChecksumTable {
    uint8_t ChecksumCount = 0;
    std::array<int32_t, MaxLevels + 1> Checksums{}; // [1..99]; [0] unused
};

// The game's reader. More than 99 maps: the first 99 are kept and ChecksumCount is 99. A file
// that ends before its last sum throws IoError naming `file`: zero sums would let any level's
// check go wrong silently. A byte that is no valid digit letter reads as digit 0, a length letter
// out of range as a number of no digits (0).
ChecksumTable ReadChecksumTable(std::string_view bytes, const std::string& file = "chksum.dat");

// password.dat: header, 99 records of eight scrambled digit pairs, trailer; 1603 bytes.
// Passwords are all different; the first digit is 1..8, the others 0..8.
std::string PasswordFileBytes(Random& random);

// The game's reader: Passwords[L] for L = 1..99 ([0] unused). A file that ends before its last
// record throws IoError naming `file`; the trailer is only stepped over and may be missing. A
// permutation digit out of 1..8 or a stored byte that is no digit reads as digit 0.
std::array<int32_t, MaxLevels + 1> ReadPasswordTable(std::string_view bytes,
                                                     const std::string& file = "password.dat");

// The eight-character text a password is entered as: decimal, padded on the left with "0".
std::string PasswordText(int32_t password);

// The highest level whose password text equals the entry exactly; 0 when none. Entries of 0
// are levels the table did not hold, and they never match.
int MatchPassword(const std::array<int32_t, MaxLevels + 1>& passwords, std::string_view entry);

struct MapSum {
    std::string name;
    int32_t sum = 0;
};

class TooManyMaps : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The maps' names sorted by ordinal comparison (level order of a set kept in one folder),
// each with the checksum of its file. Throws TooManyMaps beyond MaxChecksumMaps (before reading
// anything) and IoError for a file that cannot be read.
std::vector<MapSum> SumMapFiles(std::vector<std::string> names);

// The files, written through AtomicFile.
void WriteChecksumFile(const std::string& path, const std::vector<int32_t>& sums);
void WritePasswordFile(const std::string& path, Random& random);

} // namespace core
