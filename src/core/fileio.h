#pragma once
// Whole-file reading and all-or-nothing writing. Every file the programs write for the user
// goes through AtomicFile: a failure leaves the previous file intact and no partial file behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The whole file as bytes. Throws IoError naming the file.
std::string ReadFileBytes(const std::string& path);

// Size of a file in bytes, or -1 when it cannot be examined.
int64_t FileSize(const std::string& path);

// Writes into a temporary file beside `path`; Commit() renames it over `path`.
// Destroyed without Commit() (an exception on the way), the temporary file is removed.
// A user's file is synced to disk before the rename; a work file that is read back at once
// and recreated on the next run (an extracted entry) skips the sync, which costs more than
// the copy itself.
enum class Durability { Synced, WorkFile };

class AtomicFile {
  public:
    // Throws IoError when the folder refuses the file.
    explicit AtomicFile(std::string path, Durability durability = Durability::Synced);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void Write(const void* data, size_t size); // throws IoError
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    void Commit(); // throws IoError; the file is then in place
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    Durability durability_;
};

void WriteFileAtomic(const std::string& path, std::string_view bytes);

// Little-endian field access with bounds left to the caller.
inline uint32_t GetU32LE(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t GetI32LE(const unsigned char* p) {
    return int32_t(GetU32LE(p));
}
inline void PutU32LE(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

} // namespace core
