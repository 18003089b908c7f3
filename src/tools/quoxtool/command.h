#pragma once
// quoxtool's subcommands register themselves here, one file each, so adding one edits nothing else.
#include <stdexcept>
#include <string>
#include <vector>

namespace quoxtool {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage; // one line: arguments after the name
    int (*run)(const Args& args);
};

// A fault in the user's input: main prints "quoxtool: <what>" and exits 1.
// core::IoError is printed the same way.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Registrar {
    explicit Registrar(Command command);
};

const std::vector<Command>& Commands();

// Option helpers: "--name value" pairs and flags, in any order after the positional arguments.
bool TakeFlag(Args& args, const std::string& flag);
// Removes "--name value" and returns the value, or fallback when the option is absent.
std::string TakeOption(Args& args, const std::string& name, const std::string& fallback = "");
// A whole decimal number from low to high; anything else throws Failure naming `what`.
int Number(const std::string& text, const char* what, int low, int high);
// Throws Failure unless exactly n positional arguments remain.
void ExpectPositional(const Args& args, size_t n, const char* usage);

} // namespace quoxtool
