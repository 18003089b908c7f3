// A report of the level set: for each level of the archive, its walkthrough's length, the coins
// that walkthrough takes when played in the headless game, and the specials the level uses.
// The README's level table is made from its --markdown form.
#include "tools/quoxtool/command.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/levelset.h"
#include "core/sprites.h"
#include "core/text.h"
#include "engine/headless.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quoxtool {
namespace {

namespace fs = std::filesystem;
namespace sprites = core::sprites;

// A walkthrough: its key presses by step, and the step count its header names.
struct Walk {
    bool found = false;
    engine::KeyFile keys;
};

Walk ReadWalk(const fs::path& file) {
    Walk w;
    if (!fs::exists(file)) return w;
    w.found = true;
    w.keys = engine::ReadKeyFile(file.string());
    if (w.keys.steps < 1) throw Failure(file.string() + ": the header names no --steps");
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
// the coins worm 1 takes on the way are the coins on its path. A game of its own for each
// level, as "quoxtool sim" plays one; a small surface, as nothing is looked at.
Row Play(const std::string& data, const std::string& set, int level, const Walk& walk) {
    engine::HeadlessGame game(64, 48);
    game.Load(data, set);
    engine::HeadlessOptions options; // worm 1 alone at Moderate, seed 1
    options.level = level;
    game.Start(options);
    const engine::GameState& g = game.state();

    Row row;
    row.level = level;
    row.name = g.MapName;
    row.walk = walk;
    row.specials = Specials(g);
    while (walk.found && game.ticks() < walk.keys.steps) {
        const int before = g.Players[1].Coins;
        game.Tick(walk.keys.At(game.ticks() + 1));
        row.coins += g.Players[1].Coins - before;
        // The ninth coin loads the next level, or asks for the menu after the last.
        if (g.Level != level || g.MenuRequest) break;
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
    // Each level's game enters the data folder again: its absolute name.
    const std::string data =
        p.Value("--data").empty() ? "" : fs::absolute(p.Value("--data")).string();
    if (!data.empty() && !fs::is_directory(data))
        throw core::IoError(p.Value("--data"), "no such folder");
    const std::string set = p.Given("--set") ? fs::absolute(p.Value("--set")).string() : "";
    const std::string archive = set.empty() ? (fs::path(data) / "quoxel.grpa").string() : set;
    std::vector<Row> rows;
    for (int level = 1; level <= engine::MaxLevels; ++level) {
        const std::string number = core::PaddedLeft(core::IntToText(level), '0', 2);
        if (!core::ArchiveContains(archive, core::LevelEntryName(level))) break;
        const Walk walk = ReadWalk(fs::path(walks) / ("level" + number + ".keys"));
        rows.push_back(Play(data, set, level, walk));
    }
    if (rows.empty()) throw Failure(archive + " holds no levels");

    if (markdown) {
        std::printf("| Level | Name | Walkthrough steps | Coins | Specials |\n");
        std::printf("|---:|---|---:|---:|---|\n");
    }
    for (const Row& r : rows) {
        const std::string steps = r.walk.found ? std::to_string(r.walk.keys.steps) : "-";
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
