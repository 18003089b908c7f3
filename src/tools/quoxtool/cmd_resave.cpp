// Reads a map with the editor's reader and saves it with the editor's writer, against the
// catalogue of the current folder (loaded through the load cache, as the editor does).
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/mapfile.h"

#include <memory>

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    const Args& args = p.args;
    auto tiles = std::make_unique<core::TileTable>();
    core::LoadGraphics(*tiles);
    auto cells = std::make_unique<core::CellGrid>();
    std::string name = "Untitled"; // the editor's name for a map that names none
    core::ReadMapFile(args[0], *tiles, *cells, name, core::MapReader::Editor);
    try {
        core::WriteMapFile(args[1], *cells, *tiles, name);
    } catch (const core::MapTooLarge& e) {
        throw Failure(args[1] + ": " + e.what());
    }
    return 0;
}

Registrar reg({"resave",
               "reads a map as the editor does and writes it again",
               {{"IN.qmf", "the map to read"}, {"OUT.qmf", "the map to write"}},
               {},
               "quoxtool resave old.qmf new.qmf",
               Run});

} // namespace
} // namespace quoxtool
