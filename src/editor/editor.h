#pragma once
// The map editor without its windows: the one state of the program and every command and event
// handler as a function on it. The windows and `quoxtool edit` hand each event here and draw
// nothing themselves; all drawing goes to the three surfaces the caller supplies.
//
// Coordinates of cells are 1-based (column, row); pixels are those of the surfaces.
#include "core/catalogue.h"
#include "core/field.h"
#include "core/levelset.h"
#include "core/mapcheck.h"
#include "core/random.h"
#include "core/spritelist.h"
#include "core/tiles.h"
#include "engine/fielddraw.h"
#include "engine/surface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

constexpr int TopStrip = engine::TitleHeight; // status strip above the field, in picture pixels
constexpr int MaxTileSize = engine::MaxTileSize;
constexpr int PaletteSlot = 13;
constexpr int PaletteWidth = 275;
constexpr int TilePictureHeight = 666;
// Seven rows of 21 slots: every one of the 128 sprites a map can hold has a slot to click.
constexpr int SpritePictureHeight = 91;
constexpr int TagLimit = 999;
constexpr uint32_t White = 0x00FFFFFF;
constexpr uint32_t Black = 0x00000000;
constexpr uint32_t LightGrey = 14540253; // red, green and blue 221
constexpr uint32_t TitleColour = 221;    // red 221
inline constexpr const char* TitleText = "QUOXEL EDITOR";
inline constexpr const char* NoTileName = "---";
inline constexpr const char* DefaultMapName = "map_noname";
inline constexpr const char* OpenedMapName = "Untitled";
inline constexpr const char* NewMapName = "Untitled";
inline constexpr const char* DefaultSaveName = "noname.qmf";
inline constexpr const char* ChecksumFileName = "chksum.dat";
inline constexpr const char* PasswordFileName = "password.dat";
inline constexpr const char* TileAttributesFileName = "tilesatt.dat";

// A cell position as the editor keeps it: two signed 8-bit numbers.
struct CellPos {
    int8_t x = 0;
    int8_t y = 0;
    bool operator==(const CellPos&) const = default;
    bool InField() const { return core::InField(x, y); }
};

enum class MouseButton { Left, Right, Middle };

// One undoable step: the cells it changed (before and after), and the map name and file.
struct CellChange {
    int8_t x = 0;
    int8_t y = 0;
    core::TCell before;
    core::TCell after;
};

struct UndoStep {
    uint64_t id = 0;
    std::vector<CellChange> cells;
    std::string nameBefore, nameAfter;
    std::string fileBefore, fileAfter;
};

struct History {
    std::vector<UndoStep> undo; // newest last
    std::vector<UndoStep> redo; // next to redo last
    uint64_t nextId = 1;
    uint64_t baseId = 0;  // the state before the oldest step kept
    uint64_t savedId = 0; // the state last saved or opened
    bool open = false;    // a step (a paint stroke) is being recorded
    std::unique_ptr<core::CellGrid> snapshot = std::make_unique<core::CellGrid>();
    std::string snapName, snapFile;
};

struct EditorState {
    // Field and what can be placed on it.
    core::CellGrid EditCells{};
    std::unique_ptr<core::TileTable> Tiles = std::make_unique<core::TileTable>();
    std::unique_ptr<core::SpriteTable> Sprites = std::make_unique<core::SpriteTable>();
    uint16_t CurrentGround = 0, CurrentBuilds = 0, CurrentCover = 0, CurrentSprite = 0;
    bool PaintGround = false, PaintBuilds = false, PaintCover = false;

    // Display geometry, set by New.
    uint16_t TileSize = MaxTileSize;
    double ScaleX = 1.0, ScaleY = 1.0;

    // Main window.
    bool MapShown = false;
    std::string MapName = DefaultMapName;
    std::string MapFile; // where the map came from or was last saved; "" for a new map
    CellPos CursorCell, Corner1, Corner2, TagCorner;
    CellPos LastPainted; // the last cell a layer switch painted; outside the field before any
    bool Selecting = false, HasSelection = false, Painting = false;
    std::unique_ptr<core::CellGrid> CellBuffer = std::make_unique<core::CellGrid>();
    int32_t BufferWidth = 0, BufferHeight = 0;
    engine::Font CanvasFont{"MS Sans Serif", 11, false, false}; // the picture's current font

    // Tag editor's spin values, 0..999.
    int TagHT = 0, TagLT = 0, TagST = 0;

    // Palette window.
    int TilesPerRow = 0, TileRows = 0, SpritesPerRow = 0, SpriteRows = 0;
    CellPos TileSlot, SpriteSlot;

    History history;
    core::Random random;

    // The pictures: GroundImg of the main window, ImageTil and ImageSpr of the palette. Owned by
    // the caller; every drawing function needs the ones it draws on.
    engine::Surface* GroundImg = nullptr;
    engine::Surface* ImageTil = nullptr;
    engine::Surface* ImageSpr = nullptr;
};

// ---- Loading
// The tiles through the catalogue and its load cache, then "sprites.ini". Throws IoError at the
// first fault; what was loaded until then stays.
void LoadTilesAndSprites(EditorState& s, const core::CatalogueOptions& options = {});

// ---- Field and drawing
uint16_t FindTile(const EditorState& s, std::string_view name);
void FillField(EditorState& s, std::string_view ground, std::string_view builds,
               std::string_view cover);
void SetFrameCells(EditorState& s, std::string_view ground, std::string_view builds,
                   std::string_view cover, int x1, int y1, int x2, int y2);
void PaintCell(EditorState& s, int x, int y);
// The tile's (sprite's) pixels at (left, top + 16) scaled by ScaleX/ScaleY; nothing for 0 or a
// number beyond the loaded ones. Transparent pixels are skipped.
void DrawTileAt(const EditorState& s, engine::Surface& canvas, int left, int top, uint32_t tile);
void DrawSpriteAt(const EditorState& s, engine::Surface& canvas, int left, int top,
                  uint32_t sprite);
void DrawEditCell(EditorState& s, int x, int y);
// Each distinct content of the rectangle is drawn once and copied to its other cells.
void RedrawRegion(EditorState& s, int x1, int y1, int x2, int y2);
void RedrawEditField(EditorState& s);
void ClearMarks(EditorState& s, int x1, int y1, int x2, int y2);
void CopyIdenticalCells(EditorState& s, int sx, int sy, int x1, int y1, int x2, int y2);
void DrawCellFrame(EditorState& s, int x, int y);

// View > Show Ground / Builds / Cover / Sprites: what the window shows of the field. The map,
// the picture GroundImg and the game are unchanged by it.
struct LayerView {
    bool ground = true, builds = true, cover = true, sprites = true;
    bool All() const { return ground && builds && cover && sprites; }
};
// The field's cells with only the shown layers, each from black, onto `canvas` (a picture of
// GroundImg's size whose strips the caller has filled), with the cursor frame on CursorCell.
void DrawLayerView(const EditorState& s, engine::Surface& canvas, const LayerView& view);

// ---- Main window
void ShowCurrent(EditorState& s);
// A grass field framed by walls, named "Untitled", with no file yet; one undo step when it
// replaces a map.
void New(EditorState& s);
// Open and Save do nothing before the first New. Both throw IoError (Save also
// core::MapTooLarge); a failed Save leaves the old file intact. Open reads a whole map into a
// fresh field and replaces field, MapName and MapFile as one step; a damaged map is refused
// (IoError naming the file and its first fault) and changes nothing.
void Open(EditorState& s, const std::string& path);
void Save(EditorState& s, const std::string& path);
// The map name window's "Set": the text, cut to 20 characters, becomes the map name.
void SetMapName(EditorState& s, std::string_view text);
void MouseMove(EditorState& s, int px, int py);
void MouseDown(EditorState& s, MouseButton button);
void MouseUp(EditorState& s);
// Key down and key up alike: the modifier keys now held.
void KeyChange(EditorState& s, bool shift, bool ctrl, bool alt);
void KeyPress(EditorState& s, char c);
void Clear(EditorState& s);
void Copy(EditorState& s);
void Paste(EditorState& s);
void PasteBorder(EditorState& s);
// The picture changed size (zoom): the field is laid out and drawn again for it.
void PictureResized(EditorState& s);

// ---- Tools: each paints the held layers (the layer switches now on) with the current tiles
// of those layers, as one undo step, and does nothing without a held layer.
// Every cell of the selection rectangle.
void FillRectangle(EditorState& s);
// From the cell under the pointer, every cell reached through its 4 neighbours whose held
// layers all hold that cell's values on those layers.
void FloodFill(EditorState& s);
// A straight line of cells from the last painted cell to the cell under the pointer (just that
// cell when nothing was painted yet), without gaps.
void PaintLine(EditorState& s);
// Edit > Cut: Copy, then Clear, as one undo step.
void Cut(EditorState& s);

// ---- Specials and tag editor
void Border(EditorState& s);
void Change(EditorState& s);
void Circle(EditorState& s);
void EraseUnusedTags(EditorState& s);
int FirstFreeLT(const EditorState& s);
std::string FindFirstFreeLT(const EditorState& s);         // the message the command shows
void SetTagValues(EditorState& s, int ht, int lt, int st); // each kept within 0..999
void TagSet(EditorState& s);
void TagMul(EditorState& s);
// Structural findings of the map as the game would read it once saved. Throws
// core::MapTooLarge for a map that cannot be saved.
std::vector<core::MapFinding> CheckFindings(const EditorState& s);
// The links Show tags draws on the field, each from a cell to one it acts on: a switch (or
// converter) to the switched cells, gates, locks and converter parameters of its LT; a key to
// the locks of its kind; a teleport to the cells its HT jumps to. In search order.
struct FieldLink {
    CellPos from, to;
    bool operator==(const FieldLink&) const = default;
};
std::vector<FieldLink> FieldLinks(const EditorState& s);
// Makes (x, y) the selection, as a click on it would.
void SelectCell(EditorState& s, int x, int y);

// ---- Palette window
void DrawTiles(EditorState& s);
void PaletteTileMove(EditorState& s, int px, int py);
void PaletteSpriteMove(EditorState& s, int px, int py);
void PaletteTileClick(EditorState& s);
void PaletteSpriteClick(EditorState& s);
// The palette's name filter: for slots 0..TileCount (or SpriteCount), whether the tile's (the
// sprite's) name holds `filter`, letters a..z in either case; all true for an empty filter.
// Slot 0, no tile, matches only an empty filter.
std::vector<bool> PaletteMatches(const EditorState& s, bool tiles, std::string_view filter);

// ---- Level tables
// Sums the maps (sorted by name) and writes chksum.dat into `folder` ("" = here). `line` gets
// the checksum window's lines as they come. Throws IoError or core::TooManyMaps.
void MakeChecksums(EditorState& s, const std::vector<std::string>& maps,
                   const std::function<void(const std::string&)>& line,
                   const std::string& folder = "");
// Writes password.dat to `path`; returns the message the command shows.
std::string MakePasswords(EditorState& s, const std::string& path);
void MakeTileAttributes(EditorState& s, const std::string& path);
// File > Make level set...: checks every map against the loaded tiles first; with any fault
// nothing is written and the faults ("FILE: x,y: message") are returned. Otherwise writes the
// set `out` (passwords drawn from the editor's random stream) and returns nothing. Throws
// IoError as core::MakeLevelSet does.
std::vector<std::string> MakeLevelSet(EditorState& s, const std::string& out,
                                      const core::LevelSetInfo& info,
                                      const std::vector<std::string>& maps,
                                      const core::LevelSetProgressFn& progress = {});

// ---- Undo
bool CanUndo(const EditorState& s);
bool CanRedo(const EditorState& s);
void Undo(EditorState& s);
void Redo(EditorState& s);
// The map differs from what was last opened or saved (a New map counts as saved).
bool Modified(const EditorState& s);
// The top strip's mark of unsaved changes, drawn again after every step.
void ShowModified(EditorState& s);

// The selection rectangle (top-left, bottom-right), kept within the field.
struct Rect {
    int x1, y1, x2, y2;
};
Rect SelectionRect(const EditorState& s);

} // namespace editor
