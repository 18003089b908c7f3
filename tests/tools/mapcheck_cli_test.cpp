// "quoxtool check" run as the real binary over maps written into a scratch folder.
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/sprites.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int code;
    std::string out;
};

Result Tool(const fs::path& cwd, const std::string& args) {
    const fs::path out = cwd / "stdout.txt";
    const std::string command =
        "cd '" + cwd.string() + "' && '" QUOXTOOL "' " + args + " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    Result r{WEXITSTATUS(status), core::ReadFileBytes(out.string())};
    fs::remove(out);
    return r;
}

TEST(MapCheckCli, ReportsEachMapAndFailsOnAnyFault) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("mapcheck_cli_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    core::WriteFileAtomic((dir / "data/graphics.ini").string(),
                          "# name, file, attributes\r\nfloor,floor.t24,\r\nwall,wall.t24,KILL\r\n");
    core::TileTable tiles;
    core::RegisterCachedTile(tiles, "floor", "");
    core::RegisterCachedTile(tiles, "wall", "KILL");

    auto cells = std::make_unique<core::CellGrid>();
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            (*cells)[size_t(x)][size_t(y)].Ground = 1;
    for (int k = 1; k <= 4; ++k) {
        (*cells)[size_t(10 * k)][10].Sprite = core::sprites::WormStart(k);
        (*cells)[size_t(10 * k - 1)][10].Sprite = core::sprites::WormDirection(k);
    }
    core::WriteFileAtomic((dir / "good.qmf").string(), core::MapText(*cells, tiles, "good"));
    (*cells)[19][10].Builds = 2; // a wall behind worm 2's head
    core::WriteFileAtomic((dir / "bad.qmf").string(), core::MapText(*cells, tiles, "bad"));

    Result good = Tool(dir, "check --data data good.qmf");
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(good.out, "good.qmf: ok\n");

    Result both = Tool(dir, "check good.qmf bad.qmf missing.qmf --data data");
    EXPECT_EQ(both.code, 1);
    EXPECT_EQ(both.out.substr(0, both.out.find("missing.qmf")),
              "good.qmf: ok\n"
              "bad.qmf: 20,10: no room for worm 2: its body cell 19,10 is a wall or kills\n");
    EXPECT_NE(both.out.find("missing.qmf: "), std::string::npos);

    EXPECT_EQ(Tool(dir, "check good.qmf").code, 1); // no catalogue here
    fs::remove_all(dir);
}

} // namespace
