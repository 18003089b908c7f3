// quoxtool t24topng, pngtot24 and pngtotiles: the tile editor's "Export PNG", "Import PNG" and
// "Frag It !" for batch work.
#include "tools/quoxtool/command.h"

#include "core/png.h"
#include "tilepaint/tilepaint.h"

namespace quoxtool {
namespace {

// The picture comes out of the editor's current tile, so the load has to come before the export.
// The editor is local, so no state passes from one command to the next.
int T24ToPng(const Parsed& p) {
    const Args& args = p.args;
    tilepaint::TileEditor editor;
    editor.LoadTile(args[0]);
    editor.ExportPng(args[1]);
    return 0;
}

// The same path in reverse: the import fills a fresh editor, and the save writes what it then
// holds.
int PngToT24(const Parsed& p) {
    const Args& args = p.args;
    tilepaint::TileEditor editor;
    editor.ImportPng(args[0]);
    editor.SaveTile(args[1]);
    return 0;
}

int PngToTiles(const Parsed& p) {
    const Args& args = p.args;
    // The parser's checks only test the text, and args stays strings, so the sizes are converted
    // here. Keep 1 to 30 equal to the NumberIn ranges in the registration: a value that passes
    // there but not here throws Failure, not a usage error.
    const int fw = Number(args[1], "FW", 1, 30);
    const int fh = Number(args[2], "FH", 1, 30);
    // Fully transparent pixels become the transparent value, as "Import PNG" makes them.
    const core::PngPicture sheet = tilepaint::ReadPngCells(args[0]);
    tilepaint::CutIntoTiles(sheet.width, sheet.height, sheet.pixels, fw, fh, args[3]);
    return 0;
}

// These namespace-scope objects exist for their constructors, which add each command to the list.
// Positionals are declared in the order the run function indexes args.
Registrar t24topng({"t24topng",
                    "a tile as a PNG; its transparent cells become transparent",
                    {{"TILE.t24", "the tile"}, {"OUT.png", "the picture to write"}},
                    {},
                    "quoxtool t24topng grass000.t24 grass.png",
                    T24ToPng});
Registrar pngtot24({"pngtot24",
                    "a PNG of at most 30 x 30 pixels as a tile",
                    {{"IN.png", "the picture"}, {"TILE.t24", "the tile to write"}},
                    {},
                    "quoxtool pngtot24 grass.png grass000.t24",
                    PngToT24});
// The false spells out `many` only to reach the check that follows it.
Registrar pngtotiles({"pngtotiles",
                      "cuts a picture into tiles of FW x FH, numbered as \"Frag It !\" numbers "
                      "them",
                      {{"SHEET.png", "the picture"},
                       {"FW", "the tiles' width, 1 to 30", false, NumberIn(1, 30)},
                       {"FH", "the tiles' height, 1 to 30", false, NumberIn(1, 30)},
                       {"PATTERN", "the tiles' file names, # marking the number: tile_#2.t24"}},
                      {},
                      "quoxtool pngtotiles sheet.png 13 13 wall_#3.t24",
                      PngToTiles});

} // namespace
} // namespace quoxtool
