// Finds a walkthrough of one level for worm 1 and writes it as a key file for "quoxtool sim".
// The real engine runs the level exactly as "sim --level N --players 1 --seed S" does; before
// every step each steering choice is tried on a copy of the game, and the one that survives
// and leaves the shortest way to the coin is pressed.
#include "tools/quoxtool/command.h"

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
#include "engine/trailerforecast.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quoxtool {
namespace {

using engine::GameState;
namespace sprites = core::sprites;

constexpr int Worm = 1;
constexpr int Unreachable = INT_MAX / 4;

// Steering in the order of a Controls row: up, down, left, right.
constexpr std::array<int, 4> StepX = {0, 0, -1, 1};
constexpr std::array<int, 4> StepY = {-1, 1, 0, 0};
int DirectionOf(int dx, int dy) {
    for (int d = 0; d < 4; ++d)
        if (StepX[size_t(d)] == dx && StepY[size_t(d)] == dy) return d;
    return -1;
}
int Reverse(int d) {
    return d ^ 1;
}

// The rules' state, sharing the tile table; the copy keeps its own session and seams (no
// surface, no shell: it draws and shows nothing). The level sequence is switched off so that a
// copy that takes coin 9 only asks for the menu instead of loading a level.
void CopyGame(const GameState& f, GameState& t) {
    t.Play() = f.Play();
    t.LevelSequence = 0;
    t.Sounds = 0;
}

class Solver {
  public:
    explicit Solver(GameState& g) : g_(g) {
        for (auto& s : states_)
            s = std::make_unique<GameState>();
    }

    // The key to press before the coming step, or 0 for none.
    uint32_t Choose() {
        const engine::TPlayer& p = g_.Players[Worm];
        if (!p.Alive || p.Length == 0) return 0;
        NoteProgress();
        ForecastTrailers();
        struct Scored {
            int option;
            size_t state;
            long score;
            bool done;
        };
        std::vector<Scored> scored;
        const std::vector<int> options = Options(g_);
        for (size_t i = 0; i < options.size(); ++i) {
            GameState& s = *states_[i];
            CopyGame(g_, s);
            const Outcome o = Try(s, options[i]);
            if (o == Outcome::Died) continue;
            const bool done = o == Outcome::Collected && s.MenuRequest;
            // A coin is taken at once unless the growth it brings keeps the body on a track
            // until a trailer comes.
            const long score = o != Outcome::Collected ? Score(s)
                               : trailers_.Any() && !done && trailers_.MeetsBody(s, Worm)
                                   ? 300000
                                   : -1000000;
            scored.push_back({options[i], i, score, done});
        }
        if (scored.empty()) return 0; // every choice dies: nothing helps
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored& a, const Scored& b) { return a.score < b.score; });
        // The best choice after which the worm can still live on for a while: a way into a
        // dead end, or a coin whose growth fills the way out, is seen before it is too late.
        // When none lives that long, the one that lives longest.
        int bestLife = -1;
        int best = scored.front().option;
        for (const Scored& c : scored) {
            budget_ = SearchBudget;
            const int life = c.done ? SafeDepth : Lifetime(*states_[c.state], SafeDepth);
            if (life == SafeDepth) return KeyFor(c.option);
            if (life > bestLife) {
                bestLife = life;
                best = c.option;
            }
        }
        return KeyFor(best);
    }

  private:
    enum class Outcome { Died, Moved, Collected };
    static constexpr int SafeDepth = 14;
    static constexpr int SearchBudget = 1500;
    static constexpr size_t Choices = 3;

    GameState& g_;
    // Choices of this step, then one state per level of the survival search.
    std::array<std::unique_ptr<GameState>, Choices + SafeDepth + 1> states_;
    int budget_ = 0;
    // Visits of each cell since the coin was placed, to break out of circles.
    std::array<std::array<int, core::FieldRows + 2>, core::FieldColumns + 2> visits_{};
    std::set<std::pair<int, int>> usedSpecials_;
    int lastCoins_ = -1;
    int lastCoinNumber_ = -1;

    uint32_t KeyFor(int option) const { return option < 0 ? 0 : g_.Controls[Worm][size_t(option)]; }

    void NoteProgress() {
        const engine::TPlayer& p = g_.Players[Worm];
        if (p.Coins != lastCoins_ || g_.CoinNumber != lastCoinNumber_) {
            lastCoins_ = p.Coins;
            lastCoinNumber_ = g_.CoinNumber;
            for (auto& col : visits_)
                col.fill(0);
            usedSpecials_.clear();
        }
        const engine::TPos h = p.Segments[1];
        if (core::InField(h.x, h.y)) {
            ++visits_[h.x][h.y];
            const int sprite = g_.Cells[h.x][h.y].Sprite;
            if (IsSpecial(sprite)) usedSpecials_.insert({h.x, h.y});
        }
    }

    static bool CanSteer(const GameState& s) {
        const engine::TPos h = s.Players[Worm].Segments[1];
        if (!core::InField(h.x, h.y)) return false;
        const core::TCell& c = s.Cells[h.x][h.y];
        const core::TTile* ground = s.Tiles->Get(c.Ground);
        return !(ground && ground->NoCtrl && !s.Tiles->Get(c.Builds));
    }

    // Going on (-1) first, then the two turns; a reversing key would be ignored.
    static std::vector<int> Options(const GameState& s) {
        const engine::TPlayer& p = s.Players[Worm];
        const int dir = DirectionOf(p.DX, p.DY);
        std::vector<int> options = {-1};
        if (dir >= 0 && CanSteer(s))
            for (int d = 0; d < 4; ++d)
                if (d != dir && d != Reverse(dir)) options.push_back(d);
        return options;
    }

    // Presses the option's key on s and runs one step there.
    static Outcome Try(GameState& s, int option) {
        const int coins = s.Players[Worm].Coins;
        const int lives = s.Players[Worm].Lives;
        if (option >= 0) engine::KeyDown(s, s.Controls[Worm][size_t(option)]);
        engine::OneGameStep(s);
        const engine::TPlayer& p = s.Players[Worm];
        if (p.Dead || p.Lives < lives || !p.Alive) return Outcome::Died;
        if (p.Coins > coins || s.MenuRequest) return Outcome::Collected;
        return Outcome::Moved;
    }

    // The most steps, up to `depth`, that some way of steering keeps the worm alive. Searches
    // depth first, going on before turning; past its budget it counts no further.
    int Lifetime(const GameState& from, int depth) {
        if (depth == 0) return 0;
        GameState& next = *states_[Choices + size_t(depth)];
        int best = 0;
        for (int option : Options(from)) {
            if (--budget_ < 0) break;
            CopyGame(from, next);
            if (Try(next, option) == Outcome::Died) continue;
            if (next.MenuRequest) return depth;
            best = std::max(best, 1 + Lifetime(next, depth - 1));
            if (best == depth) break;
        }
        return best;
    }

    static bool IsSpecial(int sprite) {
        return sprite == sprites::Teleport || sprites::IsSwitch(sprite) ||
               sprite == sprites::ControlsChanger || sprite == sprites::Key;
    }

    // Whether a worm may enter the cell at all; specials whose effect the plain search cannot
    // foresee count as walls unless they are the goal.
    static bool Passable(const GameState& s, int x, int y) {
        const core::TCell& c = s.Cells[size_t(x)][size_t(y)];
        const core::TTile* builds = s.Tiles->Get(c.Builds);
        const core::TTile* ground = s.Tiles->Get(c.Ground);
        if (builds ? (builds->Kill || builds->Push) : (ground && ground->Kill)) return false;
        if (c.Sprite == sprites::Teleport || c.Sprite == sprites::Reverser ||
            c.Sprite == sprites::Stop || sprites::IsSwitch(c.Sprite) || c.Sprite == sprites::Lock ||
            c.Sprite == sprites::Deadly)
            return false;
        return !(c.Occupant >= engine::HeadOffset + 1 && c.Occupant <= engine::HeadOffset + 4);
    }

    struct Reach {
        int distance = Unreachable; // moves to the nearest goal cell
        int area = 0;               // cells the head can reach at all
    };

    // Plain arrays over x * Side + y: the search runs a few times per step and dominates.
    static constexpr int Side = engine::TrailerForecast::Side;
    static constexpr int Blocked = INT_MAX;
    int free_[Side * Side];         // step from which the cell may be entered; Blocked: never
    signed char move_[Side * Side]; // -1: steer freely, -2: no steering, 0..3: arrow's direction
    int dist_[Side * Side * 4];
    char seen_[Side * Side];
    int queue_[Side * Side * 4];
    engine::TrailerForecast trailers_;

    void ForecastTrailers() {
        trailers_.Clear();
        if (!g_.TrailersPresent) return;
        GameState& s = *states_[0];
        CopyGame(g_, s);
        trailers_.Run(s, Worm, 600);
    }

    void PrepareCells(const GameState& s) {
        std::fill(std::begin(free_), std::end(free_), Blocked);
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y) {
                const int i = x * Side + y;
                free_[i] = Passable(s, x, y) ? 0 : Blocked;
                const core::TCell& c = s.Cells[size_t(x)][size_t(y)];
                const core::TTile* ground = s.Tiles->Get(c.Ground);
                move_[i] = ground && ground->NoCtrl && !s.Tiles->Get(c.Builds) ? -2 : -1;
                if (sprites::IsArrow(c.Sprite) && c.HT != engine::UsedUp &&
                    (c.LT == 0 || c.LT == Worm)) {
                    // Arrow codes 1..4 (up right down left) as indices of a Controls row.
                    static constexpr signed char ArrowDir[5] = {0, 0, 3, 1, 2};
                    move_[i] = ArrowDir[sprites::ArrowCode(c.Sprite)];
                }
            }
        // Bodies: only worm 1's own tail is sure to move on; other worms steer.
        for (int n = 1; n <= engine::MaxPlayers; ++n) {
            const engine::TPlayer& p = s.Players[size_t(n)];
            if (!p.Alive) continue;
            const int growth = p.TargetLength > p.Length ? p.TargetLength - p.Length : 0;
            for (int i = 2; i <= p.Length; ++i) {
                const engine::TPos q = p.Segments[size_t(i)];
                if (!core::InField(q.x, q.y)) continue;
                int& f = free_[q.x * Side + q.y];
                if (f != Blocked) f = std::max(f, n == Worm ? p.Length - i + 1 + growth : Blocked);
            }
        }
    }

    // A search from the head of worm 1 over cell and direction, so that arrows and ground
    // without steering are followed, and over time, so that cells of the worm's own body count
    // as free once its tail has left them.
    template <class Goal> Reach Search(const GameState& s, Goal goal, int offset = 1) {
        Reach r;
        const engine::TPlayer& p = s.Players[Worm];
        const int length = std::max<int>(p.TargetLength, p.Length);
        const int startDir = DirectionOf(p.DX, p.DY);
        if (startDir < 0 || !core::InField(p.Segments[1].x, p.Segments[1].y)) return r;
        PrepareCells(s);
        std::fill(std::begin(dist_), std::end(dist_), -1);
        std::fill(std::begin(seen_), std::end(seen_), 0);
        static constexpr int Delta[4] = {-1, 1, -Side, Side}; // up, down, left, right
        int tail = 0;
        const int start = (p.Segments[1].x * Side + p.Segments[1].y) * 4 + startDir;
        queue_[tail++] = start;
        dist_[start] = 0;
        for (int head = 0; head < tail; ++head) {
            const int state = queue_[head], cell = state / 4, d = state % 4;
            const int t = dist_[state];
            const int m = move_[cell];
            for (int nd = 0; nd < 4; ++nd) {
                if (nd == Reverse(d) || (m != -1 && nd != d)) continue;
                const int md = m >= 0 ? m : nd;
                const int next = cell + Delta[md];
                if (r.distance == Unreachable && goal(next / Side, next % Side)) r.distance = t + 1;
                if (t + 1 < free_[next] || free_[next] == Blocked) continue;
                if (trailers_.Any() && trailers_.Crosses(next, offset + t + 1,
                                                         engine::TrailerForecast::Occupied(
                                                             s, next / Side, next % Side, length)))
                    continue;
                const int ns = next * 4 + md;
                if (dist_[ns] >= 0) continue;
                dist_[ns] = t + 1;
                if (!seen_[next]) {
                    seen_[next] = 1;
                    ++r.area;
                }
                queue_[tail++] = ns;
            }
        }
        return r;
    }

    // Lower is better: the way to the coin, else to a special not yet used for this coin, with
    // a toll for cells visited often and for pockets too small for the worm.
    long Score(const GameState& s) {
        const int cx = s.CoinX, cy = s.CoinY;
        const Reach coin = Search(s, [&](int x, int y) { return x == cx && y == cy; });
        long score = coin.distance;
        if (score >= Unreachable) {
            const Reach special = Search(s, [&](int x, int y) {
                return core::InField(x, y) && IsSpecial(s.Cells[size_t(x)][size_t(y)].Sprite) &&
                       !usedSpecials_.count({x, y});
            });
            score = special.distance >= Unreachable ? 100000 : 10000 + special.distance;
        }
        const engine::TPlayer& p = s.Players[Worm];
        if (coin.area < std::max<int>(p.TargetLength, p.Length) + 2) score += 50000 - coin.area;
        const engine::TPos h = p.Segments[1];
        if (core::InField(h.x, h.y)) score += 3L * visits_[h.x][h.y];
        if (trailers_.Any() && trailers_.MeetsBody(s, Worm)) score += 200000;
        return score;
    }
};

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::string& data = p.Value("--data");
    if (!p.Given("--level")) throw UsageError("autoplay needs --level N");
    const int level = p.Int("--level");
    const int difficulty = p.Int("--difficulty");
    const int maxSteps = p.Int("--max-steps");
    const unsigned long long seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);
    const std::string out = std::filesystem::absolute(args[0]).string();
    const std::string set =
        p.Given("--set") ? std::filesystem::absolute(p.Value("--set")).string() : "";

    if (!data.empty()) {
        std::error_code ec;
        std::filesystem::current_path(data, ec);
        if (ec) throw core::IoError(data, ec.message());
    }

    // The same set-up as the headless game: one player, the default surface, the seed given.
    engine::ScriptedShell shell;
    shell.playing.fill(false);
    shell.playing[Worm] = true;
    auto g = std::make_unique<GameState>();
    engine::PixelSurface surface(800, 600);
    g->surface = &surface;
    g->shell = &shell;
    const engine::StartupResult start = engine::LoadStartup(*g);
    if (!start.ok) throw Failure(start.label + " " + engine::InitProblemsText);
    if (!set.empty()) engine::UseLevelSet(*g, engine::ReadLevelSet(set));
    g->Random.Seed(seed);
    g->Difficulty = uint8_t(difficulty);
    g->Level = uint16_t(level);
    engine::StartGame(*g, engine::GameModeBoxes{});
    if (g->Level != level || g->MenuRequest)
        throw Failure("level " + std::to_string(level) + " cannot be started");

    auto solver = std::make_unique<Solver>(*g); // large search arrays
    std::vector<std::pair<int, uint32_t>> presses;
    for (int s = 1; s <= maxSteps; ++s) {
        shell.step = s;
        shell.CloseWindows(*g);
        if (g->Running) {
            if (const uint32_t key = solver->Choose()) {
                engine::KeyDown(*g, key);
                presses.push_back({s, key});
            }
            engine::OneGameStep(*g);
        }
        // The drawn texts are not needed; drop them as the game goes.
        surface.texts.clear();
        if (g->Level != level) {
            // The header is the command that replays the walk; sim skips "#" lines.
            std::string text = "# quoxtool sim --level " + std::to_string(level) +
                               " --players 1 --difficulty " + std::to_string(difficulty) +
                               " --seed " + p.Value("--seed") + " --steps " + std::to_string(s) +
                               " --keys " + std::filesystem::path(out).filename().string() +
                               "\n# ends with level " + std::to_string(g->Level) + " loaded.\n";
            for (const auto& [step, key] : presses)
                text += std::to_string(step) + " " + std::to_string(key) + "\n";
            core::WriteFileAtomic(out, text);
            std::printf("level %d solved in %d steps with %zu key presses\n", level, s,
                        presses.size());
            return 0;
        }
        if (g->MenuRequest)
            throw Failure("level " + std::to_string(level) + ": the game ended at step " +
                          std::to_string(s) + " with coin " + std::to_string(g->CoinNumber) +
                          " on the field");
    }
    throw Failure("level " + std::to_string(level) + " not solved in " + std::to_string(maxSteps) +
                  " steps (coin " + std::to_string(g->CoinNumber) + " on the field)");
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
