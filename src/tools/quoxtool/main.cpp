/*
 * Turns the registered commands into a CLI11 parser, parses the line and runs the chosen command.
 * Registrars fill the registry before main starts; main sorts a copy and declares each command,
 * binding the parser to storage that it owns. After a successful parse it gathers the positionals
 * into one argument list, notes which options were given and calls the command's function. Bad
 * usage ends with status 2 and a failing command with 1. The checks here serve both the parser and
 * commands that convert text themselves.
 */
#include "tools/quoxtool/command.h"

#include "core/error.h"
#include "quox_version.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace quoxtool {

namespace {
// The static is created on first call, so a Registrar in another source file can use it whatever
// order the files' static objects are built in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
} // namespace

Registrar::Registrar(Command command) {
    Registry().push_back(std::move(command));
}

const std::vector<Command>& Commands() {
    return Registry();
}

// Does no checking of its own: text that isn't a number would give 0, so the option needs a number
// check and a numeric fallback. An undeclared name makes Value throw.
int Parsed::Int(const std::string& name) const {
    return std::atoi(Value(name).c_str());
}

// Puts `what` before the check's words, as in "FW must be a number from 1 to 30: 31".
int Number(const std::string& text, const char* what, int low, int high) {
    const std::string fault = NumberIn(low, high)(text);
    if (!fault.empty()) throw Failure(std::string(what) + " " + fault);
    return std::atoi(text.c_str());
}

// The bounds are copied into the returned function, which outlives this call.
Check NumberIn(int low, int high) {
    return [low, high](const std::string& text) -> std::string {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // Empty text needs its own test because strtol stops at once on the terminating zero, as
        // it does after a good number. In "12x" it stops at the x, which is refused.
        if (text.empty() || *end != 0 || v < low || v > high)
            return "must be a number from " + std::to_string(low) + " to " + std::to_string(high) +
                   ": " + text;
        return "";
    };
}

Check Unsigned() {
    return [](const std::string& text) -> std::string {
        // Digits only, so signs and spaces are refused. Twenty is the length of
        // 18446744073709551615, the largest 64-bit value.
        if (text.empty() || text.size() > 20 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return "must be a number: " + text;
        return "";
    };
}

Check SizeText() {
    return [](const std::string& text) -> std::string {
        int width = 0, height = 0;
        char extra = 0;
        // The %c catches trailing text: "64x48" converts two fields, "64x48a" three and "64x" one,
        // and only two passes.
        if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < 1 ||
            height < 1 || width > 8192 || height > 8192)
            return "must be WIDTHxHEIGHT: " + text;
        return "";
    };
}

// Tests neither the range nor trailing text, so SizeText() must have run first.
void ParseSize(const std::string& text, int& width, int& height) {
    if (std::sscanf(text.c_str(), "%dx%d", &width, &height) != 2)
        throw UsageError("size must be WIDTHxHEIGHT: " + text);
}

namespace {

// CLI11 also takes an empty string to mean a good value, so the check's answer passes straight
// through.
CLI::Validator AsValidator(const Check& check) {
    return CLI::Validator([check](std::string& text) { return check(text); }, "");
}

// Declares one subcommand on `app`; `parsed` receives what the parser finds.
CLI::App* Declare(CLI::App& app, const Command& c, Parsed& parsed,
                  std::vector<std::unique_ptr<std::vector<std::string>>>& lists) {
    CLI::App* sub = app.add_subcommand(c.name, c.summary);
    sub->footer(std::string("Example:\n  ") + c.example + (c.more ? "\n\n" + c.more() : ""));
    for (const Positional& p : c.positionals) {
        // The parser keeps a reference to this vector until parsing, so it lives on the heap,
        // where growth of `lists` can't move it.
        auto list = std::make_unique<std::vector<std::string>>();
        CLI::Option* o = sub->add_option(p.name, *list, p.help)->required();
        o->type_name("");
        // To CLI11, -1 means one or more values.
        o->expected(p.many ? -1 : 1);
        o->allow_extra_args(p.many);
        if (p.check) o->check(AsValidator(p.check));
        lists.push_back(std::move(list));
    }
    for (const Option& opt : c.options) {
        if (!opt.value) {
            // Indexing creates the entry as false, so Flag() finds it even when the flag is
            // absent.
            sub->add_flag(opt.name, parsed.flags[opt.name], opt.help);
            continue;
        }
        // Stored before parsing, which overwrites it only when the option is given.
        parsed.values[opt.name] = opt.fallback;
        const std::string help =
            *opt.fallback ? std::string(opt.help) + " (default " + opt.fallback + ")" : opt.help;
        CLI::Option* o = sub->add_option(opt.name, parsed.values[opt.name], help);
        o->type_name(opt.value);
        if (opt.check) o->check(AsValidator(opt.check));
    }
    return sub;
}

// CLI11 says "NAME: fault"; the checks' faults read as a sentence after the name.
std::string OneLine(const CLI::ParseError& e) {
    std::string text = e.what();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    // Only the first colon goes: "--scale: must be a number from 1 to 16: 99" keeps the one before
    // 99.
    const size_t colon = text.find(": ");
    if (dynamic_cast<const CLI::ValidationError*>(&e) && colon != std::string::npos)
        text.replace(colon, 2, " ");
    return text;
}

// Parses the command line: -1 when a command is to run, else the status to end with (help
// and version answered, or bad usage reported).
int Parse(CLI::App& app, int argc, char** argv) {
    // CLI11 derives the help and version requests from ParseError, so they must be caught first or
    // they would be reported as bad usage.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string where = "quoxtool";
        // Names the subcommand already recognised, so the hint points to its own help.
        for (const CLI::App* s : app.get_subcommands())
            where += std::string(" ") + s->get_name();
        std::fprintf(stderr, "%s: %s (see %s --help)\n", where.c_str(), OneLine(e).c_str(),
                     where.c_str());
        return 2;
    }
    return -1;
}

// UsageError is caught first because it is also a std::exception and would otherwise end with 1.
int RunCommand(const Command& c, const Parsed& p) {
    try {
        return c.run(p);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "quoxtool %s: %s (see quoxtool %s --help)\n", c.name, e.what(),
                     c.name);
        return 2;
    } catch (const std::exception& e) {
        // core::IoError and Failure: the input file's fault.
        std::fprintf(stderr, "quoxtool %s: %s\n", c.name, e.what());
    }
    return 1;
}

} // namespace
} // namespace quoxtool

int main(int argc, char** argv) {
    using namespace quoxtool;
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });

    CLI::App app("The command line over quoxel's archives, maps, tiles, levels and the game.",
                 "quoxtool");
    app.set_version_flag("--version", std::string("quoxtool ") + QUOX_VERSION);
    app.require_subcommand(1);
    app.footer("quoxtool COMMAND --help gives a command's arguments, options and an example.");
    // Map entries don't move as others are added, so the references the parser holds into each
    // Parsed stay valid.
    std::map<std::string, Parsed> parsed;
    std::vector<std::unique_ptr<std::vector<std::string>>> lists;
    std::map<std::string, std::pair<CLI::App*, size_t>> subs; // first list index per command
    for (const Command& c : commands) {
        // If earlier commands declared 1 and 2 positionals, this one's lists start at index 3.
        const size_t first = lists.size();
        subs[c.name] = {Declare(app, c, parsed[c.name], lists), first};
    }

    if (argc < 2) {
        std::fputs(app.help().c_str(), stderr);
        return 2;
    }
    if (const int status = Parse(app, argc, argv); status >= 0) return status;

    for (const Command& c : commands) {
        CLI::App* sub = subs[c.name].first;
        if (!sub->parsed()) continue;
        Parsed& p = parsed[c.name];
        // Flattens the lists in declared order. A positional taking many values must come last, or
        // the indexes after it would shift.
        for (size_t i = 0; i < c.positionals.size(); ++i) {
            const auto& list = *lists[subs[c.name].second + i];
            p.args.insert(p.args.end(), list.begin(), list.end());
        }
        for (const Option& opt : c.options)
            p.given[opt.name] = sub->count(opt.name) > 0;
        return RunCommand(c, p);
    }
    return 2;
}
