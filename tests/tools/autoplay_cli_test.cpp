// "quoxtool autoplay" over a two-level data folder built from tests/data/autoplay: the key file
// it writes must take "quoxtool sim" from level 1 into level 2 with all nine coins. The same
// folder serves "quoxtool sim --computer", whose worms play the level by themselves.
#include "cli_fixture.h"
#include "core/fileio.h"
#include "core/text.h"
#include "twolevel_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using clitest::Result;

class Autoplay : public clitest::ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        clitest::MakeTwoLevelData(dir_ / "data");
    }
};

TEST_F(Autoplay, KeyFileTakesSimIntoTheNextLevel) {
    // The game's own levels, and a set with them the other way round: its level 1 is the
    // archive's level 2, and the key file's command plays the set.
    const std::string maps = (fs::path(QUOX_TEST_DATA) / "autoplay" / "levels").string();
    ASSERT_EQ(Tool("levelset set.grpa --data data --title Swapped " + maps + "/level02.qmf " +
                   maps + "/level01.qmf")
                  .code,
              0);
    for (const std::string set : {"", "--set set.grpa "}) {
        const Result found = Tool("autoplay --data data " + set + "--level 1 walk.keys");
        ASSERT_EQ(found.code, 0) << set << found.err << found.out;
        const std::string keys = core::ReadFileBytes((dir_ / "walk.keys").string());
        // The first line is the command that replays the walk, with the steps it needs.
        const std::string prefix =
            "# quoxtool sim " + set + "--level 1 --players 1 --difficulty 3 --seed 1 --steps ";
        ASSERT_EQ(keys.compare(0, prefix.size(), prefix), 0) << keys;
        const int steps = std::atoi(keys.c_str() + prefix.size());
        ASSERT_GT(steps, 0);
        EXPECT_NE(keys.find("\n# ends with level 2 loaded.\n"), std::string::npos) << keys;
        EXPECT_GT(core::SplitLines(keys).size(), 3u); // the worm had to steer

        const Result sim = Tool("sim --data data " + set +
                                "--level 1 --players 1 --seed 1 --keys walk.keys --steps " +
                                std::to_string(steps));
        ASSERT_EQ(sim.code, 0) << sim.err;
        EXPECT_NE(sim.out.find("\"level\":2,"), std::string::npos) << set << sim.out;
        const size_t worm1 = sim.out.find("\"number\":1,\"alive\":true,\"lives\":3,");
        ASSERT_NE(worm1, std::string::npos) << sim.out; // no life lost on the way
        EXPECT_EQ(sim.out.find("\"coins\":9,", worm1), sim.out.find("\"coins\":", worm1))
            << sim.out;
    }
}

TEST_F(Autoplay, GivingUpWritesNoKeyFile) {
    const Result r = Tool("autoplay --data data --level 1 --max-steps 20 walk.keys");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("level 1 not solved in 20 steps"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "walk.keys"));
    EXPECT_EQ(Tool("autoplay --data data walk.keys").code, 2); // no level: a bad command line
}

} // namespace

TEST_F(Autoplay, SimComputerPlayersPlayTheSameGameEachTime) {
    const std::string sim = "sim --data data --level 1 --players 1 --computer 1,2 --seed 7 "
                            "--difficulty 4 --steps 400";
    const Result a = Tool(sim), b = Tool(sim);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    const auto j = nlohmann::json::parse(a.out);
    // --computer brings player 2 into the game; both collect coins by themselves.
    int coins = 0;
    for (int n : {0, 1})
        coins += j["players"][size_t(n)]["coins"].get<int>();
    EXPECT_TRUE(j["players"][1]["alive"].get<bool>() || j["level"] == 2) << a.out;
    EXPECT_GE(coins, 3) << a.out;
    // Another game seed, another game.
    const Result c = Tool("sim --data data --level 1 --players 1 --computer 1,2 --seed 8 "
                          "--difficulty 4 --steps 400");
    EXPECT_NE(c.out, a.out);
}
