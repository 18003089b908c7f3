// The soak: game after game over every level of a data folder's archive, one to four worms
// mixing random keys and computer players, every difficulty and mode, with the game's
// guarantees checked after every step. Windows are closed the way "quoxtool sim" closes them;
// a game that ends is followed by the next. On a broken guarantee it prints the level, the seed,
// the step and what broke, and exits 1.
//
// Usage: soak STEPS [DATA_DIR [FIRST_GAME]]   (the data folder defaults to the build's; a
// failure names the game to start from to see it again at once)
#include "core/archive.h"
#include "core/levelset.h"
#include "core/random.h"
#include "engine/headless.h"
#include "engine/keys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const ModeNames[4] = {"plain", "Fight", "ILmatch", "Trainer"};

struct Setup {
    int level = 1;
    uint64_t seed = 1;
    int difficulty = 3;
    int mode = 0;
    std::array<bool, 5> playing{};
    std::array<uint8_t, 5> computer{};
};

std::string Describe(const Setup& s) {
    std::string text = "level " + std::to_string(s.level) + ", seed " + std::to_string(s.seed) +
                       ", difficulty " + std::to_string(s.difficulty) + ", " + ModeNames[s.mode] +
                       ", worms";
    for (int n = 1; n <= engine::MaxPlayers; ++n)
        if (s.playing[size_t(n)])
            text += " " + std::to_string(n) + (s.computer[size_t(n)] ? "(computer)" : "(keys)");
    return text;
}

// What the rules guarantee after every step; the first broken one, or "" when all hold.
std::string Broken(const engine::GameState& g, const std::array<uint8_t, 5>& livesBefore) {
    for (int n = 1; n <= engine::MaxPlayers; ++n) {
        const engine::TPlayer& p = g.Players[size_t(n)];
        const std::string worm = "worm " + std::to_string(n) + ": ";
        // Lives are 8 bits wide: a step takes at most one and gives at most one, so a jump up by
        // more than one is a count that went below zero and wrapped.
        if (p.Lives > livesBefore[size_t(n)] + 1)
            return worm + "lives went from " + std::to_string(livesBefore[size_t(n)]) + " to " +
                   std::to_string(p.Lives);
        if (!p.Alive) continue;
        if (p.Lives == 0) return worm + "alive with no lives";
        if (p.Length < 1 || p.Length > engine::MaxSegments)
            return worm + "length " + std::to_string(p.Length);
        for (int i = 1; i <= p.Length; ++i) {
            const engine::TPos s = p.Segments[size_t(i)];
            if (!core::InField(s.x, s.y))
                return worm + "segment " + std::to_string(i) + " of " + std::to_string(p.Length) +
                       " at (" + std::to_string(s.x) + ", " + std::to_string(s.y) +
                       "), outside the field";
        }
    }
    // A head mark lies on that worm: under its head, or under its tail once a reverser turned it
    // about, or in trail mode on the trail it left.
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
            const int o = c.Occupant;
            if (o <= engine::HeadOffset || o > engine::HeadOffset + engine::MaxPlayers) continue;
            const engine::TPlayer& p = g.Players[size_t(o - engine::HeadOffset)];
            bool on = g.ILmatch && c.Builds == p.WormTile;
            for (int i = 1; p.Alive && i <= p.Length && !on; ++i)
                on = p.Segments[size_t(i)] == engine::TPos{uint16_t(x), uint16_t(y)};
            if (!on)
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") is marked as the head of worm " + std::to_string(o - engine::HeadOffset) +
                       ", which is not there";
        }
    if (g.CoinX != 0 || g.CoinY != 0) {
        if (!core::InField(g.CoinX, g.CoinY))
            return "coin " + std::to_string(g.CoinNumber) + " at (" + std::to_string(g.CoinX) +
                   ", " + std::to_string(g.CoinY) + "), outside the field";
    }
    return "";
}

// Two alive worms on one cell. The rules allow it: a death, and the start of a game with more
// than one worm, clear every cell's mark, and a worm may cross a body not marked again yet.
// Counted, not failed.
bool Shared(const engine::GameState& g) {
    std::array<std::array<uint8_t, core::FieldRows + 1>, core::FieldColumns + 1> owner{};
    for (int n = 1; n <= engine::MaxPlayers; ++n) {
        const engine::TPlayer& p = g.Players[size_t(n)];
        if (!p.Alive) continue;
        for (int i = 1; i <= p.Length; ++i) {
            const engine::TPos s = p.Segments[size_t(i)];
            uint8_t& o = owner[s.x][s.y];
            if (o != 0 && o != n) return true;
            o = uint8_t(n);
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::atol(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: soak STEPS [DATA_DIR [FIRST_GAME]]\n");
        return 2;
    }
    const long budget = std::atol(argv[1]);
    const fs::path data = fs::absolute(argc > 2 ? argv[2] : QUOX_DATA_DIR);
    const int first = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
    if (!fs::exists(data / "quoxel.grpa")) {
        std::fprintf(stderr, "soak: no data folder at %s\n", data.c_str());
        return 2;
    }
    // The game writes work files where it runs: each soak works in a copy of its own.
    const fs::path work = fs::temp_directory_path() / ("soak." + std::to_string(getpid()));
    fs::remove_all(work);
    fs::copy(data, work, fs::copy_options::recursive);
    fs::current_path(work);

    int levels = 0;
    while (levels < engine::MaxLevels &&
           core::ArchiveContains("quoxel.grpa", core::LevelEntryName(levels + 1)))
        ++levels;
    if (levels == 0) {
        std::fprintf(stderr, "soak: the archive holds no levels\n");
        return 2;
    }
    // Every level gets a game in each round; long runs give each game more steps.
    const long perGame = std::clamp(budget / levels, 300L, 3000L);

    // No surface: nothing drawn, many more steps.
    engine::HeadlessGame headless(0, 0);
    try {
        headless.Load();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 2;
    }
    engine::GameState& g = headless.state();
    engine::ScriptedShell& shell = headless.shell();

    long steps = 0, games = 0, shared = 0, levelsDone = 0;
    for (int game = first; steps < budget; ++game) {
        core::Random pick(uint64_t(game) * 7919 + 1);
        Setup s;
        s.level = 1 + game % levels;
        s.seed = uint64_t(game) + 1;
        s.difficulty = 1 + game % 5;
        s.mode = (game / 5) % 4;
        const int worms = 1 + (game / 2) % 4;
        std::array<int, 4> order = {1, 2, 3, 4};
        for (int i = 3; i > 0; --i)
            std::swap(order[size_t(i)], order[size_t(pick.Below(i + 1))]);
        for (int i = 0; i < worms; ++i) {
            const int n = order[size_t(i)];
            s.playing[size_t(n)] = true;
            s.computer[size_t(n)] = uint8_t(pick.Below(3) == 0);
        }

        engine::HeadlessOptions options;
        options.playing = s.playing;
        options.computer = s.computer;
        options.seed = s.seed;
        options.difficulty = s.difficulty;
        options.level = s.level;
        options.modes.Fight = s.mode == 1;
        options.modes.ILmatch = s.mode == 2;
        options.modes.Trainer = s.mode == 3;
        options.modes.Sounds = true;
        headless.Start(options);
        ++games;

        for (long t = 1; t <= perGame && steps < budget; ++t) {
            ++steps;
            // The keyboard: now and then one of a player's keys, rarely Escape.
            std::vector<uint32_t> keys;
            for (int n = 1; n <= engine::MaxPlayers; ++n)
                if (s.playing[size_t(n)] && !s.computer[size_t(n)] && pick.Below(6) == 0)
                    keys.push_back(g.Controls[size_t(n)][size_t(pick.Below(4))]);
            if (pick.Below(5000) == 0) keys.push_back(engine::keys::Escape);
            std::array<uint8_t, 5> lives{};
            for (int n = 1; n <= engine::MaxPlayers; ++n)
                lives[size_t(n)] = g.Players[size_t(n)].Lives;
            const uint16_t level = g.Level;
            const bool goesOn = headless.Tick(keys);
            shell.events.clear();
            levelsDone += g.Level != level;
            const std::string broken = Broken(g, lives);
            if (!broken.empty()) {
                std::printf("soak FAILED at step %ld of game %d (%s), level now %d: %s\n"
                            "(soak %ld %s %d starts with that game)\n",
                            t, game, Describe(s).c_str(), int(g.Level), broken.c_str(), perGame,
                            data.c_str(), game);
                return 1;
            }
            shared += Shared(g);
            if (!goesOn) break; // the game is over: the next one
        }
    }
    std::printf("soak passed: %ld steps in %ld games over %d levels, %ld levels finished, "
                "%ld steps with two worms on one cell (allowed after a death clears the marks)\n",
                steps, games, levels, levelsDone, shared);
    fs::current_path(data);
    fs::remove_all(work);
    return 0;
}
