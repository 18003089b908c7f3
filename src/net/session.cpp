// The network session over ENet: connections, the lobby, relaying on the host, and the lockstep
// bookkeeping of inputs, digests and machines that leave.
#include "net/session.h"

#include "engine/game.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// ENet's global set-up is counted: several sessions may live in one process (the tests').
std::mutex enetLock;
// Counts the sessions that hold ENet open; read and written only under enetLock.
int enetUsers = 0;

void EnetUp() {
    std::lock_guard<std::mutex> lock(enetLock);
    // The first user starts the library. A failed start takes the count back, so a later session
    // tries the start again instead of assuming it is running.
    if (enetUsers++ == 0 && enet_initialize() != 0) {
        --enetUsers;
        throw SetupError("the network library could not start");
    }
}

// Pairs with one successful EnetUp. The last user shuts the library down, so its ENet host must be
// destroyed before this call.
void EnetDown() {
    std::lock_guard<std::mutex> lock(enetLock);
    if (--enetUsers == 0) enet_deinitialize();
}

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// The session whose host ENet is servicing now: the intercept's bookkeeping lives there.
thread_local Session* servicing = nullptr;

struct Servicing {
    explicit Servicing(Session* s) : before(std::exchange(servicing, s)) {}
    ~Servicing() { servicing = before; }
    Session* before;
};

// Limits of every host of ours: ENet never assembles a packet longer than a legal one, nor
// keeps more waiting for us than a few seconds of play.
void Limit(ENetHost* host) {
    host->maximumPacketSize = MaxPacketBytes;
    host->maximumWaitingData = 64 * MaxPacketBytes;
}

} // namespace

struct Session::Peer {
    ENetPeer* peer = nullptr;
    uint8_t id = 0; // 0 until its Hello was accepted
    Clock::time_point heard = Clock::now();
    Clock::time_point since = Clock::now(); // connected
    Clock::time_point fed = Clock::now();   // a new tick of its input came
    std::vector<SetOffer> sets;             // the level sets its hello named
    // In play: by machine, the last tick it holds with none missing before it, as it says;
    // when inputs last went to it and the acknowledgements they carried.
    std::array<uint32_t, MaxMachines + 1> acked{};
    Clock::time_point lastSent{};
    std::array<uint32_t, MaxMachines + 1> acksSent{};
    double ahead = 0;    // how far we play ahead of it, in ticks, averaged
    uint32_t newest = 0; // the newest tick of its own it has told us of
};

Session::~Session() {
    // Gives queued packets and the disconnect up to 200 ms to go out; does nothing when the
    // session is already closed or never got its socket.
    Close(200);
}

std::unique_ptr<Session> Session::Host(const std::string& address, uint16_t port,
                                       const std::string& name,
                                       const std::vector<LocalPlayer>& players,
                                       const engine::ControlTable& controls, Manifest data) {
    std::unique_ptr<Session> s(new Session());
    EnetUp();
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = port;
    if (!address.empty() && enet_address_set_host_ip(&a, address.c_str()) != 0) {
        EnetDown();
        throw SetupError("not an address to listen on: " + address);
    }
    s->enet_ = enet_host_create(&a, HostPeers, 1, 0, 0);
    if (!s->enet_) {
        EnetDown();
        throw SetupError("cannot listen on port " + std::to_string(port) +
                         " (is another game using it?)");
    }
    Limit(s->enet_);
    s->enet_->intercept = &Session::Intercept;
    s->halfOpen_.resize(s->enet_->peerCount);
    s->host_side_ = true;
    s->me_ = 1;
    s->name_ = CleanName(name);
    s->controls_ = controls;
    s->data_ = std::move(data);
    s->machines_.push_back({1, s->name_, 0});
    for (int n = 1; n <= MaxSlots; ++n)
        s->slots_[size_t(n)].controls = controls[size_t(n)];
    for (const LocalPlayer& p : players) {
        int n = p.slot;
        for (int k = 1; n == 0 && k <= MaxSlots; ++k)
            if (s->slots_[size_t(k)].owner == 0) n = k;
        if (n < 1 || n > MaxSlots || s->slots_[size_t(n)].owner != 0)
            throw SetupError("no room for player " + p.name);
        Slot& slot = s->slots_[size_t(n)];
        slot.owner = 1;
        slot.computer = p.computer;
        slot.name = CleanName(p.name);
    }
    // A joiner refuses a table whose played slots share a key; say so here, before anyone joins.
    if (const auto shared = SharedKeySlots(s->slots_))
        throw SetupError("players " + std::to_string(shared->first) + " and " +
                         std::to_string(shared->second) +
                         " share a key; change one of them in the key setup");
    s->phase_ = Phase::Lobby;
    return s;
}

std::unique_ptr<Session> Session::Join(const std::string& address, uint16_t port,
                                       const std::string& name,
                                       const std::vector<LocalPlayer>& players, Manifest data,
                                       uint16_t version, std::vector<SetOffer> sets) {
    std::unique_ptr<Session> s(new Session());
    EnetUp();
    s->enet_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!s->enet_) {
        EnetDown();
        throw SetupError("cannot open a network socket");
    }
    Limit(s->enet_);
    s->version_ = version;
    s->sets_ = std::move(sets);
    if (s->sets_.size() > MaxSets) s->sets_.resize(MaxSets);
    s->connectStart_ = Clock::now();
    s->address_ = address;
    s->port_ = port;
    s->Resolve();
    s->name_ = CleanName(name);
    s->players_ = players;
    for (LocalPlayer& p : s->players_)
        p.name = CleanName(p.name);
    s->data_ = std::move(data);
    return s;
}

// A host's name is looked up away from the caller, who may be a window: the system's lookup can
// take many seconds. The thread owns its half of the answer, so a session that ends first does
// not wait for it.
struct Session::Lookup {
    std::mutex lock;
    bool done = false;
    std::optional<uint32_t> host;
};

void Session::Resolve() {
    ENetAddress a{};
    if (enet_address_set_host_ip(&a, address_.c_str()) == 0) {
        hostIp_ = a.host;
        return Connect();
    }
    lookup_ = std::make_shared<Lookup>();
    std::thread([lookup = lookup_, name = address_] {
        ENetAddress found{};
        const bool ok = enet_address_set_host(&found, name.c_str()) == 0;
        std::lock_guard<std::mutex> hold(lookup->lock);
        lookup->done = true;
        if (ok) lookup->host = found.host;
    }).detach();
}

void Session::CheckLookup() {
    if (!lookup_) return;
    std::optional<uint32_t> host;
    {
        std::lock_guard<std::mutex> hold(lookup_->lock);
        if (!lookup_->done) return;
        host = lookup_->host;
    }
    lookup_.reset();
    if (!host) return End("unknown host: " + address_);
    hostIp_ = *host;
    try {
        Connect();
    } catch (const SetupError& e) {
        End(e.what());
    }
}

void Session::Connect() {
    ENetAddress a{};
    a.host = hostIp_;
    a.port = port_;
    ENetPeer* peer = enet_host_connect(enet_, &a, 1, ConnectData(version_));
    if (!peer) throw SetupError("cannot connect to " + address_);
    enet_peer_timeout(peer, 0, DeadMs, DeadMs);
    peers_.clear();
    peers_.push_back(std::make_unique<Peer>());
    peers_.back()->peer = peer;
    peers_.back()->id = 1;
}

// Falls back to "machine 3" for an empty name or an id no longer listed, so Drop must ask before
// it removes the machine from the lobby.
std::string Session::MachineName(uint8_t id) const {
    for (const Machine& m : machines_)
        if (m.id == id) return m.name.empty() ? "machine " + std::to_string(id) : m.name;
    return "machine " + std::to_string(id);
}

std::string Session::Who(uint8_t id) const {
    std::string names;
    for (int n = 1; n <= MaxSlots; ++n) {
        const Slot& s = slots_[size_t(n)];
        if (s.owner != id || s.name.empty()) continue;
        names += (names.empty() ? "" : " and ") + s.name;
    }
    return names.empty() ? MachineName(id) : names;
}

std::vector<std::string> Session::TakeNotices() {
    // Empties the list as it hands it over, so each notice is delivered once.
    return std::exchange(notices_, {});
}

// Null means the connection is not part of the session, such as a refused machine still waiting
// for its disconnect; callers ignore its events.
Session::Peer* Session::PeerOf(ENetPeer* p) {
    for (auto& peer : peers_)
        if (peer->peer == p) return peer.get();
    return nullptr;
}

// ---- Sending ------------------------------------------------------------------------------------

void Session::Send(ENetPeer* peer, const Packet& p) {
    const std::string bytes = Encode(p);
    // Inputs go again until acknowledged, so a lost one need not hold the others up as ENet's
    // resending would; everything else is sent once and must arrive.
    const enet_uint32 flags =
        std::holds_alternative<Input>(p)
            ? ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT
            : ENET_PACKET_FLAG_RELIABLE;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

// Skips connections whose Hello has not been accepted. `except` is the machine a relayed packet
// came from, which already has its own copy.
void Session::Broadcast(const Packet& p, const Peer* except) {
    for (auto& peer : peers_)
        if (peer->id != 0 && peer.get() != except) Send(peer->peer, p);
    // Sends now instead of at the next Service call, which would add to every input's delay.
    enet_host_flush(enet_);
}

// Builds a packet for each joiner rather than using Broadcast, because `you` differs for each
// receiver.
void Session::SendLobby() {
    for (auto& peer : peers_) {
        if (peer->id == 0) continue;
        Lobby l;
        l.you = peer->id;
        l.machines = machines_;
        l.table = slots_;
        l.settings = settings_;
        Send(peer->peer, l);
    }
    enet_host_flush(enet_);
    lastLobby_ = Clock::now();
}

// ---- Receiving ----------------------------------------------------------------------------------

void Session::Service(int ms) {
    if (!enet_) return;
    CheckLookup();
    const Servicing guard(this);
    ENetEvent ev;
    int wait = std::max(ms, 0);
    for (int n = 0;
         n < MaxEventsPerService && enet_ && enet_host_service(enet_, &ev, enet_uint32(wait)) > 0;
         ++n) {
        wait = 0;
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            Connected(ev.peer, ev.data);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            Disconnected(ev.peer, ev.data);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const std::string bytes(reinterpret_cast<const char*>(ev.packet->data),
                                    ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            Handle(ev.peer, bytes);
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    if (host_side_) {
        SweepHalfOpen();
        for (size_t index : std::exchange(oversized_, {}))
            if (Peer* p = PeerOf(&enet_->peers[index]))
                Drop(*p, LeaveReason::BadPacket,
                     "a packet longer than " + std::to_string(MaxPacketBytes) + " bytes");
    }
    CheckTimers();
    if (phase_ == Phase::Playing) {
        // A machine that waits sends no inputs: what the others lack, and what it has of
        // theirs, go again now and then.
        bool sent = false;
        for (auto& peer : peers_)
            if (peer->id != 0 && MsSince(peer->lastSent) >= ResendMs) {
                SendInputs(*peer);
                sent = true;
            }
        if (sent && enet_) enet_host_flush(enet_);
    }
    if (host_side_ && phase_ == Phase::Lobby && MsSince(lastLobby_) >= 1000) {
        for (Machine& m : machines_)
            for (auto& peer : peers_)
                if (peer->id == m.id)
                    m.rtt = uint16_t(std::min<enet_uint32>(peer->peer->lastRoundTripTime, 65535));
        SendLobby();
    }
}

void Session::Connected(ENetPeer* peer, uint32_t data) {
    enet_peer_timeout(peer, 0, DeadMs, DeadMs);
    // ENet would otherwise drop unreliable packets of its own accord when round trips vary:
    // our inputs are few and small, and every one lost costs a resend.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    if (!host_side_) {
        // The host answered: introduce ourselves.
        Hello h;
        h.version = version_;
        h.name = name_;
        for (const LocalPlayer& p : players_)
            h.players.push_back({p.name, uint8_t(p.computer ? 1 : 0), p.slot});
        h.data = data_;
        h.sets = sets_;
        Send(peer, h);
        enet_host_flush(enet_);
        return;
    }
    // The first version sent no connect data; anything else without our magic is a stranger.
    const uint16_t version = data == 0 ? 1 : uint16_t(data);
    if (data != 0 && data >> 16 != Magic) return Dismiss(peer, ByeData(Bye::BadPacket));
    if (version != ProtocolVersion)
        return Refuse(peer, {RefuseReason::Version, ProtocolVersion, {}}, "a machine", version);
    if (phase_ != Phase::Lobby) return Refuse(peer, {RefuseReason::Started, 0, {}}, "a machine");
    // Connections that have not said hello never take a seat; the oldest makes way.
    std::vector<Peer*> pending;
    for (auto& p : peers_)
        if (p->id == 0) pending.push_back(p.get());
    if (pending.size() >= MaxPending) {
        Peer* oldest = *std::min_element(pending.begin(), pending.end(),
                                         [](Peer* a, Peer* b) { return a->since < b->since; });
        Drop(*oldest, LeaveReason::BadPacket, "");
    }
    peers_.push_back(std::make_unique<Peer>());
    peers_.back()->peer = peer;
}

void Session::Dismiss(ENetPeer* peer, uint32_t data) {
    // A peer that never acknowledges the goodbye does not keep its place for long.
    enet_peer_timeout(peer, 0, 1000, 2000);
    enet_peer_disconnect(peer, data);
    enet_host_flush(enet_);
}

void Session::Refuse(ENetPeer* peer, net::Refuse r, const std::string& who, uint16_t theirs) {
    Notice("Refused " + who + ": " + RefusalText(r, theirs));
    Send(peer, r);
    enet_peer_timeout(peer, 0, 1000, 2000);
    enet_peer_disconnect_later(peer, ByeData(r));
    enet_host_flush(enet_);
}

void Session::Disconnected(ENetPeer* peer, uint32_t data) {
    Peer* p = PeerOf(peer);
    if (!p) return; // a refused machine
    if (!host_side_) {
        if (phase_ == Phase::Connecting) {
            if (data != 0) return End(ByeText(data, version_));
            // The host may not be listening yet: ask again until ConnectMs have passed.
            try {
                Connect();
            } catch (const SetupError& e) {
                End(e.what());
            }
            return;
        }
        lost_ = ByeText(data, version_);
        if (phase_ == Phase::Lobby) End(lost_);
        // In play the ticks already in hand are played; TryAdvance ends when it needs more.
        p->peer = nullptr;
        peers_.clear();
        return;
    }
    // ENet's timeout carries no data; a machine that leaves says so.
    Drop(*p, data == 0 ? LeaveReason::Died : LeaveReason::Left, "");
}

void Session::DropMachine(uint8_t id) {
    if (!host_side_ || id <= 1) return;
    for (auto& p : peers_)
        if (p->id == id) return Drop(*p, LeaveReason::Dropped, "");
}

void Session::Drop(Peer& p, LeaveReason reason, const std::string& why) {
    const uint8_t id = p.id;
    ENetPeer* peer = p.peer;
    std::erase_if(peers_, [&](const auto& q) { return q.get() == &p; });
    if (peer && peer->state == ENET_PEER_STATE_CONNECTED) {
        // A connection without hello is closed for that, unless it sent garbage.
        const Bye bye = id == 0 && why.empty()               ? Bye::NoHello
                        : reason == LeaveReason::Silent      ? Bye::Silent
                        : reason == LeaveReason::TooFarAhead ? Bye::TooFarAhead
                        : reason == LeaveReason::Dropped     ? Bye::Dropped
                                                             : Bye::BadPacket;
        Dismiss(peer, ByeData(bye));
    }
    if (id == 0) return;
    const std::string text = LeaveText(Who(id), reason) + (why.empty() ? "" : " (" + why + ")");
    if (phase_ == Phase::Lobby) {
        std::erase_if(machines_, [&](const Machine& m) { return m.id == id; });
        for (Slot& s : slots_)
            if (s.owner == id) s = Slot{0, 0, "", s.controls};
        Notice(text + ".");
        SendLobby();
        return;
    }
    if (phase_ != Phase::Playing || leaves_.count(id)) return;
    // Nobody can have played past its input up to have_[id], which the host holds and goes on
    // sending to the others until they have it: its worms leave from the next tick on, on
    // every machine.
    leaves_[id] = have_[id] + 1;
    Broadcast(Leave{id, have_[id] + 1, reason});
    Notice(text + ": its worms leave the field.");
}

void Session::Handle(ENetPeer* peer, std::string_view bytes) {
    Peer* p = PeerOf(peer);
    if (!p) return;
    p->heard = Clock::now();
    if (host_side_ && p->id == 0) {
        // Whatever else another version's hello holds, its first bytes say which it is.
        const auto version = HelloVersion(bytes);
        if (version && *version != ProtocolVersion) {
            std::erase_if(peers_, [&](const auto& q) { return q.get() == p; });
            return Refuse(peer, {RefuseReason::Version, ProtocolVersion, {}}, "a machine",
                          *version);
        }
    }
    std::string fault;
    const std::optional<Packet> packet = Decode(bytes, fault);
    if (!packet) {
        if (host_side_) return Drop(*p, LeaveReason::BadPacket, fault);
        return End("The host sent a malformed packet (" + fault + ").");
    }
    if (host_side_)
        HostHandle(*p, *packet);
    else
        JoinHandle(*packet);
}

void Session::HostHandle(Peer& from, const Packet& packet) {
    if (from.id == 0) {
        const Hello* h = std::get_if<Hello>(&packet);
        if (!h) return Drop(from, LeaveReason::BadPacket, "it did not say hello");
        ENetPeer* peer = from.peer;
        const std::string who = h->name.empty() ? "a machine" : h->name;
        auto refuse = [&](net::Refuse r) {
            std::erase_if(peers_, [&](const auto& q) { return q.get() == &from; });
            Refuse(peer, r, who);
        };
        if (phase_ != Phase::Lobby) return refuse({RefuseReason::Started, 0, {}});
        if (machines_.size() >= size_t(MaxMachines)) return refuse({RefuseReason::Full, 0, {}});
        if (auto refusal = SetRefusal(h->sets)) return refuse(*refusal);
        // A level set brings its own levels: then only the tiles are the game's own.
        auto compared = [&](const Manifest& m) {
            if (settings_.setFile.empty()) return m;
            Manifest tiles;
            std::copy_if(m.begin(), m.end(), std::back_inserter(tiles),
                         [](const DataHash& d) { return d.level == 0; });
            return tiles;
        };
        if (auto level = FirstDifference(compared(data_), compared(h->data)))
            return refuse({RefuseReason::DataDiffers, *level, {}});
        SlotTable slots = slots_;
        uint8_t id = 2;
        while (std::any_of(machines_.begin(), machines_.end(),
                           [&](const Machine& m) { return m.id == id; }))
            ++id;
        int free = 0;
        for (int n = 1; n <= MaxSlots; ++n)
            free += slots[size_t(n)].owner == 0;
        if (int(h->players.size()) > free)
            return refuse({RefuseReason::TooManyPlayers, uint16_t(free), {}});
        for (const PlayerOffer& o : h->players) {
            int n = o.slot;
            for (int k = 1; n == 0 && k <= MaxSlots; ++k)
                if (slots[size_t(k)].owner == 0) n = k;
            if (slots[size_t(n)].owner != 0) return refuse({RefuseReason::TooManyPlayers, 0, {}});
            slots[size_t(n)] = Slot{id, o.computer, o.name, controls_[size_t(n)]};
        }
        // Every machine would refuse the lobby of players sharing a key.
        if (const auto shared = SharedKeySlots(slots))
            return refuse(
                {RefuseReason::SharedKeys, uint16_t(shared->first << 8 | shared->second), {}});
        slots_ = slots;
        from.id = id;
        from.sets = h->sets;
        machines_.push_back({id, h->name, 0});
        have_[id] = 0;
        Notice((h->name.empty() ? "machine " + std::to_string(id) : h->name) + " joined.");
        SendLobby();
        return;
    }
    if (const Input* in = std::get_if<Input>(&packet)) {
        if (phase_ != Phase::Playing) return; // late input of a game that ended here
        const std::string fault = CheckInput(*in, {from.id, have_[from.id] + 1, &slots_});
        if (!fault.empty()) return Drop(from, LeaveReason::BadPacket, fault);
        if (!in->ticks.empty() &&
            uint64_t(in->tick) + in->ticks.size() - 1 > uint64_t(tick_) + InputWindow(start_.delay))
            return Drop(from, LeaveReason::TooFarAhead, "");
        TakeAcks(from, *in);
        if (Store(*in)) {
            from.fed = Clock::now();
            for (auto& peer : peers_)
                if (peer->id != 0 && peer.get() != &from) SendInputs(*peer, from.id);
            enet_host_flush(enet_);
        }
        Trim();
        return;
    }
    if (const Digest* d = std::get_if<Digest>(&packet)) {
        if (phase_ != Phase::Playing) return;
        if (d->from != from.id || d->tick % DigestEvery != 0 || d->tick + 256 < tick_ ||
            d->tick > tick_ + 2 * MaxDelay + 64)
            return Drop(from, LeaveReason::BadPacket, "a digest out of turn");
        digests_[d->tick][d->from] = d->digest;
        Broadcast(*d, &from);
        CheckDigests(d->tick);
        return;
    }
    Drop(from, LeaveReason::BadPacket, "a packet out of turn");
}

void Session::JoinHandle(const Packet& packet) {
    auto listed = [&](uint8_t id) {
        return std::any_of(machines_.begin(), machines_.end(),
                           [&](const Machine& m) { return m.id == id; });
    };
    auto active = [&](uint8_t id) { return id != me_ && !leaves_.count(id) && listed(id); };
    if (const net::Refuse* r = std::get_if<net::Refuse>(&packet))
        return End(RefusalText(*r, version_));
    if (const Lobby* l = std::get_if<Lobby>(&packet)) {
        if (phase_ == Phase::Playing) return; // the host's last word before the start
        if (phase_ != Phase::Connecting && phase_ != Phase::Lobby) return;
        const bool listed = std::any_of(l->machines.begin(), l->machines.end(),
                                        [&](const Machine& m) { return m.id == l->you; });
        const std::string fault = CheckSlots(l->table, l->machines);
        if (l->you < 2 || !listed || !fault.empty())
            return End("The host sent a malformed lobby (" + (fault.empty() ? "" : fault) + ").");
        if (phase_ == Phase::Connecting) Notice("Joined the game.");
        me_ = l->you;
        machines_ = l->machines;
        slots_ = l->table;
        settings_ = l->settings;
        phase_ = Phase::Lobby;
        return;
    }
    if (const Start* s = std::get_if<Start>(&packet)) {
        if (phase_ != Phase::Lobby) return End("The host started a game out of turn.");
        const std::string fault = CheckSlots(s->table, machines_);
        if (!fault.empty()) return End("The host sent malformed settings (" + fault + ").");
        start_ = *s;
        slots_ = s->table;
        for (const Machine& m : machines_)
            have_[m.id] = s->delay;
        sent_ = s->delay;
        for (auto& peer : peers_)
            peer->acked.fill(s->delay);
        phase_ = Phase::Playing;
        return;
    }
    if (phase_ != Phase::Playing) return;
    if (const Input* in = std::get_if<Input>(&packet)) {
        // Only the host's own may carry no ticks; a machine that left has none from its leave.
        const uint64_t last = uint64_t(in->tick) + in->ticks.size() - 1;
        const auto leave = leaves_.find(in->from);
        if (!in->ticks.empty() && (!listed(in->from) || in->from == me_ ||
                                   (leave != leaves_.end() && last >= leave->second)))
            return End("The host sent input of a machine not in the game.");
        const std::string fault = CheckInput(*in, {in->from, have_[in->from] + 1, &slots_});
        if (!fault.empty()) return End("The host sent a malformed input (" + fault + ").");
        // The host relays what it checked against its own tick, which may be ahead of ours.
        if (!in->ticks.empty() && last > uint64_t(tick_) + 2 * InputWindow(start_.delay))
            return End("The host sent input too far ahead.");
        if (!peers_.empty()) TakeAcks(*peers_[0], *in);
        Store(*in);
        Trim();
        return;
    }
    if (const Digest* d = std::get_if<Digest>(&packet)) {
        if (!active(d->from) || d->tick % DigestEvery != 0 || d->tick + 256 < tick_ ||
            d->tick > tick_ + 2 * MaxDelay + 64)
            return End("The host sent a digest out of turn.");
        digests_[d->tick][d->from] = d->digest;
        CheckDigests(d->tick);
        return;
    }
    if (const Leave* l = std::get_if<Leave>(&packet)) {
        // The machine's last inputs may still be on their way: they come before its leave.
        if (!active(l->machine) || l->machine == 1 || l->tick <= have_[l->machine] ||
            l->tick > tick_ + 2 * InputWindow(start_.delay))
            return End("The host sent a malformed leave.");
        leaves_[l->machine] = l->tick;
        Notice(LeaveText(Who(l->machine), l->reason) + ": its worms leave the field.");
        return;
    }
    End("The host sent a packet only a joiner sends.");
}

void Session::CheckTimers() {
    if (phase_ == Phase::Connecting && !host_side_ && MsSince(connectStart_) >= ConnectMs)
        return End("No host answered at " + address_ + ":" + std::to_string(port_));
    if (host_side_)
        for (size_t i = 0; i < peers_.size(); ++i)
            if (peers_[i]->id == 0 && MsSince(peers_[i]->since) >= HelloMs) {
                Drop(*peers_[i], LeaveReason::BadPacket, "");
                --i;
            }
    if (phase_ != Phase::Playing) return;
    const uint32_t t = tick_ + 1;
    if (host_side_) {
        // Only a machine the game waits for can stall it; the others wait with us.
        for (size_t i = 0; i < peers_.size(); ++i) {
            Peer& p = *peers_[i];
            // Inputs that bring nothing new do not count: the game still waits.
            if (p.id != 0 && !leaves_.count(p.id) && have_[p.id] < t &&
                MsSince(p.fed) >= SilenceMs) {
                Drop(p, LeaveReason::Silent, "");
                return;
            }
        }
    } else if (!peers_.empty() && MsSince(peers_[0]->heard) >= 3 * SilenceMs) {
        // The host drops a silent joiner within SilenceMs; longer means the host itself stalls.
        End("The host has been silent for 30 seconds.");
    }
}

// ---- Strangers ----------------------------------------------------------------------------------

namespace {

uint32_t Be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t Be32(const uint8_t* p) {
    return Be16(p) << 16 | Be16(p + 2);
}

// Whether an ENet datagram begins a packet longer than any of ours. Walks its commands as ENet
// does; one it cannot read ends the walk (ENet stops there too).
bool OversizedFragment(const uint8_t* d, size_t n) {
    const uint16_t header = uint16_t(Be16(d));
    if (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false; // ENet drops those
    // Each command's fixed size and where its payload's length sits (0: no payload).
    static const struct {
        size_t size, length;
    } commands[ENET_PROTOCOL_COMMAND_COUNT] = {
        {0, 0},
        {sizeof(ENetProtocolAcknowledge), 0},
        {sizeof(ENetProtocolConnect), 0},
        {sizeof(ENetProtocolVerifyConnect), 0},
        {sizeof(ENetProtocolDisconnect), 0},
        {sizeof(ENetProtocolPing), 0},
        {sizeof(ENetProtocolSendReliable), offsetof(ENetProtocolSendReliable, dataLength)},
        {sizeof(ENetProtocolSendUnreliable), offsetof(ENetProtocolSendUnreliable, dataLength)},
        {sizeof(ENetProtocolSendFragment), offsetof(ENetProtocolSendFragment, dataLength)},
        {sizeof(ENetProtocolSendUnsequenced), offsetof(ENetProtocolSendUnsequenced, dataLength)},
        {sizeof(ENetProtocolBandwidthLimit), 0},
        {sizeof(ENetProtocolThrottleConfigure), 0},
        {sizeof(ENetProtocolSendFragment), offsetof(ENetProtocolSendFragment, dataLength)},
    };
    size_t at = header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2;
    while (at + sizeof(ENetProtocolCommandHeader) <= n) {
        const uint8_t command = d[at] & ENET_PROTOCOL_COMMAND_MASK;
        if (command == 0 || command >= ENET_PROTOCOL_COMMAND_COUNT) return false;
        const auto& c = commands[command];
        if (at + c.size > n) return false;
        if ((command == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
             command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT) &&
            Be32(d + at + offsetof(ENetProtocolSendFragment, totalLength)) > MaxPacketBytes)
            return true;
        at += c.size + (c.length ? Be16(d + at + c.length) : 0);
    }
    return false;
}

} // namespace

int ENET_CALLBACK Session::Intercept(ENetHost* host, ENetEvent*) {
    const uint8_t* d = host->receivedData;
    const size_t n = host->receivedDataLength;
    if (n < 2) return 0; // ENet drops it
    const uint16_t header = uint16_t(d[0] << 8 | d[1]);
    const uint16_t peerID =
        header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerID != ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        // ENet refuses to assemble a packet beyond our limit but keeps the peer, whose
        // reliable channel then stalls: such a peer is dropped instead.
        if (!servicing || servicing->enet_ != host || peerID >= host->peerCount ||
            !OversizedFragment(d, n))
            return 0;
        const ENetPeer& q = host->peers[peerID];
        if (q.address.host == host->receivedAddress.host &&
            q.address.port == host->receivedAddress.port)
            servicing->oversized_.push_back(peerID);
        return 1;
    }
    // A datagram for no peer can only open a connection; ENet ignores anything else in it.
    const size_t at = header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2;
    if (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED || n < at + sizeof(ENetProtocolConnect) ||
        (d[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return 1;
    return servicing && servicing->enet_ == host &&
                   servicing->AdmitConnect(host->receivedAddress.host)
               ? 0
               : 1;
}

bool Session::AdmitConnect(uint32_t fromHost) {
    SweepHalfOpen();
    size_t fromThere = 0;
    bool free = false;
    ENetPeer* oldest = nullptr;
    for (size_t i = 0; i < enet_->peerCount; ++i) {
        ENetPeer& q = enet_->peers[i];
        if (q.state == ENET_PEER_STATE_DISCONNECTED) free = true;
        if (q.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) continue;
        fromThere += q.address.host == fromHost;
        if (!oldest || halfOpen_[i].since < halfOpen_[size_t(oldest - enet_->peers)].since)
            oldest = &q;
    }
    if (fromThere >= MaxHalfOpenPerAddress) return false;
    if (!free && oldest) enet_peer_reset(oldest);
    return true;
}

void Session::SweepHalfOpen() {
    for (size_t i = 0; i < enet_->peerCount && i < halfOpen_.size(); ++i) {
        ENetPeer& q = enet_->peers[i];
        if (q.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            halfOpen_[i] = {};
            continue;
        }
        if (halfOpen_[i].connectID != q.connectID || halfOpen_[i].since == Clock::time_point{})
            halfOpen_[i] = {q.connectID, Clock::now()};
        else if (MsSince(halfOpen_[i].since) >= HalfOpenMs)
            enet_peer_reset(&q);
    }
}

// The first message stands: after a refusal, the disconnect that follows cannot replace the reason
// shown.
void Session::End(const std::string& message) {
    if (phase_ == Phase::Ended) return;
    phase_ = Phase::Ended;
    end_ = message;
}

// ---- The game -----------------------------------------------------------------------------------

std::optional<net::Refuse> Session::SetRefusal(const std::vector<SetOffer>& sets) const {
    if (settings_.setFile.empty()) return std::nullopt;
    const auto it = std::find_if(sets.begin(), sets.end(),
                                 [&](const SetOffer& o) { return o.file == settings_.setFile; });
    if (it == sets.end()) return net::Refuse{RefuseReason::NoSet, 0, settings_.setTitle};
    if (it->hash != settings_.setHash)
        return net::Refuse{RefuseReason::SetDiffers, 0, settings_.setTitle};
    return std::nullopt;
}

void Session::SetSettings(const GameSettings& s) {
    if (!host_side_ || phase_ != Phase::Lobby || s == settings_) return;
    const bool otherSet = s.setFile != settings_.setFile || s.setHash != settings_.setHash;
    settings_ = s;
    // A machine without the set now chosen cannot play it: it goes, told why.
    for (size_t i = 0; otherSet && i < peers_.size(); ++i) {
        Peer& p = *peers_[i];
        const auto refusal = p.id ? SetRefusal(p.sets) : std::nullopt;
        if (!refusal) continue;
        const uint8_t id = p.id;
        const std::string who = Who(id);
        ENetPeer* peer = p.peer;
        peers_.erase(peers_.begin() + long(i--));
        std::erase_if(machines_, [&](const Machine& m) { return m.id == id; });
        for (Slot& slot : slots_)
            if (slot.owner == id) slot = Slot{0, 0, "", slot.controls};
        Refuse(peer, *refusal, who);
    }
    SendLobby();
}

void Session::StartGame(const GameSettings& settings, int fixedDelay, bool lockstep) {
    if (!host_side_ || phase_ != Phase::Lobby) return;
    SetSettings(settings);
    // An input sent at tick t must be in everywhere before tick t + D is due: the worst trip
    // between two joiners goes through the host, about one whole round trip.
    uint32_t worst = 0;
    for (auto& peer : peers_)
        if (peer->id != 0) worst = std::max<uint32_t>(worst, peer->peer->lastRoundTripTime);
    const uint32_t interval =
        uint32_t(engine::StepInterval[std::clamp<size_t>(settings.difficulty, 1, 5)]);
    uint32_t delay = lockstep
                         ? std::clamp<uint32_t>(1 + (worst + interval - 1) / interval, 1, MaxDelay)
                         : std::min<uint32_t>(2, worst / (2 * interval));
    if (fixedDelay >= 0) delay = std::min<uint32_t>(uint32_t(fixedDelay), MaxDelay);
    settings_ = settings;
    start_ = Start{settings, uint8_t(delay), slots_};
    for (const Machine& m : machines_)
        have_[m.id] = delay;
    sent_ = delay;
    for (auto& peer : peers_) {
        peer->acked.fill(delay);
        peer->fed = Clock::now();
    }
    Broadcast(start_);
    phase_ = Phase::Playing;
}

bool Session::Store(const Input& in) {
    uint32_t& have = have_[in.from];
    // The checks let no tick be missing before the first one; those we have stay as they came.
    bool any = false;
    for (size_t i = 0; i < in.ticks.size(); ++i) {
        const uint32_t t = in.tick + uint32_t(i);
        if (t <= have) continue;
        inputs_[in.from][t] = in.ticks[i];
        // The host passes every machine's inputs on; a joiner only its own.
        if (host_side_ || in.from == me_) {
            Kept& k = kept_[in.from];
            if (k.ticks.empty()) k.first = t;
            k.ticks.push_back(in.ticks[i]);
        }
        have = t;
        any = true;
    }
    return any;
}

void Session::TakeAcks(Peer& from, const Input& in) {
    for (int m = 1; m <= MaxMachines; ++m) {
        const auto have = have_.find(uint8_t(m));
        // Nobody holds more than was sent.
        const uint32_t most = have == have_.end() ? 0 : have->second;
        from.acked[size_t(m)] = std::max(from.acked[size_t(m)], std::min(in.acks[size_t(m)], most));
    }
    // How deep each of us plays into ticks whose inputs have not come, as this input tells it
    // (our newest tick against its, its against the newest of ours it holds): the difference
    // is twice how far we are ahead, whatever the time the input took on its way. Inputs lost
    // only make it hold less of ours, so they never make us think we are ahead. An input
    // overtaken by a newer one tells nothing new.
    if (in.sent < from.newest || in.acks[me_] > sent_ ||
        in.sent > sent_ + 2 * InputWindow(start_.delay))
        return;
    from.newest = in.sent;
    const double ours = double(sent_) - double(in.sent);
    const double theirs = double(in.sent) - double(in.acks[me_]);
    const double sample =
        std::clamp((ours - theirs) / 2, -double(MaxPredicted), double(MaxPredicted));
    from.ahead += (sample - from.ahead) / 8;
}

void Session::Trim() {
    for (auto& [id, k] : kept_) {
        // The oldest tick of `id` a receiver still lacks: every one on the host, a joiner's
        // own on its host.
        uint64_t needed = uint64_t(k.first) + k.ticks.size();
        Peer* slowest = nullptr;
        for (auto& peer : peers_) {
            if (peer->id == 0 || peer->id == id) continue;
            if (peer->acked[id] + 1 < needed) {
                needed = peer->acked[id] + 1;
                slowest = peer.get();
            }
        }
        while (!k.ticks.empty() && k.first < needed) {
            k.ticks.pop_front();
            ++k.first;
        }
        if (k.ticks.size() <= KeptTicks(start_.delay)) continue;
        const std::string why =
            "it acknowledged no input for " + std::to_string(k.ticks.size()) + " ticks";
        if (!host_side_)
            return End("The host acknowledged no input of this machine for " +
                       std::to_string(k.ticks.size()) + " ticks.");
        if (slowest) return Drop(*slowest, LeaveReason::BadPacket, why);
    }
}

void Session::SendInputs(Peer& to, uint8_t only) {
    if (!to.peer) return;
    std::array<uint32_t, MaxMachines + 1> acks{};
    for (const auto& [id, have] : have_)
        if (id >= 1 && id <= MaxMachines) acks[id] = have;
    bool any = false;
    for (const auto& [id, k] : kept_) {
        if (id == to.id || (only && id != only)) continue;
        const uint64_t end = uint64_t(k.first) + k.ticks.size();
        const uint64_t from = std::max<uint64_t>(uint64_t(to.acked[id]) + 1, k.first);
        if (from >= end) continue;
        Input in{id, uint32_t(from), {}, sent_, acks};
        for (uint64_t t = from; t < end && in.ticks.size() < MaxTicksPerInput; ++t)
            in.ticks.push_back(k.ticks[size_t(t - k.first)]);
        Send(to.peer, in);
        any = true;
    }
    // Nothing it lacks: it still hears what we have of its inputs, and how far we are.
    if (!any && !only && acks != to.acksSent) Send(to.peer, Input{me_, 0, {}, sent_, acks});
    if (!only || any) {
        to.lastSent = Clock::now();
        to.acksSent = acks;
    }
}

void Session::SendNext() {
    Input in{me_, sent_ + 1, std::vector<std::vector<Event>>(1), 0, {}};
    const size_t n = std::min(pending_.size(), MaxEventsPerTick);
    in.ticks[0].assign(pending_.begin(), pending_.begin() + long(n));
    pending_.erase(pending_.begin(), pending_.begin() + long(n));
    Store(in);
    sent_ = in.tick;
}

void Session::SendUpTo(uint32_t tick) {
    if (phase_ != Phase::Playing) return;
    // Never further than the others accept from us.
    const uint32_t last = std::min(tick + start_.delay, tick_ + InputWindow(start_.delay));
    if (sent_ >= last) return;
    while (sent_ < last)
        SendNext();
    for (auto& peer : peers_)
        if (peer->id != 0) SendInputs(*peer);
    enet_host_flush(enet_);
    Trim();
}

TickInput Session::Known(uint32_t tick) const {
    TickInput out{tick, {}, {}, {}};
    for (const auto& [id, at] : leaves_)
        if (at == tick) out.leaving.push_back(id);
    for (const auto& [id, byTick] : inputs_) {
        const auto it = byTick.find(tick);
        if (it == byTick.end()) continue;
        out.events.insert(out.events.end(), it->second.begin(), it->second.end());
        out.senders.insert(out.senders.end(), it->second.size(), id);
    }
    return out;
}

bool Session::TryAdvance(TickInput& out) {
    if (phase_ != Phase::Playing) return false;
    if (waitingSince_ == Clock::time_point{}) waitingSince_ = Clock::now();
    const uint32_t t = tick_ + 1;
    if (sent_ < t + start_.delay) SendUpTo(t);
    for (const Machine& m : machines_) {
        const auto leave = leaves_.find(m.id);
        if (leave != leaves_.end() && leave->second <= t) continue;
        if (have_[m.id] < t) {
            if (!host_side_ && peers_.empty())
                End(lost_.empty() ? "The host left the game." : lost_);
            return false;
        }
    }
    out = TickInput{t, {}, {}, {}};
    for (const auto& [id, tick] : leaves_)
        if (tick == t) out.leaving.push_back(id);
    for (auto& [id, byTick] : inputs_) {
        const auto it = byTick.find(t);
        if (it == byTick.end()) continue;
        out.events.insert(out.events.end(), it->second.begin(), it->second.end());
        out.senders.insert(out.senders.end(), it->second.size(), id);
        byTick.erase(it);
    }
    tick_ = t;
    waitingSince_ = {};
    return true;
}

uint8_t Session::AwaitedMachine() const {
    if (phase_ != Phase::Playing) return 0;
    for (const Machine& m : machines_) {
        const auto leave = leaves_.find(m.id);
        if (leave != leaves_.end() && leave->second <= tick_ + 1) continue;
        const auto have = have_.find(m.id);
        if (have == have_.end() || have->second < tick_ + 1) return m.id;
    }
    return 0;
}

double Session::Ahead() const {
    if (phase_ != Phase::Playing) return 0;
    double most = 0;
    bool any = false;
    for (const auto& peer : peers_)
        if (peer->id != 0 && !leaves_.count(peer->id)) {
            most = any ? std::max(most, peer->ahead) : peer->ahead;
            any = true;
        }
    return most;
}

std::string Session::Awaited() const {
    const uint8_t id = AwaitedMachine();
    return id ? Who(id) : "";
}

int Session::WaitingMs() const {
    if (phase_ != Phase::Playing || waitingSince_ == Clock::time_point{}) return 0;
    return int(std::min<long long>(MsSince(waitingSince_), 1 << 30));
}

// Records our digest, sends it on and compares it with those that came earlier from machines ahead
// of us.
void Session::NoteDigest(uint32_t tick, uint64_t digest) {
    if (phase_ != Phase::Playing) return;
    digests_[tick][me_] = digest;
    const Digest d{me_, tick, digest};
    if (host_side_)
        Broadcast(d);
    else if (!peers_.empty()) {
        Send(peers_[0]->peer, d);
        enet_host_flush(enet_);
    }
    CheckDigests(tick);
    // Older digests can no longer be compared: machines are at most a few ticks apart.
    while (!digests_.empty() && digests_.begin()->first + 256 < tick_)
        digests_.erase(digests_.begin());
}

void Session::CheckDigests(uint32_t tick) {
    const auto& all = digests_[tick];
    const auto mine = all.find(me_);
    // We have not reached this tick yet; NoteDigest runs the comparison again when we do.
    if (mine == all.end()) return;
    for (const auto& [id, digest] : all)
        if (digest != mine->second)
            return End("The game went out of step at tick " + std::to_string(tick) + ": " +
                       MachineName(id) + "'s game differs from this machine's.");
}

bool Session::Unacknowledged() const {
    if (phase_ != Phase::Playing) return false;
    for (const auto& peer : peers_)
        for (const auto& [id, k] : kept_)
            if (peer->id != 0 && peer->id != id && !k.ticks.empty() &&
                peer->acked[id] < k.first + k.ticks.size() - 1)
                return true;
    return false;
}

void Session::Close(int ms) {
    if (!enet_) return;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Inputs are not resent once we are gone, and ENet forgets what it had not handed on when
    // a disconnect comes: the others first get every input of ours they lack (within half the
    // time: the goodbye must go too).
    const auto acked = Clock::now() + std::chrono::milliseconds(ms / 2);
    while (enet_ && Unacknowledged() && Clock::now() < acked)
        Service(2);
    if (!enet_) return;
    const Servicing guard(nullptr); // nobody new comes in now
    bool any = false;
    for (auto& p : peers_)
        if (p->peer) {
            enet_peer_disconnect_later(p->peer, ByeData(Bye::Left));
            any = true;
        }
    // Queued packets go first; the peers' acknowledgements of the disconnect end the wait.
    while (any && Clock::now() < deadline) {
        ENetEvent ev{};
        if (enet_host_service(enet_, &ev, 20) < 0) break;
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT)
            std::erase_if(peers_, [&](const auto& q) { return q->peer == ev.peer; });
        any = !peers_.empty();
    }
    peers_.clear();
    enet_host_destroy(enet_);
    enet_ = nullptr;
    EnetDown();
    if (phase_ != Phase::Ended) End("");
}

} // namespace net
