// quoxtool sim --record and --replay: a recorded game played back prints the same JSON; a
// changed map, a damaged file and a mixed-up command line are refused with one line.
#include "cli_fixture.h"

#include "core/archive.h"
#include "core/grouper.h"
#include "core/leveltables.h"
#include "core/random.h"
#include "core/text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

const std::string Cases = std::string(QUOX_TEST_DATA) + "/engine";

std::string WithoutTicks(const std::string& json) {
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.contains("events")) return "not sim's JSON: " + json;
    j.erase("steps");
    // A replay presses the computer players' keys from its file: their memory, which the digest
    // holds, is not played back.
    j.erase("digest");
    for (auto& e : j["events"])
        e.erase("step");
    return j.dump();
}

class QuoxtoolReplay : public clitest::ScratchTest {
  protected:
    // A data folder "data" holding the engine cases' catalogue and these two levels.
    void MakeData(const std::string& level1, const std::string& level2) {
        const std::string ini = core::ReadFileBytes(Cases + "/fixture/graphics.ini");
        Put("data/graphics.ini", ini);
        for (const std::string& line : core::SplitLines(ini))
            if (!line.empty() && line[0] != '#')
                Put("data/" + core::FieldBefore(",", core::FieldAfter(",", line)),
                    clitest::PaintTile(core::FieldBefore(",", line)));
        Put("stage/maps/level01.qmf", level1);
        Put("stage/maps/level02.qmf", level2);
        core::WriteChecksumFile(Path("stage/maps/chksum.dat").string(),
                                {core::MapChecksum(level1), core::MapChecksum(level2)});
        core::Random random(11);
        core::WritePasswordFile(Path("stage/password.dat").string(), random);
        std::vector<std::string> script;
        for (const char* f :
             {"maps/level01.qmf", "maps/level02.qmf", "maps/chksum.dat", "password.dat"})
            script.push_back(Path(std::string("stage/") + f).string());
        core::CreateGroup(script, Path("stage").string() + "/", Path("data/quoxel.grpa").string());
    }
};

TEST_F(QuoxtoolReplay, ARecordedGamePlaysBackToTheSameJson) {
    const std::string levels = Cases + "/controls_reset_next_level/levels/";
    const std::string level1 = core::ReadFileBytes(levels + "level01.qmf");
    const std::string level2 = core::ReadFileBytes(levels + "level02.qmf");
    MakeData(level1, level2);
    Put("keys", "3 19\n6 19\n7 27\n9 19\n9 19\n20 38\n");
    const clitest::Result played =
        Tool("sim --data data --level 1 --keys keys --steps 40 --seed 5 --record game.qrp");
    ASSERT_EQ(played.code, 0) << played.err;
    ASSERT_NE(played.out.find("\"level\":2"), std::string::npos) << played.out;

    // The same state and the same things shown, in the same order. The timer ticks in which the
    // game stood still (paused, a window open) are not kept, so the ticks are not compared.
    const clitest::Result replayed = Tool("sim --data data --replay game.qrp");
    EXPECT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(WithoutTicks(replayed.out), WithoutTicks(played.out));
    EXPECT_NE(WithoutTicks(played.out).find("ChoiceWindow"), std::string::npos);
    // A game with a computer player plays back without one: its presses are in the file. A
    // game begun at a later level plays back from that level.
    const std::pair<const char*, const char*> others[] = {
        {"--level 1 --computer 1 --steps 60 --seed 5", "cpu.qrp"},
        {"--level 2 --steps 30 --seed 7", "two.qrp"}};
    for (const auto& [args, file] : others) {
        const clitest::Result other =
            Tool(std::string("sim --data data --record ") + file + " " + args);
        ASSERT_EQ(other.code, 0) << other.err;
        const clitest::Result back = Tool(std::string("sim --data data --replay ") + file);
        EXPECT_EQ(back.code, 0) << back.err;
        EXPECT_EQ(WithoutTicks(back.out), WithoutTicks(other.out)) << args;
    }
    EXPECT_NE(Get("cpu.qrp").find("\ncomputer 1 1\n"), std::string::npos);
    EXPECT_NE(Get("two.qrp").find("\nlevel 2\n"), std::string::npos);

    // --steps stops it early.
    const clitest::Result early = Tool("sim --data data --replay game.qrp --steps 2");
    EXPECT_EQ(early.code, 0) << early.err;
    EXPECT_NE(early.out.find("{\"steps\":2,\"level\":1,"), std::string::npos) << early.out;

    const clitest::Refusal cases[] = {
        {"sim --data data --replay game.qrp --level 1",
         "--replay plays the game its file holds: leave out --level", 2},
        {"sim --data data --replay game.qrp --keys keys",
         "--replay plays the game its file holds: leave out --keys", 2},
        {"sim --data data --replay game.qrp --computer 2",
         "--replay plays the game its file holds: leave out --computer", 2},
        {"sim --data data --replay keys", "keys: line 1: not a replay"},
        {"sim --data data --replay cut.qrp", "cut.qrp: the file ends early (it was cut short)"},
        {"sim --data data --replay none.qrp", "none.qrp"},
        {"sim --data changed --replay game.qrp",
         "game.qrp: This replay was recorded on a different version of level 2, so it cannot be "
         "played."},
    };
    Put("cut.qrp", Get("game.qrp").substr(0, 80));
    // The same game's data with level 2 changed by one byte.
    std::string other = level2;
    other[other.size() / 2] = other[other.size() / 2] == '0' ? '1' : '0';
    MakeData(level1, other);
    std::filesystem::rename(Path("data"), Path("changed"));
    MakeData(level1, level2);
    for (const clitest::Refusal& c : cases)
        ExpectRefused(c);
}

} // namespace
