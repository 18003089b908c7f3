// The editor's "Passwords": 99 fresh level passwords, scrambled into OUT.
#include "tools/quoxtool/command.h"

#include "core/leveltables.h"

#include <chrono>
#include <cstdio>

namespace quoxtool {
namespace {

uint64_t ParseSeed(const std::string& text) {
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        throw Failure("--seed needs a decimal number, not \"" + text + "\"");
    return std::stoull(text);
}

int Run(const Args& a) {
    Args args = a;
    const std::string seed = TakeOption(args, "--seed");
    ExpectPositional(args, 1, "passwords OUT [--seed N]");
    // Without a seed every run draws new passwords, as the editor does; --seed repeats a file.
    core::Random random(
        seed.empty() ? uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           uint64_t(std::chrono::system_clock::now().time_since_epoch().count())
                     : ParseSeed(seed));
    core::WritePasswordFile(args[0], random);
    std::printf("passwords were generated and saved to file %s\n", args[0].c_str());
    return 0;
}

Registrar reg({"passwords", "OUT [--seed N]", Run});

} // namespace
} // namespace quoxtool
