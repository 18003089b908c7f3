// The engine's speed targets: a game step with four worms on a busy level (under 50 us), a whole
// RedrawField of an 800 x 600 surface (within five times one plain copy of the surface's bytes)
// and loading a level out of the archive. Beside the step: copying the whole play state, and a
// copy stepped 8 times with no picture, as a rollback re-steps (well under 1 ms).
#include "core/archive.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/mapfile.h"
#include "core/sprites.h"
#include "engine/game.h"
#include "engine/headless.h"
#include "engine/tick.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

enum Tile : uint16_t { Floor = 1, Wall, Water, Grass, Bridge, Lamp, LampOn, Cart, Worm1 = 10 };

// Tiles with some see-through pixels, so drawing takes the layered path.
void MakeTiles(core::TileTable& tiles) {
    const char* names[] = {"",        "floor",   "wall",  "water",  "grass",   "bridge",
                           "lamp",    "lamp2",   "cart",  "unused", "worm100", "worm200",
                           "worm300", "worm400", "coin1", "coin2",  "coin3",   "coin4",
                           "coin5",   "coin6",   "coin7", "coin8",  "coin9"};
    tiles.TileCount = uint16_t(std::size(names) - 1);
    for (uint16_t t = 1; t <= tiles.TileCount; ++t) {
        core::TTile& tile = tiles.Tiles[t];
        tile.Name = names[t];
        for (int i = 0; i < core::TilePixels; ++i)
            tile.Pixels[size_t(i)] =
                (t >= Worm1 && i % 3 == 0) ? core::TransparentColour : 0x010203u * t + uint32_t(i);
    }
    tiles.Tiles[Wall].Kill = 1;
    tiles.Tiles[Water].Kill = 1;
    tiles.Tiles[Lamp].Switch = 1;
    tiles.Tiles[LampOn].Switch = 1;
}

// Four worms chase each other round a loop of arrows; two trailers shuttle inside it; the rest of
// the field is a patchwork of grass, water under bridges, walls and switch lamps.
std::string BusyLevel(const core::TileTable& tiles) {
    auto cells = std::make_unique<core::CellGrid>();
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell& c = (*cells)[size_t(x)][size_t(y)];
            const bool border = x == 1 || y == 1 || x == 61 || y == 41;
            c.Ground = (x * 7 + y * 3) % 5 == 0 ? Grass : Floor;
            if (border) c.Builds = Wall;
            if (x > 8 && x < 52 && y > 24 && y < 32 && (x + y) % 4 == 0) {
                c.Ground = Water;
                c.Builds = Bridge;
            }
            if (x > 8 && x < 52 && y > 8 && y < 12 && (x * y) % 7 == 0) c.Cover = Lamp;
        }
    auto sprite = [&](int x, int y, int s, int ht = 0, int lt = 0, int st = 0) {
        core::TCell& c = (*cells)[size_t(x)][size_t(y)];
        c.Sprite = uint16_t(s);
        c.HT = uint16_t(ht);
        c.LT = uint16_t(lt);
        c.ST = uint16_t(st);
    };
    using namespace core::sprites;
    sprite(5, 5, ArrowRight);
    sprite(55, 5, ArrowDown);
    sprite(55, 35, ArrowLeft);
    sprite(5, 35, ArrowUp);
    sprite(10, 5, WormStart(1)), sprite(9, 5, WormDirection(1));
    sprite(55, 10, WormStart(2)), sprite(55, 9, WormDirection(2));
    sprite(50, 35, WormStart(3)), sprite(51, 35, WormDirection(3));
    sprite(5, 30, WormStart(4)), sprite(5, 31, WormDirection(4));
    sprite(30, 20, CoinPlace(1)); // inside the loop, out of every worm's way
    for (int k = 1; k <= 2; ++k) {
        const int y = 14 + 4 * k;
        sprite(20, y, TrailerTrack, TrailerStart, k, Cart);
        sprite(21, y, TrailerTrack, TrailerHeading, k, 0);
        sprite(40, y, TrailerTrack, TrailerTurn, k, 4);
        sprite(19, y, TrailerTrack, TrailerTurn, k, 2);
    }
    return core::MapText(*cells, tiles, "busy");
}

// The headless game with the tiles above, four worms playing and the sounds off.
struct Game {
    engine::HeadlessGame headless{800, 600};
    engine::GameState* g = &headless.state();
    engine::PixelSurface& surface = *headless.surface();

    Game() {
        MakeTiles(*g->Tiles);
        g->Sounds = 0;
        headless.shell().playing = {false, true, true, true, true};
        for (int n = 1; n <= 9; ++n)
            g->CoinSprites[size_t(n)] = uint16_t(13 + n);
        for (int n = 1; n <= 4; ++n) {
            fourWorms.Playing[size_t(n)] = true;
            fourWorms.Names[size_t(n)] = "Player " + std::to_string(n);
        }
    }
    engine::GameSetup fourWorms;
};

void BM_OneGameStepFourWorms(benchmark::State& state) {
    Game game;
    engine::GameState& g = *game.g;
    engine::ReadMapBytes(g, BusyLevel(*g.Tiles));
    engine::NewGame(g, game.fourWorms);
    for (auto _ : state) {
        engine::OneGameStep(g);
        // The surface's text log would otherwise grow without end.
        game.headless.shell().ForgetTexts(game.surface);
    }
    int alive = 0;
    for (int n = 1; n <= 4; ++n)
        alive += g.Players[size_t(n)].Alive;
    if (alive != 4 || g.DeathThisStep) state.SkipWithError("a worm died: the loop is not a loop");
}
BENCHMARK(BM_OneGameStepFourWorms);

void BM_CopyPlayState(benchmark::State& state) {
    Game game;
    engine::GameState& g = *game.g;
    engine::ReadMapBytes(g, BusyLevel(*g.Tiles));
    engine::NewGame(g, game.fourWorms);
    auto copy = std::make_unique<engine::GameState>();
    for (auto _ : state) {
        copy->Play() = g.Play();
        benchmark::DoNotOptimize(copy->Cells.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPlayState);

// A copy of the running game, then 8 steps of its four worms with no surface and no shell.
void BM_CopyAndEightStepsFourWormsNoPicture(benchmark::State& state) {
    Game game;
    engine::GameState& g = *game.g;
    engine::ReadMapBytes(g, BusyLevel(*g.Tiles));
    engine::NewGame(g, game.fourWorms);
    for (int i = 0; i < 20; ++i)
        engine::OneGameStep(g);
    game.headless.shell().ForgetTexts(game.surface);
    auto copy = std::make_unique<engine::GameState>();
    for (auto _ : state) {
        copy->Play() = g.Play();
        // As a rollback re-steps: a tick each, its record (no paints: no surface) dropped.
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(engine::Tick(*copy, {}).events.size());
        benchmark::DoNotOptimize(copy->Players.data());
    }
    int alive = 0;
    for (int n = 1; n <= 4; ++n)
        alive += copy->Players[size_t(n)].Alive;
    if (alive != 4 || copy->DeathThisStep) state.SkipWithError("a worm died in the copy");
}
BENCHMARK(BM_CopyAndEightStepsFourWormsNoPicture);

void BM_RedrawField800x600(benchmark::State& state) {
    Game game;
    engine::GameState& g = *game.g;
    engine::ReadMapBytes(g, BusyLevel(*g.Tiles));
    engine::ScaleTiles(g);
    for (auto _ : state)
        engine::RedrawField(g);
    benchmark::DoNotOptimize(game.surface.Pixels().data());
}
BENCHMARK(BM_RedrawField800x600);

// The yardstick for RedrawField: one plain copy of the surface's bytes.
void BM_CopySurfaceBytes800x600(benchmark::State& state) {
    std::vector<uint32_t> from(800 * 600, 7), to(800 * 600);
    for (auto _ : state) {
        // Both buffers escape, or the optimiser drops a copy nobody reads.
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopySurfaceBytes800x600);

void BM_LoadLevelFromArchive(benchmark::State& state) {
    Game game;
    engine::GameState& g = *game.g;
    const std::string map = BusyLevel(*g.Tiles);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("engine-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // Archive: the level, its checksum table and a few filler entries before them.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({"tiles\\filler" + std::to_string(i) + ".t24", std::string(688, 'x')});
    entries.push_back({"maps\\level01.qmf", map});
    entries.push_back({"maps\\chksum.dat", core::ChecksumFileBytes({core::MapChecksum(map)})});
    core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive(entries));
    g.Checksums[1] = core::MapChecksum(map);
    g.ArchiveName = "quoxel.grpa";
    for (auto _ : state)
        engine::LoadLevel(g, 1, false);
    if (g.MapName != "busy") state.SkipWithError("the level was not read");
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadLevelFromArchive);

} // namespace

BENCHMARK_MAIN();
