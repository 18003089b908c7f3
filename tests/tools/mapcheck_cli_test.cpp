// "quoxtool check" run as the real binary over maps written into a scratch folder.
#include "cli_fixture.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/sprites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Writes a tiny tile catalogue and maps into the scratch folder, runs the real check command on
// them and compares exit codes and printed lines. One grid serves all the maps: it is edited and
// written out again between runs, so each map carries over the earlier edits unless they are
// undone.
class MapCheckCli : public clitest::ScratchTest {};

TEST_F(MapCheckCli, ReportsEachMapAndFailsOnAnyFault) {
    const fs::path& dir = dir_;
    fs::create_directories(dir / "data");
    core::WriteFileAtomic((dir / "data/graphics.ini").string(),
                          "# name, file, attributes\r\nfloor,floor.t24,\r\nwall,wall.t24,KILL\r\n");
    // Mirrors graphics.ini in the same order, so cell value 1 means floor and 2 means wall in
    // both.
    core::TileTable tiles;
    core::RegisterCachedTile(tiles, "floor", "");
    core::RegisterCachedTile(tiles, "wall", "KILL");

    auto cells = std::make_unique<core::CellGrid>();
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            (*cells)[size_t(x)][size_t(y)].Ground = 1;
    // Worm k starts at column 10k with its direction cell just left of it: worm 2 takes 20,10 and
    // 19,10, the cell walled for bad.qmf.
    for (int k = 1; k <= 4; ++k) {
        (*cells)[size_t(10 * k)][10].Sprite = core::sprites::WormStart(k);
        (*cells)[size_t(10 * k - 1)][10].Sprite = core::sprites::WormDirection(k);
    }
    core::WriteFileAtomic((dir / "good.qmf").string(), core::MapText(*cells, tiles, "good"));
    (*cells)[19][10].Builds = 2; // a wall behind worm 2's head
    core::WriteFileAtomic((dir / "bad.qmf").string(), core::MapText(*cells, tiles, "bad"));

    clitest::Result good = Tool("check --data data good.qmf");
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(good.out, "good.qmf: ok\n");

    clitest::Result both = Tool("check good.qmf bad.qmf missing.qmf --data data");
    EXPECT_EQ(both.code, 1);
    // The cut drops the missing file's message if it went to stdout; if it went to stderr, find
    // gives npos and the whole output is compared.
    EXPECT_EQ(both.out.substr(0, both.out.find("missing.qmf")),
              "good.qmf: ok\n"
              "bad.qmf: 20,10: no room for worm 2: its body cell 19,10 is a wall or kills\n");
    EXPECT_NE((both.out + both.err).find("missing.qmf: "), std::string::npos);

    EXPECT_EQ(Tool("check good.qmf").code, 1); // no catalogue here

    // A link that goes nowhere is a fault at its cell.
    (*cells)[19][10].Builds = 0;
    (*cells)[30][20].Sprite = core::sprites::SwitchedCell;
    (*cells)[30][20].HT = core::sprites::LayerBuilds;
    (*cells)[30][20].LT = 6;
    // The wall at 19,10 was cleared first, so the dead link is the one fault left to print.
    core::WriteFileAtomic((dir / "door.qmf").string(), core::MapText(*cells, tiles, "door"));
    clitest::Result door = Tool("check --data data door.qmf");
    EXPECT_EQ(door.code, 1);
    EXPECT_EQ(door.out, "door.qmf: 30,20: switched cell LT 6: no switch uses LT 6\n");
}

} // namespace
