// The map editor's speed targets: a whole RedrawEditField of a busy field at TileSize 13 within
// five times one plain copy of the picture's bytes ("x_copy" below 5), one mouse move (cursor
// off, cell drawn again, cursor on) under 50 us, and the undo of a whole-field Change under 1 ms.
#include "editor/editor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

namespace {

struct Editor {
    int looks = 0;
    int CountLooks() const {
        std::set<std::array<uint16_t, 4>> seen;
        for (int x = 1; x <= 61; ++x)
            for (int y = 1; y <= 41; ++y) {
                const core::TCell& c = s->EditCells[size_t(x)][size_t(y)];
                seen.insert({c.Ground, c.Builds, c.Cover, c.Sprite});
            }
        return int(seen.size());
    }
    std::unique_ptr<editor::EditorState> s = std::make_unique<editor::EditorState>();
    engine::PixelSurface ground{800, 580}, tiles{editor::PaletteWidth, editor::TilePictureHeight},
        sprites{editor::PaletteWidth, editor::SpritePictureHeight};

    // 60 tiles and 39 sprites with see-through pixels, and a field busier than any level of the
    // data (the busiest has 37 distinct looks): a patchwork of grounds, walls, covers and
    // sprites with about 100 distinct looks.
    Editor() {
        s->Tiles->TileCount = 60;
        for (int t = 1; t <= 60; ++t) {
            core::TTile& tile = s->Tiles->Tiles[size_t(t)];
            tile.Name = t == 1   ? "grass000"
                        : t == 2 ? "block000"
                                 : std::string(1, 't').append(std::to_string(t));
            for (int i = 0; i < core::TilePixels; ++i)
                tile.Pixels[size_t(i)] = (t > 10 && i % 4 == 0)
                                             ? core::TransparentColour
                                             : 0x010203u * uint32_t(t) + uint32_t(i);
        }
        s->Sprites->SpriteCount = 39;
        for (int n = 1; n <= 39; ++n)
            for (int i = 0; i < core::TilePixels; ++i)
                s->Sprites->SpriteImages[size_t(n)].Pixels[size_t(i)] =
                    i % 2 ? core::TransparentColour : 0x00203040u + uint32_t(n);
        s->GroundImg = &ground;
        s->ImageTil = &tiles;
        s->ImageSpr = &sprites;
        editor::New(*s);
        for (int x = 2; x <= 60; ++x)
            for (int y = 2; y <= 40; ++y) {
                core::TCell& c = s->EditCells[size_t(x)][size_t(y)];
                c.Ground = uint16_t(1 + (x / 4 + y / 3) % 4);
                if ((x + y) % 5 == 0) c.Builds = uint16_t(11 + (x * y) % 4);
                if ((x * 7 + y) % 13 == 0) c.Cover = uint16_t(40 + x % 2);
                if ((x + 3 * y) % 17 == 0) c.Sprite = uint16_t(1 + (x + y) % 6);
            }
        looks = CountLooks();
    }
};

// Processor time of this thread: other work on a shared machine does not count.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_RedrawEditField(benchmark::State& state) {
    Editor e;
    // One plain copy of the picture's bytes, the yardstick of the target.
    std::vector<uint32_t> from(e.ground.Pixels()), to(from.size());
    const double start = CpuSeconds();
    constexpr int copies = 2000;
    for (int i = 0; i < copies; ++i) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double copy = (CpuSeconds() - start) / copies;
    const double t0 = CpuSeconds();
    for (auto _ : state)
        editor::RedrawEditField(*e.s);
    const double redraw = (CpuSeconds() - t0) / double(state.iterations());
    state.counters["looks"] = e.looks;
    state.counters["x_copy"] = redraw / copy;
    state.counters["copy_us"] = copy * 1e6;
}
BENCHMARK(BM_RedrawEditField)->Unit(benchmark::kMicrosecond);

void BM_MouseMove(benchmark::State& state) {
    Editor e;
    int i = 0;
    for (auto _ : state) {
        const int x = 10 + (i++ % 2);
        editor::MouseMove(*e.s, (x - 1) * 13 + 6, editor::TopStrip + 9 * 13 + 6);
    }
}
BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);

void BM_UndoWholeFieldChange(benchmark::State& state) {
    Editor e;
    editor::FillField(*e.s, "grass000", "---", "---");
    editor::SelectCell(*e.s, 5, 5);
    e.s->CurrentGround = 2;
    editor::Change(*e.s); // every cell of the field
    for (auto _ : state) {
        editor::Undo(*e.s);
        state.PauseTiming();
        editor::Redo(*e.s);
        state.ResumeTiming();
    }
    state.counters["cells"] = double(e.s->history.undo.back().cells.size());
}
BENCHMARK(BM_UndoWholeFieldChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
