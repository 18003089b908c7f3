// The default data folder, built from data/ by the same script as `make data`, in scratch
// folders: everything the programs need is there, reads the way they read it, and every build
// gives the same bytes.
#include "core/archive.h"
#include "core/catalogue.h"
#include "core/fileio.h"
#include "core/levelset.h"
#include "core/leveltables.h"
#include "core/mapcheck.h"
#include "core/mapfile.h"
#include "core/png.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/tilefile.h"
#include "core/tiles.h"
#include "core/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ctest runs every test in a process of its own, several at once: each gets its own folders.
fs::path Scratch(const std::string& name) {
    return fs::path(::testing::TempDir()) / ("data_test_" + std::to_string(getpid()) + "_" + name);
}

// Builds WORK/data; false when the build script failed.
bool BuildData(const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string command = "cmake -DQUOXTOOL='" QUOXTOOL "' -DWORK='" + work.string() +
                                "' -P '" QUOX_SOURCE_DIR "/data/build-data.cmake' >'" +
                                (work / "build.log").string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

class DataFolder : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        work_ = new fs::path(Scratch("a"));
        built_ = BuildData(*work_);
        // Loading the tiles writes the load cache: do it in a copy, so the built folder stays
        // as the build left it.
        if (built_) fs::copy(*work_ / "data", *work_ / "game", fs::copy_options::recursive);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*work_);
        delete work_;
    }
    void SetUp() override { ASSERT_TRUE(built_) << "see " << (*work_ / "build.log"); }

  public:
    static fs::path Data() { return *work_ / "data"; }
    // The copy the programs run in.
    static fs::path Game() { return *work_ / "game"; }

  protected:
    static std::string File(const std::string& name) { return (Data() / name).string(); }
    static std::string Archive() { return File("quoxel.grpa"); }

    // The catalogue's tiles with their pixels, loaded the way the game loads them.
    static std::unique_ptr<core::TileTable> Tiles() {
        auto table = std::make_unique<core::TileTable>();
        core::CatalogueOptions options;
        options.Folder = (*work_ / "game").string();
        core::LoadGraphics(*table, options);
        return table;
    }

    static inline fs::path* work_ = nullptr;
    static inline bool built_ = false;
};

TEST_F(DataFolder, HoldsEveryFileTheProgramsOpen) {
    for (const char* name :
         {"graphics.ini", "sprites.ini", "default.p24", "quoxel.ini", "quoxel.grpa",
          "sounds/coin.wav", "sounds/coin9.wav", "sounds/boom.wav", "sounds/switcher.wav",
          "sounds/teleport.wav", "sounds/drown.wav"})
        EXPECT_TRUE(fs::is_regular_file(Data() / name)) << name;
    for (const char* entry :
         {"maps\\chksum.dat", "password.dat", "maps\\level01.qmf", "maps\\level02.qmf"})
        EXPECT_TRUE(core::ArchiveContains(Archive(), entry)) << entry;
    // The first start finds its settings and so shows no missing-file message.
    EXPECT_EQ(core::ReadFileBytes(File("quoxel.ini")), core::SettingsText(core::Settings{}));

    // Tiles come both from files beside the catalogue and from the archive.
    const auto entries = core::ParseCatalogue(core::ReadFileBytes(File("graphics.ini")));
    size_t inArchive = 0;
    for (const auto& e : entries) {
        if (e.InArchive()) {
            ++inArchive;
            EXPECT_TRUE(core::ArchiveContains(Archive(), e.Source())) << e.Source();
        } else {
            EXPECT_EQ(core::FileSize(File(e.File)), 688) << e.File;
        }
    }
    EXPECT_GT(inArchive, 0u);
    EXPECT_LT(inArchive, entries.size());
}

TEST_F(DataFolder, NamedTilesCarryTheirAttributes) {
    const auto tiles = Tiles();
    struct Want {
        std::string name;
        uint8_t kill, noCtrl, push, flt, sw;
    };
    std::vector<Want> wants = {
        {"grass000", 0, 0, 0, 0, 0},   {"block000", 1, 0, 0, 0, 0},  {"water000", 1, 0, 0, 0, 0},
        {"lava000", 1, 0, 0, 0, 0},    {"spikes000", 1, 0, 0, 0, 0}, {"ice000", 0, 1, 0, 0, 0},
        {"door000", 1, 0, 0, 0, 1},    {"door001", 0, 0, 0, 0, 1},   {"leveroff000", 0, 0, 0, 0, 1},
        {"leveron000", 0, 0, 0, 0, 1}, {"gate000", 1, 0, 0, 0, 1},
    };
    for (int q = 1; q <= 4; ++q) {
        wants.push_back({"crate" + std::to_string(q), 0, 0, uint8_t(q), 0, 0});
        wants.push_back({"float" + std::to_string(q), 0, 0, 0, uint8_t(q), 0});
        wants.push_back({"worm" + std::to_string(q) + "00", 0, 0, 0, 0, 0});
    }
    for (int n = 1; n <= 9; ++n)
        wants.push_back({"coin" + std::to_string(n), 0, 0, 0, 0, 0});
    for (int k = 1; k <= 8; ++k) {
        wants.push_back({"key" + std::to_string(k), 0, 0, 0, 0, 0});
        wants.push_back({"lock" + std::to_string(k), 1, 0, 0, 0, 0});
    }
    for (const auto& w : wants) {
        const uint16_t t = core::FindTileByName(*tiles, w.name);
        ASSERT_NE(t, 0) << w.name;
        const core::TTile& tile = tiles->Tiles[t];
        EXPECT_EQ(tile.Kill, w.kill) << w.name;
        EXPECT_EQ(tile.NoCtrl, w.noCtrl) << w.name;
        EXPECT_EQ(tile.Push, w.push) << w.name;
        EXPECT_EQ(tile.Float, w.flt) << w.name;
        EXPECT_EQ(tile.Switch, w.sw) << w.name;
    }
    // 666/667 steps between neighbouring tile numbers.
    for (const auto& [first, second] : {std::pair{"door000", "door001"},
                                        {"leveroff000", "leveron000"},
                                        {"buttonup000", "buttondown000"}})
        EXPECT_EQ(core::FindTileByName(*tiles, second), core::FindTileByName(*tiles, first) + 1);
}

TEST_F(DataFolder, PicturesTellTheirKindsApart) {
    const auto tiles = Tiles();
    const std::vector<std::vector<std::string>> sets = {
        {"coin1", "coin2", "coin3", "coin4", "coin5", "coin6", "coin7", "coin8", "coin9"},
        {"key1", "key2", "key3", "key4", "key5", "key6", "key7", "key8"},
        {"lock1", "lock2", "lock3", "lock4", "lock5", "lock6", "lock7", "lock8"},
        {"worm100", "worm200", "worm300", "worm400"},
        {"arrowup000", "arrowright000", "arrowdown000", "arrowleft000"},
    };
    for (const auto& set : sets) {
        std::set<std::array<uint32_t, 169>> pictures;
        for (const auto& name : set)
            pictures.insert(tiles->Tiles[core::FindTileByName(*tiles, name)].Pixels);
        EXPECT_EQ(pictures.size(), set.size()) << set.front();
    }

    // The status line is drawn in the largest colour value of the worm's tile: it must read
    // on black, and the four must stay apart.
    std::vector<uint32_t> colours;
    for (const char* name : {"worm100", "worm200", "worm300", "worm400"}) {
        uint32_t largest = 0;
        for (uint32_t p : tiles->Tiles[core::FindTileByName(*tiles, name)].Pixels)
            if (p != core::TransparentColour) largest = std::max(largest, p);
        const uint32_t brightest =
            std::max({largest & 0xFF, largest >> 8 & 0xFF, largest >> 16 & 0xFF});
        EXPECT_GE(brightest, 0xC0u) << name;
        colours.push_back(largest);
    }
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j) {
            int apart = 0; // the largest difference of one channel
            for (int shift : {0, 8, 16})
                apart = std::max(apart, std::abs(int(colours[i] >> shift & 0xFF) -
                                                 int(colours[j] >> shift & 0xFF)));
            EXPECT_GE(apart, 0x40) << "worms " << i + 1 << " and " << j + 1;
        }

    // The tile painter's palette holds every colour the tiles use, each once.
    core::TilePalette palette;
    core::ReadPaletteFile(File("default.p24"), palette);
    ASSERT_GT(palette.Count, 0);
    const std::set<uint32_t> listed(palette.Colours.begin() + 1,
                                    palette.Colours.begin() + 1 + palette.Count);
    EXPECT_EQ(listed.size(), size_t(palette.Count));
    for (uint16_t t = 1; t <= tiles->TileCount; ++t)
        for (uint32_t p : tiles->Tiles[t].Pixels) {
            if (p != core::TransparentColour) {
                ASSERT_TRUE(listed.count(p)) << tiles->Tiles[t].Name;
            }
        }

    // The editor's sprite list: a picture of its own for each sprite number 1..39.
    std::set<std::string> sprites;
    int count = 0;
    for (const auto& line : core::SplitLines(core::ReadFileBytes(File("sprites.ini")))) {
        if (line.empty() || line[0] == '#') continue;
        ++count;
        const std::string file = core::FieldBefore(",", core::FieldAfter(",", line));
        const std::string bytes = core::ReadFileBytes(File(file));
        EXPECT_EQ(bytes.size(), 688u) << file;
        sprites.insert(bytes);
    }
    EXPECT_EQ(count, 39);
    EXPECT_EQ(sprites.size(), 39u);
}

TEST_F(DataFolder, SoundsAreShortDistinctPcmWithoutClicks) {
    std::set<std::string> distinct;
    for (const char* name : {"coin", "coin9", "boom", "switcher", "teleport", "drown"}) {
        const std::string bytes = core::ReadFileBytes(File(std::string("sounds/") + name + ".wav"));
        distinct.insert(bytes);
        core::WavInfo wav;
        ASSERT_TRUE(core::ReadWav(bytes, wav)) << name;
        EXPECT_EQ(wav.Format, 1) << name;
        EXPECT_EQ(wav.BitsPerSample, 16) << name;
        ASSERT_GT(wav.SampleRate, 0u);
        const double seconds = double(wav.Samples.size()) / wav.SampleRate / wav.Channels;
        EXPECT_GE(seconds, 0.1) << name;
        EXPECT_LE(seconds, 1.5) << name;
        int peak = 0;
        for (int16_t s : wav.Samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GE(peak, 4000) << name;                             // audible
        EXPECT_LE(std::abs(int(wav.Samples.front())), 64) << name; // starts and ends in silence
        EXPECT_LE(std::abs(int(wav.Samples.back())), 64) << name;
    }
    EXPECT_EQ(distinct.size(), 6u);
}

TEST_F(DataFolder, LevelsArePlayableAndTablesMatchThem) {
    const auto tiles = Tiles();
    const fs::path scratch = *work_ / "scratch";
    fs::create_directories(scratch);
    const auto entries = core::ArchiveList(Archive());
    std::vector<int32_t> sums;
    std::set<std::string> names;
    for (int level = 1; level <= core::MaxLevels; ++level) {
        const std::string entry =
            "maps\\level" + core::PaddedLeft(core::IntToText(level), '0', 2) + ".qmf";
        if (!core::ArchiveContains(Archive(), entry)) break;
        const std::string qmf = (scratch / "level.qmf").string();
        core::ArchiveExtract(Archive(), entry, qmf);
        const std::string bytes = core::ReadFileBytes(qmf);
        sums.push_back(core::MapChecksum(bytes));
        for (const auto& f : core::CheckMapText(bytes, *tiles))
            ADD_FAILURE() << core::FindingLine(entry, f);
        auto cells = std::make_unique<core::CellGrid>();
        std::string name;
        core::ReadMapText(bytes, *tiles, *cells, name, core::MapReader::Game);
        EXPECT_FALSE(name.empty()) << entry;
        EXPECT_TRUE(names.insert(name).second) << entry << " repeats the name " << name;
    }
    ASSERT_GE(sums.size(), 2u);
    core::ArchiveExtract(Archive(), "maps\\chksum.dat", (scratch / "chksum.dat").string());
    const auto table =
        core::ReadChecksumTable(core::ReadFileBytes((scratch / "chksum.dat").string()));
    ASSERT_EQ(table.ChecksumCount, sums.size());
    for (size_t i = 0; i < sums.size(); ++i)
        EXPECT_EQ(table.Checksums[i + 1], sums[i]) << "level " << i + 1;
    core::ArchiveExtract(Archive(), "password.dat", (scratch / "password.dat").string());
    const auto passwords =
        core::ReadPasswordTable(core::ReadFileBytes((scratch / "password.dat").string()));
    EXPECT_TRUE(std::all_of(passwords.begin() + 1, passwords.end(),
                            [](int32_t p) { return p >= 10000000; }));

    // The command line decodes the same tables: the map count, then "level checksum password".
    const fs::path listing = scratch / "tables.txt";
    const std::string command =
        "'" QUOXTOOL "' tables '" + Archive() + "' >'" + listing.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto lines = core::SplitLines(core::ReadFileBytes(listing.string()));
    ASSERT_EQ(lines.size(), size_t(1 + core::MaxLevels));
    EXPECT_EQ(core::TextToInt(lines[0]), int32_t(sums.size()));
    for (size_t i = 0; i < sums.size(); ++i)
        EXPECT_EQ(lines[i + 1], core::IntToText(int32_t(i + 1)) + " " + core::IntToText(sums[i]) +
                                    " " + core::PasswordText(passwords[i + 1]))
            << "level " << i + 1;
}

// Every level opens in the editor and saves again byte for byte: the editor loses nothing of
// what the data build wrote.
TEST_F(DataFolder, LevelsSaveUnchangedFromTheEditor) {
    const fs::path scratch = *work_ / "editor";
    fs::create_directories(scratch);
    std::string script = "new\n";
    std::vector<std::string> entries;
    for (int level = 1; level <= core::MaxLevels; ++level) {
        const std::string entry =
            "maps\\level" + core::PaddedLeft(core::IntToText(level), '0', 2) + ".qmf";
        if (!core::ArchiveContains(Archive(), entry)) break;
        const std::string in = (scratch / ("in" + std::to_string(level) + ".qmf")).string();
        core::ArchiveExtract(Archive(), entry, in);
        script += "open " + in + "\nsave " + in + ".out\n";
        entries.push_back(in);
    }
    ASSERT_GE(entries.size(), 2u);
    core::WriteFileAtomic((scratch / "script.txt").string(), script);
    const std::string command = "'" QUOXTOOL "' edit --data '" + (*work_ / "game").string() +
                                "' '" + (scratch / "script.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& in : entries)
        EXPECT_TRUE(core::ReadFileBytes(in + ".out") == core::ReadFileBytes(in)) << in;
}

// Plays the walkthrough `keys` of `level` (of the game's own levels, or of the set `set` when
// given) with worm 1 alone at the default difficulty, as its header says; it must take all nine
// coins in one life and load the next level, or after the last level ask for the menu.
// Returns its length in steps.
int PlayWalkthrough(const fs::path& keys, int level, bool last, const std::string& set = "") {
    const std::string name = keys.stem().string();
    if (!fs::exists(keys)) {
        ADD_FAILURE() << keys << " is missing";
        return 0;
    }
    // The header names the step count that the walkthrough needs.
    const std::string text = core::ReadFileBytes(keys.string());
    const size_t at = text.find("--steps ");
    if (at == std::string::npos) {
        ADD_FAILURE() << keys << " names no --steps";
        return 0;
    }
    const std::string steps = core::IntToText(core::TextToInt(text.substr(at + 8, 6)));
    const fs::path out = Scratch(name + ".json");
    // The game's own default difficulty: no --difficulty option.
    const std::string command = "'" QUOXTOOL "' sim --data '" + (DataFolder::Game()).string() +
                                "'" + (set.empty() ? "" : " --set '" + set + "'") + " --level " +
                                core::IntToText(level) + " --players 1 --seed 1 --steps " + steps +
                                " --keys '" + keys.string() + "' >'" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string json = core::ReadFileBytes(out.string());
    fs::remove(out);
    // Every level leads to the next; after the last there is none, and the game asks for the
    // menu instead.
    EXPECT_NE(json.find("\"level\":" + core::IntToText(level + 1) + ","), std::string::npos)
        << name << " was not finished";
    EXPECT_NE(json.find(std::string("\"menuRequest\":") + (last ? "true" : "false") + ","),
              std::string::npos)
        << name;
    // All nine coins in one life: a death would start the count again.
    const size_t worm1 = json.find("\"number\":1,\"alive\":true,\"lives\":3,");
    EXPECT_NE(worm1, std::string::npos) << name << " lost a life";
    if (worm1 != std::string::npos)
        EXPECT_EQ(json.find("\"coins\":9,", worm1), json.find("\"coins\":", worm1)) << name;
    return core::TextToInt(steps);
}

// Each walkthrough beside a level plays it to its end in the headless game: the level can be
// finished.
TEST_F(DataFolder, WalkthroughsFinishTheirLevels) {
    const fs::path walks = fs::path(QUOX_TEST_DATA) / "levels";
    // The levels in data/maps, numbered from 1 without gaps.
    int LevelCount = 0;
    while (
        fs::exists(fs::path(QUOX_SOURCE_DIR) / "data" / "maps" /
                   ("level" + core::PaddedLeft(core::IntToText(LevelCount + 1), '0', 2) + ".txt")))
        ++LevelCount;
    ASSERT_GE(LevelCount, 1);
    std::vector<int> lengths;
    for (int level = 1; level <= LevelCount; ++level) {
        const std::string name = "level" + core::PaddedLeft(core::IntToText(level), '0', 2);
        lengths.push_back(PlayWalkthrough(walks / (name + ".keys"), level, level == LevelCount));
    }
    // The set ends hard: each of the last five takes at least three times the median of the
    // first ten.
    if (lengths.size() < 15) return;
    std::vector<int> first(lengths.begin(), lengths.begin() + 10);
    std::sort(first.begin(), first.end());
    const double median = (first[4] + first[5]) / 2.0;
    for (size_t i = lengths.size() - 5; i < lengths.size(); ++i)
        EXPECT_GE(lengths[i], 3 * median) << "level " << i + 1 << " is too short for the end";
}

// The example level set: in the folder "levels" where the menu finds it, titled, with its three
// levels, each finished by its walkthrough, and its own passwords.
TEST_F(DataFolder, ExampleSetIsPlayableWithItsWalkthroughs) {
    const std::string set = (Game() / "levels" / "desert.grpa").string();
    const core::LevelSetContent content = core::ReadLevelSetFile(set);
    EXPECT_EQ(content.Info.Title, "Desert Trail");
    ASSERT_EQ(content.Levels, 3);
    EXPECT_EQ(content.Sums.ChecksumCount, 3);
    const auto own = core::ReadPasswordTable(
        core::ArchiveEntryInBytes(core::ReadFileBytes(Archive()), "password.dat").value().bytes);
    EXPECT_NE(content.Passwords[1], 0);
    EXPECT_EQ(core::MatchPassword(own, core::PasswordText(content.Passwords[1])), 0);
    const fs::path walks = fs::path(QUOX_TEST_DATA) / "levels" / "desert";
    for (int level = 1; level <= 3; ++level)
        PlayWalkthrough(walks / ("level0" + core::IntToText(level) + ".keys"), level, level == 3,
                        set);
}

// The level report plays each walkthrough: every level lists its steps as the walkthrough's
// header names them and nine coins, and names the specials its map holds.
TEST_F(DataFolder, LevelReportPlaysEveryWalkthrough) {
    const fs::path out = *work_ / "levels.md";
    const std::string command = "'" QUOXTOOL "' levels --markdown --data '" +
                                (*work_ / "game").string() +
                                "' --walks '" QUOX_TEST_DATA "/levels' >'" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto lines = core::SplitLines(core::ReadFileBytes(out.string()));
    ASSERT_GT(lines.size(), 3u);
    std::map<int, std::string> rows;
    for (size_t i = 2; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const int level = core::TextToInt(lines[i].substr(2, 3));
        rows[level] = lines[i];
        const std::string name = "level" + core::PaddedLeft(core::IntToText(level), '0', 2);
        const std::string keys =
            core::ReadFileBytes(fs::path(QUOX_TEST_DATA "/levels/" + name + ".keys").string());
        const size_t at = keys.find("--steps ");
        ASSERT_NE(at, std::string::npos) << name;
        const std::string steps = core::IntToText(core::TextToInt(keys.substr(at + 8, 6)));
        EXPECT_NE(lines[i].find(" | " + steps + " | 9 | "), std::string::npos) << lines[i];
    }
    EXPECT_EQ(rows.size(), lines.size() - 2);
    const std::pair<int, const char*> specials[] = {
        {1, "| - |"}, {9, "switches, keys, locks"}, {11, "dodging coins"}, {13, "trailers"}};
    for (const auto& [level, want] : specials)
        EXPECT_NE(rows[level].find(want), std::string::npos) << rows[level];
}

// A contact sheet holds every tile of the family, enlarged, in rows of the given width; a
// prefix that names no tile is an error.
TEST_F(DataFolder, TileSheetShowsAFamily) {
    const fs::path png = *work_ / "path.png";
    const std::string base = "'" QUOXTOOL "' tilesheet --data '" + (*work_ / "game").string() +
                             "' --scale 2 --columns 4 '" + png.string() + "' ";
    ASSERT_EQ(std::system((base + "path >/dev/null").c_str()), 0);
    const core::PngPicture sheet = core::ReadPng(png.string());
    // Fifteen path tiles: four rows of four, 26 pixels each with 2 between and round them.
    EXPECT_EQ(sheet.width, 2 + 4 * 28);
    EXPECT_EQ(sheet.height, 2 + 4 * 28);
    const auto tiles = Tiles();
    const core::TTile& first = tiles->Tiles[core::FindTileByName(*tiles, "path001")];
    EXPECT_EQ(sheet.pixels[size_t(2 + 2 * 6) * size_t(sheet.width) + 2 + 2 * 6] & 0xFFFFFF,
              first.Pixel(6, 6));
    EXPECT_NE(std::system((base + "nosuchtile 2>/dev/null").c_str()), 0);
}

std::map<std::string, std::string> FolderBytes(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[fs::relative(e.path(), dir).string()] = core::ReadFileBytes(e.path().string());
    return files;
}

TEST_F(DataFolder, TheSameSourcesGiveTheSameBytes) {
    const fs::path other = Scratch("b");
    ASSERT_TRUE(BuildData(other));
    const auto a = FolderBytes(Data()), b = FolderBytes(other / "data");
    fs::remove_all(other);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(b.at(name) == bytes) << name << " differs between two builds";
    }
}

} // namespace
