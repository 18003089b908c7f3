/*
 * Turns map text into field cells and back. Reading walks the lines with one section state: a
 * table of names gives local indices their tile numbers, column lines are decoded through that
 * table, and sprite entries are placed by their own coordinates. The table has to come before the
 * data that uses it, because a local index is resolved the moment its line is read. Column data is
 * relative, since a repeat refers to the last cell text or column line, so lines cannot be
 * reordered or decoded alone. Writing first collects and numbers the tiles in use, then emits the
 * sections in the order reading needs.
 */
#include "core/mapfile.h"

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

// The keyword must be passed in capitals, since only the line is converted.
bool IsKeyword(std::string_view trimmedLine, std::string_view keyword) {
    return UpCaseStr(trimmedLine) == keyword;
}

// Name lookups as FindTileByName does them (trimmed, capitals, the last tile wins), indexed
// once per read: a busy map looks up hundreds of names in a catalogue of hundreds of tiles.
class TileNames {
  public:
    explicit TileNames(const TileTable& tiles) : tiles_(tiles) {}
    // Gives 0 for a name no tile has. The index is filled at the first call, in ascending tile
    // order, so that a later tile overwrites an earlier one of the same name. The table must
    // therefore stay unchanged between lookups.
    uint16_t Find(std::string_view name) {
        if (index_.empty() && tiles_.TileCount > 0)
            for (uint16_t t = 1; t <= tiles_.TileCount; ++t)
                index_[Key(tiles_.Tiles[t].Name)] = t;
        const auto it = index_.find(Key(name));
        return it == index_.end() ? 0 : it->second;
    }

  private:
    static std::string Key(std::string_view name) { return UpCaseStr(Trimmed(name)); }
    const TileTable& tiles_;
    std::unordered_map<std::string, uint16_t> index_;
};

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
    // Only the first comma separates, so a name may hold commas: "7,wall,left" names the tile
    // "wall,left".
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    const std::string index = Trimmed(line.substr(0, comma));
    // At most three digits keep the array access below in range. The length counts, not the value:
    // "007" sets index 7, while "0007" is skipped.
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

// A short token is padded on the right: "01" becomes "010000000", so Ground is local 10 and the
// other two layers are local 0. Local 0 goes through the table like the rest and need not be tile
// 0. Characters after the ninth are ignored.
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

// Holds for one MAP_DATA section and is reset where the section starts. The column number also
// counts lines beyond the field's edge.
struct MapDataState {
    Layers previousCell{};    // "000000000" until the first cell text
    std::string previousLine; // the last column line, replayed by line repeats
    int x = 0;                // the last column filled
};

// Sprite and tags stay as they are; they belong to the sprite section.
void FillCell(const Layers& layers, CellGrid& cells, int x, int y) {
    if (!InField(x, y)) return;
    TCell& c = cells[size_t(x)][size_t(y)];
    c.Ground = layers[0];
    c.Builds = layers[1];
    c.Cover = layers[2];
}

// Decodes one column from the top down. The column number advances even when the line is empty or
// lies outside the field, and cells below the last token keep what they held. The previous cell
// carries over from the column before, so a line may begin with a repeat: after a column ending in
// "002", the line "R41" fills a whole column with that cell.
void ReadColumn(std::string_view line, const Reindex& reindex, CellGrid& cells, MapDataState& st) {
    const int x = ++st.x;
    int y = 0;
    size_t pos = 0;
    while (pos < line.size() && y < FieldRows) {
        size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view token = line.substr(pos, end - pos);
        pos = end + 1;
        // Doubled spaces give empty tokens, and token[0] below needs at least one character.
        if (token.empty()) continue;
        if (token[0] == 'R' || token[0] == 'r') {
            // Counts beyond the column end are cut: nothing past row 41 can be written.
            const int32_t count = std::min(RepeatCount(token.substr(1)), int32_t(FieldRows - y));
            // A count of zero or less fills nothing and leaves y in place.
            for (int32_t i = 0; i < count; ++i)
                FillCell(st.previousCell, cells, x, ++y);
        } else {
            st.previousCell = DecodeCell(token, reindex);
            FillCell(st.previousCell, cells, x, ++y);
        }
    }
}

void ReadMapDataLine(std::string_view line, MapReader variant, const Reindex& reindex,
                     CellGrid& cells, MapDataState& st) {
    // The line must not be empty, as line[0] is read; the caller skips empty lines. The Game form
    // can look for a capital L alone because its lines arrive in upper case.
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
    // The text is decoded again instead of the cells being copied, which matters when it starts
    // with a repeat. "R3 002 R37" takes its first three cells from the column before, but replayed
    // right after itself it gives 002 in all 41 rows. With no column line yet, the replayed text
    // is empty: columns are passed over and nothing is written.
    const std::string replay = st.previousLine;
    for (int32_t i = 0; i < count; ++i)
        ReadColumn(replay, reindex, cells, st);
}

// One of the three tag numbers of a sprite entry, starting at pos: five characters, or a tile
// reference "{index}" / "{:name}".
uint16_t ReadTag(std::string_view entry, size_t& pos, TileNames& tiles, const Reindex& reindex) {
    // An entry that ends early gives 0 for the tags it lacks. Since pos moves past what was read,
    // the three tags must be read in their stored order.
    if (pos >= entry.size()) return 0;
    if (entry[pos] != '{') {
        const std::string_view digits = entry.substr(pos, 5);
        pos += digits.size();
        return uint16_t(TextToInt(digits));
    }
    size_t close = entry.find('}', pos);
    // Without a closing brace the reference takes the rest of the entry, and the tags after it
    // read as 0.
    if (close == std::string_view::npos) close = entry.size();
    const std::string_view inner = entry.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    // The colon form names a catalogue tile directly, for tiles that have no local index.
    if (!inner.empty() && inner[0] == ':') return tiles.Find(inner.substr(1));
    return LocalTile(reindex, TextToInt(inner));
}

// Cell and sprite number take one byte each, stored 32 above the value: the characters ! " # mean
// x 1, y 2, sprite 3. The casts through uint8_t keep bytes above 127 positive where char is
// signed.
void ReadSpriteEntry(std::string_view entry, TileNames& tiles, const Reindex& reindex,
                     CellGrid& cells) {
    if (entry.size() < 3) return;
    const int x = int(uint8_t(entry[0])) - 32;
    const int y = int(uint8_t(entry[1])) - 32;
    const int sprite = int(uint8_t(entry[2])) - 32;
    // Tested before the first write, so a rejected entry leaves its cell unchanged.
    if (!InField(x, y) || sprite <= sprites::Plain || sprite > sprites::MaxStored) return;
    size_t pos = 3;
    TCell& c = cells[size_t(x)][size_t(y)];
    c.Sprite = uint16_t(sprite);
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

// Section keywords are looked for only outside a section, so a section without its end line takes
// in the rest of the text.
void ReadMapText(std::string_view bytes, const TileTable& tiles, CellGrid& cells,
                 std::string& mapName, MapReader variant) {
    const bool game = variant == MapReader::Game;
    const std::vector<std::string> lines = SplitLines(bytes);
    // Kept for the whole text: a second table adds to the first and overrides the indices it
    // repeats.
    Reindex reindex{};
    TileNames names(tiles);
    MapDataState mapData;
    Section section = Section::None;

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string trimmed = Trimmed(lines[i]);
        if (section == Section::None) {
            if (game) mapName.clear();
            const std::string key = UpCaseStr(trimmed);
            if (key == "REINDEX_TABLE") {
                section = Section::Reindex;
            } else if (key == "MAP_DATA") {
                // A second MAP_DATA section starts again at column 1 and paints over the first.
                section = Section::MapData;
                // The reindex table cannot change inside this section: decode "000000000" now.
                mapData = MapDataState{};
                mapData.previousCell = DecodeCell("0", reindex);
            } else if (key == "SPRITE_DATA") {
                section = Section::Sprites;
                // Plain cells have no entry in the section, so old sprites must go before the
                // entries are read. Tags of cells without an entry are not reset.
                for (int x = 1; x <= FieldColumns; ++x)
                    for (int y = 1; y <= FieldRows; ++y)
                        cells[size_t(x)][size_t(y)].Sprite = sprites::Plain;
            } else if (key == "MAP_NAME") {
                // A name line missing at the end of the file reads as an empty name.
                const std::string name = i + 1 < lines.size() ? lines[++i] : std::string();
                // The name line was consumed by the ++i above, so a map called "MAP_DATA" does not
                // open a section. The name is not trimmed, only cut to its length limit.
                mapName = name.substr(0, MapNameLength);
            }
            continue;
        }
        switch (section) {
        case Section::Reindex:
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
        // There are no "#" comments here, because that character is a valid start of an entry,
        // standing for x 3. Letter case must also be kept: as a sprite number "a" is 65 and "A" is
        // 33.
        case Section::Sprites:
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

void ReadMapFile(const std::string& path, const TileTable& tiles, CellGrid& cells,
                 std::string& mapName, MapReader variant) {
    ReadMapText(ReadFileBytes(path), tiles, cells, mapName, variant);
}

namespace {

// The cell text: three 3-digit local indices with the trailing zeros dropped; "0" for none.
std::string_view CellText(const std::array<int, 3>& locals, char (&buffer)[9]) {
    // Each index must be 0..999 to fit its three digits, which the MapTooLarge test in MapText
    // ensures. The result points into the caller's buffer and is valid only as long as that is.
    for (size_t i = 0; i < 3; ++i) {
        buffer[3 * i] = char('0' + locals[i] / 100);
        buffer[3 * i + 1] = char('0' + locals[i] / 10 % 10);
        buffer[3 * i + 2] = char('0' + locals[i] % 10);
    }
    size_t length = 9;
    // Stopping at one character keeps "0" for three zero indices. {10, 0, 0} gives "01", and {12,
    // 5, 0} gives "012005".
    while (length > 1 && buffer[length - 1] == '0')
        --length;
    return std::string_view(buffer, length);
}

std::string CountSuffix(char letter, int count) {
    return count == 1 ? std::string(1, letter) : letter + IntToText(count);
}

} // namespace

std::string MapText(const CellGrid& cells, const TileTable& tiles, std::string_view mapName) {
    const int tileCount = tiles.TileCount;
    auto layerTile = [&](uint16_t v) { return v > tileCount ? 0 : int(v); };

    std::vector<bool> used(size_t(tileCount) + 1, false);
    for (int x = 1; x <= FieldColumns; ++x)
        for (int y = 1; y <= FieldRows; ++y) {
            const TCell& c = cells[size_t(x)][size_t(y)];
            used[size_t(layerTile(c.Ground))] = true;
            used[size_t(layerTile(c.Builds))] = true;
            used[size_t(layerTile(c.Cover))] = true;
        }
    // Local indices follow ascending tile numbers without gaps: tiles 0, 5 and 9 in use become 0,
    // 1 and 2. If tile 0 is on no layer, local 0 goes to the lowest tile that is.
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
    // An empty previous cell equals no cell text, so the first cell is written out in full. The
    // previous cell is kept from column to column, just as ReadColumn expects.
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
                // A pending run must be written before the new text, since a repeat refers to the
                // cell text in front of it.
                if (cellRun > 0) column += CountSuffix('R', cellRun) + " ";
                cellRun = 0;
                column += text;
                column += ' ';
                previousCell = text;
            }
            // Runs end with the column, because a repeat is cut at row 41 when read. The cell text
            // itself is not counted: 41 equal cells are "001 R40".
            if (y == FieldRows && cellRun > 0) {
                column += CountSuffix('R', cellRun);
                cellRun = 0;
            }
        }
        // Texts are compared, not cells. A field filled with one cell gives "001 R40", then "R41"
        // for column 2, then "L59" for columns 3 to 61.
        if (column == previousLine) {
            ++lineRun;
        } else {
            if (lineRun > 0) line(CountSuffix('L', lineRun));
            lineRun = 0;
            line(column);
            previousLine = column;
        }
        if (x == FieldColumns && lineRun > 0) line(CountSuffix('L', lineRun));
    }
    line("MAP_DATA_END");

    // Written even when no sprite follows, because the section's presence is what makes the reader
    // clear old sprites.
    line("SPRITE_DATA");
    for (int x = 1; x <= FieldColumns; ++x) {
        std::string entries;
        for (int y = 1; y <= FieldRows; ++y) {
            const TCell& c = cells[size_t(x)][size_t(y)];
            if (c.Sprite == sprites::Plain || c.Sprite > sprites::MaxStored) continue;
            entries += char(x + 32);
            entries += char(y + 32);
            entries += char(c.Sprite + 32);
            // Five digits hold the whole range of a 16-bit tag, and ReadTag counts on that fixed
            // width.
            entries += PaddedLeft(IntToText(c.HT), '0', 5);
            entries += PaddedLeft(IntToText(c.LT), '0', 5);
            const bool tileRef = sprites::StIsTile(c.Sprite, c.HT, c.ST);
            // A tile on no layer has no local index: name it; an unloaded one has no name.
            const std::string& refName = c.ST <= tileCount ? tiles.Tiles[c.ST].Name : std::string();
            // A local index is resolved through the names in the reindex table, so the reference
            // still finds its tile after the catalogue is reordered.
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
        if (!entries.empty()) line(entries);
    }
    line("SPRITE_DATA_END");

    // This must stay the last section: for the Game reader, any later line outside a section would
    // empty the name again.
    line("MAP_NAME");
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
