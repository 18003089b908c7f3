#pragma once
// Everything one game holds: the rules' state (PlayState), the session around it and the seams
// to the surface and the shell (only named here: the rules never reach them). One instance per
// program; every test builds a fresh one. Widths are kept where wrap-arounds are rules (uint8_t
// lengths grow modulo 256). Arrays indexed by a game number are sized one larger and [0] is unused.
#include "core/field.h"
#include "core/random.h"
#include "core/tiles.h"
#include "engine/infomessage.h"
#include "engine/keys.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Shell;
class Surface;
struct Replay;
class ReplayPlayer;
struct StepRecord;

constexpr int MaxPlayers = 4;
constexpr int MaxSegments = 255;
constexpr int CommandSlots = 32;
constexpr int KeyKinds = 8;
constexpr int MaxTriggers = 16;
constexpr int MaxTrailers = 5;
constexpr int MaxLevels = 99;
constexpr int TriggerX = core::StorageColumns; // the scratch cell coin triggers act through
constexpr int TriggerY = core::StorageRows;

// Occupant values.
constexpr uint8_t OccupantNone = 0;
constexpr uint8_t OccupantCoin = 99;
constexpr uint8_t HeadOffset = 10; // head of worm n is n + 10

// Counted uses (arrows, controls changers) store this once used up.
constexpr uint16_t UsedUp = 1024;

// Colours (0x00BBGGRR).
constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Silver = 0xC0C0C0;
constexpr uint32_t TitleRed = 0x0000DD;
constexpr uint32_t StatusLineGrey = 0x999999;
// Worm colours told apart with any colour vision: orange, sky blue, yellow, reddish purple;
// and their outline. [1..4]
constexpr uint32_t ClearWormColours[5] = {0, 0x009FE6, 0xE9B456, 0x42E4F0, 0xA779CC};
constexpr uint32_t ClearWormOutline = 0x202020;

struct TPos {
    uint16_t x = 0;
    uint16_t y = 0;
    bool operator==(const TPos&) const = default;
};

struct TPlayer {
    std::string Name;
    uint32_t Colour = 0;
    uint8_t TargetLength = 0;
    uint8_t Length = 0;
    std::array<TPos, MaxSegments + 1> Segments{}; // [1] head .. [Length] tail
    std::string WormTileName;
    uint16_t WormTile = 0;
    int32_t PendingBonus = 0;
    int32_t PendingPoints = 0;
    uint8_t Teleported = 0;
    uint8_t TeleportLock = 0;
    uint8_t OnSwitch = 0;
    uint8_t Dead = 0;
    uint8_t Blocked = 0;
    uint8_t Alive = 0;
    uint8_t Lives = 0;
    int32_t Points = 0;
    uint16_t Coins = 0;
    int8_t DX = 0;
    int8_t DY = 0;
    uint16_t StartX = 0;
    uint16_t StartY = 0;
    int16_t StartDX = 0;
    int16_t StartDY = 0;
    uint16_t StatusX = 0;
    uint16_t StatusY = 0;
    std::array<char, CommandSlots + 1> Commands{}; // [1..32] "w" "s" "a" "d"; first 0 ends
    bool operator==(const TPlayer&) const = default;
};

struct TKey {
    int32_t Count = 0;
    int32_t Tile = 0;
    bool operator==(const TKey&) const = default;
};

struct TTrigger {
    uint8_t Active = 0;
    uint8_t OneShot = 0;
    int32_t Coin = 0;
    int32_t Sprite = 0;
    int32_t HT = 0;
    int32_t LT = 0;
    int32_t ST = 0;
    bool operator==(const TTrigger&) const = default;
};

struct TTrailer {
    int32_t Number = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int8_t DX = 0;
    int8_t DY = 0;
    uint8_t Active = 0;
    int32_t Sprite = 0;
    int32_t HT = 0;
    int32_t LT = 0;
    int32_t ST = 0;
    int32_t SavedSprite = 0;
    int32_t SavedBuilds = 0;
    int32_t SavedCover = 0;
    int32_t SavedHT = 0;
    int32_t SavedLT = 0;
    int32_t SavedST = 0;
    uint16_t Builds = 0;
    uint16_t Cover = 0;
    // Kept while a map is read: the HT 2 cell (start direction), (1, 1) without one.
    int32_t SecondX = 1;
    int32_t SecondY = 1;
    bool operator==(const TTrailer&) const = default;
};

// What a computer player remembers between its decisions: its own random stream (never the
// game's, which would change the game) and where its head has been since the coin it hunts
// appeared, to break out of circles. Part of the game's value, so a copied game decides alike.
struct ComputerMind {
    core::Random Random{0};
    uint8_t Seeded = 0;
    uint32_t Progress = 0; // level, coins and coin number when Visits was last cleared
    std::array<std::array<uint8_t, core::FieldRows + 1>, core::FieldColumns + 1> Visits{};
    bool operator==(const ComputerMind&) const = default;
};

// Steering keys of one worm: up, down, left, right (virtual-key codes).
using ControlRow = std::array<uint32_t, 4>;
using ControlTable = std::array<ControlRow, MaxPlayers + 1>; // rows [1..4]
enum ControlIndex { CtrlUp = 0, CtrlDown = 1, CtrlLeft = 2, CtrlRight = 3 };

inline ControlTable DefaultControls() {
    return {{
        {0, 0, 0, 0},
        {keys::Up, keys::Down, keys::Left, keys::Right},
        {'W', 'S', 'A', 'D'}, //
        {'I', 'K', 'J', 'L'}, //
        {keys::Pad8, keys::Pad5, keys::Pad4, keys::Pad6},
    }};
}

// What the rules read and change: the field, the worms, the coin, keys, triggers and trailers,
// the game's settings and flags, the message line and the random stream. A plain value:
// assigning one copies a whole game, so a tool can try a step on a copy. The tile table is
// shared between copies: nothing but start-up loading writes it.
struct PlayState {
    // Field; (62, 42) is the trigger cell.
    core::CellGrid Cells{};
    // Tiles 1..TileCount (Tiles->TileCount); filled at start-up. On the heap: it is large.
    std::shared_ptr<core::TileTable> Tiles = std::make_shared<core::TileTable>();

    std::array<TPlayer, MaxPlayers + 1> Players{}; // [1..4]

    // Coin.
    int8_t CoinX = 0;
    int8_t CoinY = 0;
    uint8_t CoinNumber = 0;
    std::array<uint16_t, 10> CoinSprites{}; // [1..9] tiles "coin1".."coin9"
    std::array<uint8_t, 10> CoinFlees{};    // [1..9]
    int32_t CoinStepCounter = 0;

    std::array<TKey, KeyKinds + 1> KeyRing{};         // [1..8]
    std::array<TTrigger, MaxTriggers + 1> Triggers{}; // [1..16]
    std::array<TTrailer, MaxTrailers + 1> Trailers{}; // [1..5]
    uint8_t TrailersPresent = 0;

    // Players the computer steers ([1..4], 1 = computer): it presses their keys before a step.
    // The rules never read this; a replay clears it, as its keys hold the computer's presses.
    std::array<uint8_t, MaxPlayers + 1> Computer{};
    std::array<ComputerMind, MaxPlayers + 1> Minds{}; // [1..4], used by PressComputerKeys

    ControlTable Controls = DefaultControls();
    ControlTable ControlsBackup = DefaultControls();
    uint8_t ControlsChanged = 0;

    // Settings and flags: the menu writes them before a game, the rules read and change them.
    uint8_t Difficulty = 3; // 1..5
    uint16_t Level = 1;
    uint8_t LevelSequence = 0;
    uint8_t Running = 0;
    uint8_t MenuRequest = 0;
    uint8_t ILmatch = 0;
    uint8_t Fight = 0;
    uint8_t Sounds = 1;
    uint8_t Trainer = 0;

    // Message line of the title strip.
    std::string MessageText;
    uint32_t MessageColour = 0; // as shown, before any fade
    uint8_t MessageShown = 0;
    uint8_t MessageFaded = 0;
    int32_t MessageSteps = 0;

    // Step bookkeeping.
    uint8_t DeathThisStep = 0;
    std::string DeadList;

    std::string MapName = "map_noname";

    core::Random Random{1};

    // Equal games play on alike (the tile table is compared as the one shared).
    bool operator==(const PlayState&) const = default;
};

// What surrounds a game in the program and is not copied with it: the level tables and file
// names of start-up, the message window's state and the drawing geometry of the surface.
struct Session {
    // Level tables, filled at start-up. [1..99]
    std::array<int32_t, MaxLevels + 1> Checksums{};
    uint8_t ChecksumCount = 0;
    std::array<int32_t, MaxLevels + 1> Passwords{};

    std::string MapPath;      // the map chosen with "Choose..."
    bool TitleByName = false; // a chosen map's title shows its name, not its file (test play)
    std::string ArchiveName = "quoxel.grpa"; // in the current folder; a level set's archive
    // The level set the tables above and ArchiveName belong to (engine/levelset.h): its file's
    // name in the "levels" folder and its hash, both empty for the game's own levels.
    std::string LevelSetFile;
    std::string LevelSetTitle = "Quoxel";
    std::string LevelSetHash;

    // The message window: what it shows now (its flags are consumed by CloseInfo).
    InfoMessage Info;
    uint8_t InfoShown = 0;
    // The quit confirmation is open (Escape opened it; Back or Quit closes it).
    uint8_t QuitShown = 0;
    // The narrow-surface notice comes once per run.
    uint8_t ResolutionChecked = 0;

    // Drawing geometry, set by ScaleTiles, with the pictures scaled to TileSize (null while it
    // is 13: Tiles' own pictures are drawn then).
    uint16_t TileSize = 13;
    int32_t FieldWidth = 0;
    int32_t FieldHeight = 0;
    uint8_t TilesScaled = 0;
    std::unique_ptr<core::TileTable> TilesAsDrawn;
    // The status lines on the surface since the title strip was drawn, kept by the renderer
    // ([1..4]): a worm out of lives keeps its line until the next level begins.
    std::array<uint8_t, MaxPlayers + 1> StatusDrawn{};
    // The menu's "Clear worms": each worm in a colour of ClearWormColours with a dark outline
    // and a mark on its head pointing where it goes, instead of its tile. Only the picture
    // changes, never the rules.
    uint8_t ClearWorms = 0;

    // Replays (engine/replay.h): the record being made of this game, or the one being played
    // back into it, which checks every map loaded; neither owned, null while none is. Game steps
    // since the game began stamp the keys and window choices.
    Replay* Recording = nullptr;
    ReplayPlayer* Playback = nullptr;
    int32_t StepsDone = 0;

    // While set (during a tick's step), what would be drawn, played or opened is appended here
    // for the caller to carry out; while null it is carried out at once. Not owned.
    StepRecord* Record = nullptr;
};

// One program's game: the rules' state and the session, whose fields the operations name
// directly (g.Cells, g.Checksums), and the two seams to the outside. Not copyable itself: copy
// Play() into another game's Play() to copy the game without its session and seams.
struct GameState : PlayState, Session {
    GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    PlayState& Play() { return *this; }
    const PlayState& Play() const { return *this; }

    Surface* surface = nullptr; // not owned; must be set before anything is drawn
    Shell* shell = nullptr;     // not owned; must be set before a game starts
};

} // namespace engine
