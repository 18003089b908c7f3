#pragma once
// The game's operations: free functions over one GameState. Worms are named by their player
// number 1..4. Drawing goes to state.surface and messages and sounds to state.shell; either may
// be null (nothing is drawn, nothing is shown), which the headless tools rely on.
#include "engine/state.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Difficulty tables, [1..5]. The point and growth factors are binary fractions and live, exact,
// beside the only code that multiplies by them (PointsFor and GrowthFor, coins.cpp).
constexpr std::array<int, 6> StepInterval = {0, 150, 125, 100, 75, 50};
constexpr std::array<int, 6> CornerFactor = {0, 7, 8, 9, 10, 15};
constexpr std::array<int, 6> LifeEvery = {0, 45, 42, 39, 36, 25};

// ---- Field helpers -------------------------------------------------------------------------

// First cell in search order (x outside, y inside) with this sprite; false and x, y unchanged
// when there is none.
bool FindSprite(const GameState& g, int n, int& x, int& y);
// n = 1..6; plays through the shell while Sounds is on, anything else does nothing.
void PlaySound(GameState& g, int n);

// ---- Game loop and worms --------------------------------------------------------------------

// Places the worms now alive on their start cells, draws the title, field and statuses, places
// coin 1 and starts (or, in the level sequence, shows the level window). A playing worm whose map
// lacks its start or direction cell is left out (Alive 0). Who plays comes from the state: the
// game's set-up (NewGame with a GameSetup, below) or the worms still alive in the sequence.
// The status lines' places come from the geometry ScaleTiles took; the surface is not asked.
void NewGame(GameState& g);
void OneGameStep(GameState& g);

void QueueCommand(GameState& g, int number, char command);
void TakeCommand(GameState& g, int number);
void InitPlayer(GameState& g, int number, int x, int y, int dx, int dy,
                const std::string& wormTileName, int length, int lives, const std::string& name,
                int statusX, int statusY);
void PlacePlayer(GameState& g, int number, int x, int y, int dx, int dy, int length);
void RespawnPlayer(GameState& g, int number, int length);
void MoveWorm(GameState& g, int number);
void CheckCells(GameState& g, int number, bool act);

// ---- Cell effects ---------------------------------------------------------------------------

enum class EffectMode { Entering = 0, Standing = 1, Triggered = 2 };
void ApplyCellEffect(GameState& g, int number, int x, int y, bool act, EffectMode mode);
void ToggleSwitchTiles(GameState& g, int x, int y);

// ---- Coins ----------------------------------------------------------------------------------

// Blocked flags around the worm's head: up, right, down, left.
std::array<bool, 4> CoinNeighbours(const GameState& g, int number, bool strict);
void CoinStep(GameState& g, int number);
// The life every LifeEvery coins bring, looked at after each coin taken (after the next level
// has begun, for a ninth coin).
void CoinLife(GameState& g, int number);
// Places coin n + 1 (n = 0: coin 1; a random 2..8 in a Fight game).
void PlaceCoin(GameState& g, int n);
// round(PointFactor[d] * a) and round(GrowthFactor[d] * a), formed exactly, halves to even.
int32_t PointsFor(int difficulty, int64_t a);
int32_t GrowthFor(int difficulty, int64_t a);

// ---- Trailers -------------------------------------------------------------------------------

void SetUpTrailer(GameState& g, int n);
void StampTrailer(GameState& g, TTrailer& t);
void UnstampTrailer(GameState& g, TTrailer& t);
void MoveTrailer(GameState& g, TTrailer& t);

// ---- Maps and levels ------------------------------------------------------------------------

// The work file a level is extracted to, in the current folder ("temp.qmf" is the same file).
inline constexpr const char* LevelWorkMap = "TEMP.QMF";
// Every cell: tags and sprite 0, no occupant, the tile named "---" on all three layers.
void ClearField(GameState& g);
// Reads a map file into the field and resets the per-level tables. Throws core::IoError when
// the file cannot be read (the controls restore and the resets have happened by then).
void ReadMap(GameState& g, const std::string& fileName);
// The same over a map's bytes.
void ReadMapBytes(GameState& g, std::string_view bytes);
// Loads level n from the archive (work files "TEMP.QMF" and "TEMP.CHK" in the current folder);
// with start, begins it. A level missing from the archive, or above 99, sets MenuRequest.
// Throws core::IoError when the work file cannot be written or read back. A ninth coin's step
// leaves the load as a LoadLevelRequest in its record, for the caller to carry out (and throw)
// after the step; only a step run with no record at all has it carried out at once.
void LoadLevel(GameState& g, int n, bool start);

// ---- Drawing (draw.cpp; the field's look without a game is in engine/fielddraw.h) ------------

// Once per run: the geometry from the surface's size and, below 13 pixels a cell, a scaled copy
// of the pictures in TilesAsDrawn. Tiles itself is never changed. Nothing without a surface.
// The starts (StartGame, StartChosenMap, NewGame with a set-up) call it, outside any step.
void ScaleTiles(GameState& g);
// Cell (x, y) of the field as it now is; nothing outside 1..61 x 1..41.
void DrawCell(GameState& g, int x, int y);
void DrawTile(GameState& g, int px, int py, uint32_t t);
void DrawTileUnder(GameState& g, int px, int py, uint32_t t, uint32_t u);
void RedrawField(GameState& g);
void DrawSegment(GameState& g, int number, int i);
void EraseSegment(GameState& g, int number, int i);
void DrawSegments(GameState& g, int number, int from, int to);
void EraseWorm(GameState& g, int number, int from, int to);
// The picture of the current coin on cell (x, y), under the cell's Cover tile if it has one.
void DrawCoin(GameState& g, int x, int y);
// A worm's tile on cell (x, y), under the cell's Cover tile if it has one.
void DrawWormTileAt(GameState& g, int number, int x, int y);
void DrawStatus(GameState& g, int number);
// "level N: name", "level FILE: name", or "test play: name" for the editor's test play.
std::string TitleText(const GameState& g);
void DrawTitle(GameState& g);
void DrawKeyRing(GameState& g);
void ShowGameMessage(GameState& g, const std::string& text, uint32_t colour);
void FadeGameMessage(GameState& g, uint32_t colour);
// The countdown run at the start of every step.
void MessageCountdown(GameState& g);

// ---- Shell-side logic shared by the windows and the headless tools ---------------------------

// Each builds the message, stores it in g.Info, sets g.InfoShown and hands it to the shell.
void InfoNextLevel(GameState& g, const std::string& password);
void InfoResolution(GameState& g);
void ShowDeadPlayers(GameState& g, const std::string& list); // also clears Running
void ShowVictorious(GameState& g, const std::string& name);  // also clears Running
void InfoBadChksum(GameState& g);
// The message window's OK, Enter or Escape.
void CloseInfo(GameState& g, const InfoMessage& message);
// The quit confirmation's "Back" (or Escape) and "Quit" (or Enter).
void QuitBack(GameState& g);
void QuitConfirm(GameState& g);
// Takes a worm out of the game as its network machine leaves: erased from the field, no lives
// left. When no worm is left the game ends; in a fight the last one wins. Recorded.
void RemoveWorm(GameState& g, int number);
// The play window's key handler: steering, Pause (19), Escape (27). Does nothing, and records
// nothing, while the message window or the quit confirmation is open and holds the game.
void KeyDown(GameState& g, uint32_t virtualKey);

// The menu's option boxes at the moment a game starts.
struct GameModeBoxes {
    bool ILmatch = false;
    bool Fight = false;
    bool Sounds = true;
    bool Trainer = false;
    bool operator==(const GameModeBoxes&) const = default;
};
// What a game starts with, as one value: the menu builds it from its boxes, a replay from its
// header, network play from the host's Start, the headless game from its options. Nothing of it
// is read back from a window later, and starting a game changes nothing of the value's source.
struct GameSetup {
    std::array<bool, MaxPlayers + 1> Playing{};      // [1..4]
    std::array<std::string, MaxPlayers + 1> Names{}; // [1..4]; longer than 255 bytes is cut
    std::array<uint8_t, MaxPlayers + 1> Computer{};  // [1..4]; the computer steers them
    GameModeBoxes Modes;
    ControlTable Controls = DefaultControls(); // the players' own keys, rows [1..4]
    uint64_t Seed = 1;                         // of the game's random stream
    bool operator==(const GameSetup&) const = default;
};
// The players' own keys: the table as it was before a controls cell changed it this level.
const ControlTable& OwnControls(const PlayState& g);
// Names, Alive and the computer flags from the set-up.
void SetPlayers(GameState& g, const GameSetup& setup);
void SetGameMode(GameState& g, const GameModeBoxes& boxes);
// The set-up's players, keys and seed, then NewGame: a map already in the field played from its
// start.
void NewGame(GameState& g, const GameSetup& setup);
// New Game / password start: Level must be set. LevelSequence 1, the set-up's players, modes,
// keys and seed, LoadLevel.
void StartGame(GameState& g, const GameSetup& setup);
// "Choose...": plays one map file alone, read into a cleared field (nothing of the previous map
// shows through a map that lacks a section), with the whole set-up as StartGame takes it.
// Throws core::IoError when it cannot be read.
void StartChosenMap(GameState& g, const GameSetup& setup, const std::string& path);

} // namespace engine
