// The headless game: a game started from a map file, played tick by tick with keys and a
// steering hook, its presses noted for a key file.
#include "engine/headless.h"

#include "core/fileio.h"
#include "core/mapfile.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using enginetest::Game;
using enginetest::InFolder;

using HeadlessGame = InFolder;

TEST_F(HeadlessGame, TicksPressKeysSteerWhileRunningAndStopAtTheMenu) {
    Game t; // tiles made in code; the headless game's own scripted shell shows the windows
    t.g.shell = &t.headless.shell();
    core::CellGrid cells = t.FloorCells();
    cells[20][10].Sprite = uint16_t(sprites::WormStart(1));
    cells[19][10].Sprite = uint16_t(sprites::WormDirection(1));
    cells[40][30].Sprite = uint16_t(sprites::CoinPlace(1));
    core::WriteFileAtomic("m.qmf", core::MapText(cells, *t.g.Tiles, "open"));
    engine::HeadlessOptions options;
    options.map = "m.qmf";
    t.headless.Start(options);
    ASSERT_EQ(t.g.MapName, "open");

    int steered = 0;
    const auto steer = [&] {
        ++steered;
        if (t.headless.ticks() == 2)
            t.headless.Press(engine::DefaultControls()[1][engine::CtrlDown]);
    };
    EXPECT_TRUE(t.headless.Tick({}, steer));   // closes the map's window and steps
    EXPECT_TRUE(t.headless.Tick({}, steer));   // turns down
    EXPECT_TRUE(t.headless.Tick({27}, steer)); // Escape: the quit confirmation stops the steps
    EXPECT_TRUE(t.headless.Tick({}, steer));   // "Back", and on
    EXPECT_EQ(t.headless.ticks(), 4);
    EXPECT_EQ(steered, 3);
    EXPECT_EQ(t.P(1).DY, 1);
    EXPECT_EQ(t.headless.Presses(), (std::vector<engine::KeyPress>{{2, 0x28}, {3, 27}}));

    t.g.MenuRequest = 1;
    EXPECT_FALSE(t.headless.Tick());
    EXPECT_FALSE(t.headless.Tick());
    int menus = 0;
    for (const engine::ShellEvent& e : t.headless.shell().events)
        menus += e.kind == engine::ShellEvent::Kind::Menu;
    EXPECT_EQ(menus, 1); // noted once, when it came
}

} // namespace
