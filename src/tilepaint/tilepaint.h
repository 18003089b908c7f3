#pragma once
// The tile editor without its windows: the picture, the painting actions, the transforms, the
// colour controls, the palette, the fragger and the multiple view, each drawn into plain pixel
// images that the window only copies to the screen. One TileEditor per program; every event of
// the window is one call here, so quoxtool and the tests drive exactly what the window does.
#include "core/png.h"
#include "core/random.h"
#include "core/tilefile.h"
#include "core/tiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tilepaint {

using core::DarkerColour;
using core::LighterColour;
using core::TransparentColour;

// Sizes of the drawn images, in pixels.
constexpr int DrawingAreaSide = 188;
constexpr int Preview2Side = 60;
constexpr int StripWidth = 220;
constexpr int StripHeight = 20;
constexpr int SwatchSide = 20;
constexpr int Swatches = StripWidth / SwatchSide; // 11
constexpr int ViewWidth = 121;
constexpr int ViewHeight = 110;
constexpr int UndoDepth = 200;
constexpr int RepeatSide = 180; // the live 3 x 3 repeat
// The palette grid: every position, 16 to a row.
constexpr int GridColumns = 16;
constexpr int GridSide = 14;
constexpr int GridWidth = GridColumns * GridSide;
constexpr int GridHeight = core::PaletteSize / GridColumns * GridSide;

// A value the user typed or chose that the editor cannot take (a size of 0, a pattern without
// "#"): the window shows the message, quoxtool prints it; nothing has changed.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The pixel interface: a plain image of Windows colour values (0x00BBGGRR), row by row.
// Writes outside it are ignored, as on a canvas.
struct PixelImage {
    PixelImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * size_t(width) + size_t(x)] = c;
    }
    uint32_t Get(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The rectangle from (x1, y1) up to but not including (x2, y2).
    void Fill(int x1, int y1, int x2, int y2, uint32_t c);
    // A one-pixel line, both ends included (horizontal, vertical or 45 degrees).
    void Line(int x1, int y1, int x2, int y2, uint32_t c);
    int width;
    int height;
    std::vector<uint32_t> pixels;
};

enum Action : uint16_t { NoAction = 0, ChangeColor = 1, ColorAround = 2, Randomize = 3 };

struct SpecialAction {
    const char* name;
    const char* trackLabel;
    int trackMin, trackMax;
    int trackPosition; // remembered while the action was current
    bool trackEnabled;
    const char* checkCaption;
    bool checkEnabled;
    bool checked; // remembered
};

// What a left press paints with while no special action is chosen. The brush is the classic
// stroke, whose right button picks the colour; the others paint the second colour with the right
// button. The picker takes the clicked colour: left into the colour, right into the second.
enum class Tool { Brush, Fill, Line, Rectangle, FilledRectangle, Picker };

enum Channel { Red = 0, Green = 1, Blue = 2 };
enum class Button { Left, Right };
enum class SpecialColour { Transparent, Darker, Lighter };

// The parts of the state that undo and redo restore.
struct Snapshot {
    core::TilePicture picture;
    uint8_t BlockWidth, BlockHeight;
    core::TilePalette palette;
    int paletteMin, paletteFirst;
    uint64_t pictureRevision, paletteRevision;
    std::string pictureFile;
};

class TileEditor {
  public:
    explicit TileEditor(uint64_t seed = 1);

    // ---- state, under the names the program's controls carry ----
    core::TilePicture picture; // PictureCells, MaxX, MaxY
    // The tile file the picture was read from or last written to; empty while it is new, so
    // that saving a new picture asks for a name instead of replacing the file it came from.
    std::string pictureFile;
    uint8_t BlockWidth = 20;
    uint8_t BlockHeight = 20;
    bool drawing = false;
    uint16_t action = NoAction;
    std::array<SpecialAction, 4> SpecialActions;
    bool persistent = false;
    int pointerX = 0, pointerY = 0; // shared by the drawing area and the palette strip
    Tool tool = Tool::Brush;
    uint32_t secondColour = 0xFFFFFF; // the right button's, for the tools that paint

    std::array<std::string, 3> channelText{"0", "0", "0"}; // Edit_Red, Edit_Green, Edit_Blue
    std::array<int, 3> channelScroll{0, 0, 0};             // ScrollBar_Red ...
    std::array<bool, 3> channelTicked{true, true, true};   // CheckBox_Red ...
    uint32_t colour = 0;                                   // Edit_RGB: the colour that paints
    uint32_t shapeColour = 0;                              // Shape_RGB
    int percent = 0;                                       // ScrollBar_RGB, -100..100
    std::array<uint8_t, 3> adjusted{0, 0, 0};
    bool actualizeColourEnabled = false; // "Actualize color" and Label_DeltaRGB

    core::TilePalette palette;
    int paletteMin = 0, paletteFirst = 0; // ScrollBar_Palette; its maximum is palette.Count
    bool removeEnabled = false;
    bool autoSeek = true;

    std::string widthText = "9", heightText = "9"; // Edit_Width, Edit_Height
    int widthUpDown = 9, heightUpDown = 9;
    std::string fragWidthText = "9", fragHeightText = "9";
    int fragWidthUpDown = 9, fragHeightUpDown = 9;
    std::string fragFile = "tile_#2.t24";

    uint8_t zoomX = 1, zoomY = 1;

    PixelImage drawingArea{DrawingAreaSide, DrawingAreaSide};
    PixelImage preview1{core::PictureSide, core::PictureSide};
    PixelImage preview2{Preview2Side, Preview2Side};
    PixelImage strip{StripWidth, StripHeight};
    PixelImage view{ViewWidth, ViewHeight};

    core::Random random;

    // ---- start-up: the first time the focus enters the pages ----
    // Draws the grid, loads "default.p24" from the current folder, draws the picture; once per
    // run. Throws IoError when the palette cannot be read (the palette then stays empty).
    void Start();
    bool started = false;

    // ---- drawing (exact pixels) ----
    void DrawGrid();
    void ReDrawBlockXY(int x, int y);
    void DrawBlockXY(int x, int y);
    void RedrawTile();
    void RegenView();
    void RedrawPalette();
    void BrowseTile(uint8_t zx, uint8_t zy);
    // The picture three times across and three times down in `image`, each cell a square block
    // as large as lets the nine copies fit; what they leave free is `empty`.
    void DrawRepeat(PixelImage& image, uint32_t empty) const;

    // ---- painting ----
    void BeginDrawing(Button button);
    void DrawBlock(int px, int py); // pointer moved over the drawing area
    void EndDrawing();
    void ChooseAction(uint16_t a); // the four action buttons
    // A tool; a special action still chosen returns to "No action", so the tool is what paints.
    void SetTool(Tool t);
    // The same by its key, where the rectangle's key a second time fills the rectangle.
    void ChooseTool(Tool t);
    void SwapColours(); // the colour and the second colour change places
    // The tools' work, each one undo step; cells beyond the picture are left out.
    void FloodFill(int x, int y, uint32_t c); // the 4-connected area of (x, y)'s colour
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t c);
    void DrawRectangle(int x0, int y0, int x1, int y1, uint32_t c, bool filled);
    void SetTrack(int position);
    void SetCheck(bool checked);
    void SetPersistent(bool on);
    int CellUnderPointerX() const { return pointerX / (BlockWidth + 1); }
    int CellUnderPointerY() const { return pointerY / (BlockHeight + 1); }

    // ---- tile commands; file faults throw IoError and leave the picture as it was ----
    void LoadTile(const std::string& path);
    void SaveTile(const std::string& path);
    void NewTile(); // the picture becomes new (untitled)
    void LoadTransparent(const std::string& path);
    // A PNG of at most 30 x 30 pixels; fully transparent pixels become the transparent value.
    // Throws IoError for an unreadable file and Refusal for a larger picture.
    void ImportPng(const std::string& path);
    // The same for a picture already read from `path` (named in a refusal).
    void ImportPng(const std::string& path, const core::PngPicture& png);
    void ExportPng(const std::string& path) const;

    // ---- transforms ----
    void MoveUp();
    void MoveDown();
    void MoveLeft();
    void MoveRight();
    void FlipHorizontal();
    void FlipVertical();
    void RotateClockwise();
    void RotateAnticlockwise();
    void SetWidthText(const std::string& text);
    void SetHeightText(const std::string& text);
    void SetWidthUpDown(int position);
    void SetHeightUpDown(int position);
    // "Actualize"; Refusal for a size outside 1..30. A new size makes the picture new: it is no
    // longer the tile in its file.
    void ActualizePictureSize();
    void GetActualSize();
    static uint8_t BlockSizeFor(int cells); // the largest block from 20 down that fits

    // ---- fragger and view ----
    void SetFragWidthText(const std::string& text);
    void SetFragHeightText(const std::string& text);
    void SetFragWidthUpDown(int position);
    void SetFragHeightUpDown(int position);
    // "Frag It !": returns the names written. Refusal for a size outside 1..30 or a pattern
    // without "#" and a digit; IoError ends it at the failing file, earlier files stay.
    std::vector<std::string> FragIt();
    // What "Frag It !" tells the user: the files it wrote, or why it wrote none.
    std::string FragMessage(const std::vector<std::string>& written) const;
    void ZoomIn();
    void ZoomOut();

    // ---- colour ----
    void SetChannelText(int channel, const std::string& text);
    void SetChannelScroll(int channel, int position);
    void SetChannelTicked(int channel, bool ticked);
    void SetPercent(int t);
    void ActualizeColour();
    void SetSpecialColour(SpecialColour special);
    void SelectColor(uint32_t c);
    std::string PercentLabel() const;
    // The colour as "#RRGGBB", and the same typed back: true when it was six hex digits (with or
    // without "#"), which then become the three channels.
    std::string HexText() const;
    bool SetHex(const std::string& text);
    // The colours painted with lately, the newest first, each once.
    static constexpr size_t RecentCount = 12;
    std::vector<uint32_t> recentColours;

    // ---- palette ----
    void LoadPalette(const std::string& path);
    void SavePalette(const std::string& path);
    void NewPalette();
    void AddColour();
    void InsertColour();
    void RemoveColour();
    void SeekOnPalette();
    void UpdatePalette(int position);  // ScrollBar_Palette moved
    void HandlePalette(Button button); // button pressed on the strip at the stored pointer
    void SelectRepositoryColor();
    // False when the pointer lies beyond the palette (the window beeps).
    bool MarkRepositoryColor();
    // The whole palette in `grid` (GridWidth x GridHeight): position q at column (q - 1) % 16,
    // row (q - 1) / 16, with its mark's tick and the current colour's cross as in the strip;
    // positions beyond the palette's end are `empty`.
    void DrawPaletteGrid(PixelImage& grid, uint32_t empty) const;
    // A click on position q of the grid: its colour becomes current and the strip shows it
    // first; or its mark toggles. False beyond the palette.
    bool SelectPaletteColour(int q);
    bool MarkPaletteColour(int q);
    void UpdateMouseCoords(int px, int py) {
        pointerX = px;
        pointerY = py;
    }

    // ---- undo, redo and unsaved changes ----
    bool Undo();
    bool Redo();
    size_t UndoCount() const { return undo_.size(); }
    size_t RedoCount() const { return redo_.size(); }
    bool PictureModified() const { return pictureRevision_ != pictureSaved_; }
    bool PaletteModified() const { return paletteRevision_ != paletteSaved_; }

  private:
    Snapshot Take() const;
    void Restore(const Snapshot& s);
    // Records `before` as one undo step when the picture or palette differs from it.
    void Commit(const Snapshot& before);
    void UpdateSpcMessage();
    void ColourStep();
    void SetSize(int width, int height); // MaxX/MaxY, block sizes, grid
    // new(x, y) = old(map(x, y, W, H)) over the cells in use; `turn` swaps the sides.
    using CellMap = std::function<std::pair<int, int>(int x, int y, int w, int h)>;
    void Transform(const CellMap& map, bool turn);
    void ChannelChanged(int channel);
    void RecomputeRgb();
    int PaletteUnderPointer() const { return paletteFirst + pointerX / SwatchSide; }
    void PaletteEmptied();

    bool InPicture(int x, int y) const {
        return x >= 0 && y >= 0 && x <= picture.MaxX && y <= picture.MaxY;
    }

    std::vector<Snapshot> undo_, redo_;
    std::optional<std::pair<int, int>> strokeCell_; // the cell the stroke last reached
    // A line or rectangle being dragged: where it started and its colour.
    std::pair<int, int> shapeStart_{0, 0};
    uint32_t shapeColour_ = 0;
    void PaintLine(int x0, int y0, int x1, int y1, uint32_t c);
    void PaintRectangle(int x0, int y0, int x1, int y1, uint32_t c, bool filled);
    void PaintCell(int x, int y, uint32_t c);
    void NoteColour(uint32_t c);    // a colour painted with goes first among the recent ones
    void DrawShapeTo(int x, int y); // the dragged shape over the picture as it was at the press
    Snapshot strokeBefore_{};
    bool strokeOpen_ = false;
    uint64_t revisions_ = 0;
    uint64_t pictureRevision_ = 0, pictureSaved_ = 0;
    uint64_t paletteRevision_ = 0, paletteSaved_ = 0;
};

// "1 tile written: a.t24", "2 tiles written: a.t24, b.t24", "4 tiles written: a.t24 … d.t24";
// the names without their folders.
std::string TilesWrittenMessage(const std::vector<std::string>& names);
// A size in bytes as people read it: "100 bytes", "2.5 KiB", "1.4 MiB".
std::string SizeText(uint64_t bytes);
// "group.grpa written: 9 files, 1.4 MiB".
std::string GroupWrittenMessage(const std::string& archive, size_t files, uint64_t bytes);

// A PNG as tile cells, row by row: fully transparent pixels become the transparent value, the
// others their colour. Throws IoError.
core::PngPicture ReadPngCells(const std::string& path);
// The files CutIntoTiles would write for a picture of that size, in order, without writing.
// Refusal as CutIntoTiles.
std::vector<std::string> PlannedTiles(int width, int height, int fw, int fh,
                                      const std::string& pattern);
// Tiles side by side, `columns` to a row, in the order given, each in a cell as large as the
// largest of them; what they leave free is see-through (alpha 0). Pixels 0xAABBGGRR.
core::PngPicture TileSheet(const std::vector<core::TilePicture>& tiles, int columns);
// Reads the tiles and writes them as one PNG, as near a square as whole rows allow (so that
// `quoxtool pngtotiles` cuts it back into the same tiles). Returns the sheet's size. Throws
// IoError; Refusal when no tile is given.
std::pair<int, int> ExportSheet(const std::vector<std::string>& tiles, const std::string& png);

// A list of recently used files, the newest first: `path` goes to the front (once) and the list
// keeps at most `most` names.
void RememberFile(std::vector<std::string>& files, const std::string& path, size_t most);

// The name of fragment k for a pattern such as "tile_#2.t24" (k padded with zeros to the digit's
// width). Throws Refusal when the pattern has no "#" followed by a digit.
std::string FragmentName(const std::string& pattern, int k);

// Cuts a picture of any size (pixels row by row, colour values) into fw x fh tiles, numbered as
// "Frag It !" numbers them, and writes them; returns the names. Refusal / IoError as FragIt.
std::vector<std::string> CutIntoTiles(int width, int height, const std::vector<uint32_t>& pixels,
                                      int fw, int fh, const std::string& pattern);

} // namespace tilepaint
