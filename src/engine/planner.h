#pragma once
// The move planner that steers a worm, for the computer players and quoxtool autoplay. Before a
// step each steering choice (go on, turn left, turn right) is tried on a copy of the game; the
// survivors are ranked by a search over the field towards the coin (or, when it is out of reach,
// towards a special cell not yet used for this coin), and the best one after which the worm can
// still live on for a while is taken. It reads the field, the worms and the rules, never the
// game's random stream; what it remembers between decisions is in a ComputerMind.
#include "engine/state.h"

#include <memory>

namespace engine {

// How well the planner plays: how far it looks ahead, how much it may spend on it, and how
// often it errs (chances per thousand decisions, drawn from the mind's own stream).
struct PlannerSkill {
    int depth = 14;   // steps the worm must be able to live on after a choice (up to 14)
    int budget = 160; // simulated steps that look-ahead may take for one decision
    bool budgetEachChoice = false; // the budget is for each choice instead of all of them
    int hesitate = 0;              // too slow to turn
    int detour = 0;                // another way that lives
    int blunder = 0;               // any way at all, even one that kills
};

// What the planner hunts and how it remembers.
struct PlannerGoals {
    // When neither the coin nor an untried special is in reach whatever the worm does, the
    // specials count as untried again. Off: a special stays tried until the coin is taken.
    bool retrySpecials = true;
    // Steps ahead the trailers are foreseen, at most.
    int forecastSteps = 300;
};

// One decision, as a Controls index (CtrlUp..CtrlRight) or -1 to go on: `best` is what the
// planner judges best, `chosen` what its skill makes it press (the same without mistakes).
struct ComputerChoice {
    int best = -1;
    int chosen = -1;
};

class Planner {
  public:
    Planner();
    ~Planner();
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    // Decides for worm `number` (1..4) of g, and updates `mind`; presses nothing. {-1, -1} for
    // a worm that cannot steer now. Never throws.
    ComputerChoice Decide(const GameState& g, int number, ComputerMind& mind,
                          const PlannerSkill& skill, const PlannerGoals& goals = {});

  private:
    class Work;
    std::unique_ptr<Work> work_; // copies of the game, search arrays, a base per worm: ~1 MB
};

// The key worm `number` presses for `choice` (a Controls index), 0 for going on.
uint32_t KeyFor(const GameState& g, int number, int choice);

} // namespace engine
