#pragma once
// The map editor driven by a script, one window event a line (`quoxtool edit`): a table of
// verbs, each handing its event to the same function the window calls.
#include "core/script.h"
#include "editor/editor.h"

#include <ostream>
#include <string>
#include <vector>

namespace editor {

// What a script works on: the editor's state, its three pictures, and where printed lines go.
struct ScriptContext {
    EditorState& s;
    engine::PixelSurface& ground;
    engine::PixelSurface& tiles;
    engine::PixelSurface& sprites;
    std::ostream& out;
};

// Runs the lines in order, blank lines and "#" comments skipped. Throws core::script::Fault
// "line N: ..." at the first line the editor refuses; what ran before it stays done.
void RunScript(ScriptContext& context, const std::vector<std::string>& lines);
// Every verb with its arguments and its event, one a line.
std::string ScriptHelp();

} // namespace editor
