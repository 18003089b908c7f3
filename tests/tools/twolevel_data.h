#pragma once
// A data folder with two small levels built from tests/data/autoplay: a catalogue of
// one-colour tiles and an archive with the levels and their tables. The computer worms play it
// by themselves, which the headless-game tests rely on.
#include "core/fileio.h"
#include "core/grouper.h"
#include "core/leveltables.h"
#include "core/random.h"
#include "core/text.h"

#include <filesystem>
#include <string>
#include <vector>

namespace clitest {

// `level2Tail` is appended to level 2's file: a changed map for tests of machines whose data
// differ (its checksum entry follows it, so the level still plays).
inline void MakeTwoLevelData(const std::filesystem::path& data,
                             const std::string& level2Tail = "") {
    namespace fs = std::filesystem;
    const fs::path fixture = fs::path(QUOX_TEST_DATA) / "autoplay";
    fs::create_directories(data / "stage" / "maps");
    const std::string ini = core::ReadFileBytes((fixture / "graphics.ini").string());
    core::WriteFileAtomic((data / "graphics.ini").string(), ini);
    uint32_t colour = 0x203040;
    for (const std::string& line : core::SplitLines(ini)) {
        if (line.empty() || line[0] == '#') continue;
        std::string tile = "T24";
        tile.push_back(0);
        core::PutU32LE(tile, 12);
        core::PutU32LE(tile, 12);
        colour += 0x0A1B2C;
        for (int i = 0; i < 169; ++i)
            core::PutU32LE(tile, colour & 0xF0F0F0);
        core::WriteFileAtomic((data / core::FieldBefore(",", core::FieldAfter(",", line))).string(),
                              tile);
    }
    std::vector<std::string> script;
    std::vector<int32_t> sums;
    for (const char* name : {"level01.qmf", "level02.qmf"}) {
        const fs::path staged = data / "stage" / "maps" / name;
        std::string bytes = core::ReadFileBytes((fixture / "levels" / name).string());
        if (std::string(name) == "level02.qmf") bytes += level2Tail;
        core::WriteFileAtomic(staged.string(), bytes);
        sums.push_back(core::MapChecksum(bytes));
        script.push_back(staged.string());
    }
    core::WriteChecksumFile((data / "stage/maps/chksum.dat").string(), sums);
    core::Random random(5);
    core::WritePasswordFile((data / "stage/password.dat").string(), random);
    script.push_back((data / "stage/maps/chksum.dat").string());
    script.push_back((data / "stage/password.dat").string());
    core::CreateGroup(script, (data / "stage").string() + "/", (data / "quoxel.grpa").string());
}

} // namespace clitest
