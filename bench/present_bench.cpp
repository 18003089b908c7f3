// The play window's presentation of the 800 x 600 surface, once per step: sharp (nearest
// neighbour to the next whole factor, then smoothed down) against smooth, at the window sizes
// of common screens. A frame should take well under the fastest step (50 ms): at most 20 ms at
// 3840 x 2160.
#include "platform/present.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QImage Field() {
    QImage image(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x ^ y) * 3) & 0xFF));
    return image;
}

void Present(benchmark::State& state, core::ScalingMode mode) {
    const QImage field = Field();
    const QSize room(int(state.range(0)), int(state.range(1)));
    QImage window(room, QImage::Format_RGB32);
    const QRect target = platform::PresentedRect(field.size(), room, mode);
    for (auto _ : state) {
        QPainter p(&window);
        platform::PresentImage(p, target, field, mode);
        benchmark::DoNotOptimize(window.bits());
    }
}

void Sharp(benchmark::State& state) {
    Present(state, core::ScalingMode::Sharp);
}
void Smooth(benchmark::State& state) {
    Present(state, core::ScalingMode::Smooth);
}

} // namespace

BENCHMARK(Sharp)
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Smooth)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Images and painters need the GUI's font and platform setup, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
