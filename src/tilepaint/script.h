#pragma once
// The tile editor driven by a script, one window event a line (`quoxtool tile`): a table of
// verbs, each handing its event to the same TileEditor call the window makes.
#include "core/script.h"
#include "tilepaint/tilepaint.h"

#include <ostream>
#include <string>
#include <vector>

namespace tilepaint {

// What a script works on: the editor and where printed lines go.
struct ScriptContext {
    TileEditor& e;
    std::ostream& out;
};

// Runs the lines in order, blank lines and "#" comments skipped. Throws core::script::Fault
// "line N: ..." at the first line the editor refuses; what ran before it stays done.
void RunScript(ScriptContext& context, const std::vector<std::string>& lines);
// Every verb with its arguments and its event, one a line.
std::string ScriptHelp();

} // namespace tilepaint
