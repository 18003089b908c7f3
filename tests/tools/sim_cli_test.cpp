// quoxtool sim and render refuse bad input with one line and exit status 1.
#include "cli_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class QuoxtoolSim : public clitest::ScratchTest {};

TEST_F(QuoxtoolSim, BadInputGivesOneLineAndItsStatus) {
    const fs::path& dir = dir_;
    std::ofstream(dir / "graphics.ini") << "floor,floor.t24,\r\n";
    std::ofstream(dir / "keys") << "1 38\nnot a key line\n";
    std::ofstream(dir / "m.qmf") << "MAP_NAME\r\nx\r\n";
    std::ofstream(dir / "floor.t24", std::ios::binary) << std::string(12 + 169 * 4, '\0');
    // The rows with status 2 have a fault in the command line; the others have a good one and fail
    // on a file. The --keys row expects the key file's fault although the archive is missing too,
    // so that file must be read before the start-up checks.
    const clitest::Refusal cases[] = {
        {"sim --steps 1", "sim needs one of --level N and --map FILE", 2},
        {"sim --level 1 --map m.qmf", "sim needs one of --level N and --map FILE", 2},
        {"sim --map m.qmf --difficulty 6", "--difficulty must be a number from 1 to 5: 6", 2},
        {"sim --map m.qmf --players 1,5", "--players must be a number from 1 to 4: 5", 2},
        {"sim --map m.qmf --surface 800", "--surface must be WIDTHxHEIGHT: 800", 2},
        {"sim --map m.qmf --keys keys", "keys:2: expected \"STEP KEYCODE\""},
        // The start-up checks: no archive here.
        {"sim --map m.qmf",
         "file quoxel.grpa not found... Quoxel will be closed due to init problems."},
        {"render missing.qmf out.png", "missing.qmf"},
    };
    for (const clitest::Refusal& c : cases)
        ExpectRefused(c);
    // The refused render, the last row, must not leave an empty or partial picture behind.
    EXPECT_FALSE(Exists("out.png"));
}

} // namespace
