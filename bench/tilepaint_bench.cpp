// The tile editor's heaviest single events on the largest picture: "Color around" over a 30 x 30
// picture and a full RedrawTile. Each should stay well under 1 ms.
#include "tilepaint/tilepaint.h"

#include <benchmark/benchmark.h>

namespace {

// A 30 x 30 picture of stripes, so that most cells have a neighbour of another colour.
tilepaint::TileEditor Striped() {
    tilepaint::TileEditor e;
    e.SetWidthText("30");
    e.SetHeightText("30");
    e.ActualizePictureSize();
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            e.picture.PictureCells[size_t(x)][size_t(y)] =
                (x / 3 + y / 2) % 2 ? 0x102030 : 0x405060;
    return e;
}

void BM_ColorAround30x30(benchmark::State& state) {
    tilepaint::TileEditor e = Striped();
    const core::TilePicture start = e.picture;
    e.SelectColor(0xABCDEF);
    e.ChooseAction(tilepaint::ColorAround);
    e.SetCheck(true);
    e.SetPersistent(true);
    for (auto _ : state) {
        e.picture = start;
        e.UpdateMouseCoords(1, 1);
        e.BeginDrawing(tilepaint::Button::Left);
        benchmark::DoNotOptimize(e.picture.PictureCells[0][0]);
    }
}
BENCHMARK(BM_ColorAround30x30)->Unit(benchmark::kMicrosecond);

void BM_RedrawTile30x30(benchmark::State& state) {
    tilepaint::TileEditor e = Striped();
    for (auto _ : state) {
        e.RedrawTile();
        benchmark::DoNotOptimize(e.drawingArea.pixels.data());
    }
}
BENCHMARK(BM_RedrawTile30x30)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
