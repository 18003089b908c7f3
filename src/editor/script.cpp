/*
 * Drives the editor from text commands. A table ties each verb to its argument shape, a handler
 * and a help text, and the handlers call the same editor functions on the context's state that
 * mouse, keys and menus stand for. Arguments are checked before the editor is called, and bad ones
 * raise a Fault. Results leave either as lines on the context's output or as files. The state
 * carries over from verb to verb, so pointing, holding layers and pressing buttons must come in
 * the order a user would do them.
 */
#include "editor/script.h"

#include "core/fileio.h"
#include "core/png.h"

#include <nlohmann/json.hpp>

namespace editor {

namespace {

using core::script::Args;
using core::script::Fault;
using core::script::Number;
using C = ScriptContext;

nlohmann::ordered_json Pos(CellPos p) {
    return {p.x, p.y};
}

// Map names are 8-bit texts; JSON wants UTF-8, so each byte is taken as Latin-1.
std::string Utf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // Bytes from 0x80 up become two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The ordered JSON type keeps the keys in the order they are set here, and dump without an indent
// keeps everything on one line, as the print verb promises. The map name goes through Utf8 because
// dump throws on text that is not valid UTF-8.
std::string StateJson(const EditorState& s) {
    nlohmann::ordered_json j;
    j["mapName"] = Utf8(s.MapName);
    j["tileSize"] = s.TileSize;
    j["cursor"] = Pos(s.CursorCell);
    j["corner1"] = Pos(s.Corner1);
    j["corner2"] = Pos(s.Corner2);
    j["selecting"] = s.Selecting;
    j["hasSelection"] = s.HasSelection;
    j["painting"] = s.Painting;
    // A braced list whose entries are all pairs starting with a string becomes a JSON object; the
    // plain number lists for tags and buffer below become arrays.
    j["current"] = {{"ground", s.CurrentGround},
                    {"builds", s.CurrentBuilds},
                    {"cover", s.CurrentCover},
                    {"sprite", s.CurrentSprite}};
    j["switches"] = {{"ground", s.PaintGround}, {"builds", s.PaintBuilds}, {"cover", s.PaintCover}};
    j["tags"] = {s.TagHT, s.TagLT, s.TagST};
    j["buffer"] = {s.BufferWidth, s.BufferHeight};
    j["modified"] = Modified(s);
    j["undo"] = s.history.undo.size();
    j["redo"] = s.history.redo.size();
    return j.dump();
}

// Builds one flat array, column after column, so cell (x, y) stands at index (x - 1) * FieldRows +
// (y - 1), counted from 0.
std::string CellsJson(const EditorState& s) {
    std::string out = "[";
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = s.EditCells[size_t(x)][size_t(y)];
            // A length of 1 means only the opening bracket is there, so the first cell gets no
            // comma before it.
            if (out.size() > 1) out += ",";
            out += nlohmann::json({c.Ground, c.Builds, c.Cover, c.Sprite, c.HT, c.LT, c.ST}).dump();
        }
    return out + "]\n";
}

// The range is far wider than the field and includes negative values, so a script can also move
// the pointer off the field.
int Coordinate(const std::string& text, const char* what) {
    return Number(text, what, -100000, 100000);
}

// Flushes after each line, so a program reading the output gets the answer while the script is
// still running.
void Print(C& c, const std::string& line) {
    c.out << line << '\n' << std::flush;
}

// Moves the palette's pointer to slot n of a picture and clicks there.
void PaletteClick(C& c, bool tile, const std::string& slot) {
    const int n = Number(slot, "N", 0, 100000);
    engine::Surface& picture = tile ? c.tiles : c.sprites;
    // Reverses the palette's slot numbering. With width 130 there are ten slots a row, so slot 23
    // gives pixel (3 * 13 + 6, 2 * 13 + 6) = (45, 32), which the move turns into column 4, row 3,
    // and the click back into 23. The click uses the row length stored by DrawTiles, so that must
    // have run for this picture.
    const int perRow = picture.Width() / PaletteSlot;
    const int px = (n % perRow) * PaletteSlot + PaletteSlot / 2;
    const int py = (n / perRow) * PaletteSlot + PaletteSlot / 2;
    // Only the lower edge needs a test, since the remainder keeps px within the row.
    if (py >= picture.Height())
        throw Fault("slot " + std::to_string(n) + " lies below the palette's picture");
    // The move has to come first: it stores the slot that the click then reads.
    if (tile) {
        PaletteTileMove(c.s, px, py);
        PaletteTileClick(c.s);
    } else {
        PaletteSpriteMove(c.s, px, py);
        PaletteSpriteClick(c.s);
    }
}

// Aims at the middle of the cell, with the strip added because MouseMove takes picture pixels. X =
// 3 with 32-pixel tiles gives 64 + 16 = 80.
void Point(C& c, const Args& a) {
    const int x = Coordinate(a[0], "X"), y = Coordinate(a[1], "Y"), t = c.s.TileSize;
    MouseMove(c.s, (x - 1) * t + t / 2, TopStrip + (y - 1) * t + t / 2);
}

// Sets all three layer keys at once: each starts as released, so a layer not named is let go, and
// no words at all release everything. Naming a layer twice does no harm.
void Hold(C& c, const Args& a) {
    bool keys[3] = {};
    const char* names[3] = {"ground", "builds", "cover"};
    for (const std::string& word : a) {
        size_t k = 0;
        while (k < 3 && word != names[k])
            ++k;
        // Thrown before KeyChange, so a misspelt layer leaves the held keys as they were.
        if (k == 3) throw Fault("hold takes ground, builds and cover: " + word);
        keys[k] = true;
    }
    KeyChange(c.s, keys[0], keys[1], keys[2]);
}

// Length is counted in bytes, so a character that takes several bytes in UTF-8 is refused. The
// word quote is tested first because it is the one longer word accepted.
void Key(C& c, const Args& a) {
    if (a[0] == "quote")
        KeyPress(c.s, '"');
    else if (a[0].size() == 1)
        KeyPress(c.s, a[0][0]);
    else
        throw Fault("key takes one character (or quote)");
}

// All three numbers are parsed before SetTagValues is entered, so one bad value leaves all the
// tags unchanged.
void Tags(C& c, const Args& a) {
    SetTagValues(c.s, Number(a[0], "HT", 0, TagLimit), Number(a[1], "LT", 0, TagLimit),
                 Number(a[2], "ST", 0, TagLimit));
}

using V = core::script::Registrar<C>;

// The verbs in the order help lists them.
const V verbs[] = {
    {"new", "", [](C& c, const Args&) { New(c.s); }, "File › Init/New"},
    {"open", "FILE", [](C& c, const Args& a) { Open(c.s, a[0]); }, "File › Open with FILE chosen"},
    {"save", "FILE", [](C& c, const Args& a) { Save(c.s, a[0]); }, "File › Save with FILE chosen"},
    {"name", "[TEXT]", [](C& c, const Args& a) { SetMapName(c.s, a.empty() ? "" : a[0]); },
     "TEXT typed into the map name window (20 characters kept), then \"Set\""},
    {"point", "X Y", Point,
     "the mouse to the centre of cell (X, Y); while painting, every cell on the way is painted"},
    {"pixel", "PX PY",
     [](C& c, const Args& a) { MouseMove(c.s, Coordinate(a[0], "PX"), Coordinate(a[1], "PY")); },
     "the mouse to picture pixel (PX, PY)"},
    {"down left", "", [](C& c, const Args&) { MouseDown(c.s, MouseButton::Left); },
     "the left mouse button down at the pointer"},
    {"down right", "", [](C& c, const Args&) { MouseDown(c.s, MouseButton::Right); },
     "the right mouse button down at the pointer"},
    {"up", "", [](C& c, const Args&) { MouseUp(c.s); }, "the mouse button up at the pointer"},
    {"hold", "[ground] [builds] [cover]", Hold,
     "Shift, Ctrl, Alt held from now on; hold alone releases them"},
    {"key", "C", Key, "a key press of the character C (key quote for \")"},
    {"clear", "", [](C& c, const Args&) { Clear(c.s); }, "Edit › Clear"},
    {"cut", "", [](C& c, const Args&) { Cut(c.s); }, "Edit › Cut (Copy, then Clear)"},
    {"fillrect", "", [](C& c, const Args&) { FillRectangle(c.s); },
     "Edit › Fill rectangle: the selection, on the held layers"},
    {"flood", "", [](C& c, const Args&) { FloodFill(c.s); },
     "Edit › Flood fill from the cell under the pointer, on the held layers"},
    {"line", "", [](C& c, const Args&) { PaintLine(c.s); },
     "Edit › Line from the last painted cell to the cell under the pointer, on the held layers"},
    {"copy", "", [](C& c, const Args&) { Copy(c.s); }, "Edit › Copy"},
    {"paste", "", [](C& c, const Args&) { Paste(c.s); }, "Edit › Paste"},
    {"pasteborder", "", [](C& c, const Args&) { PasteBorder(c.s); }, "Edit › Paste border"},
    {"border", "", [](C& c, const Args&) { Border(c.s); }, "Specials › Border"},
    {"change", "", [](C& c, const Args&) { Change(c.s); }, "Specials › Change"},
    {"circle", "", [](C& c, const Args&) { Circle(c.s); }, "Specials › Circle"},
    {"erasetags", "", [](C& c, const Args&) { EraseUnusedTags(c.s); },
     "Specials › Erase unused tags"},
    {"freelt", "", [](C& c, const Args&) { Print(c, FindFirstFreeLT(c.s)); },
     "Specials › Find first free LT, printing its message"},
    {"tags", "HT LT ST", Tags, "the tag editor's three values"},
    {"set", "", [](C& c, const Args&) { TagSet(c.s); }, "the tag editor's \"Set\""},
    {"mul", "", [](C& c, const Args&) { TagMul(c.s); }, "the tag editor's \"Mul\""},
    {"palette tile", "N", [](C& c, const Args& a) { PaletteClick(c, true, a[0]); },
     "a click on the palette's slot of tile N"},
    {"palette sprite", "N", [](C& c, const Args& a) { PaletteClick(c, false, a[0]); },
     "a click on the palette's slot of sprite N"},
    {"undo", "", [](C& c, const Args&) { Undo(c.s); }, "Edit › Undo"},
    {"redo", "", [](C& c, const Args&) { Redo(c.s); }, "Edit › Redo"},
    {"chksums", "FILE...", [](C& c, const Args& a) { MakeChecksums(c.s, a, nullptr); },
     "GRPA › Chksums with the maps FILE... chosen"},
    {"passwords", "FILE", [](C& c, const Args& a) { Print(c, MakePasswords(c.s, a[0])); },
     "GRPA › Passwords into FILE (--seed seeds them), printing its message"},
    {"tileattrs", "FILE", [](C& c, const Args& a) { MakeTileAttributes(c.s, a[0]); },
     "GRPA › Graphics ini into FILE"},
    {"png", "FILE",
     [](C& c, const Args& a) {
         core::WritePng(a[0], c.ground.Width(), c.ground.Height(), c.ground.Pixels());
     },
     "the picture as a PNG"},
    {"cells", "FILE", [](C& c, const Args& a) { core::WriteFileAtomic(a[0], CellsJson(c.s)); },
     "every cell as JSON [Ground, Builds, Cover, Sprite, HT, LT, ST], x outer"},
    {"print", "", [](C& c, const Args&) { Print(c, StateJson(c.s)); },
     "the state as one JSON line"},
};

} // namespace

// The verbs table is not passed along: the script core finds the verbs by the context type they
// were registered for. A new row in the table is therefore enough to make a verb available here
// and in ScriptHelp.
void RunScript(ScriptContext& context, const std::vector<std::string>& lines) {
    core::script::Run(context, lines);
}

std::string ScriptHelp() {
    return core::script::HelpText(core::script::Shapes<ScriptContext>());
}

} // namespace editor
