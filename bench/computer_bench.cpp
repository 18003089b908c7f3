// How well and how fast a computer worm plays. Alone at Moderate it plays levels 1..21 of the
// data folder's archive with seeds 1..5, up to 20 000 steps each, message windows closed as
// "quoxtool sim" closes them; a level is finished for a seed when coin 9 loads the next level.
// Target: at least 15 levels finished for 3 or more seeds. Then it times single decisions at
// Inhuman (target: under 2 ms). It reports; it does not fail. Usage: computer_bench [DATA_DIR]
// (default: the build's data).
#include "engine/computer.h"
#include "engine/headless.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Levels = 21;
constexpr int Seeds = 5;
constexpr int MaxSteps = 20000;
constexpr int Needed = 3; // seeds for a level to count as finished
constexpr int Target = 15;

// The processor time of this thread: on a shared machine the wall clock also counts the time
// other programs had the processor.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Run {
    bool finished = false;
    int steps = 0;
    std::vector<double> decisions; // seconds per tick with a decision
};

// One game of `level` with a computer worm 1 at `difficulty`, up to `maxSteps` ticks.
Run Play(int level, int seed, int difficulty, int maxSteps) {
    engine::HeadlessGame game(0, 0); // nothing drawn: the decisions are timed
    try {
        game.Load();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(1);
    }
    engine::HeadlessOptions options;
    options.seed = uint64_t(seed);
    options.difficulty = difficulty;
    options.level = level;
    game.Start(options);
    engine::GameState& g = game.state();
    Run run;
    while (game.ticks() < maxSteps) {
        run.steps = game.ticks() + 1;
        // Worm 1 is a computer player only here, where its decision is timed.
        game.Tick({}, [&] {
            g.Computer[1] = 1;
            const double t0 = ThreadSeconds();
            engine::PressComputerKeys(g);
            run.decisions.push_back(ThreadSeconds() - t0);
            g.Computer[1] = 0;
        });
        game.shell().events.clear();
        if (g.Level != level) {
            run.finished = true; // coin 9 has loaded the next level
            return run;
        }
        if (g.MenuRequest) return run; // every life lost
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path data = fs::absolute(argc > 1 ? argv[1] : QUOX_DATA_DIR);
    if (!fs::exists(data / "quoxel.grpa")) {
        std::fprintf(stderr, "computer_bench: no data folder at %s (make data)\n", data.c_str());
        return 1;
    }
    // The game writes work files where it runs: work in a copy of the data folder.
    const fs::path work =
        fs::temp_directory_path() / ("computer_bench." + std::to_string(getpid()));
    fs::remove_all(work);
    fs::copy(data, work, fs::copy_options::recursive);
    fs::current_path(work);

    std::printf("computer worm alone at Moderate, levels 1..%d, seeds 1..%d, %d steps at most\n",
                Levels, Seeds, MaxSteps);
    int levelsDone = 0;
    for (int level = 1; level <= Levels; ++level) {
        std::string seeds;
        int done = 0;
        for (int seed = 1; seed <= Seeds; ++seed) {
            const Run r = Play(level, seed, 3, MaxSteps);
            if (!r.finished) continue;
            ++done;
            char text[40];
            std::snprintf(text, sizeof text, " %d (%d)", seed, r.steps);
            seeds += text;
        }
        if (done >= Needed) ++levelsDone;
        std::printf("level %2d: %d of %d seeds finished (steps):%s\n", level, done, Seeds,
                    seeds.c_str());
        std::fflush(stdout);
    }
    std::printf("levels finished for at least %d seeds: %d of %d (target %d)\n", Needed, levelsDone,
                Levels, Target);

    // Decision time at the strongest: every level, seed 1, up to 2000 steps.
    std::vector<double> times;
    for (int level = 1; level <= Levels; ++level) {
        const Run r = Play(level, 1, 5, 2000);
        times.insert(times.end(), r.decisions.begin(), r.decisions.end());
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times)
        total += t;
    const double mean = times.empty() ? 0 : total / double(times.size());
    const auto at = [&](double q) {
        return times.empty() ? 0 : times[size_t(q * double(times.size() - 1))];
    };
    const long over = long(times.end() - std::upper_bound(times.begin(), times.end(), 0.002));
    std::printf("decision at Inhuman (processor time) over %zu ticks: mean %.3f ms, 99th "
                "percentile %.3f ms, "
                "worst %.3f ms, %ld over 2 ms (target under 2 ms)\n",
                times.size(), mean * 1e3, at(0.99) * 1e3, at(1.0) * 1e3, over);
    fs::current_path(data);
    fs::remove_all(work);
    std::printf("targets %s\n", levelsDone >= Target && mean < 0.002 ? "met" : "MISSED");
    return 0;
}
