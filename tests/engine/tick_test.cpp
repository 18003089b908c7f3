// One tick: the presses in order, then the step, which only changes the state and records what
// it did; the picture, the sounds, the windows and the next level come when the record is
// carried out.
#include "core/archive.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/mapfile.h"
#include "engine/render.h"
#include "engine/tick.h"
#include "engine_fixture.h"

#include <variant>

using namespace engine;
using enginetest::Game;
using enginetest::InFolder;
namespace fs = std::filesystem;

namespace {

std::string MapBytes(Game& t, const std::string& name) {
    core::CellGrid cells = t.FloorCells();
    cells[10][10].Sprite = sprites::WormStart(1);
    cells[9][10].Sprite = sprites::WormDirection(1);
    return core::MapText(cells, *t.g.Tiles, name);
}

} // namespace

TEST_F(InFolder, TheNinthCoinsLevelLoadWaitsForTheRecordToBeCarriedOut) {
    Game t;
    const std::string level1 = MapBytes(t, "Pond"), level2 = MapBytes(t, "Hill");
    core::WriteFileAtomic("quoxel.grpa", core::EncodeArchive({{"maps\\level01.qmf", level1},
                                                              {"maps\\level02.qmf", level2},
                                                              {"maps\\chksum.dat", "sums"}}));
    t.g.Checksums[1] = core::MapChecksum(level1);
    t.g.Checksums[2] = core::MapChecksum(level2);
    t.g.Level = 1;
    StartGame(t.g, t.Setup());
    TickAndCarryOut(t.g, {{{TickPress::Kind::InfoOk, 0}}}); // the level window's OK
    ASSERT_EQ(t.g.Running, 1);
    fs::remove("TEMP.QMF");
    t.shell.infos.clear();
    t.shell.sounds.clear();
    t.g.CoinNumber = 9;
    t.g.CoinX = int8_t(t.P(1).Segments[1].x + t.P(1).DX);
    t.g.CoinY = int8_t(t.P(1).Segments[1].y + t.P(1).DY);
    const std::vector<uint32_t> before = t.surface.Pixels();
    const int flips = t.surface.flips;

    StepRecord record = Tick(t.g, {});
    // The step is over: the state has moved on, nothing outside it has.
    EXPECT_EQ(t.g.Level, 2);
    EXPECT_EQ(t.P(1).Coins, 1);
    EXPECT_EQ(t.g.MapName, "Pond");
    EXPECT_FALSE(fs::exists("TEMP.QMF"));
    EXPECT_TRUE(t.surface.Pixels() == before);
    EXPECT_EQ(t.surface.flips, flips);
    EXPECT_TRUE(t.shell.sounds.empty());
    EXPECT_TRUE(t.shell.infos.empty());
    ASSERT_FALSE(record.events.empty());
    const auto* load = std::get_if<LoadLevelRequest>(&record.events.back());
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->level, 2);
    EXPECT_EQ(load->player, 1);

    CarryOut(t.g, record);
    EXPECT_TRUE(record.events.empty());
    EXPECT_TRUE(fs::exists("TEMP.QMF"));
    EXPECT_EQ(t.g.MapName, "Hill");
    EXPECT_EQ(t.shell.sounds, std::vector<int>{sounds::LastCoin});
    ASSERT_EQ(t.shell.infos.size(), 1u);
    EXPECT_EQ(t.shell.infos[0].lines[0].text, "Level number 2");
    EXPECT_FALSE(t.surface.Pixels() == before);
}

// The presses act in their order before the step: a Pause pressed after a steering key stops
// this tick's step, and the key stays queued for the next.
TEST(Tick, PressesActInOrderBeforeTheStep) {
    Game t;
    t.Worm(1, 10, 10, 1, 0);
    t.g.Running = 1;
    const TickInput pause{
        {{TickPress::Kind::Key, keys::Down}, {TickPress::Kind::Key, keys::Pause}}};
    TickAndCarryOut(t.g, pause);
    EXPECT_EQ(t.g.Running, 0);
    EXPECT_EQ(t.g.StepsDone, 0);
    EXPECT_EQ(t.P(1).Commands[1], 's');
    EXPECT_EQ(t.surface.texts.back().text, "Game paused");
    TickAndCarryOut(t.g, {{{TickPress::Kind::Key, keys::Pause}}});
    EXPECT_EQ(t.g.Running, 1);
    EXPECT_EQ(t.g.StepsDone, 1);
    EXPECT_EQ(t.P(1).Segments[1], (TPos{10, 11}));
    // A step limit stops the steps, as a replay's end does.
    TickInput limited;
    limited.stepLimit = 1;
    TickAndCarryOut(t.g, limited);
    EXPECT_EQ(t.g.StepsDone, 1);
}
