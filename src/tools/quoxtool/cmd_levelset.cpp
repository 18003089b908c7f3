// The map editor's "Make level set...": maps checked, then packed with their checksum and
// password tables and the set's title and author into one archive the game's menu can choose.
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/levelset.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quoxtool {
namespace {

Check TextCheck(const char* what, bool required) {
    return [what, required](const std::string& text) {
        return core::LevelSetTextFault(text, what, required);
    };
}

int Run(const Parsed& p) {
    const std::string& out = p.args[0];
    const std::vector<std::string> maps(p.args.begin() + 1, p.args.end());
    const auto tiles = core::CatalogueNames(p.Value("--data"));
    const std::vector<std::string> faults = core::LevelSetMapFaults(maps, *tiles);
    if (!faults.empty())
        throw Failure(faults.front() + (faults.size() > 1
                                            ? " (and " + std::to_string(faults.size() - 1) +
                                                  " more: quoxtool check lists them)"
                                            : std::string()));
    const std::string& seed = p.Value("--seed");
    // Without a seed every set gets new passwords, as the editor's do; --seed repeats a set.
    core::Random random(
        seed.empty() ? uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           uint64_t(std::chrono::system_clock::now().time_since_epoch().count())
                     : std::strtoull(seed.c_str(), nullptr, 10));
    core::MakeLevelSet(out, {p.Value("--title"), p.Value("--author")}, maps, random);
    std::printf("%s: %zu levels\n", out.c_str(), maps.size());
    return 0;
}

Registrar
    reg({"levelset",
         "makes a level set: the maps in order with their checksums and passwords, a title "
         "and an author, in one archive for the folder \"levels\"",
         {{"OUT.grpa", "the set to write"}, {"MAP.qmf", "level 1, level 2, ...", true}},
         {{"--title", "T", "the set's title (1 to 40 characters)", "", TextCheck("title", true)},
          {"--author", "A", "who made it (up to 40 characters)", "", TextCheck("author", false)},
          {"--seed", "N", "the same passwords for the same N (default: new ones every run)", "",
           Unsigned()},
          {"--data", "DIR",
           "the data folder whose graphics.ini names the tiles (default: "
           "here)"}},
         "quoxtool levelset levels/mine.grpa --title \"My Levels\" --author Ann a.qmf b.qmf",
         Run});

} // namespace
} // namespace quoxtool
