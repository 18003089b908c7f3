#pragma once
// The network game's packets: plain records, their byte form and the checks every packet passes
// before it is used. All numbers are little-endian and every length and count is bounded here,
// so a peer's bytes can never make us read past a packet, allocate without limit or name a
// player it does not steer.
#include "engine/state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace net {

// The first bytes of a hello and of ENet's connect data: which game, which version. Their place
// never changes, so that a machine of any version can tell another it cannot play with it.
constexpr uint16_t ProtocolVersion = 3;
constexpr uint16_t Magic = 0x5158;
constexpr uint16_t DefaultPort = 24780;
constexpr int MaxMachines = 4; // the host and three joiners
constexpr int MaxSlots = engine::MaxPlayers;
constexpr size_t MaxNameBytes = 32; // a machine's or a player's name
constexpr size_t MaxSetBytes = 64;  // a level set's file name or title
constexpr size_t MaxSets = 64;      // level sets a joiner names in its hello
constexpr size_t MaxEventsPerTick = 16;
constexpr size_t MaxTicksPerInput = 32; // ticks one input packet carries (within MaxPacketBytes)
constexpr size_t MaxManifest = 128;     // the tile table and levels 1..99, with room to spare
constexpr size_t MaxPacketBytes = 4096;
constexpr uint8_t MaxDelay = 30;     // ticks of input delay (0: a key acts on the next tick)
constexpr uint32_t MaxPredicted = 8; // ticks a machine may play ahead of the inputs it has

// How far ahead of the last tick whose every input is in a machine may send its input: an
// honest machine is at most about two delays and two prediction windows ahead (its own and the
// host's relay); more only ever grows our memory.
constexpr uint32_t InputWindow(uint32_t delay) {
    return 2 * delay + 2 * MaxPredicted + 8;
}

// ENet's connect data: the magic above the version.
constexpr uint32_t ConnectData(uint16_t version = ProtocolVersion) {
    return uint32_t(Magic) << 16 | version;
}

// What a machine did during one tick: a steering key of one of its players, or something that
// concerns the whole game (pause, Escape, a message window's OK, the quit confirmation's
// choices). Only keys name a slot; the others carry slot 0.
enum class Action : uint8_t { Key = 1, Pause, Escape, InfoOk, QuitBack, QuitConfirm };
struct Event {
    Action action = Action::Key;
    uint8_t slot = 0;
    uint32_t code = 0; // a Key's virtual-key code; 0 otherwise
    bool operator==(const Event&) const = default;
};

// One entry of a machine's data: level 1..99 (0 for the tile table) and its hash.
struct DataHash {
    uint16_t level = 0;
    uint64_t hash = 0;
    bool operator==(const DataHash&) const = default;
};
using Manifest = std::vector<DataHash>;

struct PlayerOffer {
    std::string name;
    uint8_t computer = 0;
    uint8_t slot = 0; // the slot wanted, 1..4; 0: any free one
    bool operator==(const PlayerOffer&) const = default;
};

// A player slot of the game (1..4): the machine that steers it (0: nobody plays it).
struct Slot {
    uint8_t owner = 0;
    uint8_t computer = 0;
    std::string name;
    engine::ControlRow controls{};
    bool operator==(const Slot&) const = default;
};
using SlotTable = std::array<Slot, MaxSlots + 1>; // [1..4]

struct Machine {
    uint8_t id = 0; // 1 is the host
    std::string name;
    uint16_t rtt = 0; // milliseconds, as the host measures it
    bool operator==(const Machine&) const = default;
};

// The host's settings: what a game starts from on every machine.
struct GameSettings {
    uint64_t seed = 1;
    uint8_t difficulty = 3;
    uint8_t ilmatch = 0;
    uint8_t fight = 0;
    uint8_t sounds = 1;
    uint8_t trainer = 0;
    uint16_t level = 1;
    // The level set played: its file in the "levels" folder, title and hash (an empty file:
    // the game's own levels).
    std::string setFile;
    std::string setTitle;
    uint64_t setHash = 0;
    bool operator==(const GameSettings&) const = default;
};

// A level set a joiner has: its file in the "levels" folder and its hash.
struct SetOffer {
    std::string file;
    uint64_t hash = 0;
    bool operator==(const SetOffer&) const = default;
};

// ---- Packets ----------------------------------------------------------------------------------

// Joiner -> host, first thing after connecting.
struct Hello {
    uint16_t version = ProtocolVersion;
    std::string name;
    std::vector<PlayerOffer> players; // 0..4
    Manifest data;                    // the game's own levels and tiles
    std::vector<SetOffer> sets;       // 0..MaxSets, by file name
    bool operator==(const Hello&) const = default;
};
enum class RefuseReason : uint8_t {
    Version = 1,
    DataDiffers,
    Full,
    TooManyPlayers,
    Started,
    NoSet,
    SetDiffers,
    SharedKeys
};
// Host -> joiner, then the host disconnects it. `detail`: the host's protocol version, the first
// level that differs (0: the tile table), or the players the game still has room for; `title`:
// the host's level set, for the two reasons about it; for shared keys the two players, the lower
// in the high byte (only those carry it, so the refusals of
// the first version keep their bytes).
struct Refuse {
    RefuseReason reason = RefuseReason::Full;
    uint16_t detail = 0;
    std::string title;
    bool operator==(const Refuse&) const = default;
};
// Host -> every joiner whenever the lobby changes; `you` is the receiver's machine id, and the
// settings are those the host's game would start with now.
struct Lobby {
    uint8_t you = 0;
    std::vector<Machine> machines; // 1..4
    SlotTable table{};
    GameSettings settings;
    bool operator==(const Lobby&) const = default;
};
// Host -> every joiner: the game begins with these settings and this input delay.
struct Start {
    GameSettings settings;
    uint8_t delay = 1;
    SlotTable table{};
    bool operator==(const Start&) const = default;
};
// What machine `from` did during the ticks `tick`, `tick` + 1, ... (each applied at that tick on
// every machine): every tick the receiver has not acknowledged yet, so that a datagram lost is
// made good by the next. Inputs travel unreliably; the rest is what the datagram's sender knows:
// the newest tick of its own it has sent and, by machine, the last tick whose input it holds
// with none missing before it. An input with no ticks only tells those.
struct Input {
    uint8_t from = 0;
    uint32_t tick = 0;
    std::vector<std::vector<Event>> ticks; // 0..MaxTicksPerInput, each 0..MaxEventsPerTick
    uint32_t sent = 0;
    std::array<uint32_t, MaxMachines + 1> acks{}; // [1..4]
    bool operator==(const Input&) const = default;
};
// Machine `from`'s digest of the play state after `tick` (a multiple of DigestEvery).
struct Digest {
    uint8_t from = 0;
    uint32_t tick = 0;
    uint64_t digest = 0;
    bool operator==(const Digest&) const = default;
};
enum class LeaveReason : uint8_t { Left = 1, Silent, BadPacket, TooFarAhead, Dropped, Died };
// Host -> every joiner: machine `machine` is gone; from `tick` on its worms have left the field.
struct Leave {
    uint8_t machine = 0;
    uint32_t tick = 0;
    LeaveReason reason = LeaveReason::Left;
    bool operator==(const Leave&) const = default;
};

using Packet = std::variant<Hello, Refuse, Lobby, Start, Input, Digest, Leave>;

// The bytes of a packet. Names longer than MaxNameBytes are cut; the counts must be within
// their bounds (the session never builds one that is not).
std::string Encode(const Packet& p);

// Reads one packet. Returns nothing and sets `fault` (a short English phrase) when the bytes are
// not exactly one well-formed packet: unknown kind, too short or too long, a count or a length
// beyond its bound, a value outside its range. Never throws, whatever the bytes.
std::optional<Packet> Decode(std::string_view bytes, std::string& fault);

// The version a hello's fixed first bytes name, whatever follows them; nothing when the bytes
// are no hello of this game.
std::optional<uint16_t> HelloVersion(std::string_view bytes);

// Whether a name may be shown in windows and on a terminal: no control characters and none of
// the characters (in UTF-8) that turn the direction of the text after them.
bool SafeName(std::string_view name);
// Our own names go out as a peer must find them: short, each unsafe character a '?'.
std::string CleanName(std::string name);

// ---- Why a connection ends ---------------------------------------------------------------------

// ENet's disconnect data: the code in the low byte, a refusal's reason and detail above it.
// 0 (ENet's own on a timeout) means the other machine stopped answering.
enum class Bye : uint8_t { Left = 1, Refused, TooFarAhead, Silent, BadPacket, Dropped, NoHello };
uint32_t ByeData(Bye code);
uint32_t ByeData(const Refuse& r);

// What a refused joiner is told; `mine` is the joiner's version (a version refusal's detail is
// the host's).
std::string RefusalText(const Refuse& r, uint16_t mine = ProtocolVersion);
// What a joiner is told when the host ends its connection with `data`.
std::string ByeText(uint32_t data, uint16_t mine = ProtocolVersion);
// "NAME left the game", "NAME stopped answering", ...: a machine gone, as the others hear it.
std::string LeaveText(const std::string& name, LeaveReason reason);

// ---- Checks of a packet against the game -------------------------------------------------------

// What an Input from one machine may contain: the machine it claims to be, the next tick we
// expect from it, and the slots it steers with their keys.
struct InputRules {
    uint8_t from = 0;
    uint32_t tick = 0;
    const SlotTable* table = nullptr; // the game's player slots
};
// "" when the input may be used; else the fault. Its ticks may repeat ticks we have (those are
// not used again) but must leave none out before them; keys must name a slot `from` owns and
// be one of that slot's four keys; the other actions carry slot 0 and no code.
std::string CheckInput(const Input& in, const InputRules& rules);

// A slot table a host may send: owners are machines of the lobby (or 0), names fit, a slot
// nobody owns is empty, and each played slot's four keys differ from every other's.
std::string CheckSlots(const SlotTable& slots, const std::vector<Machine>& machines);
// The first two played slots (lower first) that share a key; nothing when none do.
std::optional<std::pair<int, int>> SharedKeySlots(const SlotTable& slots);

// The first entry of `theirs` that differs from `ours` (missing on either side counts), as a
// level number (0: the tile table); nothing when they agree.
std::optional<uint16_t> FirstDifference(const Manifest& ours, const Manifest& theirs);

} // namespace net
