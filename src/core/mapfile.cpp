/*
 * Reads a map's text into a cell grid, checks the layout of such text, and turns a grid back into
 * text. The reader goes line by line through named sections: the reindex table ties local indices
 * to tile numbers, and cells and sprites are decoded through it, so it has to come first. Repeats
 * refer to the cell or column line before them, a state that reader and writer must carry in the
 * same way. The reader passes over much that it cannot use, while the layout check reports the
 * first fault it meets. Reading a whole file runs that check before the grid is touched.
 */
#include "core/mapfile.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/sprites.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace core {

namespace {

// Three decimal digits per layer: local indices 0..999.
constexpr int LocalIndices = 1000;
using Reindex = std::array<uint16_t, LocalIndices>;

std::string Trimmed(std::string_view s) {
    return TrimLeadingSpaces(TrimTrailingSpaces(s));
}

// Only the line is put into capitals, so the keyword must be given in capitals.
bool IsKeyword(std::string_view trimmedLine, std::string_view keyword) {
    return UpCaseStr(trimmedLine) == keyword;
}

// Name lookups as FindTileByName does them (trimmed, capitals, the last tile wins), indexed
// once per read: a busy map looks up hundreds of names in a catalogue of hundreds of tiles.
class TileNames {
  public:
    // Keeps a reference, so the table must outlive this object. The index is not built until the
    // first Find.
    explicit TileNames(const TileTable& tiles) : tiles_(tiles) {}
    uint16_t Find(std::string_view name) {
        // An empty index beside a table with tiles means it is not built yet. Later changes to the
        // table's names are not seen.
        if (index_.empty() && tiles_.TileCount > 0)
            for (uint16_t t = 1; t <= tiles_.TileCount; ++t)
                index_[Key(tiles_.Tiles[t].Name)] = t;
        const auto it = index_.find(Key(name));
        // An unknown name gives 0, the same as "no tile".
        return it == index_.end() ? 0 : it->second;
    }

  private:
    static std::string Key(std::string_view name) { return UpCaseStr(Trimmed(name)); }
    const TileTable& tiles_;
    std::unordered_map<std::string, uint16_t> index_;
};

// Indices the reindex table never listed give 0 as well, because the table starts zeroed. The
// range test matters for "{index}" tags, whose number is not limited to three digits when read.
uint16_t LocalTile(const Reindex& reindex, int32_t local) {
    return local >= 0 && local < LocalIndices ? reindex[size_t(local)] : 0;
}

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "index,name". Lines of any other form (no comma, an index that is not plain decimal or is
// beyond 999) are skipped rather than guessed at: a wrong guess would repaint a whole map.
void ReadReindexLine(std::string_view line, TileNames& tiles, Reindex& reindex) {
    // Only the first comma separates, so a name may hold commas itself: "12,Grass,Wet" gives index
    // 12 and the name "Grass,Wet". A later line with the same index replaces the earlier one.
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    const std::string index = Trimmed(line.substr(0, comma));
    // At most three digits keeps the index within 0..999, so the write below stays inside the
    // array. "0012" is therefore skipped too.
    if (!AllDigits(index) || index.size() > 3) return;
    const std::string name = Trimmed(line.substr(comma + 1));
    // "---" is the writer's mark for "no tile", even if a catalogue tile is called that.
    reindex[size_t(TextToInt(index))] = name == "---" ? 0 : tiles.Find(name);
}

// The count after a repeat letter: absent means 1.
int32_t RepeatCount(std::string_view rest) {
    return rest.empty() ? 1 : TextToInt(rest);
}

// Tile numbers of one cell text: Ground, Builds, Cover.
using Layers = std::array<uint16_t, 3>;

// Cuts nine digits into three local indices and maps each through the table. "00701" is filled up
// to "007010000", giving indices 7, 10 and 0 for Ground, Builds and Cover. Characters after the
// ninth are ignored.
Layers DecodeCell(std::string_view token, const Reindex& reindex) {
    char digits[9];
    const size_t n = std::min<size_t>(token.size(), 9);
    std::copy_n(token.begin(), n, digits);
    std::fill(digits + n, digits + 9, '0'); // the writer dropped trailing zeros
    Layers layers{};
    for (size_t i = 0; i < 3; ++i)
        layers[i] = LocalTile(reindex, TextToInt(std::string_view(digits + 3 * i, 3)));
    return layers;
}

// Lives across the lines of one MAP_DATA section and is reset when a section starts. previousCell
// is not reset between columns, so a column may begin with a repeat of the last cell of the column
// before.
struct MapDataState {
    Layers previousCell{};    // "000000000" until the first cell text
    std::string previousLine; // the last column line, replayed by line repeats
    int x = 0;                // the last column filled
};

void FillCell(const Layers& layers, CellGrid& cells, int x, int y) {
    // x keeps counting when the text holds too many column lines; their cells are dropped here.
    if (!InField(x, y)) return;
    TCell& c = cells[size_t(x)][size_t(y)];
    c.Ground = layers[0];
    c.Builds = layers[1];
    c.Cover = layers[2];
}

// Fills one column downwards from row 1. Rows the line does not reach keep what the grid held
// before.
void ReadColumn(std::string_view line, const Reindex& reindex, CellGrid& cells, MapDataState& st) {
    const int x = ++st.x;
    int y = 0;
    size_t pos = 0;
    while (pos < line.size() && y < FieldRows) {
        size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view token = line.substr(pos, end - pos);
        pos = end + 1;
        // Doubled spaces give empty tokens, which must not use up a row.
        if (token.empty()) continue;
        if (token[0] == 'R' || token[0] == 'r') {
            // Counts beyond the column end are cut: nothing past row 41 can be written.
            const int32_t count = std::min(RepeatCount(token.substr(1)), int32_t(FieldRows - y));
            for (int32_t i = 0; i < count; ++i)
                FillCell(st.previousCell, cells, x, ++y);
        } else {
            // Only a cell text changes previousCell; a repeat leaves it as it is, so several
            // repeats in a row all mean the same cell.
            st.previousCell = DecodeCell(token, reindex);
            FillCell(st.previousCell, cells, x, ++y);
        }
    }
}

void ReadMapDataLine(std::string_view line, MapReader variant, const Reindex& reindex,
                     CellGrid& cells, MapDataState& st) {
    // The game's reader takes an "L" anywhere in the line as a repeat and looks for the capital
    // only, which is why the caller passes it the line in capitals. The editor's reader looks at
    // the first letter alone, which needs a line that is not empty; the caller skips empty ones.
    const bool isRepeat = variant == MapReader::Game ? line.find('L') != std::string_view::npos
                                                     : (line[0] == 'L' || line[0] == 'l');
    if (!isRepeat) {
        st.previousLine = std::string(line);
        ReadColumn(line, reindex, cells, st);
        return;
    }
    const size_t at = variant == MapReader::Game ? line.find('L') : 0;
    int32_t count = RepeatCount(line.substr(at + 1));
    // Columns beyond 61 are never written, so a huge count stops at the field's edge.
    count = std::min(count, int32_t(FieldColumns - st.x));
    // A repeat replays the text, not the finished cells, so a line that starts with "R" takes the
    // cell current at that moment. With "R2 005 R38" the first two rows first copy the cell before
    // the line; on replay they are "005" too. Before any column line the text is empty, and
    // replaying it moves on a column without filling it.
    const std::string replay = st.previousLine;
    for (int32_t i = 0; i < count; ++i)
        ReadColumn(replay, reindex, cells, st);
}

// One of the three tag numbers of a sprite entry, starting at pos: five characters, or a tile
// reference "{index}" / "{:name}".
uint16_t ReadTag(std::string_view entry, size_t& pos, TileNames& tiles, const Reindex& reindex) {
    // Each call leaves pos behind the tag it read, so three calls in a row read the three tags.
    // Tags missing at the end of the entry read as 0.
    if (pos >= entry.size()) return 0;
    if (entry[pos] != '{') {
        const std::string_view digits = entry.substr(pos, 5);
        pos += digits.size();
        return uint16_t(TextToInt(digits));
    }
    size_t close = entry.find('}', pos);
    // An unclosed reference runs to the end of the entry. pos then lies beyond the entry, and the
    // test at the top makes the next tag 0.
    if (close == std::string_view::npos) close = entry.size();
    const std::string_view inner = entry.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    // A name is looked up in the catalogue, a bare number in this map's reindex table: "{:Door}"
    // finds the tile called Door, "{12}" whatever index 12 stands for.
    if (!inner.empty() && inner[0] == ':') return tiles.Find(inner.substr(1));
    return LocalTile(reindex, TextToInt(inner));
}

void ReadSpriteEntry(std::string_view entry, TileNames& tiles, const Reindex& reindex,
                     CellGrid& cells) {
    if (entry.size() < 3) return;
    // Column, row and sprite are one character each, 32 above their value: "!" (33) is 1. The cast
    // to uint8_t is needed where char is signed, as sprites from 96 up give characters above 127.
    const int x = int(uint8_t(entry[0])) - 32;
    const int y = int(uint8_t(entry[1])) - 32;
    const int sprite = int(uint8_t(entry[2])) - 32;
    // Tested before the grid is touched, so a refused entry changes no cell.
    if (!InField(x, y) || sprite <= sprites::Plain || sprite > sprites::MaxStored) return;
    size_t pos = 3;
    TCell& c = cells[size_t(x)][size_t(y)];
    c.Sprite = uint16_t(sprite);
    // The order of these three calls is the order of the tags in the text.
    c.HT = ReadTag(entry, pos, tiles, reindex);
    c.LT = ReadTag(entry, pos, tiles, reindex);
    c.ST = ReadTag(entry, pos, tiles, reindex);
}

void ReadSpriteLine(std::string_view line, TileNames& tiles, const Reindex& reindex,
                    CellGrid& cells) {
    size_t pos = 0;
    while (pos < line.size()) {
        size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) ReadSpriteEntry(line.substr(pos, end - pos), tiles, reindex, cells);
        pos = end + 1;
    }
}

enum class Section { None, Reindex, MapData, Sprites };

} // namespace

// Writes only what the text covers: the caller supplies a grid in a known state, and cells the
// text does not reach keep their contents. Sections are recognised by keyword wherever they stand,
// so an index used before its table line has been read decodes to 0.
void ReadMapText(std::string_view bytes, const TileTable& tiles, CellGrid& cells,
                 std::string& mapName, MapReader variant) {
    const bool game = variant == MapReader::Game;
    const std::vector<std::string> lines = SplitLines(bytes);
    Reindex reindex{};
    TileNames names(tiles);
    MapDataState mapData;
    Section section = Section::None;

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string trimmed = Trimmed(lines[i]);
        if (section == Section::None) {
            // The game's variant drops the name at every line outside a section, so a name lasts
            // only if no such line follows it. The editor's variant keeps the caller's name until
            // a MAP_NAME is found.
            if (game) mapName.clear();
            const std::string key = UpCaseStr(trimmed);
            if (key == "REINDEX_TABLE") {
                section = Section::Reindex;
            } else if (key == "MAP_DATA") {
                section = Section::MapData;
                // The reindex table cannot change inside this section: decode "000000000" now.
                mapData = MapDataState{};
                // Index 0 is an ordinary table entry, not necessarily "no tile". If the table
                // gives it to a tile, a first column "R41" fills all three layers of its 41 cells
                // with that tile.
                mapData.previousCell = DecodeCell("0", reindex);
            } else if (key == "SPRITE_DATA") {
                section = Section::Sprites;
                // The section lists only cells with a sprite, so all others must be set to Plain
                // first. Their HT, LT and ST are left alone.
                for (int x = 1; x <= FieldColumns; ++x)
                    for (int y = 1; y <= FieldRows; ++y)
                        cells[size_t(x)][size_t(y)].Sprite = sprites::Plain;
            } else if (key == "MAP_NAME") {
                // A name line missing at the end of the file reads as an empty name.
                const std::string name = i + 1 < lines.size() ? lines[++i] : std::string();
                // The name comes from the raw line, so spaces around it are kept. Its line has
                // been consumed, so a name that looks like a keyword opens no section.
                mapName = name.substr(0, MapNameLength);
            }
            continue;
        }
        switch (section) {
        case Section::Reindex:
            // Inside a section only its own end keyword counts; other keywords are taken as data
            // until then.
            if (IsKeyword(trimmed, "REINDEX_TABLE_END"))
                section = Section::None;
            else if (!trimmed.empty() && trimmed[0] != '#')
                ReadReindexLine(trimmed, names, reindex);
            break;
        case Section::MapData:
            if (IsKeyword(trimmed, "MAP_DATA_END"))
                section = Section::None;
            else if (!trimmed.empty() && trimmed[0] != '#')
                ReadMapDataLine(game ? UpCaseStr(trimmed) : trimmed, variant, reindex, cells,
                                mapData);
            break;
        case Section::Sprites:
            // Lines starting with "#" are not comments in this section: "#" is 35, the character
            // for column 3.
            if (IsKeyword(trimmed, "SPRITE_DATA_END"))
                section = Section::None;
            else
                ReadSpriteLine(game ? std::string_view(trimmed) : std::string_view(lines[i]), names,
                               reindex, cells);
            break;
        case Section::None:
            break;
        }
    }
}

// Does not check the layout, so a damaged file may fill only part of the grid; ReadWholeMapFile
// refuses such a file.
void ReadMapFile(const std::string& path, const TileTable& tiles, CellGrid& cells,
                 std::string& mapName, MapReader variant) {
    ReadMapText(ReadFileBytes(path), tiles, cells, mapName, variant);
}

namespace {

// A repeat count after "R" or "L": none means 1; otherwise plain decimal of at least 1.
bool GoodCount(std::string_view rest, int32_t& count) {
    if (rest.empty()) {
        count = 1;
        return true;
    }
    // Five digits at most, so the number and the sums made with it stay well inside int32_t.
    if (!AllDigits(rest) || rest.size() > 5) return false;
    count = TextToInt(rest);
    // "R0" is refused here, while the reader would take it as no cells at all. count is meaningful
    // only when the result is true.
    return count >= 1;
}

// Cells a column line fills, or -1 for a token that is neither a cell text nor a repeat.
int ColumnCells(std::string_view line) {
    int cells = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view token = line.substr(pos, end - pos);
        pos = end + 1;
        if (token.empty()) continue;
        int32_t count = 1;
        if (token[0] == 'R' || token[0] == 'r') {
            if (!GoodCount(token.substr(1), count)) return -1;
        } else if (!AllDigits(token) || token.size() > 9) {
            return -1;
        }
        // "005 R40" adds 1 and 40 and gives the full 41.
        cells += count;
        if (cells > FieldRows) return cells; // enough to tell it is too many
    }
    return cells;
}

// One tag of a sprite entry: five digits, "{index}" or "{:name}".
bool GoodTag(std::string_view entry, size_t& pos) {
    if (pos >= entry.size()) return false;
    if (entry[pos] != '{') {
        // Stricter than ReadTag, which accepts a short last tag. The length test is needed because
        // substr cuts at the end of the entry and could return fewer than five digits.
        if (!AllDigits(entry.substr(pos, 5)) || entry.size() - pos < 5) return false;
        pos += 5;
        return true;
    }
    const size_t close = entry.find('}', pos);
    if (close == std::string_view::npos) return false;
    const std::string_view inner = entry.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    // "{:}" is what the writer makes of a tile it has no name for.
    if (!inner.empty() && inner[0] == ':') return true;
    // At most three digits, the range of the reindex table. Whether the table lists the index is
    // not checked.
    return AllDigits(inner) && inner.size() <= 3;
}

// Uses the same offsets and limits as ReadSpriteEntry; the two must change together.
bool GoodSpriteEntry(std::string_view entry) {
    if (entry.size() < 3) return false;
    const int x = int(uint8_t(entry[0])) - 32, y = int(uint8_t(entry[1])) - 32,
              sprite = int(uint8_t(entry[2])) - 32;
    if (!InField(x, y) || sprite <= sprites::Plain || sprite > sprites::MaxStored) return false;
    size_t pos = 3;
    for (int tag = 0; tag < 3; ++tag)
        if (!GoodTag(entry, pos)) return false;
    // Characters left over after the third tag make the entry bad; the reader would ignore them.
    return pos == entry.size();
}

// The sprite entry of a line that is not well formed, 1-based; 0 when all are.
int BadSpriteEntry(std::string_view line) {
    int n = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) {
            ++n;
            if (!GoodSpriteEntry(line.substr(pos, end - pos))) return n;
        }
        pos = end + 1;
    }
    return 0;
}

} // namespace

// Walks the lines through fixed stages and returns the first fault, or an empty string for a
// complete layout. Stricter than ReadMapText: each section must appear once, in the writer's
// order.
std::string MapLayoutFault(std::string_view bytes) {
    if (bytes.empty()) return "is empty";
    // An archive's first record: the name's length, then its name "GRPA...".
    if (bytes.size() > 4 && bytes.substr(1, 4) == "GRPA") return "is a GRPA archive, not a map";
    // The order matters: a keyword moves on by adding 1 to the stage, so each "Before" value must
    // stand directly ahead of its section.
    enum class Stage {
        BeforeReindex,
        Reindex,
        BeforeMapData,
        MapData,
        BeforeSprites,
        Sprites,
        BeforeName,
        NameLine,
        AfterName
    };
    const std::vector<std::string> lines = SplitLines(bytes);
    // The writer ends every line, the last one too: a last line without its end was cut off.
    const bool cut = bytes.back() != '\n';
    Stage stage = Stage::BeforeReindex;
    int columns = 0;
    bool haveColumn = false;

    auto endsInside = [&]() -> std::string {
        switch (stage) {
        case Stage::BeforeReindex:
            return "ends before REINDEX_TABLE";
        case Stage::Reindex:
            return "ends inside REINDEX_TABLE";
        case Stage::BeforeMapData:
            return "ends before MAP_DATA";
        case Stage::MapData:
            // Names the column being read when the text stopped. Once all 61 are there, the sum
            // would be 62, so it is held at 61.
            return "ends inside MAP_DATA at column " +
                   IntToText(std::min(columns + 1, int(FieldColumns)));
        case Stage::BeforeSprites:
            return "ends before SPRITE_DATA";
        case Stage::Sprites:
            return "ends inside SPRITE_DATA";
        case Stage::BeforeName:
            return "ends before MAP_NAME";
        case Stage::NameLine:
            return "ends inside MAP_NAME";
        case Stage::AfterName:
            break; // told where the line is, below
        }
        return {};
    };
    // Between sections only empty and comment lines, and the next section's keyword.
    auto between = [](const std::string& trimmed, const char* keyword) {
        // 0 means skip the line, 1 means the keyword is found, -1 means anything else.
        if (trimmed.empty() || trimmed[0] == '#') return 0;
        return IsKeyword(trimmed, keyword) ? 1 : -1;
    };

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string at = "line " + IntToText(int32_t(i + 1)) + ": ";
        // Comes before the line is parsed, so half a line is reported as a cut file and not as a
        // malformed entry. Even a complete keyword counts as cut when its line end is missing.
        if (cut && i + 1 == lines.size())
            return stage == Stage::AfterName ? at + "text after the map name" : endsInside();
        const std::string trimmed = Trimmed(lines[i]);
        switch (stage) {
        case Stage::BeforeReindex:
        case Stage::BeforeMapData:
        case Stage::BeforeSprites: {
            const char* keyword = stage == Stage::BeforeReindex   ? "REINDEX_TABLE"
                                  : stage == Stage::BeforeMapData ? "MAP_DATA"
                                                                  : "SPRITE_DATA";
            const int k = between(trimmed, keyword);
            if (k < 0) return at + keyword + " expected";
            if (k > 0) stage = Stage(int(stage) + 1);
            break;
        }
        case Stage::BeforeName: {
            const int k = between(trimmed, "MAP_NAME");
            if (k < 0) return at + "MAP_NAME expected";
            if (k > 0) stage = Stage::NameLine;
            break;
        }
        case Stage::Reindex: {
            if (IsKeyword(trimmed, "REINDEX_TABLE_END")) {
                stage = Stage::BeforeMapData;
                break;
            }
            if (trimmed.empty() || trimmed[0] == '#') break;
            const size_t comma = trimmed.find(',');
            const std::string index =
                Trimmed(std::string_view(trimmed).substr(0, std::min(comma, trimmed.size())));
            // The name is not tested, as no tile table is at hand here; on reading, an unknown
            // name becomes tile 0.
            if (comma == std::string::npos || !AllDigits(index) || index.size() > 3)
                return at + "a reindex line is INDEX,NAME";
            break;
        }
        case Stage::MapData: {
            if (IsKeyword(trimmed, "MAP_DATA_END")) {
                // Too many columns are refused as they come, too few only here, so a map that
                // passes has exactly 61.
                if (columns != FieldColumns)
                    return at + "MAP_DATA_END after column " + IntToText(columns) +
                           "; a map has 61";
                stage = Stage::BeforeSprites;
                break;
            }
            if (trimmed.empty() || trimmed[0] == '#') break;
            int32_t count = 1;
            if (trimmed[0] == 'L' || trimmed[0] == 'l') {
                if (!GoodCount(std::string_view(trimmed).substr(1), count))
                    return at + "a line repeat is L and a count of at least 1";
                // There is no line to replay yet, and the reader would pass over columns without
                // filling them.
                if (!haveColumn) return at + "a line repeat before any column";
            } else {
                const int cells = ColumnCells(trimmed);
                if (cells < 0)
                    return at + "column " + IntToText(columns + 1) +
                           " holds a token that is neither a cell nor a repeat";
                // ColumnCells stops counting once it is past 41, so the exact surplus is unknown
                // and the message says "42 or more".
                if (cells != FieldRows)
                    return at + "column " + IntToText(columns + 1) + " has " +
                           IntToText(cells > FieldRows ? FieldRows + 1 : cells) +
                           (cells > FieldRows ? " or more" : "") + " cells; a column has 41";
                haveColumn = true;
            }
            // Covers plain columns and repeats alike: after 60 columns, "L2" would make 62 and is
            // refused.
            if (columns + count > FieldColumns)
                return at + "column " + IntToText(FieldColumns + 1) + " is beyond the field's 61";
            columns += count;
            break;
        }
        case Stage::Sprites: {
            if (IsKeyword(trimmed, "SPRITE_DATA_END")) {
                stage = Stage::BeforeName;
                break;
            }
            if (const int bad = BadSpriteEntry(lines[i]))
                return at + "sprite entry " + IntToText(bad) +
                       " is not column, row, sprite 1..128 and three tags";
            break;
        }
        // Any line is accepted as a name, an empty one too.
        case Stage::NameLine:
            stage = Stage::AfterName;
            break;
        case Stage::AfterName:
            if (!trimmed.empty()) return at + "text after the map name";
            break;
        }
    }
    // A file that ends after SPRITE_DATA_END without a MAP_NAME also passes; ReadWholeMapFile then
    // leaves the caller's name unchanged.
    if (stage == Stage::BeforeName || stage == Stage::AfterName) return {};
    return endsInside();
}

void ReadWholeMapFile(const std::string& path, const TileTable& tiles, CellGrid& cells,
                      std::string& mapName) {
    const std::string bytes = ReadFileBytes(path);
    const std::string fault = MapLayoutFault(bytes);
    // Thrown before ReadMapText runs, so the caller's grid and name are still untouched.
    if (!fault.empty()) throw IoError(path, fault);
    ReadMapText(bytes, tiles, cells, mapName, MapReader::Editor);
}

namespace {

// The cell text: three 3-digit local indices with the trailing zeros dropped; "0" for none.
std::string_view CellText(const std::array<int, 3>& locals, char (&buffer)[9]) {
    // The reverse of DecodeCell. Indices 12, 0 and 0 make "012000000", shortened to "012". Each
    // index must lie within 0..999, which MapText makes sure of. The result points into the
    // caller's buffer and is valid only as long as that is.
    for (size_t i = 0; i < 3; ++i) {
        buffer[3 * i] = char('0' + locals[i] / 100);
        buffer[3 * i + 1] = char('0' + locals[i] / 10 % 10);
        buffer[3 * i + 2] = char('0' + locals[i] % 10);
    }
    size_t length = 9;
    while (length > 1 && buffer[length - 1] == '0')
        --length;
    return std::string_view(buffer, length);
}

std::string CountSuffix(char letter, int count) {
    return count == 1 ? std::string(1, letter) : letter + IntToText(count);
}

} // namespace

// Works in two passes: the first finds which tiles the layers use and numbers them, the second
// writes the cells with those numbers.
std::string MapText(const CellGrid& cells, const TileTable& tiles, std::string_view mapName) {
    const int tileCount = tiles.TileCount;
    // A number beyond the catalogue is written as tile 0, which also keeps it a valid position in
    // the two tables below.
    auto layerTile = [&](uint16_t v) { return v > tileCount ? 0 : int(v); };

    std::vector<bool> used(size_t(tileCount) + 1, false);
    for (int x = 1; x <= FieldColumns; ++x)
        for (int y = 1; y <= FieldRows; ++y) {
            const TCell& c = cells[size_t(x)][size_t(y)];
            used[size_t(layerTile(c.Ground))] = true;
            used[size_t(layerTile(c.Builds))] = true;
            used[size_t(layerTile(c.Cover))] = true;
        }
    // Numbers are given in rising tile order: if tiles 0, 4 and 9 are used they get 0, 1 and 2. If
    // no layer holds tile 0, the lowest tile used gets index 0.
    std::vector<int> local(size_t(tileCount) + 1, -1);
    int next = 0;
    for (int t = 0; t <= tileCount; ++t)
        if (used[size_t(t)]) local[size_t(t)] = next++;
    if (next > LocalIndices)
        throw MapTooLarge("the map uses " + IntToText(next) +
                          " different tiles; a map file holds at most 1000");

    std::string out;
    out.reserve(16384);
    auto line = [&out](std::string_view s) {
        out.append(s);
        out.append("\r\n");
    };
    line("# quoxel map file");
    line("REINDEX_TABLE");
    for (int t = 0; t <= tileCount; ++t)
        if (used[size_t(t)])
            line(IntToText(local[size_t(t)]) + "," +
                 (t == 0 ? "---" : tiles.Tiles[size_t(t)].Name));
    line("REINDEX_TABLE_END");

    line("MAP_DATA");
    // An empty previousCell matches no cell text, so the first cell is always written out. It is
    // kept from column to column, as the reader does.
    std::string previousCell, previousLine;
    int cellRun = 0, lineRun = 0;
    for (int x = 1; x <= FieldColumns; ++x) {
        std::string column;
        for (int y = 1; y <= FieldRows; ++y) {
            const TCell& c = cells[size_t(x)][size_t(y)];
            char buffer[9];
            const std::string_view text =
                CellText({local[size_t(layerTile(c.Ground))], local[size_t(layerTile(c.Builds))],
                          local[size_t(layerTile(c.Cover))]},
                         buffer);
            if (text == previousCell) {
                ++cellRun;
            } else {
                if (cellRun > 0) column += CountSuffix('R', cellRun) + " ";
                cellRun = 0;
                column += text;
                column += ' ';
                previousCell = text;
            }
            // A run ends with its column, but the next column may open with a new one. A field of
            // equal cells with index 0 becomes "0 R40", "R41" and "L59", which is 1 + 1 + 59 = 61
            // columns.
            if (y == FieldRows && cellRun > 0) {
                column += CountSuffix('R', cellRun);
                cellRun = 0;
            }
        }
        // Comparing texts is enough because the reader replays the text too, with the same
        // previous cell as here.
        if (column == previousLine) {
            ++lineRun;
        } else {
            if (lineRun > 0) line(CountSuffix('L', lineRun));
            lineRun = 0;
            line(column);
            previousLine = column;
        }
        // No differing column follows the last one, so a run still open is written now.
        if (x == FieldColumns && lineRun > 0) line(CountSuffix('L', lineRun));
    }
    line("MAP_DATA_END");

    line("SPRITE_DATA");
    for (int x = 1; x <= FieldColumns; ++x) {
        std::string entries;
        for (int y = 1; y <= FieldRows; ++y) {
            const TCell& c = cells[size_t(x)][size_t(y)];
            // Plain cells need no entry, since the reader sets every cell to Plain at the start of
            // the section; higher sprites would be refused by it.
            if (c.Sprite == sprites::Plain || c.Sprite > sprites::MaxStored) continue;
            entries += char(x + 32);
            entries += char(y + 32);
            entries += char(c.Sprite + 32);
            // Padding to five digits lets the tags stand side by side without a separator, as
            // ReadTag takes five characters at a time.
            entries += PaddedLeft(IntToText(c.HT), '0', 5);
            entries += PaddedLeft(IntToText(c.LT), '0', 5);
            const bool tileRef = sprites::StIsTile(c.Sprite, c.HT, c.ST);
            // A tile on no layer has no local index: name it; an unloaded one has no name.
            const std::string& refName = c.ST <= tileCount ? tiles.Tiles[c.ST].Name : std::string();
            // A tile in the reindex table is written by its local index, so it is found by name
            // again even if the catalogue numbers its tiles differently. Tile 9 with local index 2
            // becomes "{2}".
            if (tileRef && c.ST <= tileCount && used[c.ST]) {
                entries.append("{").append(IntToText(local[c.ST])).append("}");
            } else if (tileRef && refName.find_first_of(" }") == std::string::npos) {
                entries += "{:" + refName + "}";
            } else {
                // A name holding a space or "}" would split the entry and could plant a stray
                // sprite elsewhere; the plain number at least keeps the tile of this catalogue.
                entries += PaddedLeft(IntToText(c.ST), '0', 5);
            }
            entries += ' ';
        }
        // Columns without sprites get no line; each entry carries its own column, so the reader
        // does not count these lines.
        if (!entries.empty()) line(entries);
    }
    line("SPRITE_DATA_END");

    line("MAP_NAME");
    // Written in full; the reader keeps only the first MapNameLength characters.
    line(mapName);
    return out;
}

void WriteMapFile(const std::string& path, const CellGrid& cells, const TileTable& tiles,
                  std::string_view mapName) {
    const std::string text = MapText(cells, tiles, mapName); // may throw before a file exists
    AtomicFile file(path);
    file.Write(text);
    file.Commit();
}

} // namespace core
