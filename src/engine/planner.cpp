// The move planner: tries, look-ahead and the field search.
#include "engine/planner.h"

#include "core/sprites.h"
#include "engine/game.h"
#include "engine/keys.h"
#include "engine/rules.h"
#include "engine/trailerforecast.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

namespace {

namespace sprites = core::sprites;

constexpr int Unreachable = INT_MAX / 4;

// Steering in the order of a Controls row: up, down, left, right.
constexpr int StepX[4] = {0, 0, -1, 1};
constexpr int StepY[4] = {-1, 1, 0, 0};
constexpr char Commands[4] = {'w', 's', 'a', 'd'};

int DirectionOf(int dx, int dy) {
    for (int d = 0; d < 4; ++d)
        if (StepX[d] == dx && StepY[d] == dy) return d;
    return -1;
}
int Opposite(int d) {
    return d ^ 1;
}

// A special cell whose effect the field search cannot foresee: worth a visit when the coin is
// out of reach.
bool IsSpecial(int sprite) {
    return sprite == sprites::Teleport || sprites::IsSwitch(sprite) ||
           sprite == sprites::ControlsChanger || sprite == sprites::Key;
}

bool CanSteer(const GameState& s, int worm) {
    const TPos h = s.Players[size_t(worm)].Segments[1];
    if (!core::InField(h.x, h.y)) return false;
    const core::TCell& c = s.Cells[h.x][h.y];
    const core::TTile* ground = s.Tiles->Get(c.Ground);
    return !(ground && ground->NoCtrl && !s.Tiles->Get(c.Builds));
}

// Whether pressing this player's key for direction d steers this worm only: a key that another
// playing worm shares would steer that one too, and Pause and Escape keys do more than steer.
bool KeyUsable(const GameState& g, int worm, int d) {
    const uint32_t key = g.Controls[size_t(worm)][size_t(d)];
    if (key == 0 || key == keys::Pause || key == keys::Escape) return false;
    const ControlRow& own = g.Controls[size_t(worm)];
    for (int j = 0; j < d; ++j)
        if (own[size_t(j)] == key) return false; // the earlier direction would be taken
    for (int k = 1; k <= MaxPlayers; ++k) {
        if (k == worm || !g.Players[size_t(k)].Alive) continue;
        for (uint32_t other : g.Controls[size_t(k)])
            if (other == key) return false;
    }
    return true;
}

// A copy of the game before a step is tried on it: it sounds nothing and cannot load a level,
// and its random stream is replaced, so a try that takes a coin learns nothing of where the next
// one goes.
void Fresh(GameState& to) {
    to.LevelSequence = 0;
    to.Sounds = 0;
    to.Random.Seed(0x51AB1E);
}
// The rules' state on a copy that draws nothing (Fresh); pending keys of the other worms are
// unseen.
void CopyGame(const GameState& from, GameState& to) {
    to.Play() = from.Play();
    Fresh(to);
}

} // namespace

class Planner::Work {
  public:
    Work() {
        for (auto& s : states_)
            s = std::make_unique<GameState>();
    }

    ComputerChoice Decide(const GameState& g, int worm, ComputerMind& mind,
                          const PlannerSkill& skill, const PlannerGoals& goals) {
        worm_ = worm;
        const TPlayer& p = g.Players[size_t(worm)];
        if (!p.Alive || p.Length == 0 || !core::InField(p.Segments[1].x, p.Segments[1].y))
            return {};
        Remember(g, mind);
        if (!CanSteer(g, worm)) return {};
        visits_ = &mind.Visits;
        ReadTileBits(g);
        ForecastTrailers(g, goals.forecastSteps);
        stuck_ = 0;
        const std::vector<int> options = Options(g);
        PrepareBase(g);
        std::vector<Scored> scored = TryChoices(g, options);
        ComputerChoice choice;
        choice.best = choice.chosen = Best(scored, skill);
        if (goals.retrySpecials && !scored.empty() && stuck_ == int(scored.size())) {
            // Neither the coin nor an untried special is in reach whatever it does: the
            // specials count as untried again, for another round.
            for (auto& column : mind.Visits)
                column.fill(0);
        }
        choice.chosen = Failing(choice.best, options, scored, skill, mind.Random);
        return choice;
    }

  private:
    struct Scored {
        int option;
        size_t state;
        long score;
        bool done;
    };

    // Each choice tried for one step on a copy, the ones the worm survives scored.
    std::vector<Scored> TryChoices(const GameState& g, const std::vector<int>& options) {
        std::vector<Scored> scored;
        for (size_t i = 0; i < options.size(); ++i) {
            GameState& s = *states_[i];
            CopyGame(g, s);
            for (int k = 1; k <= MaxPlayers; ++k)
                s.Players[size_t(k)].Commands.fill(0);
            const Outcome o = Try(s, options[i]);
            if (o == Outcome::Died) continue;
            const bool done = o == Outcome::Collected && s.MenuRequest;
            // A coin is taken at once unless the growth it brings keeps the body on a track
            // until a trailer comes.
            const long score = o != Outcome::Collected ? Score(s)
                               : trailers_.Any() && !done && trailers_.MeetsBody(s, worm_)
                                   ? 300000
                                   : -1000000;
            scored.push_back({options[i], i, score, done});
        }
        return scored;
    }

    // The best choice after which the worm can still live on for a while: a way into a dead
    // end, or a coin whose growth fills the way out, is seen before it is too late. When none
    // lives that long, the one that lives longest; -1 when every choice dies.
    int Best(std::vector<Scored>& scored, const PlannerSkill& skill) {
        if (scored.empty()) return -1;
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored& a, const Scored& b) { return a.score < b.score; });
        const int depth = std::clamp(skill.depth, 0, MaxDepth);
        int bestLife = -1;
        int best = scored.front().option;
        budget_ = skill.budget;
        for (const Scored& c : scored) {
            if (skill.budgetEachChoice) budget_ = skill.budget;
            const int life = c.done ? depth : Lifetime(*states_[c.state], depth);
            if (life >= depth) return c.option;
            if (life > bestLife) {
                bestLife = life;
                best = c.option;
            }
        }
        return best;
    }

    // Human failings, from the mind's own stream: what is pressed instead of `best`.
    static int Failing(int best, const std::vector<int>& options, const std::vector<Scored>& scored,
                       const PlannerSkill& skill, core::Random& random) {
        const auto chance = [&](int perThousand) {
            return perThousand > 0 && random.Below(1000) < perThousand;
        };
        const bool goingOnSafe = std::any_of(scored.begin(), scored.end(),
                                             [](const Scored& c) { return c.option == -1; });
        if (chance(skill.blunder)) return options[size_t(random.Below(int32_t(options.size())))];
        if (!scored.empty() && chance(skill.detour))
            return scored[size_t(random.Below(int32_t(scored.size())))].option;
        if (best >= 0 && (goingOnSafe || skill.blunder > 0) && chance(skill.hesitate))
            return -1; // too slow to turn this time
        return best;
    }

    enum class Outcome { Died, Moved, Collected };
    static constexpr int MaxDepth = 14;
    static constexpr size_t Choices = 3;

    int worm_ = 1;
    // Choices of this step, then the one the survival search steps along its way.
    std::array<std::unique_ptr<GameState>, Choices + 1> states_;
    int budget_ = 0;
    int stuck_ = 0; // tried choices that see neither the coin nor an untried special
    const decltype(ComputerMind::Visits)* visits_ = nullptr;

    // Clears what the mind remembers once the coin it hunted is taken, then notes the head.
    void Remember(const GameState& g, ComputerMind& mind) {
        const TPlayer& p = g.Players[size_t(worm_)];
        const TPos h = p.Segments[1];
        if (!mind.Seeded) {
            // From what the game shows as this player first looks at it.
            uint64_t seed = 0x9E3779B97F4A7C15ull * uint64_t(worm_);
            for (const uint64_t v :
                 {uint64_t(g.Level), uint64_t(h.x), uint64_t(h.y), uint64_t(uint8_t(g.CoinX)),
                  uint64_t(uint8_t(g.CoinY)), uint64_t(g.Difficulty)})
                seed = (seed ^ v) * 0x100000001B3ull;
            mind.Random.Seed(seed);
            mind.Seeded = 1;
        }
        const uint32_t progress =
            uint32_t(g.Level) << 20 ^ uint32_t(p.Coins) << 4 ^ uint32_t(g.CoinNumber);
        if (progress != mind.Progress) {
            mind.Progress = progress;
            for (auto& column : mind.Visits)
                column.fill(0);
        }
        uint8_t& v = mind.Visits[h.x][h.y];
        if (v < 255) ++v;
    }

    // Going on (-1) first, then the two turns; a reversing key would be ignored.
    std::vector<int> Options(const GameState& s) const {
        const TPlayer& p = s.Players[size_t(worm_)];
        const int dir = DirectionOf(p.DX, p.DY);
        std::vector<int> options = {-1};
        if (dir >= 0 && CanSteer(s, worm_))
            for (int d = 0; d < 4; ++d)
                if (d != dir && d != Opposite(dir) && KeyUsable(s, worm_, d)) options.push_back(d);
        return options;
    }

    // Queues the option's command on s and runs one step there.
    Outcome Try(GameState& s, int option) const {
        TPlayer& p = s.Players[size_t(worm_)];
        const int coins = p.Coins;
        const int lives = p.Lives;
        if (option >= 0) QueueCommand(s, worm_, Commands[option]);
        OneGameStep(s);
        if (p.Dead || p.Lives < lives || !p.Alive) return Outcome::Died;
        if (p.Coins > coins || s.MenuRequest) return Outcome::Collected;
        return Outcome::Moved;
    }

    // The most steps, up to `depth`, that some way of steering keeps the worm alive after
    // `from`. Searches depth first, going on before turning; past its budget it counts no
    // further. One state goes down the way searched, stepped where it stands; to try another
    // way from a cell it left, it is made again from `from` and the choices on the way there
    // (a copy the deeper search did not need).
    int Lifetime(const GameState& from, int depth) {
        root_ = &from;
        path_.clear();
        states_[Choices]->Play() = from.Play();
        return LifetimeHere(depth);
    }
    int LifetimeHere(int depth) {
        if (depth <= 0) return 0;
        GameState& here = *states_[Choices];
        int best = 0;
        bool there = true; // `here` is still this cell's state
        for (int option : Options(here)) {
            if (--budget_ < 0) break;
            if (!there) Retrace();
            there = false;
            Fresh(here);
            if (Try(here, option) == Outcome::Died) continue;
            if (here.MenuRequest) return depth;
            path_.push_back(option);
            best = std::max(best, 1 + LifetimeHere(depth - 1));
            path_.pop_back();
            if (best == depth) break;
        }
        return best;
    }
    // The state at the end of path_, from root_.
    void Retrace() {
        GameState& here = *states_[Choices];
        here.Play() = root_->Play();
        for (int option : path_) {
            Fresh(here);
            Try(here, option);
        }
    }
    const GameState* root_ = nullptr;
    std::vector<int> path_;

    // Tile attributes the cell scan needs, read once per decision: the scan runs for every
    // choice, and the table's lookups dominate it in unoptimised builds.
    enum TileBits : uint8_t { TileExists = 1, TileKill = 2, TilePush = 4, TileNoCtrl = 8 };
    std::vector<uint8_t> tileBits_;

    void ReadTileBits(const GameState& g) {
        const core::TileTable& tiles = *g.Tiles;
        tileBits_.assign(size_t(core::MaxTiles) + 2, 0);
        for (int t = 1; t <= tiles.TileCount && t <= core::MaxTiles; ++t) {
            const core::TTile& tile = tiles.Tiles[size_t(t)];
            tileBits_[size_t(t)] =
                uint8_t(TileExists | (tile.Kill ? TileKill : 0) | (tile.Push ? TilePush : 0) |
                        (tile.NoCtrl ? TileNoCtrl : 0));
        }
    }
    uint8_t Bits(uint16_t tile) const { return tile < tileBits_.size() ? tileBits_[tile] : 0; }

    // Whether a worm may enter the cell at all; specials whose effect the plain search cannot
    // foresee count as walls unless they are the goal.
    bool Passable(const core::TCell& c) const {
        const uint8_t builds = Bits(c.Builds), ground = Bits(c.Ground);
        if (builds ? (builds & (TileKill | TilePush)) : (ground & TileKill)) return false;
        if (c.Sprite == sprites::Teleport || c.Sprite == sprites::Reverser ||
            c.Sprite == sprites::Stop || sprites::IsSwitch(c.Sprite) || c.Sprite == sprites::Lock ||
            c.Sprite == sprites::Deadly)
            return false;
        // Bodies, heads and the trails of trail mode.
        return c.Occupant == OccupantNone || c.Occupant == OccupantCoin;
    }

    // The field's cells as bit rows (bit x of row y) for the search's step over a whole front
    // at once.
    static constexpr int Side0 = 64;
    struct Rows {
        uint64_t free[Side0];     // enterable from the first step (free_ is 0)
        uint64_t special[Side0];  // special_
        uint64_t steer[Side0];    // move_ -1
        uint64_t keep[Side0];     // move_ -2
        uint64_t arrow[4][Side0]; // move_ 0..3
    };
    Rows rows_{};
    std::vector<int> bodyCells_;
    std::vector<std::pair<int, int>> freeing_; // (step, cell) of body cells that free up, sorted

    struct Reach {
        int distance = Unreachable; // moves to the goal cell
        int special = Unreachable;  // moves to the nearest special cell not used for this coin
        int area = 0;               // cells seen (all the head can reach when under `room`)
    };

    // Plain arrays over x * Side + y: the search runs a few times per decision and dominates.
    // Entries of dist_ and seen_ count only when their stamp is the search's own.
    static constexpr int Side = TrailerForecast::Side;
    static constexpr int Blocked = INT_MAX;
    int free_[Side * Side];          // step from which the cell may be entered; Blocked: never
    signed char move_[Side * Side];  // -1: steer freely, -2: no steering, 0..3: arrow's direction
    char special_[Side * Side] = {}; // a special cell not used for this coin
    int dist_[Side * Side * 4];
    uint32_t distStamp_[Side * Side * 4] = {};
    uint32_t seenStamp_[Side * Side] = {};
    uint32_t stamp_ = 0;
    int queue_[Side * Side * 4];
    uint32_t reachSeen_[Side * Side] = {}; // CellsInReach's own, by its stamp
    uint32_t reachStamp_ = 0;
    int reachQueue_[Side * Side];
    TrailerForecast trailers_;

    void ForecastTrailers(const GameState& g, int steps) {
        trailers_.Clear();
        if (!g.TrailersPresent) return;
        GameState& s = *states_[0];
        CopyGame(g, s);
        trailers_.Run(s, worm_, steps);
    }

    // The arrays' part that follows from one cell alone.
    void PrepareCell(const core::TCell& c, int i, uint8_t seen, int* free, signed char* move,
                     char* special) const {
        free[i] = Passable(c) ? 0 : Blocked;
        special[i] = IsSpecial(c.Sprite) && seen == 0;
        move[i] = (Bits(c.Ground) & TileNoCtrl) && !Bits(c.Builds) ? -2 : -1;
        if (sprites::IsArrow(c.Sprite) && c.HT != UsedUp && (c.LT == 0 || c.LT == worm_)) {
            // Arrow codes 1..4 (up right down left) as indices of a Controls row.
            static constexpr signed char ArrowDir[5] = {0, 0, 3, 1, 2};
            move[i] = ArrowDir[sprites::ArrowCode(c.Sprite)];
        }
    }
    // Cell i's bits in the rows, from the arrays.
    static void PutRows(Rows& rows, int i, const int* free, const signed char* move,
                        const char* special) {
        const int y = i % Side;
        const int x = i / Side;
        const auto put = [&](uint64_t* row, bool on) {
            row[y] = (row[y] & ~(uint64_t(1) << x)) | uint64_t(on) << x;
        };
        put(rows.free, free[i] == 0);
        put(rows.special, special[i] != 0);
        put(rows.steer, move[i] == -1);
        put(rows.keep, move[i] == -2);
        for (int d = 0; d < 4; ++d)
            put(rows.arrow[d], move[i] == d);
    }

    // The cells' part of the arrays for g, once per decision: a tried step changes few cells, so
    // PrepareCells starts from it and does again only the cells that differ. From one decision
    // of a worm to its next few cells change too: each worm keeps its last one, with what it
    // was made of, and only the cells whose inputs differ are done again.
    struct Base {
        bool valid = false;
        std::vector<uint8_t> tileBits;
        core::CellGrid cells{};
        std::remove_cvref_t<decltype(ComputerMind::Visits)> visits{};
        Rows rows{};
        int free[Side * Side];
        signed char move[Side * Side] = {};
        char special[Side * Side] = {};
    };
    const GameState* base_ = nullptr;
    std::array<std::unique_ptr<Base>, MaxPlayers + 1> bases_;
    Base* b_ = nullptr;

    void PrepareBase(const GameState& g) {
        base_ = &g;
        std::unique_ptr<Base>& slot = bases_[size_t(worm_)];
        if (!slot) slot = std::make_unique<Base>();
        Base& b = *slot;
        b_ = &b;
        const auto& visits = *visits_;
        if (b.valid && b.tileBits == tileBits_) {
            for (int x = 1; x <= core::FieldColumns; ++x) {
                const auto& column = g.Cells[size_t(x)];
                auto& was = b.cells[size_t(x)];
                auto& seenWas = b.visits[size_t(x)];
                const auto& seen = visits[size_t(x)];
                if (std::memcmp(column.data(), was.data(), sizeof column) == 0 &&
                    std::memcmp(seen.data(), seenWas.data(), sizeof seen) == 0)
                    continue;
                for (int y = 1; y <= core::FieldRows; ++y)
                    if (!(column[size_t(y)] == was[size_t(y)]) ||
                        seen[size_t(y)] != seenWas[size_t(y)]) {
                        PrepareCell(column[size_t(y)], x * Side + y, seen[size_t(y)], b.free,
                                    b.move, b.special);
                        PutRows(b.rows, x * Side + y, b.free, b.move, b.special);
                    }
                was = column;
                seenWas = seen;
            }
            return;
        }
        std::fill(std::begin(b.free), std::end(b.free), Blocked);
        b.rows = {};
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y)
                PrepareCell(g.Cells[size_t(x)][size_t(y)], x * Side + y,
                            visits[size_t(x)][size_t(y)], b.free, b.move, b.special);
        for (int y = 1; y <= core::FieldRows; ++y) {
            uint64_t free = 0, special = 0, steer = 0, keep = 0, arrow[4] = {};
            for (int x = 1; x <= core::FieldColumns; ++x) {
                const int i = x * Side + y;
                const signed char m = b.move[i];
                free |= uint64_t(b.free[i] == 0) << x;
                special |= uint64_t(b.special[i] != 0) << x;
                steer |= uint64_t(m == -1) << x;
                keep |= uint64_t(m == -2) << x;
                if (m >= 0) arrow[m] |= uint64_t(1) << x;
            }
            b.rows.free[y] = free;
            b.rows.special[y] = special;
            b.rows.steer[y] = steer;
            b.rows.keep[y] = keep;
            for (int d = 0; d < 4; ++d)
                b.rows.arrow[d][y] = arrow[d];
        }
        b.cells = g.Cells;
        b.visits = visits;
        b.tileBits = tileBits_;
        b.valid = true;
    }

    void PrepareCells(const GameState& s) {
        std::copy(std::begin(b_->free), std::end(b_->free), free_);
        std::copy(std::begin(b_->move), std::end(b_->move), move_);
        std::copy(std::begin(b_->special), std::end(b_->special), special_);
        rows_ = b_->rows;
        bodyCells_.clear();
        const auto& visits = *visits_;
        for (int x = 1; x <= core::FieldColumns; ++x) {
            const auto& column = s.Cells[size_t(x)];
            const auto& was = base_->Cells[size_t(x)];
            if (std::memcmp(column.data(), was.data(), sizeof column) == 0) continue;
            for (int y = 1; y <= core::FieldRows; ++y)
                if (!(column[size_t(y)] == was[size_t(y)])) {
                    PrepareCell(column[size_t(y)], x * Side + y, visits[size_t(x)][size_t(y)],
                                free_, move_, special_);
                    PutRows(rows_, x * Side + y, free_, move_, special_);
                }
        }
        // Bodies: only this worm's own tail is sure to move on (and not in trail mode, where it
        // leaves a wall); other worms steer.
        for (int n = 1; n <= MaxPlayers; ++n) {
            const TPlayer& p = s.Players[size_t(n)];
            if (!p.Alive) continue;
            const int growth = p.TargetLength > p.Length ? p.TargetLength - p.Length : 0;
            for (int i = 1; i <= p.Length; ++i) {
                const TPos q = p.Segments[size_t(i)];
                if (!core::InField(q.x, q.y)) continue;
                const bool own = n == worm_;
                if (own && i == 1) continue;
                const core::TCell& c = s.Cells[q.x][q.y];
                const bool sinking = !Bits(c.Builds) && (Bits(c.Ground) & TileKill);
                int& f = free_[q.x * Side + q.y];
                f = own && !s.ILmatch && !sinking ? p.Length - i + 1 + growth : Blocked;
                rows_.free[q.y] &= ~(uint64_t(1) << q.x);
                bodyCells_.push_back(q.x * Side + q.y);
            }
        }
        // The body cells that free up, in the order they do (a cell under two segments counts
        // with its last value, as in free_).
        freeing_.clear();
        for (int cell : bodyCells_)
            if (free_[cell] != Blocked) freeing_.push_back({free_[cell], cell});
        std::sort(freeing_.begin(), freeing_.end());
    }

    // Whether the goal and a special cell lie next to a cell the head can reach at all, whatever
    // the time, the directions and the trailers: Search goes from the head only into cells that
    // are not Blocked, to their neighbours, so what lies next to none of these it never finds.
    struct InReach {
        bool goal = false, special = false;
    };
    InReach CellsInReach(int head, int goal) {
        static constexpr int Delta[4] = {-1, 1, -Side, Side};
        InReach in;
        const uint32_t stamp = ++reachStamp_;
        int tail = 0;
        reachQueue_[tail++] = head;
        reachSeen_[head] = stamp;
        for (int at = 0; at < tail && !in.goal; ++at) {
            const int cell = reachQueue_[at];
            for (int d = 0; d < 4; ++d) {
                const int next = cell + Delta[d];
                if (next == goal) in.goal = true;
                if (special_[next]) in.special = true;
                if (free_[next] == Blocked || reachSeen_[next] == stamp) continue;
                reachSeen_[next] = stamp;
                reachQueue_[tail++] = next;
            }
        }
        return in;
    }

    // A search from the head over cell and direction, so that arrows and ground without
    // steering are followed, and over time, so that cells of the worm's own body count as free
    // once its tail has left them. The goal is cell `goal` (x * Side + y); the way to the
    // nearest special cell not used for this coin is noted on the way. It stops once `room` cells
    // are seen and the goal is found, or cannot be: then once the special is found, or cannot
    // be. PrepareCells(s) must have run.
    Reach Search(const GameState& s, int goal, int room) {
        Reach r;
        const TPlayer& p = s.Players[size_t(worm_)];
        const int length = std::max<int>(p.TargetLength, p.Length);
        const int startDir = DirectionOf(p.DX, p.DY);
        if (startDir < 0 || !core::InField(p.Segments[1].x, p.Segments[1].y)) return r;
        const int head = p.Segments[1].x * Side + p.Segments[1].y;
        InReach reach{true, true}; // until asked, once `room` cells are seen without the goal
        bool asked = false;
        const uint32_t stamp = ++stamp_;
        static constexpr int Delta[4] = {-1, 1, -Side, Side}; // up, down, left, right
        static constexpr int Back[4] = {1, 0, 3, 2};
        int tail = 0;
        const int start = head * 4 + startDir;
        queue_[tail++] = start;
        dist_[start] = 0;
        distStamp_[start] = stamp;
        for (int at = 0; at < tail; ++at) {
            // Past `room` cells only the first way to the goal counts, else the first way to
            // a special (Score reads nothing else).
            if (r.area >= room && r.distance == Unreachable && !asked) {
                reach = CellsInReach(head, goal);
                asked = true;
            }
            if (r.area >= room && (r.distance != Unreachable ||
                                   (!reach.goal && (r.special != Unreachable || !reach.special))))
                break;
            const int state = queue_[at], cell = state / 4, d = state % 4;
            const int t = dist_[state];
            const int m = move_[cell];
            for (int nd = 0; nd < 4; ++nd) {
                if (nd == Back[d] || (m != -1 && nd != d)) continue;
                const int md = m >= 0 ? m : nd;
                const int next = cell + Delta[md];
                if (next == goal && r.distance == Unreachable) r.distance = t + 1;
                if (special_[next] && r.special == Unreachable) r.special = t + 1;
                const int f = free_[next];
                if (f == Blocked || t + 1 < f) continue;
                if (trailers_.Any() && trailers_.Crosses(next, 1 + t + 1,
                                                         TrailerForecast::Occupied(
                                                             s, next / Side, next % Side, length)))
                    continue;
                const int ns = next * 4 + md;
                if (distStamp_[ns] == stamp) continue;
                distStamp_[ns] = stamp;
                dist_[ns] = t + 1;
                if (seenStamp_[next] != stamp) {
                    seenStamp_[next] = stamp;
                    ++r.area;
                }
                queue_[tail++] = ns;
            }
        }
        return r;
    }

    // Set bits, without a library call where the processor's own count is not assumed.
    static int Ones(uint64_t v) {
        v -= (v >> 1) & 0x5555555555555555ull;
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return int((v * 0x0101010101010101ull) >> 56);
    }

    // Search without trailers, a step's whole front at once over bit rows: the same states
    // (cell and direction) are reached at the same steps, so it finds the same distances, and
    // the same area wherever the area counts (under `room`, when nothing stops it early).
    Reach FrontSearch(const GameState& s, int goal, int room) {
        static_assert(Side == Side0 && core::FieldColumns < 63 && core::FieldRows + 3 < Side0);
        Reach r;
        const TPlayer& p = s.Players[size_t(worm_)];
        const int startDir = DirectionOf(p.DX, p.DY);
        if (startDir < 0 || !core::InField(p.Segments[1].x, p.Segments[1].y)) return r;
        const int head = p.Segments[1].x * Side + p.Segments[1].y;
        // Rows are kept with two empty rows either side: row y at y + Pad.
        constexpr int Pad = 2, Height = Side0 + 2 * Pad;
        uint64_t front[4][Height] = {}, reached[4][Height] = {}, moving[4][Height] = {};
        uint64_t seen[Height] = {}, free[Height] = {};
        std::copy(std::begin(rows_.free), std::end(rows_.free), free + Pad);
        front[startDir][head % Side + Pad] = reached[startDir][head % Side + Pad] =
            uint64_t(1) << (head / Side);
        const int goalRow = goal % Side + Pad;
        const uint64_t goalBit = goal != 0 ? uint64_t(1) << (goal / Side) : 0;
        int lo = head % Side, hi = lo; // rows of the front
        size_t freed = 0;
        InReach reach{true, true};
        bool asked = false;
        // Whether the goal can be reached at all is asked only once the front has gone well past
        // it: when it can, the front finds it first and the question, a search of its own, is
        // spared. Asked later or sooner, the answer and so what the search finds are the same.
        const int ask =
            goal != 0
                ? 2 * (std::abs(goal / Side - head / Side) + std::abs(goal % Side - head % Side)) +
                      8
                : 0;
        for (int t = 0;; ++t) {
            if (r.area >= room && r.distance == Unreachable && !asked && t >= ask) {
                reach = CellsInReach(head, goal);
                asked = true;
            }
            if (r.area >= room && (r.distance != Unreachable ||
                                   (!reach.goal && (r.special != Unreachable || !reach.special))))
                break;
            // Body cells whose time has come.
            for (; freed < freeing_.size() && freeing_[freed].first <= t + 1; ++freed) {
                const int cell = freeing_[freed].second;
                free[cell % Side + Pad] |= uint64_t(1) << (cell / Side);
            }
            // Where each cell of the front moves: freely but not back, on as it came, or the
            // arrow's way.
            for (int y = lo - 2; y <= hi + 2; ++y) {
                const int row = y + Pad;
                if (y < lo || y > hi) {
                    for (auto& m : moving)
                        m[row] = 0;
                    continue;
                }
                const uint64_t up = front[0][row], down = front[1][row], left = front[2][row],
                               right = front[3][row];
                const uint64_t vertical = up | down, horizontal = left | right;
                const uint64_t all = vertical | horizontal;
                // Those that may turn to d: all but the ones coming the opposite way.
                const uint64_t notBack[4] = {up | horizontal, down | horizontal, left | vertical,
                                             right | vertical};
                for (int d = 0; d < 4; ++d)
                    moving[d][row] = (rows_.steer[y] & notBack[d]) |
                                     (rows_.keep[y] & front[d][row]) | (rows_.arrow[d][y] & all);
            }
            bool any = false;
            for (int y = lo - 1; y <= hi + 1; ++y) {
                const int row = y + Pad;
                const uint64_t next[4] = {moving[0][row + 1], moving[1][row - 1],
                                          moving[2][row] >> 1, moving[3][row] << 1};
                const uint64_t into = next[0] | next[1] | next[2] | next[3];
                if (row == goalRow && (into & goalBit) && r.distance == Unreachable)
                    r.distance = t + 1;
                if ((into & rows_.special[y]) && r.special == Unreachable) r.special = t + 1;
                uint64_t entered = 0;
                for (int d = 0; d < 4; ++d) {
                    const uint64_t e = next[d] & free[row] & ~reached[d][row];
                    reached[d][row] |= e;
                    front[d][row] = e;
                    entered |= e;
                }
                // The area counts only under `room`.
                if (const uint64_t fresh = entered & ~seen[row]; fresh && r.area < room) {
                    r.area += Ones(fresh);
                    seen[row] |= fresh;
                }
                any = any || entered != 0;
            }
            if (!any) break;
            int nlo = hi + 1, nhi = lo - 1;
            for (int y = lo - 1; y <= hi + 1; ++y)
                if (front[0][y + Pad] | front[1][y + Pad] | front[2][y + Pad] | front[3][y + Pad]) {
                    nlo = std::min(nlo, y);
                    nhi = std::max(nhi, y);
                }
            lo = nlo;
            hi = nhi;
        }
        return r;
    }

    // Lower is better: the way to the coin, else to a special not yet used for this coin, with
    // a toll for cells visited often and for pockets too small for the worm.
    long Score(const GameState& s) {
        const TPlayer& p = s.Players[size_t(worm_)];
        const int room = std::max<int>(p.TargetLength, p.Length) + 2;
        PrepareCells(s);
        const int goal = s.CoinX >= 1 ? s.CoinX * Side + s.CoinY : 0; // 0: no coin to find
        const Reach coin = trailers_.Any() ? Search(s, goal, room) : FrontSearch(s, goal, room);
        long score = coin.distance;
        if (score >= Unreachable) {
            if (coin.special >= Unreachable) {
                score = 100000;
                ++stuck_;
            } else {
                score = 10000 + coin.special;
            }
        }
        if (coin.area < room) score += 50000 - coin.area;
        const TPos h = p.Segments[1];
        if (core::InField(h.x, h.y)) score += 3L * (*visits_)[h.x][h.y];
        if (trailers_.Any() && trailers_.MeetsBody(s, worm_)) score += 200000;
        return score;
    }
};

Planner::Planner() : work_(std::make_unique<Work>()) {}
Planner::~Planner() = default;

ComputerChoice Planner::Decide(const GameState& g, int number, ComputerMind& mind,
                               const PlannerSkill& skill, const PlannerGoals& goals) {
    if (number < 1 || number > MaxPlayers) return {};
    return work_->Decide(g, number, mind, skill, goals);
}

uint32_t KeyFor(const GameState& g, int number, int choice) {
    if (number < 1 || number > MaxPlayers || choice < 0 || choice > 3) return 0;
    return g.Controls[size_t(number)][size_t(choice)];
}

} // namespace engine
