// A start's tile loading with a full catalogue of 1024 tiles: from the tile files (the cache
// deleted before each run) against from the load cache. Both include the cache rewrite every
// start does. Argument 0: every tile a file on disk; 1: every other tile an archive entry.
// The cache run reports "speedup", the files run's time over its own (target: at least 10).
#include "core/archive.h"
#include "core/catalogue.h"
#include "core/fileio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string TileBytes(uint32_t seed) {
    std::string out("T24\0", 4);
    core::PutU32LE(out, 12);
    core::PutU32LE(out, 12);
    for (uint32_t i = 0; i < 169; ++i)
        core::PutU32LE(out, seed * 169 + i);
    return out;
}

struct Folder {
    fs::path dir;
    explicit Folder(bool withArchive) {
        dir = fs::temp_directory_path() /
              ("tiles_bench_" + std::to_string(::getpid()) + (withArchive ? "_archive" : "_disk"));
        fs::create_directories(dir / "tiles");
        std::string catalogue = "# bench\r\n";
        std::string table, data;
        int entries = 0;
        for (uint32_t t = 1; t <= core::MaxTiles; ++t) {
            const std::string name = "tile" + std::to_string(t);
            if (withArchive && t % 2 == 0) {
                const std::string bytes = TileBytes(t);
                table += core::EncodeArchiveRecord("tiles\\" + name + ".t24", int32_t(bytes.size()),
                                                   int32_t(data.size()));
                data += bytes;
                ++entries;
                catalogue += name + ",@tiles\\" + name + ".t24,KILL\r\n";
            } else {
                core::WriteFileAtomic((dir / "tiles" / (name + ".t24")).string(), TileBytes(t));
                catalogue += name + ",tiles/" + name + ".t24,\r\n";
            }
        }
        core::WriteFileAtomic(
            (dir / "quoxel.grpa").string(),
            core::EncodeArchiveRecord(core::ArchiveHeaderName(uint32_t(entries)), 0, 0) + table +
                core::EncodeArchiveRecord("F_END", 0, 0) + data);
        core::WriteFileAtomic((dir / "graphics.ini").string(), catalogue);
    }
    ~Folder() { fs::remove_all(dir); }
    core::CatalogueOptions Options() const {
        core::CatalogueOptions options;
        options.Folder = dir.string();
        return options;
    }
};

Folder& FolderFor(int64_t withArchive) {
    static std::map<int64_t, std::unique_ptr<Folder>> folders;
    auto& f = folders[withArchive];
    if (!f) f = std::make_unique<Folder>(withArchive != 0);
    return *f;
}

std::map<int64_t, double> filesSeconds; // per argument, set by the files run

void BM_StartFromFiles(benchmark::State& state) {
    const Folder& folder = FolderFor(state.range(0));
    auto table = std::make_unique<core::TileTable>();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(folder.dir / core::CacheScriptFileName);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (core::LoadGraphics(*table, folder.Options()) != core::TilesFrom::Files)
            state.SkipWithError("loaded from the cache");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    filesSeconds[state.range(0)] = seconds / double(state.iterations());
}

void BM_StartFromCache(benchmark::State& state) {
    const Folder& folder = FolderFor(state.range(0));
    auto table = std::make_unique<core::TileTable>();
    core::LoadGraphics(*table, folder.Options()); // make sure a valid cache exists
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (core::LoadGraphics(*table, folder.Options()) != core::TilesFrom::Cache)
            state.SkipWithError("loaded from the files");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double cache = seconds / double(state.iterations());
    if (filesSeconds.count(state.range(0)) && cache > 0)
        state.counters["speedup"] = filesSeconds[state.range(0)] / cache;
}

// Files first, so the cache run can compare with it.
BENCHMARK(BM_StartFromFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
