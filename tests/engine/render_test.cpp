// The picture follows the state alone: a game painted as it goes and a copy that paints
// nothing stay in step, and a whole redraw from the state is the picture painted bit by bit.
#include "engine/digest.h"
#include "engine/fielddraw.h"
#include "engine/headless.h"
#include "engine/keyfile.h"
#include "engine/render.h"
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Differences {
    int count = 0;
    int x = -1, y = -1; // the first
};

// Pixels of the redraw `a` that the picture painted bit by bit, `b`, lacks. Two things the
// state keeps no trace of are let be. An eaten coin is never painted away (the worm is painted
// over it) and shows through the worm's see-through pixels until its tail leaves the cell. And
// a text is painted on black under itself only: a narrower one ("c:1" after "c:0") leaves the
// edge of the wider one beside it. So the field must match but for see-through worm pixels,
// and in the title strip and the status lines every pixel the redraw lights must.
Differences Compare(const GameState& g, const PixelSurface& a, const PixelSurface& b) {
    const int w = a.Width(), t = g.TileSize;
    const int top = TitleHeight, bottom = TitleHeight + core::FieldRows * t;
    std::vector<uint8_t> skip(size_t(w * a.Height()));
    for (int k = 1; k <= MaxPlayers; ++k) {
        const TPlayer& p = g.Players[size_t(k)];
        if (!p.Alive) continue;
        const core::TTile& worm = g.Tiles->Tiles[p.WormTile];
        for (int n = 1; n <= p.Length; ++n) {
            const TPos s = p.Segments[size_t(n)];
            for (int i = 0; i < t; ++i)
                for (int j = 0; j < t; ++j)
                    if (worm.Pixels[size_t(i * core::TileSide + j)] == core::TransparentColour)
                        skip[size_t((top + (s.y - 1) * t + j) * w + (s.x - 1) * t + i)] = 1;
        }
    }
    Differences d;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t want = a.GetPixel(x, y);
            if (skip[size_t(y * w + x)] || ((y < top || y >= bottom) && want == Black)) continue;
            if (want != b.GetPixel(x, y) && d.count++ == 0) d.x = x, d.y = y;
        }
    return d;
}

class Renderer : public ::testing::Test {
  protected:
    // The game writes its work files where it runs: a copy of the data folder of its own.
    void SetUp() override {
        const fs::path data = QUOX_DATA_DIR;
        ASSERT_TRUE(fs::exists(data / "quoxel.grpa")) << data;
        work_ = fs::temp_directory_path() / ("quox-render-" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::copy(data, work_, fs::copy_options::recursive);
        old_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(work_);
    }
    fs::path work_, old_;
};

// The value after `option` in a walkthrough's first line ("# quoxtool sim --level 6 ...").
int Option(const std::string& command, const std::string& option, int otherwise) {
    const size_t at = command.find(option + " ");
    return at == std::string::npos ? otherwise : std::atoi(command.c_str() + at + option.size());
}

// Every level played to its end by its walkthrough (tens of thousands of ticks in all, each
// kind of special cell on the way), painted and unpainted: the digests agree throughout, and
// now and then a whole redraw from the state alone is the picture painted bit by bit.
TEST_F(Renderer, PaintedAndUnpaintedGamesAgreeAndARedrawIsThePicturePainted) {
    int levels = 0, ticks = 0, redraws = 0;
    for (int level = 1; level <= MaxLevels; ++level) {
        const std::string number = (level < 10 ? "0" : "") + std::to_string(level);
        const fs::path file = fs::path(QUOX_TEST_DATA) / "levels" / ("level" + number + ".keys");
        if (!fs::exists(file)) break;
        SCOPED_TRACE("level " + std::to_string(level));
        const KeyFile walk = ReadKeyFile(file.string());
        std::ifstream in(file);
        std::string command;
        std::getline(in, command);
        HeadlessGame painted(800, 600), blind(0, 0);
        painted.Load(work_.string());
        blind.Load(work_.string());
        HeadlessOptions o; // worm 1 alone, as the walkthrough was made
        o.level = level;
        o.seed = uint64_t(Option(command, "--seed", 1));
        o.difficulty = Option(command, "--difficulty", 3);
        painted.Start(o);
        blind.Start(o);
        ++levels;
        for (int tick = 1; tick <= walk.steps; ++tick, ++ticks) {
            const bool on = painted.Tick(walk.At(tick));
            ASSERT_EQ(blind.Tick(walk.At(tick)), on) << tick;
            if (tick % 25 == 0 || tick == walk.steps)
                ASSERT_EQ(PlayDigest(painted.state()), PlayDigest(blind.state())) << tick;
            // The message line is compared once it has faded out: while it shows, a key taken
            // meanwhile paints the key ring over it.
            GameState& g = painted.state();
            if ((tick % 101 != 0 && tick != walk.steps - 1) || g.MessageShown) continue;
            PixelSurface redrawn(800, 600);
            Surface* was = g.surface;
            g.surface = &redrawn;
            RedrawAll(g);
            g.surface = was;
            const Differences d = Compare(g, redrawn, *painted.surface());
            ASSERT_EQ(d.count, 0) << "tick " << tick << ", first at (" << d.x << ", " << d.y << ")";
            ++redraws;
        }
        EXPECT_NE(painted.state().Level, level) << "the walkthrough did not finish the level";
    }
    EXPECT_GE(levels, 30);
    EXPECT_GE(ticks, 10000);
    EXPECT_GE(redraws, 100);
}

} // namespace
