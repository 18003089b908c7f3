/*
 * Supplies the help texts for the field's keys and gestures as a fixed list, built anew on each
 * call and returned in display order. The texts are plain literals with no link to the code that
 * handles input, so a changed key has to be changed here by hand too.
 */
#include "editor/keyhelp.h"

namespace editor {

std::vector<KeyHelpLine> FieldKeysAndGestures() {
    return {
        {"Shift / Ctrl / Alt held",
         "the layer switches: Ground / Builds / Cover (several at once)"},
        {"Left drag with a layer held", "paint the held layers with the current tiles"},
        {"Left click or drag", "select a cell or a rectangle"},
        {"Right click", "pick up the cell's tiles and sprite as the current ones"},
        {"[ or {   ] or }", "current Ground tile down / up"},
        {"; or :   ' or \"", "current Builds tile down / up"},
        {". or >   / or ?", "current Cover tile down / up"},
        {"q   w", "current sprite down / up"},
        {"s", "put the current sprite on the cell under the pointer"},
        {"Palette: click a tile with a layer held", "that tile becomes the held layers' current"},
        {"Palette: click a sprite", "that sprite becomes the current one"},
        {"Check map: choose a line", "select the cell of that finding"},
    };
}

} // namespace editor
