// Finds a walkthrough of one level for worm 1 and writes it as a key file for "quoxtool sim".
// The level runs in the headless game exactly as "sim --level N --players 1 --seed S" runs it;
// before every step the engine's planner picks the key to press.
#include "tools/quoxtool/command.h"

#include "core/fileio.h"
#include "engine/headless.h"
#include "engine/planner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace quoxtool {
namespace {

constexpr int Worm = 1;

// The planner at its most careful: the whole look-ahead with a large budget for each choice, no
// mistakes, and a special once used stays used until the coin is taken.
constexpr engine::PlannerSkill Careful = {14, 1500, true, 0, 0, 0};
constexpr engine::PlannerGoals Goals = {false, 600};

// The key file: its first line is the command that replays the walk ("sim" skips "#" lines).
void WriteWalk(const Parsed& p, const engine::HeadlessGame& game, const std::string& out) {
    const engine::GameState& g = game.state();
    const int level = p.Int("--level");
    const std::string set = p.Given("--set") ? "--set " + p.Value("--set") + " " : "";
    const std::string command =
        "quoxtool sim " + set + "--level " + std::to_string(level) + " --players 1 --difficulty " +
        std::to_string(p.Int("--difficulty")) + " --seed " + p.Value("--seed") + " --steps " +
        std::to_string(game.ticks()) + " --keys " + std::filesystem::path(out).filename().string();
    const std::string end = g.MenuRequest
                                ? "ends with the ninth coin taken: there is no level " +
                                      std::to_string(level + 1) + ", so the game asks for the menu."
                                : "ends with level " + std::to_string(g.Level) + " loaded.";
    core::WriteFileAtomic(out, engine::KeyFileText({command, end}, game.Presses()));
}

int Run(const Parsed& p) {
    if (!p.Given("--level")) throw UsageError("autoplay needs --level N");
    const std::string out = std::filesystem::absolute(p.args[0]).string();
    const int level = p.Int("--level");
    engine::HeadlessOptions options; // one player, as "sim --players 1" plays
    options.difficulty = p.Int("--difficulty");
    options.seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);
    options.level = level;
    engine::HeadlessGame game;
    game.Load(p.Value("--data"), p.Value("--set"));
    game.Start(options);
    const engine::GameState& g = game.state();
    if (g.Level != level || g.MenuRequest)
        throw Failure("level " + std::to_string(level) + " cannot be started");

    auto planner = std::make_unique<engine::Planner>();
    engine::ComputerMind mind;
    const auto steer = [&] {
        const engine::ComputerChoice c = planner->Decide(g, Worm, mind, Careful, Goals);
        if (c.chosen >= 0) game.Press(engine::KeyFor(g, Worm, c.chosen));
    };
    const int maxSteps = p.Int("--max-steps");
    while (game.ticks() < maxSteps) {
        game.Tick({}, steer);
        if (g.Level != level) {
            WriteWalk(p, game, out);
            std::printf("level %d solved in %d steps with %zu key presses\n", level, game.ticks(),
                        game.Presses().size());
            return 0;
        }
        if (g.MenuRequest)
            throw Failure("level " + std::to_string(level) + ": the game ended at step " +
                          std::to_string(game.ticks()) + " with coin " +
                          std::to_string(g.CoinNumber) + " on the field");
    }
    throw Failure("level " + std::to_string(level) + " not solved in " + std::to_string(maxSteps) +
                  " steps (coin " + std::to_string(g.CoinNumber) + " on the field)");
}

Registrar reg({"autoplay",
               "searches a walkthrough of a level for worm 1 and writes its key file",
               {{"OUT.keys", "the key file to write"}},
               {{"--data", "DIR", "the data folder (default: here)"},
                {"--level", "N", "the level", "", NumberIn(1, engine::MaxLevels)},
                {"--set", "FILE.grpa", "a level of this level set instead of the game's"},
                {"--seed", "S", "the game's random seed", "1", Unsigned()},
                {"--difficulty", "D", "1 (Easiest) to 5 (Inhuman)", "3", NumberIn(1, 5)},
                {"--max-steps", "N", "give up after N steps", "20000", NumberIn(1, 10000000)}},
               "quoxtool autoplay --data build/data --level 4 level04.keys",
               Run});

} // namespace
} // namespace quoxtool
