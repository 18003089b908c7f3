#pragma once
// The headless game over the network: `quoxtool sim --host [ADDRESS:]PORT --wait K` or
// `--join ADDRESS:PORT`. Every machine plays the same ticks and prints the same JSON.
#include "tools/quoxtool/command.h"

#include <functional>
#include <string>

namespace engine {
struct GameState;
class ScriptedShell;
} // namespace engine

namespace quoxtool {

// The JSON that `sim` prints for a game after `steps` ticks.
using StateText = std::function<std::string(const engine::GameState& g,
                                            const engine::ScriptedShell& shell, int steps)>;

// Runs the networked game that --host or --join asks for and prints its JSON. Throws Failure
// (a refused join, a timeout, a lost host, a game gone out of step) and UsageError.
int RunNetworkSim(const Parsed& p, const StateText& json);

} // namespace quoxtool
