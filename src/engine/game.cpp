// The game loop: setting up a game, one step, worm movement and the steering queue.
#include "engine/game.h"

#include "core/sounds.h"
#include "core/sprites.h"
#include "core/text.h"
#include "engine/render.h"
#include "engine/rules.h"

namespace engine {

namespace {

// Returns null outside the field, so callers can pass the position of a segment that has left it
// and simply skip the cell.
core::TCell* FieldCellPtr(GameState& g, int x, int y) {
    return core::InField(x, y) ? &g.Cells[size_t(x)][size_t(y)] : nullptr;
}

// Wipes the marks of all worms and of the coin, not just one player's; whatever must stay marked
// has to be written after this call.
void ClearOccupants(GameState& g) {
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y)
            g.Cells[size_t(x)][size_t(y)].Occupant = 0;
}

std::string Cut255(const std::string& s) {
    return s.size() > 255 ? s.substr(0, 255) : s;
}

} // namespace

// Filled slots stay contiguous from slot 1 and 0 means empty, so the command goes behind those
// already waiting. When all slots are filled it is dropped.
void QueueCommand(GameState& g, int number, char command) {
    if (!detail::ValidPlayer(number)) return;
    auto& slots = g.Players[size_t(number)].Commands;
    for (int i = 1; i <= CommandSlots; ++i)
        if (slots[size_t(i)] == 0) {
            slots[size_t(i)] = command;
            return;
        }
}

// Uses up one queued command per call, the oldest, whether or not it changes the direction. Two
// quick turns are therefore spread over two steps instead of the second replacing the first.
void TakeCommand(GameState& g, int number) {
    if (!detail::ValidPlayer(number)) return;
    TPlayer& p = g.Players[size_t(number)];
    int n = 0;
    while (n < CommandSlots && p.Commands[size_t(n + 1)] != 0)
        ++n;
    if (n == 0) return;
    bool steer = true;
    const TPos h = p.Segments[1];
    if (const core::TCell* c = FieldCellPtr(g, h.x, h.y)) {
        const core::TTile* ground = detail::TileOf(g, c->Ground);
        // NoCtrl ground takes steering away only while no Builds tile covers it. The command is
        // still removed below, so keys pressed there do not pile up for later.
        if (ground && ground->NoCtrl && !detail::HasTile(g, c->Builds)) steer = false;
    }
    if (steer) {
        switch (p.Commands[1]) {
        case 'a':
        case 'A':
            // A turn straight back is refused, as it would lead the head into the worm's own
            // second segment: moving right (DX 1), 'a' changes nothing.
            if (p.DX != 1) p.DX = -1, p.DY = 0;
            break;
        case 'd':
        case 'D':
            if (p.DX != -1) p.DX = 1, p.DY = 0;
            break;
        case 's':
        case 'S':
            if (p.DY != -1) p.DX = 0, p.DY = 1;
            break;
        case 'w':
        case 'W':
            if (p.DY != 1) p.DX = 0, p.DY = -1;
            break;
        default:
            break;
        }
    }
    // Closes the gap at the front: 'w', 'a', 's' becomes 'a', 's', 0. The last slot must be
    // cleared, or its command would be taken twice.
    for (int i = 1; i < n; ++i)
        p.Commands[size_t(i)] = p.Commands[size_t(i + 1)];
    p.Commands[size_t(n)] = 0;
}

// Lays the worm out in a straight line behind its head, against the direction of travel: head (10,
// 5), direction (1, 0) and length 3 give (10, 5), (9, 5), (8, 5). It also records the start for
// RespawnPlayer and sets Alive, even for a worm without lives.
void PlacePlayer(GameState& g, int number, int x, int y, int dx, int dy, int length) {
    if (!detail::ValidPlayer(number)) return;
    TPlayer& p = g.Players[size_t(number)];
    p.TargetLength = p.Length = uint8_t(length);
    p.DX = int8_t(dx);
    p.DY = int8_t(dy);
    p.StartDX = int16_t(dx);
    p.StartDY = int16_t(dy);
    p.StartX = uint16_t(x);
    p.StartY = uint16_t(y);
    p.Alive = 1;
    p.Segments[1] = {uint16_t(x), uint16_t(y)};
    // Heads are marked with number + HeadOffset and bodies with the plain number, which is how
    // MoveWorm tells a head-on meeting from running into a body.
    if (core::TCell* c = FieldCellPtr(g, x, y)) c->Occupant = uint8_t(number + HeadOffset);
    for (int i = 2; i <= p.Length; ++i) {
        const TPos prev = p.Segments[size_t(i - 1)];
        p.Segments[size_t(i)] = {uint16_t(prev.x - p.DX), uint16_t(prev.y - p.DY)};
        if (core::TCell* c = FieldCellPtr(g, p.Segments[size_t(i)].x, p.Segments[size_t(i)].y))
            c->Occupant = uint8_t(number);
    }
    // Commands queued before the placement must not steer the worm from its new position.
    p.Commands.fill(0);
}

// Puts the worm back where PlacePlayer last recorded its start, leaving lives, points and tile
// alone. The start values are passed by value, so PlacePlayer can overwrite the same fields.
void RespawnPlayer(GameState& g, int number, int length) {
    if (!detail::ValidPlayer(number)) return;
    const TPlayer& p = g.Players[size_t(number)];
    PlacePlayer(g, number, p.StartX, p.StartY, p.StartDX, p.StartDY, length);
}

void InitPlayer(GameState& g, int number, int x, int y, int dx, int dy,
                const std::string& wormTileName, int length, int lives, const std::string& name,
                int statusX, int statusY) {
    if (!detail::ValidPlayer(number)) return;
    ClearOccupants(g);
    TPlayer& p = g.Players[size_t(number)];
    p.Lives = uint8_t(lives);
    p.WormTileName = wormTileName;
    p.WormTile = core::FindTileByName(*g.Tiles, wormTileName);
    p.Name = Cut255(name);
    // In the level sequence points and coins carry over from one level to the next; any other game
    // starts them at zero.
    if (!g.LevelSequence) {
        p.Points = 0;
        p.Coins = 0;
    }
    p.StatusX = uint16_t(statusX);
    p.StatusY = uint16_t(statusY);
    uint32_t colour = 0;
    // The colour is the numerically largest opaque pixel value of the worm's tile, not the most
    // frequent one; a tile with only see-through or zero pixels gives White.
    for (uint32_t pixel : g.Tiles->Tiles[p.WormTile].Pixels)
        if (pixel != core::TransparentColour && pixel > colour) colour = pixel;
    p.Colour = colour == 0 ? White : colour;
    PlacePlayer(g, number, x, y, dx, dy, length);
}

void CheckCells(GameState& g, int number, bool act) {
    if (!detail::ValidPlayer(number)) return;
    TPlayer& p = g.Players[size_t(number)];
    ApplyCellEffect(g, number, p.Segments[1].x, p.Segments[1].y, act, EffectMode::Standing);
    // Position and direction are read again here, so if the first effect moved or turned the worm,
    // the cell ahead is the new one.
    ApplyCellEffect(g, number, p.Segments[1].x + p.DX, p.Segments[1].y + p.DY, act,
                    EffectMode::Entering);
}

// Moves one worm by one cell: cell effects first, which may set Blocked, then the tail, the shift
// of the body and the new head. A blocked worm keeps its place but still goes through the teleport
// and ground checks at the end.
void MoveWorm(GameState& g, int number) {
    if (!detail::ValidPlayer(number)) return;
    TPlayer& p = g.Players[size_t(number)];
    p.Blocked = 0;
    CheckCells(g, number, true);
    if (!p.Blocked) {
        if (p.Length != p.TargetLength) {
            if (p.Length < p.TargetLength) {
                p.Length += 1;
                // The new last segment doubles the old tail, so after the shift the tail's cell
                // still belongs to the worm: A, B, C becomes A, B, C, C and then the new head, A,
                // B, C. Growth is one segment per move.
                p.Segments[p.Length] = p.Segments[size_t(p.Length - 1)];
            } else {
                EraseSegment(g, number, p.Length);
                p.Length -= 1;
            }
        } else if (g.ILmatch) {
            // The tail stays behind as a worm-coloured wall and keeps its Occupant.
            const TPos t = p.Segments[p.Length];
            if (core::TCell* c = FieldCellPtr(g, t.x, t.y)) c->Builds = p.WormTile;
        } else {
            // The tail has to be erased before the shift, which overwrites its position.
            EraseSegment(g, number, p.Length);
        }
        // Runs from the tail forward so that each segment takes its predecessor's old place; the
        // other way round, the head's position would spread through the whole body.
        for (int i = p.Length; i >= 2; --i)
            p.Segments[size_t(i)] = p.Segments[size_t(i - 1)];
        if (p.Length >= 2) {
            // Segment 2 now lies where the head was, so the head mark there is replaced by the
            // body mark.
            if (core::TCell* c = FieldCellPtr(g, p.Segments[2].x, p.Segments[2].y))
                c->Occupant = uint8_t(number);
        }
        p.Segments[1].x = uint16_t(p.Segments[1].x + p.DX);
        p.Segments[1].y = uint16_t(p.Segments[1].y + p.DY);
        if (core::TCell* c = FieldCellPtr(g, p.Segments[1].x, p.Segments[1].y)) {
            const int o = c->Occupant;
            // Any mark except a coin or the worm's own head is deadly, the worm's own body
            // included. The old mark must be read before the head's is written over it.
            if (o != 0 && o != number + HeadOffset && o != OccupantCoin) {
                p.Dead = 1;
                if (o > HeadOffset && o <= HeadOffset + MaxPlayers)
                    g.Players[size_t(o - HeadOffset)].Dead = 1; // a head-on meeting kills both
            }
            c->Occupant = uint8_t(number + HeadOffset);
            DrawSegment(g, number, 1);
        }
    }
    // A move that teleported keeps TeleportLock set; the next move without a teleport releases it.
    if (p.Teleported)
        p.Teleported = 0;
    else
        p.TeleportLock = 0;
    const TPos h = p.Segments[1];
    // The field test comes first because a head outside it, such as x = 0 after a step left from
    // column 1, must not index Cells.
    if (!core::InField(h.x, h.y)) {
        p.Dead = 1;
    } else if (detail::DeadlyGround(g, g.Cells[h.x][h.y])) {
        p.Dead = 1;
    }
}

void NewGame(GameState& g) {
    // Windows of an earlier game that were closed from outside (a replay stopped, a network
    // game ended) must not hold this one's keys.
    g.InfoShown = g.QuitShown = 0;
    // Each worm's start cell and the direction cell it points away from.
    std::array<int, MaxPlayers + 1> sx{}, sy{}, px{}, py{};
    std::array<bool, MaxPlayers + 1> found{};
    // Both cells must be found, since the heading is the sign of start minus direction cell: start
    // (10, 5) and direction cell (9, 5) give (1, 0).
    for (size_t k = 1; k <= MaxPlayers; ++k) {
        const bool start = FindSprite(g, core::sprites::WormStart(int(k)), sx[k], sy[k]);
        const bool direction = FindSprite(g, core::sprites::WormDirection(int(k)), px[k], py[k]);
        found[k] = start && direction;
    }
    // The surface's width, as ScaleTiles took it before the game began; 800 without a surface.
    const int half = g.FieldWidth ? g.FieldWidth / 2 : 400;
    static const char* const tileNames[5] = {"", "worm100", "worm200", "worm300", "worm400"};
    const int statusX[5] = {0, 0, 0, half, half};
    const int statusY[5] = {0, 0, 20, 0, 20};
    for (int k = 1; k <= MaxPlayers; ++k) {
        TPlayer& p = g.Players[size_t(k)];
        // Who plays, with their names: the game's set-up, or in the level sequence the worms
        // still alive. A worm whose start or direction cell the map lacks has nowhere
        // to be: it sits out.
        if (!p.Alive || !found[size_t(k)]) {
            p.Alive = 0;
            continue;
        }
        const std::string name = p.Name;
        InitPlayer(g, k, sx[size_t(k)], sy[size_t(k)], core::SignOf(sx[size_t(k)] - px[size_t(k)]),
                   core::SignOf(sy[size_t(k)] - py[size_t(k)]), tileNames[k], 3, p.Lives, name,
                   statusX[k], statusY[k]);
    }
    // The field is painted before the worms so that they end up on top of it.
    DrawTitle(g);
    RedrawField(g);
    for (int k = 1; k <= MaxPlayers; ++k) {
        if (!g.Players[size_t(k)].Alive) continue;
        DrawStatus(g, k);
        DrawSegments(g, k, 1, g.Players[size_t(k)].Length);
    }
    g.CoinNumber = 0;
    PlaceCoin(g, 0);
    Emit(g, StepIntervalEvent{StepInterval[size_t(detail::Difficulty(g))]});
    // Running is set first and taken back below when the resolution or level window opens, so the
    // game does not run behind either.
    g.Running = 1;
    if (!g.ResolutionChecked) {
        g.ResolutionChecked = 1;
        if (g.FieldWidth && g.FieldWidth < 780) {
            g.Running = 0;
            InfoResolution(g);
        }
    }
    if (g.LevelSequence) {
        g.Running = 0;
        // A level above MaxLevels has no entry in Passwords, so 0 is shown instead of reading past
        // the table.
        const int32_t pw = g.Level <= MaxLevels ? g.Passwords[g.Level] : 0;
        const std::string text = core::IntToText(pw);
        InfoNextLevel(g, text);
        Emit(g, PasswordEntryEvent{text});
    }
}

// Runs one step in fixed phases: commands, worm moves and coins, trailers, lives, points, then the
// restart after a death. Deaths are only flagged while things move and settled afterwards, so
// worms and trailers all finish their moves first.
void OneGameStep(GameState& g) {
    ++g.StepsDone;
    MessageCountdown(g);
    for (int k = 1; k <= MaxPlayers; ++k)
        if (g.Players[size_t(k)].Alive) TakeCommand(g, k);
    g.DeathThisStep = 0;
    // All flags are cleared before the first worm moves, because a head-on meeting can set Dead on
    // a worm whose turn has not come yet.
    for (int k = 1; k <= MaxPlayers; ++k) {
        g.Players[size_t(k)].Dead = 0;
        g.Players[size_t(k)].Blocked = 0;
    }
    g.DeadList.clear();
    const uint16_t level = g.Level;
    for (int k = 1; k <= MaxPlayers; ++k) {
        if (!g.Players[size_t(k)].Alive) continue;
        MoveWorm(g, k);
        CoinStep(g, k);
        // A ninth coin has loaded the next level: the rest of this step belongs to the old one.
        if (g.Level != level) return;
        if (g.TrailersPresent) CheckCells(g, k, false);
    }
    if (g.TrailersPresent)
        for (int n = 1; n <= MaxTrailers; ++n)
            if (g.Trailers[size_t(n)].Active) MoveTrailer(g, g.Trailers[size_t(n)]);
    for (int k = 1; k <= MaxPlayers; ++k) {
        TPlayer& p = g.Players[size_t(k)];
        if (!p.Dead) continue;
        if (p.Lives > 0) p.Lives -= 1;
        // Dropped before the payout below, so a worm that dies gets nothing for this step.
        p.PendingBonus = 0;
        p.PendingPoints = 0;
    }
    for (int k = 1; k <= MaxPlayers; ++k) {
        TPlayer& p = g.Players[size_t(k)];
        if (!p.Alive) continue;
        if (p.PendingPoints != 0) {
            ShowGameMessage(
                g, "Plr " + core::IntToText(k) + " pts+" + core::IntToText(p.PendingPoints), Red);
            p.Points += p.PendingPoints;
            DrawStatus(g, k);
            p.PendingPoints = 0;
        }
        // A bonus becomes the pending points of the next step and so gets its own message: 50
        // points with a bonus of 20 show 50 now and 20 one step later.
        if (p.PendingBonus != 0) {
            p.PendingPoints += p.PendingBonus;
            p.PendingBonus = 0;
        }
    }
    for (int k = 1; k <= MaxPlayers; ++k) {
        const TPlayer& p = g.Players[size_t(k)];
        if (p.Alive && p.Dead) {
            g.DeathThisStep = 1;
            g.DeadList += core::IntToText(k);
        }
    }
    if (g.DeathThisStep) {
        PlaySound(g, core::sounds::Death);
        for (int k = 1; k <= MaxPlayers; ++k) {
            TPlayer& p = g.Players[size_t(k)];
            // A death sends every living worm back to its start, except in an ILmatch game, where
            // only the dead ones restart.
            if (!p.Alive || (g.ILmatch && !p.Dead)) continue;
            DrawCell(g, g.CoinX, g.CoinY);
            // Must come before RespawnPlayer, which overwrites the segments and the length needed
            // to find the old body.
            EraseWorm(g, k, 1, p.TargetLength);
            RespawnPlayer(g, k, 3);
            DrawStatus(g, k);
            // RespawnPlayer has set Alive again, so a worm without lives has to be taken out here.
            if (p.Lives > 0)
                DrawSegments(g, k, 1, p.TargetLength);
            else
                p.Alive = 0;
        }
        ClearOccupants(g);
        // Comes after the wipe, which would otherwise remove the new coin's mark as well.
        PlaceCoin(g, 0);
        if (Painting(g)) Emit(g, PaintRepaint{});
        int alive = 0, last = 0;
        for (int k = 1; k <= MaxPlayers; ++k)
            if (g.Players[size_t(k)].Alive) ++alive, last = k;
        if (!g.ILmatch)
            ShowDeadPlayers(g, g.DeadList);
        else
            g.MenuRequest = alive == 0 ? 1 : 0;
        // With fewer than two worms alive, last is the sole survivor, or 0 for a draw, which gives
        // an empty name.
        if (g.Fight && alive < 2)
            ShowVictorious(g, last ? g.Players[size_t(last)].Name : std::string());
    }
    if (g.Running && Painting(g)) Emit(g, PaintFlip{});
}

} // namespace engine
