/*
 * Turns lines of script text into calls on one TileEditor, and on request writes its images or
 * prints its state. An entry of the verbs table ties a verb and its argument shape to a handler,
 * which converts its words with the small parsers at the top or passes them on as text. A parser
 * throws Fault for a word it cannot take. The handlers keep nothing themselves: what one verb
 * leaves for the next lives in the editor, so the order of the lines matters, as with press, drag
 * and release. RunScript and ScriptHelp reach the table through the type ScriptContext.
 */
#include "tilepaint/script.h"

#include "core/png.h"
#include "core/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>

namespace tilepaint {

namespace {

using core::script::Args;
using core::script::Fault;
using C = ScriptContext;

// A whole decimal number filling the text, or a Fault saying what was expected.
template <class T> T Whole(const std::string& text, const char* expected) {
    T v = 0;
    // from_chars skips no blanks and takes no leading "+", and it accepts "-" for signed types
    // only, so " 5" and "+5" fail for every T and "-1" fails for a colour.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Both tests are needed: ec catches empty text, words and numbers too large for T, while end
    // catches trailing characters. "12x" parses as 12 without an error but stops at the x.
    if (ec != std::errc() || end != text.data() + text.size())
        throw Fault(std::string(expected) + ": \"" + text + "\"");
    return v;
}

int Int(const std::string& text) {
    // A number beyond the range of int gets this message too, as 3000000000 does where int has 32
    // bits.
    return Whole<int>(text, "not a whole number");
}

// A cell or pixel coordinate: anything far beyond the picture is simply outside it.
int Coordinate(const std::string& text) {
    // The limit keeps the later product with the cell pitch within int: BlockWidth is a uint8_t,
    // so the largest is 100000 * 256 = 25600000. Text that does not fit an int has already thrown
    // in Int and is not clamped.
    return std::clamp(Int(text), -100000, 100000);
}

uint32_t Colour(const std::string& text) {
    // Parsed as unsigned because the upper half of the range would not fit an int. Only decimal
    // works: "0xFF" stops after the 0 and is refused.
    return Whole<uint32_t>(text, "not a colour value (0 to 4294967295)");
}

bool Flag(const std::string& text) {
    // Compared as text and not as a number, so "01" and "true" are refused too.
    if (text != "0" && text != "1") throw Fault("expected 0 or 1, not \"" + text + "\"");
    return text == "1";
}

// A word of a closed set: its value, or a Fault "no WHAT \"word\"".
template <class T>
T OneOf(const std::map<std::string, T>& names, const std::string& word, const char* what) {
    const auto it = names.find(word);
    if (it == names.end()) throw Fault(std::string("no ") + what + " \"" + word + "\"");
    // Returned by value, since callers pass a map built for this one call and a reference into it
    // would outlive it.
    return it->second;
}

int ChannelOf(const std::string& name) {
    // T is spelled out because it cannot be deduced from a braced list. The result is the Channel
    // number, so "green" gives 1.
    return OneOf<int>({{"red", Red}, {"green", Green}, {"blue", Blue}}, name, "channel");
}

Button ButtonOf(const std::string& name) {
    return OneOf<Button>({{"left", Button::Left}, {"right", Button::Right}}, name, "button");
}

void WriteImage(const std::string& path, const PixelImage& image) {
    core::WritePng(path, image.width, image.height, image.pixels);
}

std::string State(const TileEditor& e) {
    using nlohmann::json;
    // The track and check printed below belong to the current action alone; what the other three
    // remember does not appear.
    const SpecialAction& a = e.SpecialActions[e.action];
    json palette = json::array(), marks = json::array(), cells = json::array();
    // Palette positions count from 1, so entry 0 of Colours and Marks is skipped and an empty
    // palette gives two empty arrays.
    for (int k = 1; k <= e.palette.Count; ++k) {
        palette.push_back(e.palette.Colours[size_t(k)]);
        marks.push_back(e.palette.Marks[size_t(k)]);
    }
    // MaxX and MaxY are the last indices in use, not sizes: a picture 9 cells wide has MaxX 8. The
    // outer array runs over x, so a reader finds a cell at cells[x][y].
    for (int x = 0; x <= e.picture.MaxX; ++x) {
        json column = json::array();
        for (int y = 0; y <= e.picture.MaxY; ++y)
            column.push_back(e.picture.PictureCells[size_t(x)][size_t(y)]);
        cells.push_back(column);
    }
    json channels = json::array();
    // Taken from the texts of the three boxes, not split out of e.colour.
    for (const std::string& t : e.channelText)
        channels.push_back(core::TextToInt(t));
    // A list of pairs that each start with a string becomes a JSON object. nlohmann::json sorts
    // its keys by name, so the printed order is not the one written here.
    const json state = {
        {"maxX", e.picture.MaxX},
        {"maxY", e.picture.MaxY},
        {"blockWidth", e.BlockWidth},
        {"blockHeight", e.BlockHeight},
        {"colour", e.colour},
        {"channels", channels},
        {"adjusted", e.adjusted},
        {"percent", e.percent},
        {"action", e.action},
        {"track", a.trackPosition},
        {"check", a.checked},
        {"persistent", e.persistent},
        {"paletteCount", e.palette.Count},
        {"paletteFirst", e.paletteFirst},
        {"palette", palette},
        {"marks", marks},
        {"cells", cells},
        {"undo", e.UndoCount()},
        {"redo", e.RedoCount()},
    };
    // Without an indent argument dump puts everything on one line, which the print verb relies on.
    return state.dump();
}

// Handlers index their arguments without checking the count, so the shape given in the table must
// name as many words as the handler reads.
void Press(C& c, const Args& a) {
    TileEditor& e = c.e;
    const int x = Coordinate(a[0]), y = Coordinate(a[1]);
    // All three words are parsed before the editor is called, so a wrong button name leaves the
    // pointer and the picture alone.
    const Button b = ButtonOf(a[2]);
    // A cell takes its block plus one pixel, the pitch CellUnderPointerX divides by: with blocks
    // of 20, cell 3 becomes pixel 63, and 63 / 21 is 3 again. The move comes first because
    // BeginDrawing is given only a button, no position.
    e.DrawBlock(x * (e.BlockWidth + 1), y * (e.BlockHeight + 1));
    e.BeginDrawing(b);
}

void ChooseTool(C& c, const Args& a) {
    // SetTool and not the editor's ChooseTool, for which a repeated rectangle means the filled
    // one; here "rect" twice stays the outline.
    c.e.SetTool(OneOf<Tool>({{"brush", Tool::Brush},
                             {"fill", Tool::Fill},
                             {"line", Tool::Line},
                             {"rect", Tool::Rectangle},
                             {"filledrect", Tool::FilledRectangle},
                             {"pick", Tool::Picker}},
                            a[0], "tool"));
}

void Line(C& c, const Args& a) {
    // These are cells, not pixels, so no pitch is applied. The colour is passed along, and the
    // chosen tool is left as it is.
    c.e.DrawLine(Coordinate(a[0]), Coordinate(a[1]), Coordinate(a[2]), Coordinate(a[3]),
                 c.e.colour);
}

void Rect(C& c, const Args& a) {
    c.e.DrawRectangle(Coordinate(a[0]), Coordinate(a[1]), Coordinate(a[2]), Coordinate(a[3]),
                      c.e.colour, Flag(a[4]));
}

void Action(C& c, const Args& a) {
    // Inside this unnamed namespace the name Action means this function and hides the header's
    // enum; the enumerators stay visible and convert to the uint16_t that ChooseAction takes.
    c.e.ChooseAction(OneOf<uint16_t>({{"none", NoAction},
                                      {"change", ChangeColor},
                                      {"around", ColorAround},
                                      {"random", Randomize}},
                                     a[0], "action"));
}

void Special(C& c, const Args& a) {
    c.e.SetSpecialColour(OneOf<SpecialColour>({{"transparent", SpecialColour::Transparent},
                                               {"darker", SpecialColour::Darker},
                                               {"lighter", SpecialColour::Lighter}},
                                              a[0], "special colour"));
}

void Size(C& c, const Args& a) {
    // The words go in as typed, without Int, because judging them is left to the editor. Both
    // boxes must be set before ActualizePictureSize, which takes no arguments.
    c.e.SetWidthText(a[0]);
    c.e.SetHeightText(a[1]);
    c.e.ActualizePictureSize();
}

void Swatch(C& c, const Args& a) {
    const int b = Int(a[0]);
    // Swatches is 220 / 20 = 11, so the last swatch is 10; number 11 would lie at pixel 220, just
    // past the strip. The message holds the limit as text and has to follow a change of these
    // sizes.
    if (b < 0 || b >= Swatches) throw Fault("swatch must be 0 to 10");
    // HandlePalette works from the stored pointer, so that is set first. Swatch 4 gives x = 80,
    // and 80 / 20 makes it position paletteFirst + 4. The drawing area shares this pointer.
    c.e.UpdateMouseCoords(b * SwatchSide, 0);
    c.e.HandlePalette(ButtonOf(a[1]));
}

void Frag(C& c, const Args& a) {
    c.e.SetFragWidthText(a[0]);
    c.e.SetFragHeightText(a[1]);
    c.e.fragFile = a[2];
    // The list of names FragIt returns is dropped, so the verb prints nothing.
    c.e.FragIt();
}

void View(C& c, const Args& a) {
    TileEditor& e = c.e;
    // Clamped before the narrowing to uint8_t: 257 becomes 5, where a bare cast would wrap it to
    // 1. A zoom out of range is thus adjusted, not refused, and it stays set in the editor
    // afterwards.
    e.zoomX = uint8_t(std::clamp(Int(a[0]), 1, 5));
    e.zoomY = uint8_t(std::clamp(Int(a[1]), 1, 5));
    e.BrowseTile(e.zoomX, e.zoomY);
    WriteImage(a[2], e.view);
}

// A verb that is one call without arguments.
template <void (TileEditor::*call)()> void Plain(C& c, const Args&) {
    (c.e.*call)();
}

using V = core::script::Registrar<C>;
using T = TileEditor;

// The verbs in the order help lists them.
const V verbs[] = {
    {"load", "FILE", [](C& c, const Args& a) { c.e.LoadTile(a[0]); }, "\"Load tile\""},
    {"save", "FILE", [](C& c, const Args& a) { c.e.SaveTile(a[0]); }, "\"Save tile\""},
    {"overlay", "FILE", [](C& c, const Args& a) { c.e.LoadTransparent(a[0]); },
     "\"Load Trnsprnt\""},
    {"newtile", "", Plain<&T::NewTile>, "\"New tile\""},
    {"regen", "", Plain<&T::RegenView>, "\"Regen view\""},
    {"action", "none|change|around|random", Action, "the four action buttons"},
    {"track", "N", [](C& c, const Args& a) { c.e.SetTrack(Int(a[0])); },
     "the \"Special action\" group's track bar"},
    {"check", "0|1", [](C& c, const Args& a) { c.e.SetCheck(Flag(a[0])); },
     "the \"Special action\" group's check box"},
    {"persistent", "0|1", [](C& c, const Args& a) { c.e.SetPersistent(Flag(a[0])); },
     "\"Persistent\""},
    {"press", "X Y left|right", Press, "a button pressed over a cell"},
    {"drag", "X Y",
     [](C& c, const Args& a) {
         // The same cell-to-pixel step as in Press, using the block size at the time this line
         // runs; the pixel verb below passes its numbers on without it.
         c.e.DrawBlock(Coordinate(a[0]) * (c.e.BlockWidth + 1),
                       Coordinate(a[1]) * (c.e.BlockHeight + 1));
     },
     "the pointer moved to a cell"},
    {"pixel", "PX PY",
     [](C& c, const Args& a) { c.e.DrawBlock(Coordinate(a[0]), Coordinate(a[1])); },
     "the pointer moved to a drawing-area pixel"},
    {"release", "", Plain<&T::EndDrawing>, "the button released"},
    {"tool", "brush|fill|line|rect|filledrect|pick", ChooseTool,
     "the tool buttons (keys B, G, L, R, I)"},
    {"second", "C", [](C& c, const Args& a) { c.e.secondColour = Colour(a[0]); },
     "makes colour value C the second colour (the right button's)"},
    {"swap", "", Plain<&T::SwapColours>, "the colour and the second colour swapped (key X)"},
    {"fill", "X Y",
     [](C& c, const Args& a) { c.e.FloodFill(Coordinate(a[0]), Coordinate(a[1]), c.e.colour); },
     "the fill tool: the 4-connected area of cell X Y's colour in the colour"},
    {"line", "X0 Y0 X1 Y1", Line, "the line tool: a line of cells in the colour"},
    {"rect", "X0 Y0 X1 Y1 0|1", Rect,
     "the rectangle tool: its outline (0) or the whole of it (1) in the colour"},
    {"up", "", Plain<&T::MoveUp>, "the move-up button"},
    {"down", "", Plain<&T::MoveDown>, "the move-down button"},
    {"left", "", Plain<&T::MoveLeft>, "the move-left button"},
    {"right", "", Plain<&T::MoveRight>, "the move-right button"},
    {"fliph", "", Plain<&T::FlipHorizontal>, "the mirror button, left to right"},
    {"flipv", "", Plain<&T::FlipVertical>, "the mirror button, top to bottom"},
    {"cw", "", Plain<&T::RotateClockwise>, "the turn button, clockwise"},
    {"ccw", "", Plain<&T::RotateAnticlockwise>, "the turn button, anticlockwise"},
    {"size", "W H", Size, "the size boxes set, then \"Actualize\""},
    {"getsize", "", Plain<&T::GetActualSize>, "\"Get actual size\""},
    {"channel", "red|green|blue V",
     [](C& c, const Args& a) { c.e.SetChannelText(ChannelOf(a[0]), a[1]); },
     "a colour channel's box set to V"},
    {"percent", "T", [](C& c, const Args& a) { c.e.SetPercent(Int(a[0])); },
     "the darker and lighter percentage"},
    {"actualize", "", Plain<&T::ActualizeColour>, "the colour's \"Actualize\""},
    {"tick", "red|green|blue 0|1",
     [](C& c, const Args& a) { c.e.SetChannelTicked(ChannelOf(a[0]), Flag(a[1])); },
     "a colour channel's tick"},
    {"special", "transparent|darker|lighter", Special, "the three special colour buttons"},
    {"select", "C", [](C& c, const Args& a) { c.e.SelectColor(Colour(a[0])); },
     "makes colour value C current (as a right click does)"},
    {"palette load", "FILE", [](C& c, const Args& a) { c.e.LoadPalette(a[0]); },
     "\"Load palette\""},
    {"palette save", "FILE", [](C& c, const Args& a) { c.e.SavePalette(a[0]); },
     "\"Save palette\""},
    {"palette new", "", Plain<&T::NewPalette>, "\"New palette\""},
    {"add", "", Plain<&T::AddColour>, "the palette's \"Add\""},
    {"insert", "", Plain<&T::InsertColour>, "the palette's \"Insert\""},
    {"remove", "", Plain<&T::RemoveColour>, "the palette's \"Remove\""},
    {"seek", "", Plain<&T::SeekOnPalette>, "the palette's \"Seek\""},
    {"scroll", "N", [](C& c, const Args& a) { c.e.UpdatePalette(Int(a[0])); },
     "the palette strip scrolled to entry N"},
    {"swatch", "B left|right", Swatch, "a click on swatch B (0 to 10) of the strip"},
    {"autoseek", "0|1", [](C& c, const Args& a) { c.e.autoSeek = Flag(a[0]); },
     "the palette's \"Auto seek\""},
    {"frag", "FW FH PATTERN", Frag, "the fragger's boxes set, then \"Frag It !\""},
    {"view", "ZX ZY FILE", View, "the multiple view at that zoom, as a PNG"},
    {"png", "FILE", [](C& c, const Args& a) { WriteImage(a[0], c.e.drawingArea); },
     "the drawing area (188 x 188) as a PNG"},
    {"strip", "FILE", [](C& c, const Args& a) { WriteImage(a[0], c.e.strip); },
     "the palette strip (220 x 20) as a PNG"},
    {"import", "FILE.png", [](C& c, const Args& a) { c.e.ImportPng(a[0]); }, "\"Import PNG\""},
    {"export", "FILE.png", [](C& c, const Args& a) { c.e.ExportPng(a[0]); }, "\"Export PNG\""},
    {"undo", "", [](C& c, const Args&) { c.e.Undo(); }, "undo"},
    {"redo", "", [](C& c, const Args&) { c.e.Redo(); }, "redo"},
    {"print", "", [](C& c, const Args&) { c.out << State(c.e) << '\n'; },
     "the state as one JSON line: size, block sizes, colour, channels, action, palette, cells "
     "(column by column), undo and redo depth"},
};

} // namespace

void RunScript(ScriptContext& context, const std::vector<std::string>& lines) {
    // The verbs array is not named here or in ScriptHelp: building its Registrar objects is what
    // makes the verbs known for this context type, so the array must stay although nothing refers
    // to it.
    core::script::Run(context, lines);
}

std::string ScriptHelp() {
    return core::script::HelpText(core::script::Shapes<ScriptContext>());
}

} // namespace tilepaint
