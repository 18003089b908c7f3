// What special cells do to a worm: switches and locks, gates, converters, pushable blocks,
// teleports, arrows, reversers, stops, controls changers, keys and deadly cells.
#include "core/sounds.h"
#include "core/sprites.h"
#include "core/text.h"
#include "engine/game.h"
#include "engine/rules.h"

#include <algorithm>
#include <utility>

namespace engine {

using detail::HasTile;
using detail::TileOf;
namespace sprites = core::sprites;
namespace sounds = core::sounds;

namespace {

// Applies what a special cell does to the worm on it. ApplyCellEffect picks the handler: switches,
// reversers, stops and pushable blocks act as the worm enters, teleports, arrows, controls
// changers, keys and deadly cells while it stands, and a coin trigger runs both halves. Handlers
// change the cells, redraw them and leave flags such as Blocked, OnSwitch and Dead on the player
// for the caller to act on. A switch finds its locks, gates and switched cells by scanning the
// field for its own LT. OnSwitch stays set until the worm enters a Plain cell, which keeps a
// switch from toggling twice.
core::TCell& CellAt(GameState& g, int x, int y) {
    return g.Cells[size_t(x)][size_t(y)];
}

// 666 and 667 step the layer between two neighbouring tiles; any other ST swaps with it.
void ToggleLayer(uint16_t& layer, uint16_t& st) {
    // Two calls bring back the start: layer 40 with ToggleDown becomes 39 with ToggleUp, then 40
    // with ToggleDown again. The swap works alike, 12 with ST 30 becoming 30 with ST 12.
    if (st == sprites::ToggleDown) {
        layer = uint16_t(layer - 1);
        st = sprites::ToggleUp;
    } else if (st == sprites::ToggleUp) {
        layer = uint16_t(layer + 1);
        st = sprites::ToggleDown;
    } else {
        std::swap(layer, st);
    }
}

// A use count of 0 is unlimited; the last use stores UsedUp.
void CountUse(uint16_t& ht) {
    // Storing a plain 0 after the last use would make the cell unlimited: 2 goes to 1, then to
    // UsedUp, where it stays.
    if (ht == 0 || ht == UsedUp) return;
    ht = uint16_t(ht - 1);
    if (ht == 0) ht = UsedUp;
}

// Codes run clockwise: 1 up, 2 right, 3 down, 4 left.
void SetDirection(TPlayer& p, int code) {
    detail::TurnByCode(code, p.DX, p.DY);
}

// DrawCell on a switched cell paints over any worm part lying there, so those segments are drawn
// again. The range must stay within the worm's segments, as it is not checked here.
void RedrawSwitchedSegments(GameState& g, int number, int from, int to) {
    const TPlayer& p = g.Players[size_t(number)];
    for (int i = from; i <= to; ++i) {
        const TPos s = p.Segments[size_t(i)];
        if (!core::InField(s.x, s.y)) continue;
        const uint16_t sprite = g.Cells[s.x][s.y].Sprite;
        if (sprites::IsSwitched(sprite)) DrawSegment(g, number, i);
    }
}

void Reverse(GameState& g, TPlayer& p) {
    const int n = p.Length;
    if (n < 2) return; // a single segment has nothing to turn about
    // With five segments 1 and 5 change places, then 2 and 4, and 3 stays. The same cells stay
    // covered, so nothing needs redrawing.
    for (int i = 1; i <= n / 2; ++i)
        std::swap(p.Segments[size_t(i)], p.Segments[size_t(n + 1 - i)]);
    // Must follow the swap: the direction points from the second segment to the new head. A head
    // at (10,5) with the next segment at (9,5) gives DX = 1, DY = 0.
    p.DX = core::SignOf(int(p.Segments[1].x) - int(p.Segments[2].x));
    p.DY = core::SignOf(int(p.Segments[1].y) - int(p.Segments[2].y));
    (void)g;
}

// Works in a fixed order: locks are paid first, then tiles toggle and gates close, and last the
// switch's own kind decides what becomes of it and the worm. A missing key ends it before anything
// toggles.
void Switch(GameState& g, int number, int x, int y) {
    TPlayer& p = g.Players[size_t(number)];
    core::TCell& c = CellAt(g, x, y);
    const uint16_t link = c.LT;

    // Locks of this link each take a key of their kind. Kinds outside 1..8 can never be held,
    // so such locks are ignored rather than blocking the switch for ever.
    bool failed = false;
    for (int dx = 1; dx <= core::FieldColumns; ++dx)
        for (int dy = 1; dy <= core::FieldRows; ++dy) {
            core::TCell& d = CellAt(g, dx, dy);
            if (d.Sprite != sprites::Lock || d.LT != link) continue;
            if (d.HT < 1 || d.HT > KeyKinds) continue;
            TKey& key = g.KeyRing[d.HT];
            if (key.Count > 0) {
                // The key is spent and the lock opened at once, even if another lock of the link
                // then fails. With two locks and one key, one opens now and a later visit needs
                // just one more key.
                key.Count -= 1;
                DrawKeyRing(g);
                d.Sprite = sprites::Inert;
                d.HT = d.LT = d.ST = 0;
            } else {
                failed = true;
            }
        }
    if (failed) {
        p.Blocked = 1;
        p.OnSwitch = 1;
        ShowGameMessage(g, "You need a key !", Red);
        return;
    }

    bool paramsNoted = false;
    uint16_t newHT = 0, newLT = 0, newST = 0;
    // A worm that has not crossed a Plain cell since its last switch toggles nothing, but the
    // locks above and the cases below still apply.
    if (!p.OnSwitch) {
        PlaySound(g, sounds::Switch);
        ToggleSwitchTiles(g, x, y);
        if (c.HT & sprites::SwitchLinked) {
            for (int dx = 1; dx <= core::FieldColumns; ++dx)
                for (int dy = 1; dy <= core::FieldRows; ++dy) {
                    // The worm's own switch was toggled above; a second toggle would undo it.
                    if (dx == x && dy == y) continue;
                    const core::TCell& d = CellAt(g, dx, dy);
                    if (sprites::IsSwitch(d.Sprite) && d.LT == link) ToggleSwitchTiles(g, dx, dy);
                }
        }
        // One scan toggles the switched cells, notes converter values and looks at the gates.
        // Gates can be acted on only after it, when every one of the link has been seen.
        bool gateExists = false, allOpen = true;
        for (int dx = 1; dx <= core::FieldColumns; ++dx)
            for (int dy = 1; dy <= core::FieldRows; ++dy) {
                core::TCell& d = CellAt(g, dx, dy);
                if (d.LT != link) continue;
                if (d.Sprite == sprites::SwitchedCell) {
                    switch (d.HT) {
                    case sprites::LayerGround:
                        ToggleLayer(d.Ground, d.ST);
                        break;
                    case sprites::LayerBuilds:
                        ToggleLayer(d.Builds, d.ST);
                        break;
                    case sprites::LayerCover:
                        ToggleLayer(d.Cover, d.ST);
                        break;
                    default:
                        // No layer named: 666 and 667 still swap over.
                        if (d.ST == sprites::ToggleDown)
                            d.ST = sprites::ToggleUp;
                        else if (d.ST == sprites::ToggleUp)
                            d.ST = sprites::ToggleDown;
                        break;
                    }
                    // Wipes any worm segment on the cell; RedrawSwitchedSegments at the end puts
                    // it back.
                    DrawCell(g, dx, dy);
                } else if (d.Sprite == sprites::Gate) {
                    gateExists = true;
                    if (HasTile(g, d.Builds)) allOpen = false;
                } else if (d.Sprite == sprites::ConverterParams) {
                    // Where several cells name the same value, the last one scanned counts.
                    paramsNoted = true;
                    if (d.HT == sprites::ParamLT)
                        newLT = d.ST;
                    else if (d.HT == sprites::ParamHT)
                        newHT = d.ST;
                    else if (d.HT == sprites::ParamST)
                        newST = d.ST;
                }
            }
        // Gates close all together, and only when none of the link holds a Builds tile: with one
        // of three still filled, none changes.
        if (gateExists && allOpen) {
            for (int dx = 1; dx <= core::FieldColumns; ++dx)
                for (int dy = 1; dy <= core::FieldRows; ++dy) {
                    core::TCell& d = CellAt(g, dx, dy);
                    if (d.Sprite != sprites::Gate || d.LT != link) continue;
                    d.Builds = d.ST;
                    DrawCell(g, dx, dy);
                }
        }
    }

    // Gives every other switched cell of the link the sprite held in c.HT, along with the noted
    // values or zeros.
    auto convert = [&] {
        for (int dx = 1; dx <= core::FieldColumns; ++dx)
            for (int dy = 1; dy <= core::FieldRows; ++dy) {
                core::TCell& d = CellAt(g, dx, dy);
                if (d.LT != link || !sprites::IsSwitched(d.Sprite)) continue;
                if (dx == x && dy == y) continue;
                d.Sprite = c.HT;
                d.HT = paramsNoted ? newHT : 0;
                d.LT = paramsNoted ? newLT : 0;
                d.ST = paramsNoted ? newST : 0;
            }
    };
    switch (c.Sprite) {
    case sprites::Switch:
        if (c.HT & sprites::SwitchBlocks) p.Blocked = 1;
        p.OnSwitch = 1;
        break;
    case sprites::OneShotSwitch: {
        if (c.HT & sprites::SwitchBlocks) p.Blocked = 1;
        // A used switch over a killing tile is left as a Stop, elsewhere as an Inert cell.
        const bool kills = detail::TileKills(g, c.Ground) || detail::TileKills(g, c.Builds);
        c.Sprite = kills ? sprites::Stop : sprites::Inert;
        c.HT = c.LT = c.ST = 0;
        p.OnSwitch = 1;
        break;
    }
    case sprites::ConverterToStop:
        // Must run before the lines below clear c.HT, the sprite it hands out.
        convert();
        c.Sprite = sprites::Stop;
        c.HT = c.LT = c.ST = 0;
        p.OnSwitch = 1;
        p.Blocked = 1;
        break;
    case sprites::ConverterToInert:
        // Unlike the stopping converter, this case neither blocks the worm nor touches OnSwitch.
        convert();
        c.Sprite = sprites::Inert;
        c.HT = c.LT = c.ST = 0;
        break;
    default:
        break;
    }
    // Segments beyond Length hold stale places; redrawing them would leave ghost segments.
    RedrawSwitchedSegments(g, number, 1, std::min<int>(p.TargetLength, p.Length));
}

// Moves a 2 x 2 block one cell along the worm's direction, or blocks the worm if it can't move.
// The cell must hold a Builds tile with Push 1 to 4, which ApplyCellEffect has checked.
void Push(GameState& g, int number, int x, int y) {
    TPlayer& p = g.Players[size_t(number)];
    const core::TTile* quarter = TileOf(g, CellAt(g, x, y).Builds);
    const int kind = quarter->Push;
    // Push tells which quarter was hit: 1 top left, 2 top right, 3 bottom left, 4 bottom right.
    // Quarter 4 at (11,6) puts the block's corner at (10,5).
    const int bx = x - (kind == 2 || kind == 4 ? 1 : 0);
    const int by = y - (kind == 3 || kind == 4 ? 1 : 0);
    int fx1, fy1, fx2, fy2; // the two cells beyond the block
    int ddx = 0, ddy = 0;
    if (p.DX == 1) {
        fx1 = fx2 = bx + 2, fy1 = by, fy2 = by + 1, ddx = 1;
    } else if (p.DX == -1) {
        fx1 = fx2 = bx - 1, fy1 = by, fy2 = by + 1, ddx = -1;
    } else if (p.DY == 1) {
        fx1 = bx, fx2 = bx + 1, fy1 = fy2 = by + 2, ddy = 1;
    } else if (p.DY == -1) {
        fx1 = bx, fx2 = bx + 1, fy1 = fy2 = by - 1, ddy = -1;
    } else {
        p.Blocked = 1; // no direction to push in
        return;
    }
    // The block and the cells it moves into must lie in the field.
    const bool inside = core::InField(bx, by) && core::InField(bx + 1, by + 1) &&
                        core::InField(fx1, fy1) && core::InField(fx2, fy2);
    // Any occupant stops the block, a coin as well as a worm. It may be called only once inside
    // has been found true, as it indexes the cells directly.
    auto freeCell = [&](int cx, int cy) {
        const core::TCell& f = CellAt(g, cx, cy);
        return f.Builds == 0 && f.Occupant == OccupantNone;
    };
    if (!inside || !freeCell(fx1, fy1) || !freeCell(fx2, fy2)) {
        p.Blocked = 1;
        return;
    }
    // Shift the 2 x 2 Builds tiles one cell; front first so nothing is overwritten early.
    const int x0 = ddx < 0 ? bx - 1 : bx, x1 = ddx > 0 ? bx + 2 : bx + 1;
    const int y0 = ddy < 0 ? by - 1 : by, y1 = ddy > 0 ? by + 2 : by + 1;
    // Going right from column 10, column 11 moves to 12, then 10 to 11, and 10 is emptied.
    if (ddx == 1)
        for (int yy = by; yy <= by + 1; ++yy) {
            CellAt(g, bx + 2, yy).Builds = CellAt(g, bx + 1, yy).Builds;
            CellAt(g, bx + 1, yy).Builds = CellAt(g, bx, yy).Builds;
            CellAt(g, bx, yy).Builds = 0;
        }
    else if (ddx == -1)
        for (int yy = by; yy <= by + 1; ++yy) {
            CellAt(g, bx - 1, yy).Builds = CellAt(g, bx, yy).Builds;
            CellAt(g, bx, yy).Builds = CellAt(g, bx + 1, yy).Builds;
            CellAt(g, bx + 1, yy).Builds = 0;
        }
    else if (ddy == 1)
        for (int xx = bx; xx <= bx + 1; ++xx) {
            CellAt(g, xx, by + 2).Builds = CellAt(g, xx, by + 1).Builds;
            CellAt(g, xx, by + 1).Builds = CellAt(g, xx, by).Builds;
            CellAt(g, xx, by).Builds = 0;
        }
    else
        for (int xx = bx; xx <= bx + 1; ++xx) {
            CellAt(g, xx, by - 1).Builds = CellAt(g, xx, by).Builds;
            CellAt(g, xx, by).Builds = CellAt(g, xx, by + 1).Builds;
            CellAt(g, xx, by + 1).Builds = 0;
        }
    // These six cells cover both the old and the new place of the block.
    for (int xx = x0; xx <= x1; ++xx)
        for (int yy = y0; yy <= y1; ++yy)
            DrawCell(g, xx, yy);

    // Fully over killing ground the block sinks and leaves a floor.
    const int nx = bx + ddx, ny = by + ddy;
    bool sinks = true;
    // q % 2 is the column and q / 2 the row, the same order as Push less one. A single quarter on
    // ground that does not kill keeps the block afloat.
    for (int q = 0; q < 4; ++q)
        if (!detail::TileKills(g, CellAt(g, nx + q % 2, ny + q / 2).Ground)) sinks = false;
    if (!sinks) return;
    PlaySound(g, sounds::Sinking);
    for (int q = 0; q < 4; ++q) {
        // Each quarter gets the tile whose Float is q + 1, the last such tile in the table if
        // there are several, and 0 if there is none.
        uint16_t floor = 0;
        for (int t = 1; t <= g.Tiles->TileCount; ++t)
            if (g.Tiles->Tiles[size_t(t)].Float == q + 1) floor = uint16_t(t);
        core::TCell& d = CellAt(g, nx + q % 2, ny + q / 2);
        d.Builds = 0;
        d.Ground = floor;
        DrawCell(g, nx + q % 2, ny + q / 2);
    }
}

void Teleport(GameState& g, int number, int x, int y, EffectMode mode) {
    TPlayer& p = g.Players[size_t(number)];
    // Set again by each jump, this keeps a worm that lands on another teleport from jumping
    // straight on.
    if (p.TeleportLock) return;
    const core::TCell& c = CellAt(g, x, y);
    int tx = x, ty = y;
    if (c.HT != 0) {
        bool found = false;
        for (int dx = 1; dx <= core::FieldColumns; ++dx)
            for (int dy = 1; dy <= core::FieldRows; ++dy) {
                const core::TCell& d = CellAt(g, dx, dy);
                // This cell's HT is matched with the other end's LT, so a link can lead one way.
                // With several matches the last one scanned is the target.
                if (sprites::IsTeleportEnd(d.Sprite) && d.LT == c.HT) {
                    tx = dx, ty = dy, found = true;
                    PlaySound(g, sounds::Teleport);
                }
            }
        // A triggered teleport without a target would drop the worm on the trigger cell,
        // outside the field: it does nothing instead.
        if (!found && mode == EffectMode::Triggered) return;
    } else {
        // Within three cells of an edge the worm jumps to the mirrored place at the other.
        constexpr int Edge = 3;
        constexpr int W = core::FieldColumns, H = core::FieldRows;
        // Each axis is judged by itself, and one away from the edges keeps its value. With 60
        // columns, a head at 2 going left lands on 60 - 2 + 1 = 59, and one at 59 going right on
        // 62 - 59 - 1 = 2.
        const int hx = p.Segments[1].x, hy = p.Segments[1].y;
        tx = hx <= Edge ? W - hx - p.DX : (hx >= W - Edge ? W + 2 - hx - p.DX : hx);
        ty = hy <= Edge ? H - hy - p.DY : (hy >= H - Edge ? H + 2 - hy - p.DY : hy);
        PlaySound(g, sounds::Teleport);
    }
    p.Teleported = 1;
    p.TeleportLock = 1;
    int code = p.DY == -1 ? 1 : p.DX == 1 ? 2 : p.DY == 1 ? 3 : p.DX == -1 ? 4 : 0;
    // ST 11 to 14 turns the worm relative to its heading: left is 4, so 11 gives 5, which wraps to
    // 1, up, and 14 makes a full turn. ST 1 to 4 sets the direction outright; other values keep
    // it.
    if (c.ST >= 11 && c.ST <= 14) {
        code += c.ST - 10;
        while (code > 4)
            code -= 4;
    } else if (c.ST >= 1 && c.ST <= 4) {
        code = c.ST;
    }
    SetDirection(p, code);
    // Must come before the head's place is overwritten, as EraseSegment reads the cell to clear
    // from it.
    EraseSegment(g, number, 1);
    p.Segments[1] = {uint16_t(tx), uint16_t(ty)};
    DrawSegment(g, number, 1);
}

void ControlsChanger(GameState& g, int number, core::TCell& c) {
    if (c.HT == UsedUp) return;
    g.ControlsChanged = 1;
    ControlRow& row = g.Controls[size_t(number)];
    switch (c.ST) {
    case sprites::ControlsNormal:
        // Restores the controls of all players, while the other cases change only this worm's row.
        g.Controls = g.ControlsBackup;
        g.ControlsChanged = 0;
        ShowGameMessage(g, "Controls normal", Red);
        break;
    case sprites::ControlsSwapped:
        // Works on the row as it is now, so a second swap brings the old controls back.
        std::swap(row[CtrlUp], row[CtrlDown]);
        std::swap(row[CtrlLeft], row[CtrlRight]);
        ShowGameMessage(g, "Controls swapped", Red);
        break;
    case sprites::ControlsRotated:
    case sprites::ControlsMirrored:
        // With up W, down S, left A, right D this gives up A, down D, left W, right S. Mirrored
        // then also exchanges left and right, to S and W.
        std::swap(row[CtrlUp], row[CtrlLeft]);
        std::swap(row[CtrlDown], row[CtrlRight]);
        if (c.ST == sprites::ControlsMirrored) std::swap(row[CtrlLeft], row[CtrlRight]);
        ShowGameMessage(g, "Controls rotated", Red);
        break;
    default:
        break;
    }
    CountUse(c.HT);
    PlaySound(g, sounds::Coin);
}

void Key(GameState& g, int number, int x, int y) {
    core::TCell& c = CellAt(g, x, y);
    PlaySound(g, sounds::Coin);
    // Kinds outside 1..8 have no place on the ring: the key is taken but not counted.
    if (c.LT >= 1 && c.LT <= KeyKinds) {
        // The picture for the ring is the Builds tile, so it must be noted before the layer
        // changes below.
        g.KeyRing[c.LT].Count += 1;
        g.KeyRing[c.LT].Tile = c.Builds;
    }
    const bool ground = c.HT & sprites::KeyGround, builds = c.HT & sprites::KeyBuilds,
               cover = c.HT & sprites::KeyCover;
    if (sprites::IsToggleStep(c.ST)) {
        // Every named layer steps the same way; ST flips once.
        const int step = c.ST == sprites::ToggleDown ? -1 : 1;
        if (ground) c.Ground = uint16_t(c.Ground + step);
        if (builds) c.Builds = uint16_t(c.Builds + step);
        if (cover) c.Cover = uint16_t(c.Cover + step);
        if (ground || builds || cover)
            c.ST = c.ST == sprites::ToggleDown ? sprites::ToggleUp : sprites::ToggleDown;
    } else if (builds) {
        // ST can go into just one layer here, so Builds comes before Cover and Cover before Ground
        // when several are named.
        std::swap(c.Builds, c.ST);
    } else if (cover) {
        std::swap(c.Cover, c.ST);
    } else if (ground) {
        std::swap(c.Ground, c.ST);
    }
    DrawCell(g, x, y);
    // DrawCell has just painted over the head that took the key.
    DrawSegment(g, number, 1);
    // Once Inert, the cell cannot hand out its key again.
    c.Sprite = sprites::Inert;
    c.HT = c.LT = c.ST = 0;
    DrawKeyRing(g);
}

} // namespace

void ToggleSwitchTiles(GameState& g, int x, int y) {
    // The storage test, wider than the field, lets the trigger cell through; DrawCell then skips
    // it.
    if (!detail::InStorage(x, y)) return;
    core::TCell& c = CellAt(g, x, y);
    // The layers share one ST, which each toggle changes. If Ground and Builds both hold switch
    // tiles and ST is ToggleDown, Ground steps down and Builds then steps up.
    for (uint16_t* layer : {&c.Ground, &c.Builds, &c.Cover}) {
        const core::TTile* t = TileOf(g, *layer);
        if (t && t->Switch) ToggleLayer(*layer, c.ST);
    }
    DrawCell(g, x, y);
}

// With act false, switches, pushing and controls changers are left out; the other effects still
// happen.
void ApplyCellEffect(GameState& g, int number, int x, int y, bool act, EffectMode mode) {
    if (!detail::ValidPlayer(number) || !detail::InStorage(x, y)) return;
    TPlayer& p = g.Players[size_t(number)];
    if (mode == EffectMode::Entering || mode == EffectMode::Triggered) {
        const uint16_t sprite = CellAt(g, x, y).Sprite;
        switch (sprite) {
        case sprites::Plain:
            p.OnSwitch = 0;
            break;
        case sprites::Reverser:
            Reverse(g, p);
            break;
        case sprites::Stop:
            p.Blocked = 1;
            break;
        default:
            if (act && sprites::IsSwitch(sprite)) Switch(g, number, x, y);
            break;
        }
        // Read anew, since a switch may just have changed the cell's Builds tile.
        const core::TTile* b = TileOf(g, CellAt(g, x, y).Builds);
        if (act && b && b->Push != 0 && b->Push <= 4) Push(g, number, x, y);
    }
    if (mode == EffectMode::Standing || mode == EffectMode::Triggered) {
        // A triggered cell is looked at again here as the first half left it, so a used one-shot
        // switch is already Inert or a Stop.
        core::TCell& c = CellAt(g, x, y);
        switch (c.Sprite) {
        case sprites::Teleport:
            Teleport(g, number, x, y, mode);
            break;
        case sprites::ArrowUp:
        case sprites::ArrowRight:
        case sprites::ArrowDown:
        case sprites::ArrowLeft:
            // LT 0 serves every worm, otherwise only the player of that number. A worm the arrow
            // ignores costs it no use.
            if (c.HT != UsedUp && (c.LT == 0 || c.LT == number)) {
                SetDirection(p, sprites::ArrowCode(c.Sprite));
                CountUse(c.HT);
            }
            break;
        case sprites::ControlsChanger:
            if (act) ControlsChanger(g, number, c);
            break;
        case sprites::Key:
            Key(g, number, x, y);
            break;
        case sprites::Deadly:
            // Only marks the worm as dead; its segments and lives are not touched here.
            p.Dead = 1;
            break;
        default:
            break;
        }
    }
}

} // namespace engine
