#include "core/error.h"
#include "core/leveltables.h"

#include <string_view>

// The game's password reader over any bytes (short ones are refused), and the match over every
// decoded password.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::array<int32_t, core::MaxLevels + 1> passwords;
    try {
        passwords = core::ReadPasswordTable(bytes);
    } catch (const core::IoError&) {
        return 0; // a table cut short
    }
    if (passwords[0] != 0) __builtin_trap();
    for (int level = 1; level <= core::MaxLevels; ++level) {
        const int32_t p = passwords[size_t(level)];
        if (p < 0 || p > 99999999) __builtin_trap();
        const int match = core::MatchPassword(passwords, core::PasswordText(p));
        if (p != 0 && match < level) __builtin_trap(); // the highest owner wins
    }
    core::MatchPassword(passwords, bytes);
    return 0;
}
