// quoxtool tile: the tile editor without a window. Each script line is one event of the window,
// run by the tile editor's own verb table.
#include "tools/quoxtool/command.h"

#include "core/fileio.h"
#include "core/text.h"
#include "tilepaint/script.h"

#include <iostream>

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    tilepaint::TileEditor editor(uint64_t(p.Int("--seed")));
    editor.DrawGrid();
    editor.RedrawPalette();
    tilepaint::ScriptContext context{editor, std::cout};
    tilepaint::RunScript(context, core::SplitLines(core::ReadFileBytes(p.args[0])));
    return 0;
}

std::string Verbs() {
    return "Script lines:\n" + tilepaint::ScriptHelp();
}

Registrar reg({"tile",
               "the tile editor driven by a script: one window event a line",
               {{"SCRIPT", "the script"}},
               {{"--seed", "S", "the random seed of \"Randomize\"", "1", NumberIn(0, 2147483647)}},
               "quoxtool tile paint.txt",
               Run,
               Verbs});

} // namespace
} // namespace quoxtool
