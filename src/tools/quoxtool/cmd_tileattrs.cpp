// The editor's "Graphics ini": the attribute record of the catalogue in the current folder,
// loaded through the load cache as the editor loads it at start.
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/tileattrs.h"

#include <memory>

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    const Args& args = p.args;
    auto table = std::make_unique<core::TileTable>();
    core::LoadGraphics(*table);
    core::WriteTileAttributes(args[0], *table);
    return 0;
}

Registrar reg({"tileattrs",
               "writes the tile attribute record of the catalogue graphics.ini here",
               {{"OUT", "the record to write (tilesatt.dat)"}},
               {},
               "quoxtool tileattrs tilesatt.dat",
               Run});

} // namespace
} // namespace quoxtool
