#pragma once
// quoxtool's subcommands register themselves here, one file each, so adding one edits nothing
// else. Each declares its arguments and options; main parses them with CLI11, which validates
// them, answers --help, and reports bad usage with status 2 before the command runs.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace quoxtool {

using Args = std::vector<std::string>;

// A check of an option's or argument's text: returns the fault in words, or "" when it is good.
using Check = std::function<std::string(const std::string& text)>;

struct Positional {
    const char* name; // as the usage shows it: "MAP.qmf"
    const char* help;
    bool many = false; // one or more
    Check check = {};
};

struct Option {
    const char* name;  // "--seed"
    const char* value; // "N" for an option with a value; nullptr for a flag
    const char* help;
    const char* fallback = ""; // the value when the option is absent
    Check check = {};
};

// What the parser found: the arguments in order, and every declared option's value.
struct Parsed {
    Args args;
    std::map<std::string, std::string> values; // options with a value: given or fallback
    std::map<std::string, bool> flags;
    std::map<std::string, bool> given; // options and flags present on the line

    const std::string& Value(const std::string& name) const { return values.at(name); }
    bool Flag(const std::string& name) const { return flags.at(name); }
    bool Given(const std::string& name) const { return given.at(name); }
    int Int(const std::string& name) const; // a value its check has proved a whole number
};

struct Command {
    const char* name;
    const char* summary; // one line in `quoxtool --help`
    std::vector<Positional> positionals;
    std::vector<Option> options;
    const char* example; // a command line, shown by `quoxtool NAME --help`
    int (*run)(const Parsed& parsed);
    std::string (*more)() = nullptr; // more help after the example, such as a script's lines
};

// A fault in the user's input file: main prints "quoxtool NAME: <what>" and exits 1.
// core::IoError is printed the same way.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fault in the command line that the declarations cannot express: exit 2, as the parser's own.
struct UsageError : Failure {
    using Failure::Failure;
};

struct Registrar {
    explicit Registrar(Command command);
};

const std::vector<Command>& Commands();

// A whole decimal number from low to high; anything else throws Failure naming `what`.
int Number(const std::string& text, const char* what, int low, int high);
// The same rule as a Check: "must be a number from LOW to HIGH: TEXT".
Check NumberIn(int low, int high);
// A whole number of up to 64 bits, such as a seed: "must be a number: TEXT".
Check Unsigned();
// "WxH" with both from 1 to 8192: "must be WIDTHxHEIGHT: TEXT".
Check SizeText();
// Reads a size that SizeText() has passed.
void ParseSize(const std::string& text, int& width, int& height);

} // namespace quoxtool
