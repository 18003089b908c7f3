// A map drawn the way the menu's slideshow shows a level: the field under the title strip,
// with the tiles of the catalogue in the current folder, and the title strip lettered in the
// in-memory surface's own bitmap font.
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/png.h"
#include "engine/fielddraw.h"
#include "engine/startup.h"
#include "engine/state.h"
#include "engine/surface.h"

#include <cstdio>
#include <memory>

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    const Args& args = p.args;
    int width = 0, height = 0;
    ParseSize(p.Value("--surface"), width, height);

    // Only the catalogue and the map: drawing needs no game.
    auto tiles = std::make_unique<core::TileTable>();
    core::LoadGraphics(*tiles);
    auto cells = std::make_unique<core::CellGrid>();
    std::string name = engine::NoMapName;
    core::ReadMapText(core::ReadFileBytes(args[0]), *tiles, *cells, name, core::MapReader::Game);

    const int size = engine::TileSizeFor(width, height);
    engine::PixelSurface surface(width, height);
    surface.FillRect(0, 0, width, height, engine::Black);
    engine::DrawField(surface, *engine::ScaledTiles(*tiles, size), *cells, size);
    engine::DrawTitleStrip(surface, name);
    core::WritePng(args[1], width, height, surface.Pixels());
    return 0;
}

Registrar reg({"render",
               "the field of a map as the game draws it, as a PNG",
               {{"MAP.qmf", "the map"}, {"OUT.png", "the picture to write"}},
               {{"--surface", "WxH", "the surface's size", "800x600", SizeText()}},
               "quoxtool render level01.qmf level01.png --surface 1024x768",
               Run});

} // namespace
} // namespace quoxtool
