#pragma once
// The one error type for file input and output: what the windows show in a message box
// and what quoxtool prints as its one-line message.
#include <stdexcept>
#include <string>

namespace core {

class IoError : public std::runtime_error {
  public:
    // file: the file's name as the user gave it; reason: the system's words for the fault.
    IoError(std::string file, std::string reason)
        : std::runtime_error(file + ": " + reason), file_(std::move(file)),
          reason_(std::move(reason)) {}
    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string file_;
    std::string reason_;
};

} // namespace core
