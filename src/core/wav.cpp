/*
 * Builds and reads WAVE sounds in memory. Writing puts a fixed 44-byte header before the samples.
 * Reading walks the chunks in file order, passes over unknown ones, takes the format from "fmt "
 * and finishes at the first "data" chunk.
 */
#include "core/wav.h"

#include "core/fileio.h"

namespace core {

namespace {
void PutU16LE(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
uint16_t GetU16LE(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
} // namespace

std::string WavBytes(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string out = "RIFF";
    // Counts everything after this field: 4 bytes "WAVE", 24 of format chunk, 8 of data chunk
    // header, then the samples. 100 samples give 200 data bytes and 236 here.
    PutU32LE(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32LE(out, 16);
    PutU16LE(out, 1); // PCM
    PutU16LE(out, 1); // mono
    PutU32LE(out, sampleRate);
    PutU32LE(out, sampleRate * 2); // bytes per second
    PutU16LE(out, 2);              // bytes per frame
    PutU16LE(out, 16);
    out += "data";
    PutU32LE(out, dataBytes);
    for (int16_t s : samples)
        PutU16LE(out, uint16_t(s));
    return out;
}

bool ReadWav(std::string_view bytes, WavInfo& info) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(pos, 4);
        const uint32_t size = GetU32LE(b + pos + 4);
        const size_t body = pos + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap, whatever
        // size the chunk claims.
        if (size > bytes.size() - body) return false;
        if (id == "fmt ") {
            if (size < 16) return false;
            info.Format = GetU16LE(b + body);
            info.Channels = GetU16LE(b + body + 2);
            info.SampleRate = GetU32LE(b + body + 4);
            info.BitsPerSample = GetU16LE(b + body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return false;
            info.DataBytes = size;
            info.Samples.clear();
            // Other formats still succeed, with DataBytes set and Samples empty. An odd last byte
            // is dropped.
            if (info.Format == 1 && info.BitsPerSample == 16)
                for (size_t i = 0; i + 1 < size; i += 2)
                    info.Samples.push_back(int16_t(GetU16LE(b + body + i)));
            return true;
        }
        pos = body + size + (size & 1); // chunks are padded to even sizes
    }
    return false;
}

} // namespace core
