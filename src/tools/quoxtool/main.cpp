#include "tools/quoxtool/command.h"

#include "core/error.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <exception>

namespace quoxtool {

namespace {
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
} // namespace

Registrar::Registrar(Command command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

bool TakeFlag(Args& args, const std::string& flag) {
    auto it = std::find(args.begin(), args.end(), flag);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

std::string TakeOption(Args& args, const std::string& name, const std::string& fallback) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return fallback;
    if (it + 1 == args.end()) throw Failure("option " + name + " needs a value");
    std::string value = *(it + 1);
    args.erase(it, it + 2);
    return value;
}

int Number(const std::string& text, const char* what, int low, int high) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || v < low || v > high)
        throw Failure(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ": " + text);
    return int(v);
}

void ExpectPositional(const Args& args, size_t n, const char* usage) {
    for (const auto& a : args)
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) throw Failure("unknown option " + a);
    if (args.size() != n) throw Failure(std::string("usage: quoxtool ") + usage);
}

} // namespace quoxtool

static void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: quoxtool COMMAND ARGS...\n");
    auto commands = quoxtool::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::string(a.name) < b.name; });
    for (const auto& c : commands) std::fprintf(out, "  quoxtool %s %s\n", c.name, c.usage);
}

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 1 : 0;
    }
    const std::string name = argv[1];
    quoxtool::Args args(argv + 2, argv + argc);
    for (const auto& c : quoxtool::Commands()) {
        if (name != c.name) continue;
        try {
            return c.run(args);
        } catch (const core::IoError& e) {
            std::fprintf(stderr, "quoxtool %s: %s\n", c.name, e.what());
        } catch (const quoxtool::Failure& e) {
            std::fprintf(stderr, "quoxtool %s: %s\n", c.name, e.what());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quoxtool %s: %s\n", c.name, e.what());
        }
        return 1;
    }
    std::fprintf(stderr, "quoxtool: unknown command %s\n", name.c_str());
    PrintUsage(stderr);
    return 1;
}
