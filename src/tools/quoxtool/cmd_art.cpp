// quoxtool art SRC_DIR OUT_DIR STAGE_DIR: builds the pictures of a data folder from pixel-art text.
//
// SRC_DIR holds art/*.txt (colours and pictures, see core/pixelart.h), tiles.txt and sprites.txt.
// tiles.txt lists the catalogue in order, one tile a line: "name, disk|archive, attributes,
// picture expression". sprites.txt lists the sprites in number order: "name, picture expression".
// Written: OUT_DIR/graphics.ini, OUT_DIR/tiles/*.t24 (the "disk" tiles), STAGE_DIR/tiles/*.t24
// (the "archive" tiles, to be packed as "tiles\NAME.t24"), OUT_DIR/sprites.ini with
// OUT_DIR/sprites/*.t24, OUT_DIR/default.p24 (every colour the pictures use) and, when absent,
// OUT_DIR/quoxel.ini with the default settings.
#include "tools/quoxtool/command.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/pixelart.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/tilefile.h"
#include "core/tiles.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace quoxtool {
namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string_view s) {
    return core::TrimLeadingSpaces(core::TrimTrailingSpaces(s));
}

// Splits at the first n - 1 commas; the last field keeps any further commas.
std::vector<std::string> Fields(const std::string& line, size_t n) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t comma = line.find(',', start);
        if (comma == std::string::npos) break;
        out.push_back(Trimmed(line.substr(start, comma - start)));
        start = comma + 1;
    }
    out.push_back(Trimmed(line.substr(start)));
    return out;
}

struct ListLine {
    size_t number;
    std::vector<std::string> fields;
};

std::vector<ListLine> ReadList(const std::string& path, size_t fields) {
    std::vector<ListLine> out;
    const auto lines = core::SplitLines(core::ReadFileBytes(path));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trimmed(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        auto f = Fields(line, fields);
        if (f.size() != fields || f[0].empty())
            throw core::IoError(path, "line " + std::to_string(i + 1) + ": expected " +
                                          std::to_string(fields) + " fields separated by \",\"");
        out.push_back({i + 1, std::move(f)});
    }
    return out;
}

// Removes the tile files an earlier run left, so a tile dropped from the list does not linger
// (and get packed).
void ClearTileFiles(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<fs::path> old;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".t24") old.push_back(e.path());
    for (const auto& p : old)
        fs::remove(p, ec);
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

bool SafeFileName(const std::string& name) {
    return name.find_first_of("/\\,: ") == std::string::npos && name != "." && name != "..";
}

core::ArtBook ReadBook(const fs::path& src) {
    core::ArtBook book;
    std::vector<fs::path> artFiles;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(src / "art", ec))
        if (e.path().extension() == ".txt") artFiles.push_back(e.path());
    if (ec) throw core::IoError((src / "art").string(), ec.message());
    std::sort(artFiles.begin(), artFiles.end());
    for (const auto& f : artFiles)
        core::ParseArtText(core::ReadFileBytes(f.string()), f.string(), book);
    return book;
}

using Used = std::set<uint32_t>; // the colours the pictures use

void Note(Used& used, const std::array<uint32_t, 169>& pixels) {
    for (uint32_t p : pixels)
        if (p != core::TransparentColour) used.insert(p);
}

// The tiles of tiles.txt (on disk in out, or staged for the archive) and graphics.ini.
void WriteTiles(const core::ArtBook& book, const fs::path& src, const fs::path& out,
                const fs::path& stage, Used& used) {
    const std::string tileList = (src / "tiles.txt").string();
    std::vector<std::string> catalogue{
        "# Tiles of the game and the map editor: name,file,attributes",
        "# \"@\" files are entries of quoxel.grpa."};
    std::set<std::string> names;
    for (const auto& l : ReadList(tileList, 4)) {
        const std::string& name = l.fields[0];
        const std::string& where = l.fields[1];
        if (!SafeFileName(name) || !names.insert(core::UpCaseStr(name)).second)
            throw core::IoError(tileList, "line " + std::to_string(l.number) +
                                              ": bad or repeated tile name " + name);
        const auto pixels = core::ComposeArt(book, l.fields[3], tileList);
        Note(used, pixels);
        const std::string file = name + ".t24";
        if (where == "disk") {
            core::WriteTile13((out / "tiles" / file).string(), pixels);
            catalogue.push_back(name + ",tiles/" + file + "," + l.fields[2]);
        } else if (where == "archive") {
            core::WriteTile13((stage / "tiles" / file).string(), pixels);
            catalogue.push_back(name + ",@tiles\\" + file + "," + l.fields[2]);
        } else {
            throw core::IoError(tileList, "line " + std::to_string(l.number) +
                                              ": the place must be disk or archive");
        }
        if (catalogue.size() - 2 > size_t(core::MaxTiles))
            throw core::IoError(tileList, "more than 1024 tiles");
    }
    core::WriteFileAtomic((out / "graphics.ini").string(), CrLf(catalogue));
}

void WriteSprites(const core::ArtBook& book, const fs::path& src, const fs::path& out, Used& used) {
    const std::string spriteList = (src / "sprites.txt").string();
    std::vector<std::string> sprites{"# Sprite pictures of the map editor, in sprite number order"};
    for (const auto& l : ReadList(spriteList, 2)) {
        const std::string& name = l.fields[0];
        if (!SafeFileName(name))
            throw core::IoError(spriteList,
                                "line " + std::to_string(l.number) + ": bad name " + name);
        const auto pixels = core::ComposeArt(book, l.fields[1], spriteList);
        Note(used, pixels);
        core::WriteTile13((out / "sprites" / (name + ".t24")).string(), pixels);
        sprites.push_back(name + ",sprites/" + name + ".t24");
    }
    core::WriteFileAtomic((out / "sprites.ini").string(), CrLf(sprites));
}

// The palette lists the used colours in the order the art defines them: related shades stay
// together for the tile painter.
void WritePalette(const core::ArtBook& book, const Used& used, const fs::path& out) {
    auto palette = std::make_unique<core::TilePalette>();
    for (char c : book.ColourOrder) {
        const uint32_t colour = book.Colours.at(c);
        auto* end = palette->Colours.begin() + 1 + palette->Count;
        if (used.count(colour) && std::find(palette->Colours.begin() + 1, end, colour) == end &&
            palette->Count < core::PaletteSize)
            palette->Colours[size_t(++palette->Count)] = colour;
    }
    core::WritePaletteFile((out / "default.p24").string(), *palette);
}

int Run(const Parsed& p) {
    const fs::path src = p.args[0], out = p.args[1], stage = p.args[2];
    const core::ArtBook book = ReadBook(src);
    ClearTileFiles(out / "tiles");
    ClearTileFiles(stage / "tiles");
    ClearTileFiles(out / "sprites");
    Used used;
    WriteTiles(book, src, out, stage, used);
    WriteSprites(book, src, out, used);
    WritePalette(book, used, out);
    // The settings are the player's once the game has run: never overwrite them.
    const fs::path ini = out / "quoxel.ini";
    if (!fs::exists(ini)) core::SaveSettingsFile(ini.string(), core::Settings{});
    return 0;
}

Registrar reg({"art",
               "builds the tiles, sprites and palette of the default data from their sources",
               {{"SRC_DIR", "the data sources (data/)"},
                {"OUT_DIR", "the data folder to fill"},
                {"STAGE_DIR", "where the files that go into the archive are staged"}},
               {},
               "quoxtool art data build/data build/data-stage",
               Run});

} // namespace
} // namespace quoxtool
