/*
 * Fills the editor's sprite table from a list, one raw picture per entry. An archived picture is
 * first extracted to a temporary file, so both kinds then share one path of reading, size check
 * and pixel copy.
 */
#include "core/spritelist.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"

namespace core {

void LoadSprites(SpriteTable& table, const CatalogueOptions& options) {
    const CatalogueLoad load(options);
    table.SpriteCount = 0;
    // The same line rules as the catalogue's; its limit of 1024 lies far beyond ours.
    const auto entries = ParseCatalogue(ReadFileBytes(load.Path(SpriteListFileName)));
    for (const CatalogueEntry& entry : entries) {
        if (table.SpriteCount >= MaxSprites) break;
        std::string file = load.Path(entry.File);
        if (entry.InArchive()) {
            // Every archived entry reuses this path, so its bytes must be read before the next
            // entry is extracted.
            file = load.Path(TempTileFileName);
            ArchiveExtract(load.Path(options.Archive), entry.Source(), file);
        }
        const std::string bytes = ReadFileBytes(file);
        constexpr size_t needed = 12 + TilePixels * 4;
        if (bytes.size() < needed)
            throw IoError(file, "sprite file too short (" + std::to_string(bytes.size()) +
                                    " bytes, needs " + std::to_string(needed) + ")");
        // The count rises only after the size check, so a short file never leaves a counted but
        // unfilled sprite.
        TSpriteImage& sprite = table.SpriteImages[++table.SpriteCount];
        sprite.Name = entry.Name;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 12;
        for (int i = 0; i < TilePixels; ++i)
            sprite.Pixels[size_t(i)] = GetU32LE(p + 4 * i);
    }
}

} // namespace core
