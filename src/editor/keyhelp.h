#pragma once
// The keys and mouse gestures of the field that are no menu command, for Help › Keyboard short
// cuts (the menu's own short cuts come from the menu itself).
#include <string>
#include <vector>

namespace editor {

struct KeyHelpLine {
    std::string keys;
    std::string what;
};

std::vector<KeyHelpLine> FieldKeysAndGestures();

} // namespace editor
