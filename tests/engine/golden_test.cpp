// Golden cases of the game rules: every folder under tests/data/engine that holds an "args"
// file is one headless game run through `quoxtool sim`:
//   args           sim's arguments, on one line (file names relative to the case folder)
//   expected.json  the parts of sim's JSON that must match: objects match by the keys given,
//                  arrays element by element and in full length
//   levels/        optional level maps (levelNN.qmf) packed into the case's archive
//   badsum         optional level numbers whose table checksum is stored one too high
//   cells          optional lines "x y sprite ground builds cover HT LT ST": cells that must
//                  hold these values at the end (the run then asks for --cells)
// Each case runs in a fresh data folder: the fixture catalogue with its painted tiles and an
// archive holding the level tables (and the case's levels).
#include "core/fileio.h"
#include "core/grouper.h"
#include "core/leveltables.h"
#include "core/png.h"
#include "core/text.h"
#include "core/tiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// The JSON text, or a discarded value when it does not parse.
Json Parse(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

// Differences between what is expected and what came out, one line each. Objects match by the
// keys expected, arrays element by element and in full length.
void Compare(const Json& want, const Json& got, const std::string& path,
             std::vector<std::string>& diffs) {
    auto differ = [&] {
        diffs.push_back(path + ": expected " + want.dump() + ", got " + got.dump());
    };
    if (want.is_object()) {
        if (!got.is_object()) return differ();
        for (const auto& [key, value] : want.items()) {
            const auto member = got.find(key);
            if (member == got.end())
                diffs.push_back(path + "." + key + ": missing");
            else
                Compare(value, *member, path + "." + key, diffs);
        }
    } else if (want.is_array()) {
        if (!got.is_array() || want.size() != got.size()) return differ();
        for (size_t i = 0; i < want.size(); ++i)
            Compare(want[i], got[i], path + "[" + std::to_string(i) + "]", diffs);
    } else if (want != got) {
        differ();
    }
}

// ---- Fixture data folders -------------------------------------------------------------------

const std::string CasesDir = std::string(QUOX_TEST_DATA) + "/engine";

// A tile of one colour from its name; worm and coin tiles keep a see-through border so that
// drawing under and over them shows.
uint32_t TileColour(const std::string& name) {
    uint32_t colour = 0x101010;
    for (unsigned char c : name)
        colour = (colour * 131 + c) & 0xFFFFFF;
    return colour == core::TransparentColour ? colour ^ 1 : colour;
}

std::string PaintTile(const std::string& name) {
    const uint32_t colour = TileColour(name);
    const bool border = name.rfind("worm", 0) == 0 || name.rfind("coin", 0) == 0;
    std::string bytes = "T24";
    bytes.push_back(0);
    core::PutU32LE(bytes, 12);
    core::PutU32LE(bytes, 12);
    for (int x = 0; x < 13; ++x)
        for (int y = 0; y < 13; ++y)
            core::PutU32LE(bytes, border && (x == 0 || y == 0 || x == 12 || y == 12)
                                      ? core::TransparentColour
                                      : colour);
    return bytes;
}

std::string Slurp(const std::string& path) {
    return core::ReadFileBytes(path);
}

// The case's data folder: catalogue, tiles and an archive with the level tables.
void MakeDataFolder(const fs::path& caseDir, const fs::path& data) {
    fs::create_directories(data / "stage" / "maps");
    const std::string ini = Slurp(CasesDir + "/fixture/graphics.ini");
    core::WriteFileAtomic((data / "graphics.ini").string(), ini);
    for (const std::string& line : core::SplitLines(ini)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string file = core::FieldBefore(",", core::FieldAfter(",", line));
        core::WriteFileAtomic((data / file).string(), PaintTile(core::FieldBefore(",", line)));
    }
    std::vector<std::string> script;
    std::vector<int32_t> sums;
    std::vector<int> bad;
    if (fs::exists(caseDir / "badsum")) {
        std::istringstream in(Slurp((caseDir / "badsum").string()));
        for (int n; in >> n;)
            bad.push_back(n);
    }
    for (int level = 1;
         fs::exists(caseDir / "levels" /
                    ("level" + core::PaddedLeft(std::to_string(level), '0', 2) + ".qmf"));
         ++level) {
        const std::string name = "level" + core::PaddedLeft(std::to_string(level), '0', 2) + ".qmf";
        fs::copy_file(caseDir / "levels" / name, data / "stage" / "maps" / name);
        int32_t sum = core::MapChecksum(Slurp((caseDir / "levels" / name).string()));
        if (std::find(bad.begin(), bad.end(), level) != bad.end()) ++sum;
        sums.push_back(sum);
        script.push_back((data / "stage" / "maps" / name).string());
    }
    core::WriteChecksumFile((data / "stage" / "maps" / "chksum.dat").string(), sums);
    core::Random random(11);
    core::WritePasswordFile((data / "stage" / "password.dat").string(), random);
    script.push_back((data / "stage" / "maps" / "chksum.dat").string());
    script.push_back((data / "stage" / "password.dat").string());
    core::CreateGroup(script, (data / "stage").string() + "/", (data / "quoxel.grpa").string());
}

struct RunResult {
    int status = -1;
    std::string out;
};

RunResult RunSim(const fs::path& caseDir, const fs::path& data, const std::string& args) {
    const std::string cmd = "cd '" + caseDir.string() + "' && '" + QUOXTOOL + "' sim --data '" +
                            data.string() + "' " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    r.status = pclose(p);
    return r;
}

fs::path TempDir(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("quox-golden-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CasesDir))
        if (fs::exists(entry.path() / "args")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, SimMatchesExpectation) {
    const fs::path caseDir = fs::path(CasesDir) / GetParam();
    const fs::path data = TempDir(GetParam());
    MakeDataFolder(caseDir, data);
    std::string args =
        core::TrimTrailingSpaces(core::SplitLines(Slurp((caseDir / "args").string()))[0]);
    const bool cells = fs::exists(caseDir / "cells");
    if (cells) args += " --cells";
    const RunResult r = RunSim(caseDir, data, args);
    ASSERT_EQ(r.status, 0) << r.out;
    const Json got = Parse(r.out);
    ASSERT_FALSE(got.is_discarded()) << r.out;
    const Json want = Parse(Slurp((caseDir / "expected.json").string()));
    ASSERT_TRUE(want.is_object());
    ASSERT_FALSE(want.empty());
    std::vector<std::string> diffs;
    Compare(want, got, "$", diffs);
    if (cells) {
        ASSERT_TRUE(got.contains("cells"));
        const Json& all = got["cells"];
        ASSERT_EQ(all.size(), 61u * 41u);
        std::istringstream in(Slurp((caseDir / "cells").string()));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            int x = 0, y = 0;
            if (!(fields >> x >> y)) continue;
            ASSERT_TRUE(x >= 1 && x <= 61 && y >= 1 && y <= 41) << line;
            Json cell = Json::array();
            for (long long v; fields >> v;)
                cell.push_back(v);
            Compare(cell, all[size_t((x - 1) * 41 + (y - 1))],
                    "cell(" + std::to_string(x) + "," + std::to_string(y) + ")", diffs);
        }
    }
    for (const auto& d : diffs)
        ADD_FAILURE() << d;
    if (!diffs.empty()) std::cerr << r.out << "\n";
    fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Engine, Golden, ::testing::ValuesIn(CaseNames()), [](const auto& info) {
    std::string n = info.param;
    for (char& c : n)
        if (!std::isalnum(uint8_t(c))) c = '_';
    return n;
});

TEST(GoldenHarness, PartialMatchComparesOnlyGivenKeysAndWholeArrays) {
    auto parse = [](const std::string& s) { return Parse(s); };
    const Json got = parse(R"({"a":1,"b":[{"x":1,"y":2},{"x":3}],"c":"t"})");
    std::vector<std::string> diffs;
    Compare(parse(R"({"b":[{"x":1},{"x":3}]})"), got, "$", diffs);
    EXPECT_TRUE(diffs.empty());
    Compare(parse(R"({"b":[{"x":1}]})"), got, "$", diffs); // shorter array
    Compare(parse(R"({"a":2})"), got, "$", diffs);         // other value
    Compare(parse(R"({"d":1})"), got, "$", diffs);         // missing key
    Compare(parse(R"({"c":1})"), got, "$", diffs);         // other type
    EXPECT_EQ(diffs.size(), 4u);
}

TEST(GoldenHarness, SameArgumentsGiveTheSameJsonAndThePngHasTheSurfaceSize) {
    const std::string name = CaseNames().front();
    const fs::path caseDir = fs::path(CasesDir) / name;
    const fs::path data = TempDir("twice");
    MakeDataFolder(caseDir, data);
    const std::string args = core::SplitLines(Slurp((caseDir / "args").string()))[0];
    const std::string png = (data / "out.png").string();
    const RunResult a =
        RunSim(caseDir, data, args + " --seed 9 --cells --surface 640x480 --png '" + png + "'");
    const RunResult b = RunSim(caseDir, data, args + " --seed 9 --cells --surface 640x480");
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    const Json got = Parse(a.out);
    // 640 x 480: the smallest of 640 div 61, (480 - 62) div 41 and 13.
    EXPECT_EQ(got.value("tileSize", 0), 10);
    ASSERT_TRUE(got.contains("cells"));
    EXPECT_EQ(got["cells"].size(), 61u * 41u);
    const std::string bytes = Slurp(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // IHDR: width 640 and height 480, big-endian.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
    fs::remove_all(data);
}

// The digest stands for the whole state printed: another seed, another random stream, gives
// another.
TEST(GoldenHarness, TheDigestIsSixteenHexDigitsOfTheStatePrinted) {
    const std::string name = CaseNames().front();
    const fs::path caseDir = fs::path(CasesDir) / name;
    const fs::path data = TempDir("digest");
    MakeDataFolder(caseDir, data);
    const std::string args = core::SplitLines(Slurp((caseDir / "args").string()))[0];
    auto digest = [&](const std::string& more) {
        const RunResult r = RunSim(caseDir, data, args + more);
        EXPECT_EQ(r.status, 0) << r.out;
        return Parse(r.out).value("digest", "");
    };
    const std::string a = digest(" --seed 9");
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_EQ(digest(" --seed 9"), a);
    EXPECT_NE(digest(" --seed 10"), a);
    fs::remove_all(data);
}

TEST(GoldenHarness, TextsComeOutAsUtf8) {
    const fs::path caseDir = fs::path(CasesDir) / "push_and_sink";
    const fs::path data = TempDir("utf8");
    MakeDataFolder(caseDir, data);
    // The game keeps the name only when nothing follows its line.
    std::string map = Slurp((caseDir / "map.qmf").string());
    map = map.substr(0, map.find("MAP_NAME")) + "MAP_NAME\r\nCaf\xE9 \x80\r\n";
    core::WriteFileAtomic((data / "named.qmf").string(), map);
    const RunResult r = RunSim(caseDir, data, "--map '" + (data / "named.qmf").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const Json got = Parse(r.out);
    ASSERT_FALSE(got.is_discarded()) << r.out;
    EXPECT_EQ(got.value("mapName", ""), "Caf\xC3\xA9 \xE2\x82\xAC");
    fs::remove_all(data);
}

TEST(GoldenHarness, RenderDrawsTheFieldBelowTheTitleStrip) {
    const fs::path caseDir = fs::path(CasesDir) / "push_and_sink";
    const fs::path data = TempDir("render");
    MakeDataFolder(caseDir, data);
    const std::string cmd = "cd '" + data.string() + "' && '" + QUOXTOOL + "' render '" +
                            (caseDir / "map.qmf").string() + "' out.png 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const core::PngPicture picture = core::ReadPng((data / "out.png").string());
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 600);
    // Cell (x, y) has its top-left pixel at ((x - 1) * 13, 17 + (y - 1) * 13); PNGs are opaque.
    auto at = [&](int x, int y) { return picture.pixels[size_t(y) * 800 + size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0u);                                    // title strip
    EXPECT_EQ(at(0, 17), TileColour("wall"));                   // border cell (1, 1)
    EXPECT_EQ(at(13 + 6, 17 + 13 + 6), TileColour("floor"));    // cell (2, 2)
    EXPECT_EQ(at(11 * 13, 17 + 18 * 13), TileColour("block1")); // cell (12, 19)
    EXPECT_EQ(at(12 * 13, 17 + 18 * 13), TileColour("block2")); // cell (13, 19) over water
    EXPECT_EQ(at(799, 17 + 41 * 13), 0u);                       // below the field
    fs::remove_all(data);
}

} // namespace
