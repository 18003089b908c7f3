#include "core/archive.h"
#include "core/catalogue.h"
#include "core/error.h"
#include "core/fileio.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// Input: catalogue text, NUL, cache script text, NUL, cache data. In a private folder holding one
// good tile "a.t24" and an archive with the entry "a": the cache check and a load never crash;
// a load either fails with IoError or fills the table in catalogue order, and the cache it
// would write is one the next start accepts.
namespace {

void Put(const std::string& path, std::string_view bytes) {
    // A plain write: the atomic writer's sync would slow every run for nothing here.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string Tile() {
    std::string bytes("T24\0", 4);
    for (int i = 0; i < 2 + 169; ++i)
        core::PutU32LE(bytes, 12);
    return bytes;
}

// Removed again when the process ends normally (a run cut short by time may leave it).
struct PrivateFolder {
    std::string path;
    ~PrivateFolder() { std::filesystem::remove_all(path); }
};

const std::string& Folder() {
    static const PrivateFolder folder{[] {
        char name[] = "fuzz_catalogue_XXXXXX"; // in the working folder, as the other targets work
        if (!::mkdtemp(name)) std::abort();
        const std::string f = name;
        Put(f + "/a.t24", Tile());
        const std::string tile = Tile();
        Put(f + "/quoxel.grpa", core::EncodeArchiveRecord(core::ArchiveHeaderName(1), 0, 0) +
                                    core::EncodeArchiveRecord("a", int32_t(tile.size()), 0) +
                                    core::EncodeArchiveRecord("F_END", 0, 0) + tile);
        return f;
    }()};
    return folder.path;
}

std::string_view Cut(std::string_view& rest) {
    const size_t end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string catalogue(Cut(rest));
    const std::string_view script = Cut(rest);
    // Tile files stay inside the private folder.
    for (char& c : catalogue)
        if (c == '/') c = '_';
    const std::string& dir = Folder();
    Put(dir + "/graphics.ini", catalogue);
    Put(dir + "/floadg.scr", script);
    if (rest.empty())
        ::unlink((dir + "/floadg.dat").c_str());
    else
        Put(dir + "/floadg.dat", rest);
    ::unlink((dir + "/temp.t24").c_str()); // each run starts alike

    const std::vector<core::CatalogueEntry> entries = core::ParseCatalogue(catalogue);
    if (entries.size() > size_t(core::MaxTiles)) __builtin_trap();
    std::vector<std::string> sources;
    bool scriptable = true; // a source line the script reader skips can never match
    for (const auto& e : entries) {
        sources.push_back(e.Source());
        scriptable &= !sources.back().empty() && sources.back()[0] != '#';
    }
    core::CacheScriptMatches(script, sources, 0);

    core::CatalogueOptions options;
    options.Folder = dir;
    const core::CatalogueLoad load(options);
    const int32_t age = core::ArchiveAge(dir + "/quoxel.grpa");
    if (load.ReadEntries().size() != entries.size()) __builtin_trap();
    auto table = std::make_unique<core::TileTable>();
    // LoadGraphics less its cache writing, whose syncs would slow every run for nothing here.
    try {
        if (load.CacheValid(entries, age))
            load.FromCache(*table, entries);
        else
            load.FromFiles(*table, entries);
    } catch (const core::IoError&) {
        return 0;
    }
    if (table->TileCount != entries.size()) __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i)
        if (table->Tiles[i + 1].Source != sources[i]) __builtin_trap();
    if (scriptable && !core::CacheScriptMatches(core::CacheScriptText(age, sources), sources, age))
        __builtin_trap();
    return 0;
}
