// quoxtool tile: the tile editor without a window. Each script line is one event of the window,
// handed to the same tilepaint::TileEditor calls.
#include "tools/quoxtool/command.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/png.h"
#include "core/text.h"
#include "tilepaint/tilepaint.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace quoxtool {
namespace {

using tilepaint::Button;
using tilepaint::TileEditor;

struct Line {
    std::string text;
    std::vector<std::string> words;
    // The text after the first n words, trailing blanks cut: a file name may hold spaces.
    std::string After(size_t n) const {
        size_t at = 0;
        for (size_t i = 0; i < n; ++i) {
            at = text.find_first_not_of(" \t", at);
            at = text.find_first_of(" \t", at);
            if (at == std::string::npos) return "";
        }
        at = text.find_first_not_of(" \t", at);
        return at == std::string::npos ? "" : core::TrimTrailingSpaces(text.substr(at));
    }
};

int Int(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw Failure("not a whole number: \"" + text + "\"");
    return v;
}

uint32_t Colour(const std::string& text) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw Failure("not a colour value (0 to 4294967295): \"" + text + "\"");
    return v;
}

bool Flag(const std::string& text) {
    if (text != "0" && text != "1") throw Failure("expected 0 or 1, not \"" + text + "\"");
    return text == "1";
}

int ChannelOf(const std::string& name) {
    static const std::map<std::string, int> names = {
        {"red", tilepaint::Red}, {"green", tilepaint::Green}, {"blue", tilepaint::Blue}};
    const auto it = names.find(name);
    if (it == names.end()) throw Failure("no channel \"" + name + "\" (red, green or blue)");
    return it->second;
}

Button ButtonOf(const std::string& name) {
    if (name == "left") return Button::Left;
    if (name == "right") return Button::Right;
    throw Failure("no button \"" + name + "\" (left or right)");
}

void WriteImage(const std::string& path, const tilepaint::PixelImage& image) {
    core::WritePng(path, image.width, image.height, image.pixels);
}

std::string State(const TileEditor& e) {
    using nlohmann::json;
    const tilepaint::SpecialAction& a = e.SpecialActions[e.action];
    json palette = json::array(), marks = json::array(), cells = json::array();
    for (int k = 1; k <= e.palette.Count; ++k) {
        palette.push_back(e.palette.Colours[size_t(k)]);
        marks.push_back(e.palette.Marks[size_t(k)]);
    }
    for (int x = 0; x <= e.picture.MaxX; ++x) {
        json column = json::array();
        for (int y = 0; y <= e.picture.MaxY; ++y)
            column.push_back(e.picture.PictureCells[size_t(x)][size_t(y)]);
        cells.push_back(column);
    }
    json channels = json::array();
    for (const std::string& t : e.channelText)
        channels.push_back(core::TextToInt(t));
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
    return state.dump();
}

void Press(TileEditor& e, int x, int y, Button b) {
    e.DrawBlock(x * (e.BlockWidth + 1), y * (e.BlockHeight + 1));
    e.BeginDrawing(b);
}

// One event. Throws Failure for a line it does not know.
void Do(TileEditor& e, const Line& l) {
    const auto& w = l.words;
    auto need = [&](size_t n) {
        if (w.size() != n)
            throw Failure("\"" + w[0] + "\" takes " + std::to_string(n - 1) + " argument(s)");
    };
    auto file = [&](size_t after = 1) {
        const std::string name = l.After(after);
        if (name.empty()) throw Failure("\"" + w[0] + "\" needs a file name");
        return name;
    };
    const std::string& op = w[0];
    using Simple = void (TileEditor::*)();
    static const std::map<std::string, Simple> simple = {
        {"newtile", &TileEditor::NewTile},
        {"regen", &TileEditor::RegenView},
        {"release", &TileEditor::EndDrawing},
        {"up", &TileEditor::MoveUp},
        {"down", &TileEditor::MoveDown},
        {"left", &TileEditor::MoveLeft},
        {"right", &TileEditor::MoveRight},
        {"fliph", &TileEditor::FlipHorizontal},
        {"flipv", &TileEditor::FlipVertical},
        {"cw", &TileEditor::RotateClockwise},
        {"ccw", &TileEditor::RotateAnticlockwise},
        {"getsize", &TileEditor::GetActualSize},
        {"actualize", &TileEditor::ActualizeColour},
        {"add", &TileEditor::AddColour},
        {"insert", &TileEditor::InsertColour},
        {"remove", &TileEditor::RemoveColour},
        {"seek", &TileEditor::SeekOnPalette},
    };
    if (const auto it = simple.find(op); it != simple.end()) {
        need(1);
        (e.*(it->second))();
    } else if (op == "load") {
        e.LoadTile(file());
    } else if (op == "save") {
        e.SaveTile(file());
    } else if (op == "overlay") {
        e.LoadTransparent(file());
    } else if (op == "import") {
        e.ImportPng(file());
    } else if (op == "export") {
        e.ExportPng(file());
    } else if (op == "png") {
        WriteImage(file(), e.drawingArea);
    } else if (op == "strip") {
        WriteImage(file(), e.strip);
    } else if (op == "print") {
        need(1);
        std::cout << State(e) << '\n';
    } else if (op == "undo" || op == "redo") {
        need(1);
        op == "undo" ? e.Undo() : e.Redo();
    } else if (op == "action") {
        need(2);
        static const std::map<std::string, uint16_t> actions = {{"none", tilepaint::NoAction},
                                                                {"change", tilepaint::ChangeColor},
                                                                {"around", tilepaint::ColorAround},
                                                                {"random", tilepaint::Randomize}};
        const auto it = actions.find(w[1]);
        if (it == actions.end()) throw Failure("no action \"" + w[1] + "\"");
        e.ChooseAction(it->second);
    } else if (op == "track") {
        need(2);
        e.SetTrack(Int(w[1]));
    } else if (op == "check") {
        need(2);
        e.SetCheck(Flag(w[1]));
    } else if (op == "persistent") {
        need(2);
        e.SetPersistent(Flag(w[1]));
    } else if (op == "press") {
        need(4);
        Press(e, Int(w[1]), Int(w[2]), ButtonOf(w[3]));
    } else if (op == "drag") {
        need(3);
        e.DrawBlock(Int(w[1]) * (e.BlockWidth + 1), Int(w[2]) * (e.BlockHeight + 1));
    } else if (op == "pixel") {
        need(3);
        e.DrawBlock(Int(w[1]), Int(w[2]));
    } else if (op == "size") {
        need(3);
        e.SetWidthText(w[1]);
        e.SetHeightText(w[2]);
        e.ActualizePictureSize();
    } else if (op == "channel") {
        need(3);
        e.SetChannelText(ChannelOf(w[1]), w[2]);
    } else if (op == "percent") {
        need(2);
        e.SetPercent(Int(w[1]));
    } else if (op == "tick") {
        need(3);
        e.SetChannelTicked(ChannelOf(w[1]), Flag(w[2]));
    } else if (op == "special") {
        need(2);
        static const std::map<std::string, tilepaint::SpecialColour> specials = {
            {"transparent", tilepaint::SpecialColour::Transparent},
            {"darker", tilepaint::SpecialColour::Darker},
            {"lighter", tilepaint::SpecialColour::Lighter}};
        const auto it = specials.find(w[1]);
        if (it == specials.end()) throw Failure("no special colour \"" + w[1] + "\"");
        e.SetSpecialColour(it->second);
    } else if (op == "select") {
        need(2);
        e.SelectColor(Colour(w[1]));
    } else if (op == "scroll") {
        need(2);
        e.UpdatePalette(Int(w[1]));
    } else if (op == "swatch") {
        need(3);
        const int b = Int(w[1]);
        if (b < 0 || b >= tilepaint::Swatches) throw Failure("swatch must be 0 to 10");
        e.UpdateMouseCoords(b * tilepaint::SwatchSide, 0);
        e.HandlePalette(ButtonOf(w[2]));
    } else if (op == "autoseek") {
        need(2);
        e.autoSeek = Flag(w[1]);
    } else if (op == "palette") {
        if (w.size() == 2 && w[1] == "new") {
            e.NewPalette();
        } else if (w.size() >= 3 && (w[1] == "load" || w[1] == "save")) {
            w[1] == "load" ? e.LoadPalette(file(2)) : e.SavePalette(file(2));
        } else {
            throw Failure("palette takes load FILE, save FILE or new");
        }
    } else if (op == "frag") {
        if (w.size() < 4) throw Failure("frag takes FW FH PATTERN");
        e.SetFragWidthText(w[1]);
        e.SetFragHeightText(w[2]);
        e.fragFile = file(3);
        e.FragIt();
    } else if (op == "view") {
        if (w.size() < 4) throw Failure("view takes ZX ZY FILE");
        e.zoomX = uint8_t(std::clamp(Int(w[1]), 1, 5));
        e.zoomY = uint8_t(std::clamp(Int(w[2]), 1, 5));
        e.BrowseTile(e.zoomX, e.zoomY);
        WriteImage(file(3), e.view);
    } else {
        throw Failure("unknown command \"" + op + "\"");
    }
}

Line Split(const std::string& text) {
    Line l{text, {}};
    std::istringstream in(text);
    for (std::string word; in >> word;)
        l.words.push_back(word);
    return l;
}

int Run(const Parsed& p) {
    const Args& args = p.args;
    TileEditor editor(uint64_t(p.Int("--seed")));
    editor.DrawGrid();
    editor.RedrawPalette();
    const std::vector<std::string> lines = core::SplitLines(core::ReadFileBytes(args[0]));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line line = Split(lines[i]);
        if (line.words.empty() || line.words[0][0] == '#') continue;
        try {
            Do(editor, line);
        } catch (const std::exception& e) {
            throw Failure("line " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return 0;
}

Registrar reg({"tile",
               "the tile editor driven by a script: one window event a line",
               {{"SCRIPT", "the script"}},
               {{"--seed", "S", "the random seed of \"Randomize\"", "1", NumberIn(0, 2147483647)}},
               "quoxtool tile paint.txt",
               Run});

} // namespace
} // namespace quoxtool
