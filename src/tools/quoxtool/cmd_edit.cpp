// quoxtool edit: the map editor without its windows. The script's lines are the window's events
// in order, each handed to the same editor function the window calls; files named in the script
// are relative to the data folder, as the editor's dialogs start there.
#include "tools/quoxtool/command.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/png.h"
#include "core/text.h"
#include "editor/editor.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

namespace quoxtool {
namespace {
using Words = std::vector<std::string>;

Words Split(const std::string& line) {
    std::istringstream in(line);
    Words words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The text after the command word, as typed (a map name keeps its inner spaces).
std::string Rest(const std::string& line, const std::string& word) {
    const size_t at = line.find(word) + word.size();
    const size_t from = line.find_first_not_of(" \t", at);
    return from == std::string::npos ? "" : line.substr(from);
}

nlohmann::ordered_json Pos(editor::CellPos p) {
    return {p.x, p.y};
}

// Map names are 8-bit texts; JSON wants UTF-8, so each byte is taken as Latin-1.
std::string Utf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string StateJson(const editor::EditorState& s) {
    nlohmann::ordered_json j;
    j["mapName"] = Utf8(s.MapName);
    j["tileSize"] = s.TileSize;
    j["cursor"] = Pos(s.CursorCell);
    j["corner1"] = Pos(s.Corner1);
    j["corner2"] = Pos(s.Corner2);
    j["selecting"] = s.Selecting;
    j["hasSelection"] = s.HasSelection;
    j["painting"] = s.Painting;
    j["current"] = {{"ground", s.CurrentGround},
                    {"builds", s.CurrentBuilds},
                    {"cover", s.CurrentCover},
                    {"sprite", s.CurrentSprite}};
    j["switches"] = {{"ground", s.PaintGround}, {"builds", s.PaintBuilds}, {"cover", s.PaintCover}};
    j["tags"] = {s.TagHT, s.TagLT, s.TagST};
    j["buffer"] = {s.BufferWidth, s.BufferHeight};
    j["modified"] = editor::Modified(s);
    j["undo"] = s.history.undo.size();
    j["redo"] = s.history.redo.size();
    return j.dump();
}

std::string CellsJson(const editor::EditorState& s) {
    std::string out = "[";
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = s.EditCells[size_t(x)][size_t(y)];
            if (out.size() > 1) out += ",";
            out += nlohmann::json({c.Ground, c.Builds, c.Cover, c.Sprite, c.HT, c.LT, c.ST}).dump();
        }
    return out + "]\n";
}

int Coordinate(const std::string& text, const char* what) {
    return Number(text, what, -100000, 100000);
}

struct Session {
    editor::EditorState& s;
    engine::PixelSurface& ground;
    engine::PixelSurface& tiles;
    engine::PixelSurface& sprites;

    void Need(const Words& w, size_t count) {
        if (w.size() != count) throw Failure("expected " + std::to_string(count - 1) + " values");
    }

    // Moves the palette's pointer to slot n of a picture and clicks there.
    void PaletteClick(bool tile, int n) {
        engine::Surface& picture = tile ? static_cast<engine::Surface&>(tiles) : sprites;
        const int perRow = picture.Width() / editor::PaletteSlot;
        const int px = (n % perRow) * editor::PaletteSlot + editor::PaletteSlot / 2;
        const int py = (n / perRow) * editor::PaletteSlot + editor::PaletteSlot / 2;
        if (py >= picture.Height())
            throw Failure("slot " + std::to_string(n) + " lies below the palette's picture");
        if (tile) {
            editor::PaletteTileMove(s, px, py);
            editor::PaletteTileClick(s);
        } else {
            editor::PaletteSpriteMove(s, px, py);
            editor::PaletteSpriteClick(s);
        }
    }

    void Run(const std::string& line) {
        const Words w = Split(line);
        const std::string& cmd = w[0];
        if (cmd == "new") {
            Need(w, 1), editor::New(s);
        } else if (cmd == "open") {
            editor::Open(s, Rest(line, cmd));
        } else if (cmd == "save") {
            editor::Save(s, Rest(line, cmd));
        } else if (cmd == "name") {
            editor::SetMapName(s, Rest(line, cmd));
        } else if (cmd == "point") {
            Need(w, 3);
            const int x = Coordinate(w[1], "X"), y = Coordinate(w[2], "Y"), t = s.TileSize;
            editor::MouseMove(s, (x - 1) * t + t / 2, editor::TopStrip + (y - 1) * t + t / 2);
        } else if (cmd == "pixel") {
            Need(w, 3);
            editor::MouseMove(s, Coordinate(w[1], "PX"), Coordinate(w[2], "PY"));
        } else if (cmd == "down" && w.size() == 2 && (w[1] == "left" || w[1] == "right")) {
            editor::MouseDown(s, w[1] == "left" ? editor::MouseButton::Left
                                                : editor::MouseButton::Right);
        } else if (cmd == "up") {
            Need(w, 1), editor::MouseUp(s);
        } else if (cmd == "hold") {
            bool keys[3] = {};
            const char* names[3] = {"ground", "builds", "cover"};
            for (size_t i = 1; i < w.size(); ++i) {
                size_t k = 0;
                while (k < 3 && w[i] != names[k])
                    ++k;
                if (k == 3) throw Failure("hold takes ground, builds and cover: " + w[i]);
                keys[k] = true;
            }
            editor::KeyChange(s, keys[0], keys[1], keys[2]);
        } else if (cmd == "key") {
            const std::string c = Rest(line, cmd);
            if (c == "quote")
                editor::KeyPress(s, '"');
            else if (c.size() == 1)
                editor::KeyPress(s, c[0]);
            else
                throw Failure("key takes one character (or quote)");
        } else if (cmd == "clear") {
            editor::Clear(s);
        } else if (cmd == "copy") {
            editor::Copy(s);
        } else if (cmd == "paste") {
            editor::Paste(s);
        } else if (cmd == "pasteborder") {
            editor::PasteBorder(s);
        } else if (cmd == "border") {
            editor::Border(s);
        } else if (cmd == "change") {
            editor::Change(s);
        } else if (cmd == "circle") {
            editor::Circle(s);
        } else if (cmd == "erasetags") {
            editor::EraseUnusedTags(s);
        } else if (cmd == "freelt") {
            std::printf("%s\n", editor::FindFirstFreeLT(s).c_str());
        } else if (cmd == "tags") {
            Need(w, 4);
            editor::SetTagValues(s, Number(w[1], "HT", 0, 999), Number(w[2], "LT", 0, 999),
                                 Number(w[3], "ST", 0, 999));
        } else if (cmd == "set") {
            editor::TagSet(s);
        } else if (cmd == "mul") {
            editor::TagMul(s);
        } else if (cmd == "palette" && w.size() == 3 && (w[1] == "tile" || w[1] == "sprite")) {
            PaletteClick(w[1] == "tile", Number(w[2], "N", 0, 100000));
        } else if (cmd == "undo") {
            editor::Undo(s);
        } else if (cmd == "redo") {
            editor::Redo(s);
        } else if (cmd == "chksums" && w.size() >= 2) {
            editor::MakeChecksums(s, Words(w.begin() + 1, w.end()), nullptr);
        } else if (cmd == "passwords") {
            std::printf("%s\n", editor::MakePasswords(s, Rest(line, cmd)).c_str());
        } else if (cmd == "tileattrs") {
            editor::MakeTileAttributes(s, Rest(line, cmd));
        } else if (cmd == "png") {
            core::WritePng(Rest(line, cmd), ground.Width(), ground.Height(), ground.Pixels());
        } else if (cmd == "cells") {
            core::WriteFileAtomic(Rest(line, cmd), CellsJson(s));
        } else if (cmd == "print") {
            std::printf("%s\n", StateJson(s).c_str());
        } else {
            throw Failure("unknown command: " + line);
        }
    }
};

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::string& data = p.Value("--data");
    int width = 0, height = 0;
    ParseSize(p.Value("--surface"), width, height);
    const unsigned long long seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);

    const std::vector<std::string> lines = core::SplitLines(core::ReadFileBytes(args[0]));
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

    Session session{*s, ground, tiles, sprites};
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            session.Run(line.substr(first));
        } catch (const std::exception& e) {
            throw Failure("line " + std::to_string(n + 1) + ": " + e.what());
        }
        std::fflush(stdout);
    }
    return 0;
}

Registrar reg({"edit",
               "the map editor driven by a script: one window event a line",
               {{"SCRIPT", "the script"}},
               {{"--data", "DIR", "the data folder (default: here)"},
                {"--surface", "WxH", "the editing picture's size", "800x580", SizeText()},
                {"--seed", "S", "the seed of the password table", "1", Unsigned()}},
               "quoxtool edit --data build/data newlevel.txt",
               Run});

} // namespace
} // namespace quoxtool
