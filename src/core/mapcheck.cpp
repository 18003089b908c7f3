/*
 * Checks a map's cells against the rules of the game and returns what it finds as messages tied to
 * a cell or, at 0,0, to the map as a whole. CheckMapText turns away a damaged text first, then
 * reads the cells as the game does and passes them to CheckMap, which runs a fresh Checker over
 * them. The Checker's steps share state, so their order counts: the worms' bodies are marked
 * before the coin places are judged, and the trailers are followed before turning points are.
 * Findings gather in one list that is sorted at the end; the cells and tiles are never changed.
 */
#include "core/mapcheck.h"

#include "core/mapfile.h"
#include "core/sprites.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace core {
namespace {

constexpr int Trailers = 5;
// Trailers, triggers and key kinds are numbered from 1, so the arrays indexed by trailer or
// trigger have one element more and leave index 0 unused.
constexpr int Triggers = 16;
constexpr int KeyKinds = 8;
constexpr int TagMaximum = 999; // what the tag editor holds

struct Pos {
    int x = 0;
    int y = 0;
};

std::string At(Pos p) {
    return IntToText(p.x) + "," + IntToText(p.y);
}
std::string Num(int n) {
    return IntToText(n);
}

// Rows count downwards, so a negative dy is up. The vertical step is tested first; a step of 0,0
// would come out as "left", but a trailer's start and direction cells are two different cells, so
// its step is never that.
const char* DirectionName(int dx, int dy) {
    if (dy < 0) return "up";
    if (dx > 0) return "right";
    if (dy > 0) return "down";
    return "left";
}

// Holds references to the grid and the tiles, so both must outlive it. Good for one Run: the
// findings and marks are not cleared, and a second Run would report everything twice.
class Checker {
  public:
    Checker(const CellGrid& cells, const TileTable& tiles) : c_(cells), t_(tiles) {}

    // Worms fills body_, which Cells reads through CoinPlaces; TrailerTracks fills onTrack_ and
    // followed_, which Links reads. Moving a reader ahead of its writer would lose findings
    // without any error.
    std::vector<MapFinding> Run() {
        Worms();
        Cells();
        TrailerTracks();
        Links();
        // Findings for the whole map (X 0) come first, then column by column, top to bottom: 0,0
        // before 3,9 before 12,2. The sort is stable, so several findings on one cell stay in the
        // order in which the steps made them.
        std::stable_sort(out_.begin(), out_.end(), [](const MapFinding& a, const MapFinding& b) {
            return std::make_tuple(a.X != 0, a.X, a.Y) < std::make_tuple(b.X != 0, b.X, b.Y);
        });
        return out_;
    }

  private:
    const CellGrid& c_;
    const TileTable& t_;
    std::vector<MapFinding> out_;
    // Cells a worm's starting body covers, [x][y] = worm number.
    std::array<std::array<int, FieldRows + 2>, FieldColumns + 2> body_{};
    // Cells some trailer passes over, as far as its track was followed.
    std::array<std::array<bool, FieldRows + 2>, FieldColumns + 2> onTrack_{};
    // Trailers whose track was followed round from its start without leaving the field: the
    // turning points of a track that leaves it say nothing more.
    std::array<bool, Trailers + 1> followed_{};

    void Add(Pos p, std::string message) { out_.push_back({p.x, p.y, std::move(message)}); }
    void AddWhole(std::string message) { out_.push_back({0, 0, std::move(message)}); }

    // Does not check the position; callers pass cells of the field or test InField first.
    const TCell& Cell(Pos p) const { return c_[size_t(p.x)][size_t(p.y)]; }
    bool Kills(uint32_t tile) const {
        // A number for which the table gives no tile counts as harmless.
        const TTile* t = t_.Get(tile);
        return t && t->Kill;
    }
    // A worm's head dies here (a bridge over killing ground is safe).
    bool Deadly(const TCell& c) const {
        // A tile in Builds hides the ground: a harmless one makes killing ground passable, a
        // killing one makes harmless ground deadly. The deadly sprite counts in both cases.
        if (t_.Get(c.Builds)) return Kills(c.Builds) || c.Sprite == sprites::Deadly;
        return Kills(c.Ground) || c.Sprite == sprites::Deadly;
    }

    // All cells with a sprite, in search order.
    template <class F> void ForEachSprite(int sprite, F f) const {
        // Column by column, each from the top. Callers rely on this order: the first hit is the
        // cell the game uses for a worm, and CoinPlaces picks its row by it.
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y)
                if (c_[size_t(x)][size_t(y)].Sprite == sprite) f(Pos{x, y});
    }
    std::vector<Pos> Find(int sprite) const {
        std::vector<Pos> found;
        ForEachSprite(sprite, [&](Pos p) { found.push_back(p); });
        return found;
    }

    void Worms() {
        for (int k = 1; k <= 4; ++k) {
            // A missing start and a missing direction cell are reported apart, and spare cells of
            // either kind are reported even when the other is missing. The body is tested only
            // once both exist.
            const int start = sprites::WormStart(k), direction = sprites::WormDirection(k);
            std::vector<Pos> starts = Find(start), dirs = Find(direction);
            if (starts.empty())
                AddWhole("worm " + Num(k) + " has no start cell (sprite " + Num(start) + ")");
            if (dirs.empty())
                AddWhole("worm " + Num(k) + " has no direction cell (sprite " + Num(direction) +
                         ")");
            // The game takes the first of each in search order.
            for (size_t i = 1; i < starts.size(); ++i)
                Add(starts[i],
                    "another start cell of worm " + Num(k) + "; the game uses " + At(starts[0]));
            for (size_t i = 1; i < dirs.size(); ++i)
                Add(dirs[i],
                    "another direction cell of worm " + Num(k) + "; the game uses " + At(dirs[0]));
            if (starts.empty() || dirs.empty()) continue;
            Pos s = starts[0], d = dirs[0];
            // The worm heads away from its direction cell: with the direction cell at 5,10 and the
            // start at 8,10, dx is 1 and the body covers 8,10, 7,10 and 6,10.
            int dx = SignOf(s.x - d.x), dy = SignOf(s.y - d.y);
            // Both steps differing from 0 means that the two cells share neither a row nor a
            // column, so there is no straight line to lay the body along.
            if (dx != 0 && dy != 0) {
                Add(d, "direction cell of worm " + Num(k) + " is not in line with its start at " +
                           At(s));
                continue;
            }
            // A new worm is three segments long, straight behind its head.
            for (int i = 0; i < 3; ++i) {
                Pos p{s.x - i * dx, s.y - i * dy};
                const char* what = i == 0 ? "start cell" : "body cell";
                // Must come before Deadly, which reads the cell. The first segment that does not
                // fit ends the worm, so there is at most one such finding per worm, placed on the
                // start cell.
                if (!InField(p.x, p.y)) {
                    Add(s, "no room for worm " + Num(k) + ": its " + what + " " + At(p) +
                               " is outside the field");
                    break;
                }
                if (Deadly(Cell(p))) {
                    Add(s, "no room for worm " + Num(k) + ": its " + what + " " + At(p) +
                               " is a wall or kills");
                    break;
                }
                // Segments placed before a failure stay marked. Where two worms overlap, the cell
                // keeps the higher number, since that worm is laid later.
                body_[size_t(p.x)][size_t(p.y)] = k;
            }
        }
    }

    void Cells() {
        // Triggers are gathered in a pass of their own, because a cell that refers to a trigger
        // may come earlier in the search order than the coin cell that defines it.
        std::array<bool, Triggers + 1> defined{};
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y) {
                const TCell& c = c_[size_t(x)][size_t(y)];
                // The same sprites serve two purposes: with LT 1..16 the cell defines that
                // trigger, with another LT it is a place for the coin.
                if (sprites::IsCoinPlace(c.Sprite) && c.LT >= 1 && c.LT <= Triggers)
                    defined[c.LT] = true;
            }
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y)
                CheckCell(Pos{x, y}, defined);
        CoinPlaces();
    }

    // Tests the tags of one cell by the meaning its sprite gives them. One branch applies to a
    // cell, and sprites without a branch have no tag rule here; ties between cells are left mostly
    // to Links.
    void CheckCell(Pos p, const std::array<bool, Triggers + 1>& defined) {
        const TCell& c = Cell(p);
        const int s = c.Sprite, ht = c.HT, lt = c.LT, st = c.ST;
        // Both bounds are allowed values.
        auto outside = [&](const char* tag, int v, int lo, int hi, const std::string& what) {
            if (v < lo || v > hi)
                Add(p,
                    what + ": " + tag + " " + Num(v) + " is outside " + Num(lo) + ".." + Num(hi));
        };
        // The range is tested first because lt then serves as an index into defined; an LT of 17
        // gives the range message and is never looked up.
        auto trigger = [&](const std::string& what) {
            if (lt < 1 || lt > Triggers)
                outside("LT", lt, 1, Triggers, what);
            else if (!defined[size_t(lt)])
                Add(p, what + " for trigger " + Num(lt) + ", which no coin cell defines");
        };
        if (!sprites::IsKnown(s)) {
            Add(p, "sprite " + Num(s) + " has no meaning in the game");
        } else if (sprites::IsCoinPlace(s)) {
            // For a trigger, HT is the sprite it plays. LT 0 is the ordinary coin place and
            // passes; LT 17 is reported, yet CoinPlaces still counts the cell as a place, as the
            // message says.
            if (lt >= 1 && lt <= Triggers)
                outside("HT", ht, 0, sprites::Highest, "trigger " + Num(lt) + "'s effect sprite");
            else if (lt != 0)
                Add(p, "coin " + Num(sprites::CoinOfPlace(s)) + " cell: LT " + Num(lt) +
                           " is no trigger (1..16); the cell is read as the coin's place");
        } else if (s == sprites::Teleport) {
            // HT 0 is a teleport without a link, so no target is looked for.
            if (ht != 0 && !HasTeleportTarget(ht))
                Add(p, "teleport HT " + Num(ht) + " finds no target (sprite " +
                           Num(sprites::Teleport) + " or " + Num(sprites::TeleportTarget) +
                           " with LT " + Num(ht) + ")");
            // ST 0..4 and 11..14 pass; 5..10 and 15 upwards are reported.
            if (!(st <= 4 || (st >= 11 && st <= 14)))
                Add(p,
                    "teleport: ST " + Num(st) + " is neither a direction 1..4 nor a turn 11..14");
        } else if (sprites::IsArrow(s)) {
            outside("LT", lt, 0, 4, "arrow (0 all worms, else the worm)");
        } else if (s == sprites::Inert) {
            // HT selects what an inert cell does, and the other tags are tested just for these two
            // uses.
            if (ht == sprites::InertOneShot) trigger("one-shot mark");
            if (ht == sprites::InertCoinFlees) outside("ST", st, 1, 9, "dodging coin");
        } else if (s == sprites::SwitchedCell) {
            outside("HT", ht, sprites::LayerGround, sprites::LayerCover,
                    "switched cell's layer (1 Ground, 2 Builds, 3 Cover)");
        } else if (sprites::IsConverter(s)) {
            outside("HT", ht, 0, sprites::Highest, "converter's new sprite");
        } else if (s == sprites::TrailerTrack) {
            // HT tells the part a trailer cell plays, and ST means something different in each: a
            // sprite number on the direction cell, a direction on a turning point. Hence the ST
            // tests depend on HT.
            outside("LT", lt, 1, Trailers, "trailer cell");
            outside("HT", ht, sprites::TrailerStart, sprites::TrailerCover, "trailer cell");
            if (ht == sprites::TrailerHeading)
                outside("ST", st, 0, sprites::Highest, "trailer's sprite");
            if (ht == sprites::TrailerTurn)
                outside("ST", st, 1, 4, "turning point (1 up, 2 right, 3 down, 4 left)");
        } else if (s == sprites::ControlsChanger) {
            outside("ST", st, sprites::ControlsNormal, sprites::ControlsMirrored,
                    "controls changer");
        } else if (s == sprites::TriggerParams) {
            trigger("trigger parameters");
        } else if (s == sprites::Key) {
            outside("LT", lt, 1, KeyKinds, "key kind");
        } else if (s == sprites::Lock) {
            outside("HT", ht, 1, KeyKinds, "lock's key kind");
        } else if (s == sprites::ConverterParams) {
            outside("HT", ht, sprites::ParamLT, sprites::ParamST,
                    "converter parameter (1 LT, 2 HT, 3 ST)");
        }
    }

    // Tags that tie cells together but find no partner: what a switch opens, what opens a door,
    // where a teleport leads, which key a lock needs; and tags the editor cannot hold or save.
    void Links() {
        // The links offered by the whole map are collected first and compared in a second scan,
        // since partners may lie anywhere and in any order. Each set holds link numbers, so
        // duplicates do no harm.
        std::set<int> switchLinks, openedLinks, teleportLinks, keyKinds;
        // Stays 0 for a trigger without a parameter cell; of several, the last in search order
        // counts.
        std::array<int, Triggers + 1> triggerHT{}; // a trigger's effect HT from its parameters
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y) {
                const TCell& c = c_[size_t(x)][size_t(y)];
                if (c.Sprite == sprites::TriggerParams && c.LT >= 1 && c.LT <= Triggers)
                    triggerHT[c.LT] = c.HT;
            }
        // A coin trigger plays a cell: a switch, a key or a teleport of its own.
        auto played = [&](const TCell& c, int& sprite, int& ht, int& lt) {
            // Gives the cell a trigger plays: its sprite from the coin cell's HT, its LT from the
            // coin cell's ST, its HT from the parameter cell. A coin cell with HT 20, LT 3, ST 7
            // and a parameter cell with LT 3, HT 5 give sprite 20, HT 5, LT 7. For other cells the
            // three outputs are left untouched, which the first caller relies on.
            if (!sprites::IsCoinPlace(c.Sprite) || c.LT < 1 || c.LT > Triggers) return false;
            sprite = c.HT;
            ht = triggerHT[c.LT];
            lt = c.ST;
            return true;
        };
        // What a converter of a link makes of the cells it converts: their new tags.
        struct NewTags {
            int ht = 0, lt = 0;
        };
        // Keyed by the converter's LT. Tags that no parameter cell sets stay 0.
        std::map<int, NewTags> converted;
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y) {
                const TCell& c = c_[size_t(x)][size_t(y)];
                if (c.Sprite != sprites::ConverterParams) continue;
                // A parameter cell's HT says which tag it sets and its ST holds the new value. New
                // ST values are not kept, because note does not look at ST.
                if (c.HT == sprites::ParamLT) converted[c.LT].lt = c.ST;
                if (c.HT == sprites::ParamHT) converted[c.LT].ht = c.ST;
            }
        auto note = [&](int sprite, int ht, int lt) {
            if (sprites::IsSwitch(sprite)) switchLinks.insert(lt);
            if (sprites::IsSwitched(sprite)) openedLinks.insert(lt);
            // HT 0 leads nowhere, so it must not make a target with LT 0 look reached.
            if (sprite == sprites::Teleport && ht != 0) teleportLinks.insert(ht);
            if (sprite == sprites::Key) keyKinds.insert(lt);
        };
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y) {
                const TCell& c = c_[size_t(x)][size_t(y)];
                int sprite = c.Sprite, ht = c.HT, lt = c.LT;
                // The result can be ignored: when the cell defines no trigger, its own sprite and
                // tags set on the line above remain. For a trigger cell the played values replace
                // them.
                played(c, sprite, ht, lt);
                note(sprite, ht, lt);
                // A converter's cells take its HT as their sprite: a key, a teleport, a switch.
                if (sprites::IsConverter(sprite)) {
                    // A link without parameter cells gets a new entry with both tags 0, so the
                    // converted cells are noted with HT 0 and LT 0.
                    const NewTags t = converted[lt];
                    note(ht, t.ht, t.lt);
                }
            }
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y) {
                const Pos p{x, y};
                const TCell& c = Cell(p);
                const int s = c.Sprite, lt = c.LT;
                // Null for the sprites that need no switch. These four do nothing to a player
                // unless some switch, converter or trigger carries their LT.
                const char* linked = s == sprites::SwitchedCell      ? "switched cell"
                                     : s == sprites::Gate            ? "gate"
                                     : s == sprites::Lock            ? "lock"
                                     : s == sprites::ConverterParams ? "converter parameters"
                                                                     : nullptr;
                if (linked && !switchLinks.count(lt))
                    Add(p,
                        std::string(linked) + " LT " + Num(lt) + ": no switch uses LT " + Num(lt));
                // A lock has two ties: its LT to a switch, tested above, and its HT to a key kind.
                // An HT outside 1..8 was already reported by CheckCell and is not reported again
                // as a missing key.
                if (s == sprites::Lock && c.HT >= 1 && c.HT <= KeyKinds && !keyKinds.count(c.HT))
                    Add(p, "lock needs a key of kind " + Num(c.HT) + ", which no key gives");
                // Looks the other way round: here the switch is at hand and its partner is sought.
                // Converters pass through this test too, and only the wording differs.
                if (sprites::IsSwitch(s) && !openedLinks.count(lt))
                    Add(p, std::string(sprites::IsConverter(s) ? "converter" : "switch") + " LT " +
                               Num(lt) + " opens nothing (no switched cell or gate " + "with LT " +
                               Num(lt) + ")");
                // For a trigger cell, lt is the trigger's number while playedLT is the link of the
                // switch it plays, so the message names both.
                int sprite = 0, ht = 0, playedLT = 0;
                if (played(c, sprite, ht, playedLT) && sprites::IsSwitch(sprite) &&
                    !openedLinks.count(playedLT))
                    Add(p,
                        "trigger " + Num(lt) + "'s switch LT " + Num(playedLT) + " opens nothing");
                if (s == sprites::TeleportTarget && !teleportLinks.count(lt))
                    Add(p, "teleport target LT " + Num(lt) + ": no teleport leads here (HT " +
                               Num(lt) + ")");
                // The range test guards the index into followed_. A trailer whose track left the
                // field, or was never followed, gets no finding here, since its later turning
                // points may simply not have been reached.
                if (s == sprites::TrailerTrack && c.HT == sprites::TrailerTurn && lt >= 1 &&
                    lt <= Trailers && followed_[size_t(lt)] && !onTrack_[size_t(x)][size_t(y)])
                    Add(p, "turning point of trailer " + Num(lt) + " lies off its track");
                TagLimits(p, c);
            }
    }

    void TagLimits(Pos p, const TCell& c) {
        const int s = c.Sprite;
        // Nothing gives these tags a meaning, so a single finding covers all three, and the limit
        // test below is skipped because saving would drop them anyway.
        if (s == sprites::Plain) {
            if (c.HT != 0 || c.LT != 0 || c.ST != 0)
                Add(p, "tags " + Num(c.HT) + " " + Num(c.LT) + " " + Num(c.ST) +
                           " on a cell without a sprite; a saved map drops them");
            return;
        }
        // ST may hold a tile number, and a catalogue holds up to 1024 tiles.
        const bool stTile = sprites::StIsTile(s, c.HT, c.ST) || s == sprites::Key;
        const std::pair<const char*, int> tags[] = {{"HT", c.HT}, {"LT", c.LT}, {"ST", c.ST}};
        // ST is the one name starting with S. Where ST holds a tile number, 1010 passes; an HT or
        // LT of 1010 is reported on any cell with a sprite.
        for (auto [name, v] : tags)
            if (v > TagMaximum && !(stTile && name[0] == 'S'))
                Add(p, std::string(name) + " " + Num(v) + " is above " + Num(TagMaximum) +
                           ", more than the tag editor can hold");
    }

    // Scans the whole field without skipping the teleport that asks. The caller has already ruled
    // out link 0.
    bool HasTeleportTarget(int link) const {
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y) {
                const TCell& c = c_[size_t(x)][size_t(y)];
                if (sprites::IsTeleportEnd(c.Sprite) && c.LT == link) return true;
            }
        return false;
    }

    // Coin n's place is a sprite n + 8 cell that defines no trigger; of several, the game takes
    // the one in the last column, first row there.
    void CoinPlaces() {
        for (int n = 1; n <= 9; ++n) {
            std::vector<Pos> places;
            ForEachSprite(sprites::CoinPlace(n), [&](Pos p) {
                // LT 1..16 makes the cell a trigger, so it is no place for the coin.
                int lt = Cell(p).LT;
                if (lt < 1 || lt > Triggers) places.push_back(p);
            });
            // A coin without a place is not a fault.
            if (places.empty()) continue;
            Pos used = places[0];
            // The places come sorted by column and then row, and the strict comparison keeps the
            // first one of the last column: of 4,7, 9,2 and 9,30 it picks 9,2.
            for (Pos p : places)
                if (p.x > used.x) used = p;
            for (Pos p : places)
                if (p.x != used.x || p.y != used.y)
                    Add(p, "another place of coin " + Num(n) +
                               " that is never used; the game uses " + At(used));
            // Only the place in use is judged; the spare ones have had their finding above.
            std::string why = RefusedPlace(used);
            if (!why.empty()) Add(used, "coin " + Num(n) + "'s place " + why);
        }
    }

    // Gives the first reason found, as the end of a sentence, or an empty text when the place will
    // do. The order decides the wording: a pushable block that also kills is called a block. Needs
    // body_ as Worms left it.
    std::string RefusedPlace(Pos p) const {
        const TCell& c = Cell(p);
        const TTile* builds = t_.Get(c.Builds);
        const TTile* ground = t_.Get(c.Ground);
        // 0 means that no worm covers the cell; otherwise the value is the worm's number.
        if (int k = body_[size_t(p.x)][size_t(p.y)])
            return "lies under worm " + Num(k) + " at its start";
        if (builds && builds->Push) return "holds a pushable block";
        if (t_.Get(c.Cover)) return "is under a cover tile";
        if (builds && builds->Kill) return "is a wall or kills";
        // The ground matters only where no Builds tile lies over it, as in Deadly.
        if (!builds && ground && ground->Kill) return "is on killing ground";
        if (!builds && ground && ground->NoCtrl) return "is on ground where worms cannot steer";
        return {};
    }

    // Follows each trailer from its start as the game moves it over the map as read, until it
    // comes back to a cell in the same direction or would step off the field.
    void TrailerTracks() {
        struct Track {
            bool any = false, hasStart = false, hasSecond = false;
            Pos first, start, second{1, 1};
        };
        std::array<Track, Trailers + 1> tracks{};
        for (int x = 1; x <= FieldColumns; ++x)
            for (int y = 1; y <= FieldRows; ++y) {
                const TCell& c = c_[size_t(x)][size_t(y)];
                // An LT outside 1..5 was reported by CheckCell and would fall outside tracks here.
                if (c.Sprite != sprites::TrailerTrack || c.LT < 1 || c.LT > Trailers) continue;
                Track& t = tracks[c.LT];
                if (!t.any) t.first = {x, y};
                t.any = true;
                // The reader lets the last such cell win.
                if (c.HT == sprites::TrailerStart) {
                    // The finding goes on the earlier cell, as that is the one the later cell
                    // replaces; for worms it is the other way round.
                    if (t.hasStart)
                        Add(t.start, "another start cell of trailer " + Num(c.LT) +
                                         "; the game uses " + At(Pos{x, y}));
                    t.hasStart = true;
                    t.start = {x, y};
                } else if (c.HT == sprites::TrailerHeading) {
                    if (t.hasSecond)
                        Add(t.second, "another direction cell of trailer " + Num(c.LT) +
                                          "; the game uses " + At(Pos{x, y}));
                    t.hasSecond = true;
                    t.second = {x, y};
                }
            }
        for (int k = 1; k <= Trailers; ++k) {
            const Track& t = tracks[size_t(k)];
            // A trailer with no cells at all is simply not used on this map.
            if (!t.any) continue;
            if (!t.hasStart) {
                // Without a start there is no better position to show than the trailer's first
                // cell in search order.
                Add(t.first, "trailer " + Num(k) + " has no start cell (HT 1)");
                continue;
            }
            if (!t.hasSecond) {
                Add(t.start, "trailer " + Num(k) + " has no direction cell (HT 2)");
                continue;
            }
            // Unlike a worm, a trailer sets off towards its direction cell: from a start at 10,5
            // with the direction cell at 10,2 it goes up, dx 0 and dy -1.
            int dx = SignOf(t.second.x - t.start.x), dy = SignOf(t.second.y - t.start.y);
            if (dx != 0 && dy != 0) {
                Add(t.second, "direction cell of trailer " + Num(k) +
                                  " is not in line with its start at " + At(t.start));
                continue;
            }
            followed_[size_t(k)] = FollowTrack(k, t.start, dx, dy);
        }
    }

    // True when the track comes round again; false when it leaves the field (reported here).
    bool FollowTrack(int k, Pos p, int dx, int dy) {
        // Position and direction together, since a track may cross itself: the same cell entered
        // in another direction is not yet a full round. With 61 x 41 cells and four directions
        // there are at most 10004 states, so the walk must end.
        std::set<std::tuple<int, int, int, int>> seen;
        while (seen.insert({p.x, p.y, dx, dy}).second) {
            onTrack_[size_t(p.x)][size_t(p.y)] = true;
            const TCell& c = Cell(p);
            // The turn is applied on the cell itself, before the step out of it. Turning points of
            // other trailers are passed straight over, and one with an ST outside 1..4 leaves the
            // direction as it was, which also keeps the tables below within bounds.
            if (c.Sprite == sprites::TrailerTrack && c.LT == k && c.HT == sprites::TrailerTurn &&
                c.ST >= 1 && c.ST <= 4) {
                // Indexed by ST: 1 up, 2 right, 3 down, 4 left; element 0 is filler. ST 2 gives dx
                // 1, dy 0.
                static constexpr int TurnX[] = {0, 0, 1, 0, -1}, TurnY[] = {0, -1, 0, 1, 0};
                dx = TurnX[c.ST];
                dy = TurnY[c.ST];
            }
            Pos next{p.x + dx, p.y + dy};
            // Tested before moving on, so p stays a valid index and the finding names the last
            // cell inside the field.
            if (!InField(next.x, next.y)) {
                Add(p, "trailer " + Num(k) + "'s track leaves the field here, going " +
                           DirectionName(dx, dy));
                return false;
            }
            p = next;
        }
        return true;
    }
};

} // namespace

// Each call gets its own Checker, so no marks or findings carry over from one map to the next.
std::vector<MapFinding> CheckMap(const CellGrid& cells, const TileTable& tiles) {
    return Checker(cells, tiles).Run();
}

// A layout fault becomes the single finding, placed at 0,0, and the cell checks do not run.
std::vector<MapFinding> CheckMapText(std::string_view bytes, const TileTable& tiles) {
    // A damaged file is reported as the editor refuses it; its cells would only mislead.
    if (std::string fault = MapLayoutFault(bytes); !fault.empty()) return {{0, 0, fault}};
    // The grid is 63 x 43 cells, tens of kilobytes, and is kept off the stack.
    auto cells = std::make_unique<CellGrid>();
    std::string name;
    // Read the way the game reads a map, since the findings speak of what the game will do. The
    // name is filled in because the reader asks for it and is not used afterwards.
    ReadMapText(bytes, tiles, *cells, name, MapReader::Game);
    return CheckMap(*cells, tiles);
}

std::string FindingLine(std::string_view file, const MapFinding& finding) {
    std::string line(file);
    line += ": ";
    // Field columns start at 1, so X 0 marks a finding without a position: "a.qmf: 12,7: message"
    // for a cell, "a.qmf: message" for the whole map.
    if (finding.X != 0) line += At(Pos{finding.X, finding.Y}) + ": ";
    return line + finding.Message;
}

} // namespace core
