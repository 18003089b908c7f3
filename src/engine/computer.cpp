// Computer players: the planner steers them, with a skill that follows the difficulty.
#include "engine/computer.h"

#include "engine/game.h"
#include "engine/planner.h"
#include "engine/rules.h"

#include <memory>

namespace engine {

namespace {

// How well the computer plays at each difficulty: steps of look-ahead and simulated steps it may
// spend on them, and chances per thousand decisions of being slow to turn, of picking another
// safe way, and (at the two easiest) of a plain blunder that may kill.
constexpr PlannerSkill Skills[6] = {
    {0, 0, false, 0, 0, 0},      //
    {3, 30, false, 250, 80, 25}, // Easiest
    {5, 60, false, 100, 40, 4},  // Easy
    {8, 120, false, 20, 10, 0},  // Moderate
    {11, 140, false, 5, 2, 0},   // Hard
    {14, 160, false, 0, 0, 0},   // Inhuman
};

Planner& TheScratchPlanner() {
    // Scratch space only: everything a decision depends on is in the game and the player's mind.
    thread_local std::unique_ptr<Planner> planner = std::make_unique<Planner>();
    return *planner;
}

} // namespace

ComputerChoice DecideComputerMove(GameState& g, int number) {
    if (!detail::ValidPlayer(number)) return {};
    return TheScratchPlanner().Decide(g, number, g.Minds[size_t(number)],
                                      Skills[size_t(detail::Difficulty(g))]);
}

void PressComputerKeys(GameState& g, std::array<uint32_t, MaxPlayers + 1>* pressed) {
    if (pressed) pressed->fill(0);
    for (int n = 1; n <= MaxPlayers; ++n) {
        const TPlayer& p = g.Players[size_t(n)];
        if (!g.Computer[size_t(n)] || !p.Alive) continue;
        // Keys still queued are taken first; deciding again would only add to them.
        if (p.Commands[1] != 0) continue;
        const ComputerChoice choice = DecideComputerMove(g, n);
        if (choice.chosen < 0) continue;
        const uint32_t key = KeyFor(g, n, choice.chosen);
        if (pressed) (*pressed)[size_t(n)] = key;
        KeyDown(g, key);
    }
}

} // namespace engine
