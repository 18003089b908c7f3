#include "core/png.h"

#include "core/fileio.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace core {

namespace {

std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void PutU32BE(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    PutU32BE(out, uint32_t(data.size()));
    const size_t start = out.size();
    out += type;
    out += data;
    PutU32BE(out, Crc32(out, start));
}

} // namespace

uint32_t Crc32(const std::string& bytes, size_t from, size_t count) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    const size_t end = count == std::string::npos ? bytes.size() : from + count;
    for (size_t i = from; i < end; ++i)
        c = table[(c ^ uint8_t(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char ch : bytes) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels) {
    if (width < 1 || height < 1 || pixels.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("EncodePng: pixel count does not match the size");
    // Raw scanlines: filter byte 0, then R, G, B.
    std::string raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            raw.push_back(char(c & 0xFF));
            raw.push_back(char((c >> 8) & 0xFF));
            raw.push_back(char((c >> 16) & 0xFF));
        }
    }
    // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32 of the raw data.
    std::string z = "\x78\x01";
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(char(n & 0xFF));
        z.push_back(char(n >> 8));
        z.push_back(char(~n & 0xFF));
        z.push_back(char((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    PutU32BE(z, Adler32(raw));

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    PutU32BE(ihdr, uint32_t(width));
    PutU32BE(ihdr, uint32_t(height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", "");
    return out;
}

void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    WriteFileAtomic(path, EncodePng(width, height, pixels));
}

} // namespace core
