// A report of the level set: for each level of the archive, its walkthrough's length, the coins
// that walkthrough takes when played in the headless game, and the specials the level uses.
// The README's level table is made from its --markdown form.
#include "tools/quoxtool/command.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/sprites.h"
#include "core/text.h"
#include "engine/game.h"
#include "engine/levelset.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "engine/state.h"
#include "engine/surface.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quoxtool {
namespace {

namespace fs = std::filesystem;
namespace sprites = core::sprites;

// A walkthrough: its key presses by step, and the step count its header names.
struct Walk {
    bool found = false;
    int steps = 0;
    int presses = 0;
    std::map<int, std::vector<uint32_t>> keys;
};

Walk ReadWalk(const fs::path& file) {
    Walk w;
    if (!fs::exists(file)) return w;
    w.found = true;
    int lineNo = 0;
    for (const std::string& raw : core::SplitLines(core::ReadFileBytes(file.string()))) {
        ++lineNo;
        const std::string line = core::TrimLeadingSpaces(core::TrimTrailingSpaces(raw));
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (const size_t at = line.find("--steps "); at != std::string::npos)
                w.steps = std::atoi(line.c_str() + at + 8);
            continue;
        }
        unsigned step = 0, code = 0;
        char extra = 0;
        if (std::sscanf(line.c_str(), "%u %u %c", &step, &code, &extra) != 2 || step < 1 ||
            code > 255)
            throw Failure(file.string() + ":" + std::to_string(lineNo) +
                          ": expected \"STEP KEYCODE\"");
        w.keys[int(step)].push_back(code);
        ++w.presses;
    }
    if (w.steps < 1) throw Failure(file.string() + ": the header names no --steps");
    return w;
}

// The specials of the level as loaded, in a fixed order, with the ground rules that act too.
std::vector<std::string> Specials(const engine::GameState& g) {
    std::map<std::string, bool> has;
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
            const int s = c.Sprite;
            const core::TTile* ground = g.Tiles->Get(c.Ground);
            const core::TTile* builds = g.Tiles->Get(c.Builds);
            if (ground && ground->Kill && !builds) has["killing ground"] = true;
            if (ground && ground->NoCtrl && !builds) has["ice"] = true;
            if (builds && builds->Push) has["crates"] = true;
            if (s == sprites::Teleport) has["teleports"] = true;
            if (sprites::IsArrow(s)) has["arrows"] = true;
            if (s == sprites::Reverser) has["reversers"] = true;
            if (s == sprites::Stop) has["stops"] = true;
            if (s == sprites::Switch) has["switches"] = true;
            if (s == sprites::OneShotSwitch) has["one-shot switches"] = true;
            if (s == sprites::Gate) has["gates"] = true;
            if (sprites::IsConverter(s)) has["converters"] = true;
            if (s == sprites::ControlsChanger) has["controls"] = true;
            if (s == sprites::Key) has["keys"] = true;
            if (s == sprites::Lock) has["locks"] = true;
            if (s == sprites::Deadly) has["deadly cells"] = true;
        }
    if (g.TrailersPresent) has["trailers"] = true;
    for (int n = 1; n <= 9; ++n)
        if (g.CoinFlees[size_t(n)]) has["dodging coins"] = true;
    for (int t = 1; t <= engine::MaxTriggers; ++t)
        if (g.Triggers[size_t(t)].Active) has["coin triggers"] = true;
    std::vector<std::string> names;
    for (const char* name :
         {"killing ground", "ice", "arrows", "teleports", "reversers", "stops", "switches",
          "one-shot switches", "gates", "converters", "keys", "locks", "crates", "dodging coins",
          "controls", "trailers", "deadly cells", "coin triggers"})
        if (has.count(name)) names.push_back(name);
    return names;
}

struct Row {
    int level = 0;
    std::string name;
    Walk walk;
    int coins = 0;
    std::vector<std::string> specials;
};

// Loads the level as the game starts it, then plays its walkthrough until the level is over:
// the coins worm 1 takes on the way are the coins on its path.
Row Play(int level, const Walk& walk, const std::string& set) {
    engine::ScriptedShell shell;
    shell.playing.fill(false);
    shell.playing[1] = true;
    auto g = std::make_unique<engine::GameState>();
    engine::PixelSurface surface(64, 48);
    g->surface = &surface;
    g->shell = &shell;
    shell.surface = &surface;
    const engine::StartupResult start = engine::LoadStartup(*g);
    if (!start.ok) throw Failure(start.label + " " + engine::InitProblemsText);
    if (!set.empty()) engine::UseLevelSet(*g, engine::ReadLevelSet(set));
    g->Random.Seed(1);
    g->Difficulty = 3;
    g->Level = uint16_t(level);
    engine::StartGame(*g, engine::GameModeBoxes{});
    shell.CollectMessages(surface);

    Row row;
    row.level = level;
    row.name = g->MapName;
    row.walk = walk;
    row.specials = Specials(*g);
    for (int s = 1; walk.found && s <= walk.steps; ++s) {
        shell.step = s;
        shell.CloseWindows(*g);
        if (auto it = walk.keys.find(s); it != walk.keys.end())
            for (uint32_t code : it->second)
                engine::KeyDown(*g, code);
        const int before = g->Players[1].Coins;
        if (g->Running) engine::OneGameStep(*g);
        shell.CollectMessages(surface);
        row.coins += g->Players[1].Coins - before;
        // The ninth coin loads the next level, or asks for the menu after the last.
        if (g->Level != level || g->MenuRequest) break;
    }
    return row;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out.empty() ? "-" : out;
}

int Run(const Parsed& p) {
    const std::string walks = fs::absolute(p.Value("--walks")).string();
    const bool markdown = p.Flag("--markdown");
    const std::string set = p.Given("--set") ? fs::absolute(p.Value("--set")).string() : "";
    const std::string archive = set.empty() ? "quoxel.grpa" : set;
    const std::string& data = p.Value("--data");
    if (!data.empty()) {
        std::error_code ec;
        fs::current_path(data, ec);
        if (ec) throw core::IoError(data, ec.message());
    }
    std::vector<Row> rows;
    for (int level = 1; level <= engine::MaxLevels; ++level) {
        const std::string number = core::PaddedLeft(core::IntToText(level), '0', 2);
        if (!core::ArchiveContains(archive, "maps\\level" + number + ".qmf")) break;
        rows.push_back(Play(level, ReadWalk(fs::path(walks) / ("level" + number + ".keys")), set));
    }
    if (rows.empty()) throw Failure(archive + " holds no levels");

    if (markdown) {
        std::printf("| Level | Name | Walkthrough steps | Coins | Specials |\n");
        std::printf("|---:|---|---:|---:|---|\n");
    }
    for (const Row& r : rows) {
        const std::string steps = r.walk.found ? std::to_string(r.walk.steps) : "-";
        const std::string coins = r.walk.found ? std::to_string(r.coins) : "-";
        if (markdown)
            std::printf("| %d | %s | %s | %s | %s |\n", r.level, r.name.c_str(), steps.c_str(),
                        coins.c_str(), Join(r.specials).c_str());
        else
            std::printf("%2d  %-20s %6s %2s  %s\n", r.level, r.name.c_str(), steps.c_str(),
                        coins.c_str(), Join(r.specials).c_str());
    }
    return 0;
}

Registrar reg({"levels",
               "per level of the archive: its walkthrough's length, the coins it takes, and "
               "the specials the level uses",
               {},
               {{"--data", "DIR", "the data folder (default: here)"},
                {"--walks", "DIR", "the folder of walkthroughs levelNN.keys", "."},
                {"--markdown", nullptr, "print a Markdown table"},
                {"--set", "FILE.grpa", "the levels of this level set instead of the game's"}},
               "quoxtool levels --data build/data --walks tests/data/levels",
               Run});

} // namespace
} // namespace quoxtool
