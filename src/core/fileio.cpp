/*
 * Reads whole files and replaces files in one step through POSIX calls, turning failures into
 * IoError. An AtomicFile is created, written any number of times and committed once; fd_ stays
 * non-negative while the destructor still has a temporary file to remove.
 */
#include "core/fileio.h"

#include "core/error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {
std::string SystemReason() {
    return std::strerror(errno);
}
} // namespace

std::string ReadFileBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError(path, SystemReason());
    struct stat st {};
    // Opening a folder for reading succeeds, so it has to be recognised separately.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw IoError(path, "is a folder");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may change errno.
            std::string reason = SystemReason();
            ::close(fd);
            throw IoError(path, reason);
        }
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return bytes;
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

AtomicFile::AtomicFile(std::string path, Durability durability)
    : path_(std::move(path)), durability_(durability) {
    // Placed in the target's own folder so that the rename stays on one file system. mkstemp
    // replaces the X's in temp_ itself.
    temp_ = path_ + ".tmp-XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) throw IoError(path_, SystemReason());
    // mkstemp makes the file private; a user's file gets the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void AtomicFile::Write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A write may take only part of the data, so the loop advances by what was accepted.
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(path_, SystemReason());
        }
        p += n;
        size -= size_t(n);
    }
}

void AtomicFile::Commit() {
    // EINVAL is tolerated because some targets do not support syncing. Any other failure leaves
    // fd_ open, and the destructor cleans up.
    if (durability_ == Durability::Synced && ::fsync(fd_) != 0 && errno != EINVAL)
        throw IoError(path_, SystemReason());
    int fd = fd_;
    // Cleared before closing so the destructor cannot close the descriptor twice; from here on
    // Commit removes the temporary file itself on failure.
    fd_ = -1;
    if (::close(fd) != 0) {
        std::string reason = SystemReason();
        ::unlink(temp_.c_str());
        throw IoError(path_, reason);
    }
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        std::string reason = SystemReason();
        ::unlink(temp_.c_str());
        throw IoError(path_, reason);
    }
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

} // namespace core
