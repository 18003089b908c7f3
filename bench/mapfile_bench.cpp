// Reading and writing a busy map: every cell a random mix of 200 catalogue tiles, one cell in
// four holding a sprite, some of them with tile references.
#include "core/mapfile.h"
#include "core/random.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The cells hold indexes into this tile table and the text is made from both, so the three are
// only meaningful together.
struct BusyMap {
    std::unique_ptr<core::TileTable> tiles = std::make_unique<core::TileTable>();
    std::unique_ptr<core::CellGrid> cells = std::make_unique<core::CellGrid>();
    std::string text;

    BusyMap() {
        for (int t = 1; t <= 200; ++t)
            tiles->Tiles[size_t(t)].Name = "tile" + std::to_string(t);
        tiles->TileCount = 200;
        // A fixed seed keeps the field the same from run to run, so timings can be compared.
        core::Random random(42);
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y) {
                core::TCell& c = (*cells)[size_t(x)][size_t(y)];
                c.Ground = uint16_t(random.Below(201));
                // Two draws: about one cell in three gets a second one from 0 to 200, which can
                // itself come out 0.
                c.Builds = uint16_t(random.Below(3) == 0 ? random.Below(201) : 0);
                c.Cover = uint16_t(random.Below(5) == 0 ? random.Below(201) : 0);
                if (random.Below(4) == 0) {
                    c.Sprite = uint16_t(1 + random.Below(128));
                    c.HT = uint16_t(random.Below(1000));
                    c.LT = uint16_t(random.Below(1000));
                    c.ST = uint16_t(random.Below(201));
                }
            }
        // Comes last because it needs the tile names and the filled cells.
        text = core::MapText(*cells, *tiles, "busy");
    }
};

const BusyMap& Busy() {
    // Built on the first call and then shared; both benchmarks call this before their loops, so
    // building is not timed.
    static const BusyMap map;
    return map;
}

void BM_WriteBusyMap(benchmark::State& state) {
    const BusyMap& map = Busy();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::MapText(*map.cells, *map.tiles, "busy"));
    // The loop writes the same cells under the same name as the stored text, so its size serves as
    // the bytes per pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(map.text.size()));
}
BENCHMARK(BM_WriteBusyMap);

void BM_ReadBusyMap(benchmark::State& state) {
    const BusyMap& map = Busy();
    const auto reader = state.range(0) ? core::MapReader::Game : core::MapReader::Editor;
    // One grid serves every pass, which keeps its allocation out of the timing.
    auto cells = std::make_unique<core::CellGrid>();
    std::string name;
    for (auto _ : state) {
        core::ReadMapText(map.text, *map.tiles, *cells, name, reader);
        benchmark::DoNotOptimize(cells->data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(map.text.size()));
}
// Argument 0 times the editor's reader, 1 the game's.
BENCHMARK(BM_ReadBusyMap)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
