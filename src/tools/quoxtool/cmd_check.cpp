// Structural check of maps before they go into the archive: one line per fault, or "ok".
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/mapcheck.h"

#include <cstdio>

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::string& data = p.Value("--data");
    const auto tiles = core::CatalogueNames(data);
    bool fault = false;
    for (const std::string& map : args) {
        std::vector<core::MapFinding> findings;
        try {
            findings = core::CheckMapText(core::ReadFileBytes(map), *tiles);
        } catch (const core::IoError& e) {
            // One unreadable map should not hide the faults of the others.
            findings.push_back({0, 0, e.reason()});
        }
        for (const core::MapFinding& f : findings)
            std::printf("%s\n", core::FindingLine(map, f).c_str());
        if (findings.empty()) std::printf("%s: ok\n", map.c_str());
        fault = fault || !findings.empty();
    }
    return fault ? 1 : 0;
}

Registrar
    reg({"check",
         "what would stop a level from playing: starts, coin places, tags, trailer tracks",
         {{"MAP.qmf", "the maps to check", true}},
         {{"--data", "DIR", "the data folder whose graphics.ini names the tiles (default: here)"}},
         "quoxtool check --data build/data mylevel.qmf",
         Run});

} // namespace
} // namespace quoxtool
