// quoxtool edit: the map editor without its windows. The script's lines are the window's events
// in order, run by the editor's own verb table; files named in the script are relative to the
// data folder, as the editor's dialogs start there.
#include "tools/quoxtool/command.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"
#include "editor/script.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    const std::string& data = p.Value("--data");
    int width = 0, height = 0;
    ParseSize(p.Value("--surface"), width, height);
    const unsigned long long seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);

    const std::vector<std::string> lines = core::SplitLines(core::ReadFileBytes(p.args[0]));
    if (!data.empty()) {
        std::error_code ec;
        std::filesystem::current_path(data, ec);
        if (ec) throw core::IoError(data, ec.message());
    }

    auto s = std::make_unique<editor::EditorState>();
    s->random.Seed(seed);
    engine::PixelSurface ground(width, height);
    engine::PixelSurface tiles(editor::PaletteWidth, editor::TilePictureHeight);
    engine::PixelSurface sprites(editor::PaletteWidth, editor::SpritePictureHeight);
    s->GroundImg = &ground;
    s->ImageTil = &tiles;
    s->ImageSpr = &sprites;
    // The editor comes up with what loaded before a fault, and so does the script.
    try {
        editor::LoadTilesAndSprites(*s);
    } catch (const core::IoError& e) {
        std::fprintf(stderr, "quoxtool: %s\n", e.what());
    }
    editor::ScriptContext context{*s, ground, tiles, sprites, std::cout};
    editor::RunScript(context, lines);
    return 0;
}

std::string Verbs() {
    return "Script lines:\n" + editor::ScriptHelp();
}

Registrar reg({"edit",
               "the map editor driven by a script: one window event a line",
               {{"SCRIPT", "the script"}},
               {{"--data", "DIR", "the data folder (default: here)"},
                {"--surface", "WxH", "the editing picture's size", "800x580", SizeText()},
                {"--seed", "S", "the seed of the password table", "1", Unsigned()}},
               "quoxtool edit --data build/data newlevel.txt",
               Run,
               Verbs});

} // namespace
} // namespace quoxtool
