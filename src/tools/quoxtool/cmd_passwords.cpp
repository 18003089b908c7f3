// The editor's "Passwords": 99 fresh level passwords, scrambled into OUT.
#include "tools/quoxtool/command.h"

#include "core/leveltables.h"

#include <chrono>
#include <cstdio>

namespace quoxtool {
namespace {

std::string SeedFault(const std::string& text) {
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return "needs a decimal number, not \"" + text + "\"";
    return "";
}

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::string& seed = p.Value("--seed");
    // Without a seed every run draws new passwords, as the editor does; --seed repeats a file.
    core::Random random(
        seed.empty() ? uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           uint64_t(std::chrono::system_clock::now().time_since_epoch().count())
                     : std::stoull(seed));
    core::WritePasswordFile(args[0], random);
    std::printf("passwords were generated and saved to file %s\n", args[0].c_str());
    return 0;
}

Registrar reg({"passwords",
               "writes a password table of 99 levels",
               {{"OUT", "the table to write (password.dat)"}},
               {{"--seed", "N", "the same passwords for the same N (default: new ones every run)",
                 "", SeedFault}},
               "quoxtool passwords password.dat --seed 7",
               Run});

} // namespace
} // namespace quoxtool
