#pragma once
// One machine's part in a network game over ENet: the host listens and relays, joiners connect
// to the host only. The session keeps the lobby (machines, their players and round trips), the
// host's settings once the game starts, and the lockstep: every machine's input for each tick,
// the digests of the play state, and which machines have left. It knows nothing of the game's
// rules; NetGame (net/netgame.h) applies what it hands out to a GameState.
//
// Every packet a peer sends is decoded and checked before use; a malformed one drops that peer
// (the host) or ends the game (a joiner, whose only peer is the host). No call waits longer
// than the time it is given.
#include "net/packet.h"

#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace net {

constexpr uint32_t DigestEvery = 32; // ticks between two digests of the play state
constexpr int SilenceMs = 10000;     // a machine that sends no input this long is gone
constexpr int DeadMs = 5000;         // a machine whose ENet does not answer this long is gone
constexpr int HelloMs = 3000;        // a connection that has not said hello this long is closed
constexpr int ConnectMs = 10000;     // a joiner gives up on a host that does not answer
// The host's connections: three joiners, up to MaxPending that have not said hello yet (the
// oldest goes when another comes), and room for ENet's half-open handshakes. Those last at most
// HalfOpenMs, at most MaxHalfOpenPerAddress from one address, and the oldest makes way when the
// table is full: forged connect requests can never keep a real joiner out for long.
constexpr size_t HostPeers = 128;
constexpr size_t MaxPending = 32;
constexpr int HalfOpenMs = 1000;
constexpr size_t MaxHalfOpenPerAddress = 4;
// Events handled by one Service call: a flood cannot keep the caller from its game.
constexpr int MaxEventsPerService = 512;
// Inputs travel unreliably: what a machine has not acknowledged goes again with the next input,
// or after ResendMs when no input follows (a machine waiting for the others sends none).
constexpr int ResendMs = 15;
// Ticks of inputs kept for a machine that has not acknowledged them: far more than an honest
// one ever lacks (it acknowledges within a round trip), so memory stays bounded.
constexpr uint32_t KeptTicks(uint32_t delay) {
    return 4 * InputWindow(delay);
}

// A session that cannot begin: the port cannot be bound, the address is unknown.
class SetupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A player this machine brings: its name, whether the computer steers it, and the slot it
// wants (0: any free one; the host's own players keep their numbers).
struct LocalPlayer {
    std::string name;
    bool computer = false;
    uint8_t slot = 0;
};

enum class Phase { Connecting, Lobby, Playing, Ended };

// The input of one tick on every machine: events in machine order, and the machines whose worms
// leave the field before it.
struct TickInput {
    uint32_t tick = 0;
    std::vector<uint8_t> leaving;
    std::vector<Event> events;
    std::vector<uint8_t> senders; // the machine of each event
};

class Session {
  public:
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Listens on `address` (empty: every interface) and `port` only. `controls` are the keys of
    // slots 1..4 in the game. Throws SetupError.
    static std::unique_ptr<Session> Host(const std::string& address, uint16_t port,
                                         const std::string& name,
                                         const std::vector<LocalPlayer>& players,
                                         const engine::ControlTable& controls, Manifest data);
    // Connects to a host; the answer comes through Service(). A host not answering yet is
    // asked again for ConnectMs, then the session ends ("No host answered at ADDRESS:PORT").
    // `version` is the network version this machine plays (another one only in tests). Throws
    // SetupError.
    static std::unique_ptr<Session> Join(const std::string& address, uint16_t port,
                                         const std::string& name,
                                         const std::vector<LocalPlayer>& players, Manifest data,
                                         uint16_t version = ProtocolVersion,
                                         std::vector<SetOffer> sets = {});

    // Handles what has arrived, waiting at most `ms` milliseconds for the first packet; checks
    // for silent machines. Never throws.
    void Service(int ms);

    Phase phase() const { return phase_; }
    bool IsHost() const { return host_side_; }
    uint8_t Me() const { return me_; }
    const std::vector<Machine>& Machines() const { return machines_; }
    const SlotTable& Slots() const { return slots_; }
    // The machine's name, or "machine N" when it has gone.
    std::string MachineName(uint8_t id) const;
    // Who a machine is to the players: its players' names ("Bob and Cid"), or the machine's
    // name when it brings none.
    std::string Who(uint8_t id) const;
    // Messages for the player since the last call: who joined, left or was refused, and what
    // the game announces (Announce).
    std::vector<std::string> TakeNotices();
    void Announce(const std::string& text) { Notice(text); }
    // Why the session ended (phase Ended); "" when it ended with the game.
    const std::string& EndMessage() const { return end_; }

    // The settings the game would start with now: the host's own (SetSettings), shown to the
    // joiners in the lobby.
    const GameSettings& Settings() const { return settings_; }
    void SetSettings(const GameSettings& s);
    // Host, in the lobby: starts the game on every machine. The input delay follows the worst
    // round trip measured so far and the game's step interval.
    // `delay` < 0: chosen by the session, from the worst round trip (lockstep: enough ticks
    // for an input to reach every machine; rollback: 0 to 2 ticks to keep corrections short).
    void StartGame(const GameSettings& settings, int delay = -1, bool lockstep = true);
    // The game as it started (phase Playing or Ended after it).
    const Start& Started() const { return start_; }

    // ---- Lockstep --------------------------------------------------------------------------

    // Ticks played so far.
    uint32_t Tick() const { return tick_; }
    // An event of this machine: it goes out with the next tick's input.
    void Queue(const Event& e) { pending_.push_back(e); }
    // Sends this machine's input for the next tick (once), then hands out the next tick when
    // every machine's input for it is in. False while waiting.
    bool TryAdvance(TickInput& out);
    // Sends this machine's input for every tick up to `tick` plus the delay that is not out yet:
    // a machine playing ahead of the others sends its keys as it plays them.
    void SendUpTo(uint32_t tick);
    // The input of a tick after Tick() as far as it is in: the machines whose input has not
    // come are predicted to press nothing new.
    TickInput Known(uint32_t tick) const;
    // The machine whose input the next tick waits for ("" or 0 when none).
    std::string Awaited() const;
    uint8_t AwaitedMachine() const;
    // How long the next tick has waited so far (0 once it was handed out).
    int WaitingMs() const;
    // How many ticks this machine plays ahead of the others, as the inputs tell: half of how
    // much deeper it plays into ticks whose inputs have not come than they do (averaged over
    // the last inputs; negative when behind). The machine furthest ahead slows down.
    double Ahead() const;
    // After playing a tick that is a multiple of DigestEvery: this machine's digest. A machine
    // whose digest differs ends the game ("The game went out of step ...").
    void NoteDigest(uint32_t tick, uint64_t digest);
    // Host: removes a machine from the game, as if it had left ("The host dropped NAME").
    void DropMachine(uint8_t id);
    // Ends the session: the peers get every input they lack and what was queued, then a
    // disconnect, within `ms`.
    void Close(int ms = 1000);

  private:
    Session() = default;
    struct Peer;
    void Handle(ENetPeer* peer, std::string_view bytes);
    void HostHandle(Peer& from, const Packet& p);
    void JoinHandle(const Packet& p);
    struct Lookup;
    void Resolve();
    void CheckLookup();
    void Connect();
    void Connected(ENetPeer* peer, uint32_t data);
    void Disconnected(ENetPeer* peer, uint32_t data);
    void Drop(Peer& peer, LeaveReason reason, const std::string& why);
    void Dismiss(ENetPeer* peer, uint32_t data);
    void Refuse(ENetPeer* peer, net::Refuse r, const std::string& who,
                uint16_t theirs = ProtocolVersion);
    static int Intercept(ENetHost* host, ENetEvent* event);
    bool AdmitConnect(uint32_t fromHost);
    void SweepHalfOpen();
    void Send(ENetPeer* peer, const Packet& p);
    void Broadcast(const Packet& p, const Peer* except = nullptr);
    void SendLobby();
    // Why a machine with these level sets cannot play the host's, if it cannot.
    std::optional<net::Refuse> SetRefusal(const std::vector<SetOffer>& sets) const;
    // Takes in the ticks of `in` not in yet; whether there were any.
    bool Store(const Input& in);
    // What the sender of `in` acknowledges, and how far ahead of us it plays.
    void TakeAcks(Peer& from, const Input& in);
    // Forgets the inputs every receiver has; a receiver that lets them pile up goes.
    void Trim();
    // Sends `to` the ticks it lacks (of machine `only`, or of every machine), with our acks.
    void SendInputs(Peer& to, uint8_t only = 0);
    void SendNext();
    // Whether a peer still lacks inputs we hold for it.
    bool Unacknowledged() const;
    void CheckDigests(uint32_t tick);
    void End(const std::string& message);
    void CheckTimers();
    void Notice(const std::string& text) { notices_.push_back(text); }
    Peer* PeerOf(ENetPeer* p);

    ENetHost* enet_ = nullptr;
    std::string address_; // a joiner's host
    uint16_t port_ = 0;
    uint16_t version_ = ProtocolVersion;
    std::chrono::steady_clock::time_point connectStart_{};
    uint32_t hostIp_ = 0;
    std::shared_ptr<Lookup> lookup_; // a joiner's look-up of the host's name, while it runs
    std::chrono::steady_clock::time_point waitingSince_{};
    std::string lost_; // a joiner's: why the host's connection ended, told when its ticks run out
    // The host's ENet peers in their handshake: since when, for which connect request.
    struct HalfOpen {
        uint32_t connectID = 0;
        std::chrono::steady_clock::time_point since{};
    };
    std::vector<HalfOpen> halfOpen_;
    std::vector<size_t> oversized_; // peers that began a packet beyond MaxPacketBytes
    bool host_side_ = false;
    Phase phase_ = Phase::Connecting;
    uint8_t me_ = 0;
    std::string name_;
    std::vector<LocalPlayer> players_;
    engine::ControlTable controls_{};
    Manifest data_;
    std::vector<SetOffer> sets_; // a joiner's level sets
    std::vector<Machine> machines_;
    SlotTable slots_{};
    std::vector<std::unique_ptr<Peer>> peers_; // the host's joiners, or the joiner's host
    std::vector<std::string> notices_;
    std::string end_;
    Start start_;
    GameSettings settings_;

    // Lockstep state: each machine's input by tick, the last tick it sent, when it leaves.
    uint32_t tick_ = 0;
    uint32_t sent_ = 0; // the next tick whose input this machine has sent
    std::vector<Event> pending_;
    std::map<uint8_t, std::map<uint32_t, std::vector<Event>>> inputs_;
    std::map<uint8_t, uint32_t> have_;
    // Each machine's inputs from the oldest tick a receiver may still lack (this machine's own;
    // on the host every machine's, for relaying): `first` and the ticks after it.
    struct Kept {
        uint32_t first = 0;
        std::deque<std::vector<Event>> ticks;
    };
    std::map<uint8_t, Kept> kept_;
    std::map<uint8_t, uint32_t> leaves_; // machine -> the first tick without its worms
    std::map<uint32_t, std::map<uint8_t, uint64_t>> digests_;
    std::chrono::steady_clock::time_point lastLobby_{};
};

} // namespace net
