// quoxtool buildmap SRC.txt OUT.qmf [--catalogue graphics.ini]: a map from its readable source.
//
// The source is a text of lines:
//   # a comment
//   name NAME                          the map name (at most 20 characters)
//   key C GROUND BUILDS COVER [SPRITE [HT LT ST]]
//                                      what grid character C stands for; "-" is no tile
//   grid                               then 41 rows of 61 characters
//   cell X Y SPRITE HT LT ST           the sprite and tags of one cell (1-based), after the grid
// An ST written "=NAME" is the catalogue number of the tile NAME (for switches and trailers).
// Tile names are looked up in the catalogue the way the game does; an unknown name is an error
// here, since the game would silently draw nothing.
#include "tools/quoxtool/command.h"

#include "core/catalogue.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/sprites.h"
#include "core/text.h"
#include "core/tiles.h"

#include <map>
#include <memory>
#include <sstream>

namespace quoxtool {
namespace {

struct Key {
    uint16_t Ground = 0, Builds = 0, Cover = 0, Sprite = 0, HT = 0, LT = 0, ST = 0;
};

// Names and attributes of the catalogue's tiles, numbered as the game numbers them.
std::unique_ptr<core::TileTable> ReadCatalogueNames(const std::string& path) {
    auto table = std::make_unique<core::TileTable>();
    for (const auto& entry : core::ParseCatalogue(core::ReadFileBytes(path)))
        core::RegisterCachedTile(*table, entry.Name, entry.Attributes);
    return table;
}

class Builder {
  public:
    Builder(std::string source, const core::TileTable& tiles)
        : source_(std::move(source)), tiles_(tiles) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw core::IoError(source_, "line " + std::to_string(line_) + ": " + what);
    }

    uint16_t Tile(const std::string& name) const {
        if (name == "-") return 0;
        const uint16_t t = core::FindTileByName(tiles_, name);
        if (t == 0) Fail("no tile called " + name + " in the catalogue");
        return t;
    }

    uint16_t Number(const std::string& word, bool tileAllowed) const {
        if (tileAllowed && word.size() > 1 && word[0] == '=') return Tile(word.substr(1));
        if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
            word.size() > 5 || std::stol(word) > 65535)
            Fail("not a number: " + word);
        return uint16_t(std::stol(word));
    }

    void Build(const std::string& text, core::CellGrid& cells, std::string& name) {
        const auto lines = core::SplitLines(text);
        std::map<char, Key> keys;
        int gridRow = -1; // rows read so far while inside the grid
        bool gridDone = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            line_ = i + 1;
            const std::string l = core::TrimTrailingSpaces(lines[i]);
            if (gridRow >= 0) {
                GridRow(l, keys, cells, ++gridRow);
                if (gridRow == core::FieldRows) gridRow = -1, gridDone = true;
                continue;
            }
            if (l.empty() || l[0] == '#') continue;
            std::istringstream in(l);
            std::string word;
            in >> word;
            std::vector<std::string> w;
            for (std::string s; in >> s;)
                w.push_back(s);
            if (word == "name") {
                name = core::TrimLeadingSpaces(l.substr(4));
                if (name.empty() || name.size() > core::MapNameLength)
                    Fail("a name of 1 to 20 characters");
            } else if (word == "key") {
                KeyLine(w, keys);
            } else if (word == "grid") {
                if (gridDone) Fail("one grid only");
                gridRow = 0;
            } else if (word == "cell") {
                if (!gridDone) Fail("cell lines come after the grid");
                CellLine(w, cells);
            } else {
                Fail("unknown line");
            }
        }
        if (!gridDone) Fail("the grid needs 41 rows");
        if (name.empty()) Fail("the map has no name line");
    }

  private:
    // One row of the grid: each character's key gives its cell.
    void GridRow(const std::string& l, const std::map<char, Key>& keys, core::CellGrid& cells,
                 int row) const {
        if (int(l.size()) != core::FieldColumns) Fail("a grid row has 61 characters");
        for (int x = 1; x <= core::FieldColumns; ++x) {
            const auto k = keys.find(l[size_t(x - 1)]);
            if (k == keys.end()) Fail(std::string("no key for ") + l[size_t(x - 1)]);
            core::TCell& c = cells[size_t(x)][size_t(row)];
            const Key& v = k->second;
            c.Ground = v.Ground, c.Builds = v.Builds, c.Cover = v.Cover;
            c.Sprite = v.Sprite, c.HT = v.HT, c.LT = v.LT, c.ST = v.ST;
        }
    }

    void KeyLine(const std::vector<std::string>& w, std::map<char, Key>& keys) const {
        if (w.size() != 4 && w.size() != 5 && w.size() != 8)
            Fail("key C GROUND BUILDS COVER [SPRITE [HT LT ST]]");
        if (w[0].size() != 1 || keys.count(w[0][0])) Fail("a key is one new character");
        Key k{Tile(w[1]), Tile(w[2]), Tile(w[3])};
        if (w.size() >= 5) k.Sprite = Sprite(w[4]);
        if (w.size() == 8)
            k.HT = Number(w[5], false), k.LT = Number(w[6], false), k.ST = Number(w[7], true);
        keys[w[0][0]] = k;
    }

    void CellLine(const std::vector<std::string>& w, core::CellGrid& cells) const {
        if (w.size() != 6) Fail("cell X Y SPRITE HT LT ST");
        const int x = Number(w[0], false), y = Number(w[1], false);
        if (!core::InField(x, y)) Fail("cell outside the field");
        core::TCell& c = cells[size_t(x)][size_t(y)];
        c.Sprite = Sprite(w[2]);
        c.HT = Number(w[3], false), c.LT = Number(w[4], false), c.ST = Number(w[5], true);
    }

    uint16_t Sprite(const std::string& word) const {
        const uint16_t s = Number(word, false);
        if (s > core::sprites::MaxStored)
            Fail("sprites are 0 to " + std::to_string(core::sprites::MaxStored));
        return s;
    }

    std::string source_;
    const core::TileTable& tiles_;
    size_t line_ = 0;
};

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::string& catalogue = p.Value("--catalogue");
    const auto tiles = ReadCatalogueNames(catalogue);
    auto cells = std::make_unique<core::CellGrid>();
    std::string name;
    Builder(args[0], *tiles).Build(core::ReadFileBytes(args[0]), *cells, name);
    core::WriteMapFile(args[1], *cells, *tiles, name);
    return 0;
}

Registrar
    reg({"buildmap",
         "builds a map from a 61 x 41 character grid and its legend",
         {{"SRC.txt", "the grid and legend"}, {"OUT.qmf", "the map to write"}},
         {{"--catalogue", "FILE", "the catalogue that names the tiles", "graphics.ini"}},
         "quoxtool buildmap data/maps/level01.txt level01.qmf --catalogue build/data/graphics.ini",
         Run});

} // namespace
} // namespace quoxtool
