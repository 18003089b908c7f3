/*
 * Checks that the essential files are there, then fills the game's tables, tiles and coin sprites
 * from them. LoadStartup runs in two phases: failed checks are reported through the label and end
 * it with ok false, while errors during loading leave it as exceptions. Files are opened relative
 * to the given folder during the checks, and the archive by its absolute name afterwards.
 */
#include "engine/startup.h"

#include "core/archive.h"
#include "core/catalogue.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/text.h"

#include <cstdio>
#include <filesystem>

namespace engine {

namespace {

// An empty folder must not yield "/name", which would point at the root instead of the current
// folder.
std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

std::string DiskName(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// A work file extracted from the archive, read whole and removed whatever happens.
std::string ExtractWorkFile(const std::string& archive, const char* entry,
                            const std::string& path) {
    // Set up before the extraction, so the destructor deletes the file even when extracting or
    // reading throws. The bytes returned are read before it runs.
    struct Remove {
        const std::string& path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{path};
    core::ArchiveExtract(archive, entry, path);
    return core::ReadFileBytes(path);
}

} // namespace

// Works on the name alone, so the file need not exist. Folder "/games/./quoxel/" with
// "snd\coin.wav" gives "/games/quoxel/snd/coin.wav".
std::string AbsoluteName(const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::filesystem::path dir =
        folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(folder, ec);
    std::string base = dir.lexically_normal().string();
    // No separator at the end, except for the root itself; the root then gives "//name", which
    // still names the right file.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/" + DiskName(name);
}

StartupResult LoadStartup(GameState& g, const std::string& folder, const StartupLabel& label) {
    StartupResult result;
    auto show = [&](const std::string& text) {
        result.label = text;
        // Calling an empty std::function would throw, and the label is optional.
        if (label) label(text);
    };

    // Checks: each failed one replaces the label's text; nothing is loaded after a failure.
    const std::string archive = InFolder(folder, ArchiveFileName);
    const bool archivePresent = core::FilePresent(archive);
    const bool cataloguePresent = core::FilePresent(InFolder(folder, core::CatalogueFileName));
    bool failed = false;
    // The two presence checks are independent: with both files missing, both messages reach the
    // label and the catalogue's stays in result.label.
    if (!archivePresent) {
        show(std::string("file ") + ArchiveFileName + " not found...");
        failed = true;
    }
    if (!cataloguePresent) {
        show("file graphics.ini not found...");
        failed = true;
    }
    // The archive's entries are looked up only when both files are present.
    if (archivePresent && cataloguePresent) {
        if (!core::ArchiveContains(archive, ChecksumEntry)) {
            show(std::string(ArchiveFileName) + " doesn't contain checksums");
            failed = true;
        }
        if (!core::ArchiveContains(archive, PasswordEntry)) {
            show(std::string(ArchiveFileName) + " doesn't contain passwords");
            failed = true;
        }
    }
    // Up to here g has not been touched.
    if (failed) return result;

    result.IniFile = AbsoluteName(folder, IniFileName);
    result.ArchiveFile = AbsoluteName(folder, ArchiveFileName);
    for (size_t n = 1; n < core::sounds::FileNames.size(); ++n)
        result.SoundFiles[n] = AbsoluteName(folder, core::sounds::FileNames[n]);
    // Being absolute, the name still holds if the current folder changes later; EnterScores, for
    // one, looks up levels through it.
    g.ArchiveName = result.ArchiveFile;

    // A damaged table stops the start-up here with its error, before any level is played.
    const core::ChecksumTable sums = core::ReadChecksumTable(
        ExtractWorkFile(result.ArchiveFile, ChecksumEntry, InFolder(folder, "TEMP.CHK")),
        std::string(ArchiveFileName) + " (" + ChecksumEntry + ")");
    // Copied only after the whole table has been read, so a damaged one leaves the old checksums
    // in g.
    g.ChecksumCount = sums.ChecksumCount;
    g.Checksums = sums.Checksums;

    // A reference to the table that copies of the PlayState share, so they see the loaded tiles
    // too.
    core::TileTable& tiles = *g.Tiles;
    tiles.Tiles[0].Pixels.fill(core::TransparentColour);
    core::CatalogueOptions options;
    options.Folder = folder;
    options.Archive = result.ArchiveFile;
    // Passed on directly rather than through show, so tile file names do not end up in
    // result.label, which stays empty on success.
    options.Label = label;
    core::LoadGraphics(tiles, options);

    g.Passwords = core::ReadPasswordTable(
        ExtractWorkFile(result.ArchiveFile, PasswordEntry, InFolder(folder, "temp.pwd")),
        std::string(ArchiveFileName) + " (" + PasswordEntry + ")");

    // Has to follow LoadGraphics, since the tiles are found by name. CoinSprites[1] gets "coin1",
    // and slot 0 stays unused.
    for (int n = 1; n <= 9; ++n)
        g.CoinSprites[size_t(n)] = core::FindTileByName(tiles, "coin" + std::to_string(n));

    // Set last. An exception before this point returns no result and can leave g partly filled,
    // with ArchiveName already changed.
    result.ok = true;
    return result;
}

} // namespace engine
