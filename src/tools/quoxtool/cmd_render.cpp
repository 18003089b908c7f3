// A map drawn the way the menu's slideshow shows a level: the field under the title strip,
// with the tiles of the catalogue in the current folder, and the title strip lettered in the
// in-memory surface's own bitmap font.
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/png.h"
#include "engine/game.h"
#include "engine/state.h"
#include "engine/surface.h"

#include <cstdio>
#include <memory>

namespace quoxtool {
namespace {

const char* Usage = "render MAP.qmf OUT.png [--surface WxH]";

int Run(const Args& a) {
    Args args = a;
    const std::string surfaceText = TakeOption(args, "--surface", "800x600");
    ExpectPositional(args, 2, Usage);
    int width = 0, height = 0;
    char extra = 0;
    if (std::sscanf(surfaceText.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < 1 ||
        height < 1 || width > 8192 || height > 8192)
        throw Failure("--surface must be WIDTHxHEIGHT: " + surfaceText);

    auto g = std::make_unique<engine::GameState>();
    core::LoadGraphics(*g->Tiles);
    engine::PixelSurface surface(width, height);
    g->surface = &surface;
    engine::ScaleTiles(*g);
    engine::ReadMap(*g, args[0]);

    surface.FillRect(0, 0, width, height, engine::Black);
    engine::RedrawField(*g);
    engine::Font font;
    font.fixedPitch = true;
    surface.Text(width / 2 - surface.TextWidth("QUOXEL", font) / 2, 1, "QUOXEL", font,
                 engine::TitleRed);
    surface.Text(0, 1, g->MapName, font, engine::TitleRed);
    core::WritePng(args[1], width, height, surface.Pixels());
    return 0;
}

Registrar reg({"render", Usage + 7, Run});

} // namespace
} // namespace quoxtool
