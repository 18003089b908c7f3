// quoxtool t24topng, pngtot24 and pngtotiles: the tile editor's "Export PNG", "Import PNG" and
// "Frag It !" for batch work.
#include "tools/quoxtool/command.h"

#include "core/png.h"
#include "tilepaint/tilepaint.h"

namespace quoxtool {
namespace {

int T24ToPng(const Args& args) {
    ExpectPositional(args, 2, "t24topng TILE.t24 OUT.png");
    tilepaint::TileEditor editor;
    editor.LoadTile(args[0]);
    editor.ExportPng(args[1]);
    return 0;
}

int PngToT24(const Args& args) {
    ExpectPositional(args, 2, "pngtot24 IN.png TILE.t24");
    tilepaint::TileEditor editor;
    editor.ImportPng(args[0]);
    editor.SaveTile(args[1]);
    return 0;
}

int PngToTiles(const Args& args) {
    ExpectPositional(args, 4, "pngtotiles SHEET.png FW FH PATTERN");
    const int fw = Number(args[1], "FW", 1, 30);
    const int fh = Number(args[2], "FH", 1, 30);
    core::PngPicture sheet = core::ReadPng(args[0]);
    // Fully transparent pixels become the transparent value, as "Import PNG" makes them.
    for (uint32_t& p : sheet.pixels)
        p = (p >> 24) == 0 ? tilepaint::TransparentColour : p & 0xFFFFFF;
    tilepaint::CutIntoTiles(sheet.width, sheet.height, sheet.pixels, fw, fh, args[3]);
    return 0;
}

Registrar t24topng({"t24topng", "TILE.t24 OUT.png  (transparent cells become transparent)",
                    T24ToPng});
Registrar pngtot24({"pngtot24", "IN.png TILE.t24  (at most 30 x 30 pixels)", PngToT24});
Registrar pngtotiles({"pngtotiles",
                      "SHEET.png FW FH PATTERN  (one tile per FW x FH piece, numbered as "
                      "\"Frag It !\" numbers them, e.g. tile_#2.t24)",
                      PngToTiles});

} // namespace
} // namespace quoxtool
