#pragma once
// A minimal PNG writer for the headless tools: 8-bit RGB, no filtering, the image data in zlib
// "stored" blocks. No compression library needed, and the bytes depend only on the pixels.
#include <cstdint>
#include <string>
#include <vector>

namespace core {

// The PNG file for width x height pixels given row by row as Windows colour values
// (0x00BBGGRR). pixels.size() must be width * height, both sides at least 1.
std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels);

// EncodePng written through AtomicFile. Throws IoError.
void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

uint32_t Crc32(const std::string& bytes, size_t from = 0, size_t count = std::string::npos);
uint32_t Adler32(const std::string& bytes);

} // namespace core
