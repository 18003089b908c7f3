#pragma once
// What one game step did that the picture, the speakers and the windows must show, in the order
// it happened. The rules append to it and change nothing else outside the state; the renderer
// and the caller carry it out between steps (engine/render.h). Each paint holds the values it
// draws, taken as the step went, so carrying the record out later paints what drawing at once
// would have painted.
#include "core/field.h"
#include "engine/infomessage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct PaintCell { // a field cell's layers as they were
    int x = 0, y = 0;
    core::TCell cell;
};
struct PaintTileUnder { // a tile at (px, py) of the field, under another tile's opaque pixels
    int px = 0, py = 0;
    uint32_t tile = 0, under = 0;
};
struct PaintCopyCell { // one cell's picture copied onto another cell
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
};
struct PaintClearWorm { // a cell of a "Clear worms" worm, in its colour, over `cover`'s holes
    int number = 0;
    int x = 0, y = 0;
    uint32_t cover = 0;
    bool head = false; // with the mark pointing along (dx, dy)
    int dx = 0, dy = 0;
};
struct PaintStatus { // one worm's status line
    int number = 0;
    int x = 0, y = 0;
    std::string name;
    uint32_t colour = 0;
    int32_t coins = 0, points = 0, lives = 0;
};
struct PaintTitle {
    std::string text;
};
struct PaintField { // the whole field; null: as it stands when painted
    std::shared_ptr<const core::CellGrid> cells;
};
struct PaintKeyRing { // the key tiles held, right to left
    std::vector<int32_t> tiles;
};
struct PaintMessage { // the message line shown, or faded to this colour
    std::string text;
    uint32_t colour = 0;
    bool fade = false;
};
struct PaintRepaint {};
struct PaintFlip {};
struct PlaySoundEvent {
    int n = 0;
};
struct ShowWindow { // the message window
    InfoMessage message;
};
struct ShowQuitWindow {};
struct StepIntervalEvent { // the play window's timer, in milliseconds
    int milliseconds = 0;
};
struct PasswordEntryEvent { // the password window's entry: the level that begins
    std::string text;
};
// The ninth coin of a level: load `level` and start it, then give `player` the life its coin
// may have earned (that comes after the new level is drawn).
struct LoadLevelRequest {
    int level = 0;
    int player = 0;
};

using StepEvent = std::variant<PaintCell, PaintTileUnder, PaintCopyCell, PaintClearWorm,
                               PaintStatus, PaintTitle, PaintField, PaintKeyRing, PaintMessage,
                               PaintRepaint, PaintFlip, PlaySoundEvent, ShowWindow, ShowQuitWindow,
                               StepIntervalEvent, PasswordEntryEvent, LoadLevelRequest>;

struct StepRecord {
    std::vector<StepEvent> events;
    bool paints = true; // false: paints are left out, nobody will look at them
    void clear() { events.clear(); }
};

} // namespace engine
