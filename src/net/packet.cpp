// Packets to bytes and back, and the checks of what a peer sends against the game.
#include "net/packet.h"

#include "engine/levelset.h"

#include <algorithm>

namespace net {
namespace {

// The length of an unsafe character at `at` (0: a safe one): a control character, or in UTF-8
// one of the marks, embeddings, overrides and isolates that turn the text's direction
// (U+061C, U+200E-F, U+202A-E, U+2066-9).
size_t Unsafe(std::string_view s, size_t at) {
    // Reads the byte i places after `at`, or 0 past the end, so the tests below need no length
    // check: a sequence cut off by the end of the text matches none of them. The cast matters
    // because a plain char may be signed, and 0xe2 would then compare as a negative number.
    const auto b = [&](size_t i) { return at + i < s.size() ? uint8_t(s[at + i]) : 0; };
    if (b(0) < 32 || b(0) == 127) return 1;
    // The comparisons are the UTF-8 bytes of the characters named above: U+061C is d8 9c, U+200E
    // is e2 80 8e, U+202A is e2 80 aa and U+2066 is e2 81 a6.
    if (b(0) == 0xd8 && b(1) == 0x9c) return 2;
    if (b(0) == 0xe2 && b(1) == 0x80 &&
        (b(2) == 0x8e || b(2) == 0x8f || (b(2) >= 0xaa && b(2) <= 0xae)))
        return 3;
    if (b(0) == 0xe2 && b(1) == 0x81 && b(2) >= 0xa6 && b(2) <= 0xa9) return 3;
    return 0;
}

// These values are the first byte of every packet. Decode accepts the range from Hello to Leave,
// so a kind added after Leave needs that bound moved as well as a case in DecodeBody.
enum class Kind : uint8_t { Hello = 1, Refuse, Lobby, Start, Input, Digest, Leave };

// The longest input: every tick it may carry full of events, with the sender's ticks.
static_assert(7 + MaxTicksPerInput * (1 + 6 * MaxEventsPerTick) + 4 * (1 + MaxMachines) <=
              MaxPacketBytes);

// Builds a packet by appending, low byte first: U16(0x0102) adds 02 01. It checks no ranges; a
// value too wide for its field loses its high bits.
class Writer {
  public:
    // A count of 256 would go out as 0 with its elements still following, and the reader would
    // take them for the next fields. Hence counts must be within bounds before encoding.
    void U8(uint32_t v) { s_.push_back(char(uint8_t(v))); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void U64(uint64_t v) {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    // One length byte, then the text, cut to `most` bytes. Both limits in use, 32 and 64, fit the
    // length byte.
    void Text(const std::string& t, size_t most = MaxNameBytes) {
        const size_t n = std::min(t.size(), most);
        U8(uint32_t(n));
        s_.append(t, 0, n);
    }
    // Moves the bytes out, so the writer is finished after this call.
    std::string Take() { return std::move(s_); }

  private:
    std::string s_;
};

// Reads fields off the packet; the first fault sticks and every later read yields zeros, so a
// decoder reads straight through and looks at ok() once per loop and at the end.
class Reader {
  public:
    // Only a view is kept: the packet's bytes must outlive the reader.
    explicit Reader(std::string_view b) : b_(b) {}
    bool ok() const { return fault_.empty(); }
    const std::string& fault() const { return fault_; }
    void Fail(const std::string& what) {
        if (fault_.empty()) fault_ = what;
    }
    uint64_t Bytes(size_t n) {
        if (!ok()) return 0;
        // pos_ never exceeds the size, so this subtraction cannot wrap, whereas pos_ + n could for
        // a huge n.
        if (b_.size() - pos_ < n) {
            Fail("the packet is cut short");
            return 0;
        }
        uint64_t v = 0;
        // The first byte is the lowest: 34 12 gives 0x1234. Each byte is widened before the shift,
        // since shifts reach 56 bits for a U64.
        for (size_t i = 0; i < n; ++i)
            v |= uint64_t(uint8_t(b_[pos_ + i])) << (8 * i);
        pos_ += n;
        return v;
    }
    uint8_t U8() { return uint8_t(Bytes(1)); }
    uint16_t U16() { return uint16_t(Bytes(2)); }
    uint32_t U32() { return uint32_t(Bytes(4)); }
    uint64_t U64() { return Bytes(8); }
    // A value from low to high.
    uint32_t Ranged(uint32_t v, uint32_t low, uint32_t high, const char* what) {
        // The value comes back even when it is out of range; only the fault marks it. Callers that
        // use it as a count must therefore test ok() before looping. After an earlier fault v is
        // 0, and a second Fail changes nothing.
        if (v < low || v > high) Fail(std::string(what) + " out of range");
        return v;
    }
    uint8_t Flag(const char* what) { return uint8_t(Ranged(U8(), 0, 1, what)); }
    std::string Text(const char* what, size_t most = MaxNameBytes) {
        const size_t n = U8();
        // The length is judged before any byte is copied. When it is too long, the Fail below
        // leaves this first message in place and the text comes back empty.
        if (n > most) Fail(std::string(what) + " too long");
        if (!ok() || b_.size() - pos_ < n) {
            Fail("the packet is cut short");
            return {};
        }
        std::string t(b_.substr(pos_, n));
        pos_ += n;
        // Names are shown in windows and on the terminal.
        if (!SafeName(t)) Fail(std::string(what) + " holds a control character");
        return t;
    }
    bool AtEnd() const { return pos_ == b_.size(); }

  private:
    std::string_view b_;
    size_t pos_ = 0;
    std::string fault_;
};

// Lobby and Start both carry this block. The order and widths must match ReadSettings exactly, for
// nothing in the bytes names a field.
void WriteSettings(Writer& w, const GameSettings& s) {
    w.U64(s.seed);
    for (uint8_t v : {s.difficulty, s.ilmatch, s.fight, s.sounds, s.trainer})
        w.U8(v);
    w.U16(s.level);
    w.Text(s.setFile, MaxSetBytes);
    w.Text(s.setTitle, MaxSetBytes);
    w.U64(s.setHash);
}

GameSettings ReadSettings(Reader& r) {
    GameSettings s;
    s.seed = r.U64();
    s.difficulty = uint8_t(r.Ranged(r.U8(), 1, 5, "the difficulty"));
    s.ilmatch = r.Flag("ILmatch");
    s.fight = r.Flag("Fight");
    s.sounds = r.Flag("Sounds");
    s.trainer = r.Flag("Trainer");
    s.level = uint16_t(r.Ranged(r.U16(), 1, engine::MaxLevels, "the level"));
    // An empty name passes, as it stands for the game's own levels. Any other must satisfy
    // IsLevelSetFileName, which is asked only if the text itself was read without a fault.
    s.setFile = r.Text("a level set's file", MaxSetBytes);
    // A file of the "levels" folder only: never a path elsewhere.
    if (r.ok() && !s.setFile.empty() && !engine::IsLevelSetFileName(s.setFile))
        r.Fail("a level set's file names no level set");
    s.setTitle = r.Text("a level set's title", MaxSetBytes);
    s.setHash = r.U64();
    return s;
}

// Index 0 of the table is no player slot and is not sent; the receiver's entry 0 stays at its
// defaults.
void WriteSlots(Writer& w, const SlotTable& slots) {
    for (int n = 1; n <= MaxSlots; ++n) {
        const Slot& s = slots[size_t(n)];
        w.U8(s.owner);
        w.U8(s.computer);
        w.Text(s.name);
        for (uint32_t code : s.controls)
            w.U32(code);
    }
}

SlotTable ReadSlots(Reader& r) {
    SlotTable slots{};
    for (int n = 1; n <= MaxSlots; ++n) {
        Slot& s = slots[size_t(n)];
        // Only the range is checked here, with 0 for a slot nobody plays. Whether the owner is a
        // machine of the lobby is for CheckSlots to tell.
        s.owner = uint8_t(r.Ranged(r.U8(), 0, MaxMachines, "a slot's machine"));
        s.computer = r.Flag("a slot's computer flag");
        s.name = r.Text("a player's name");
        // The range holds for slots without an owner too, so a sender must fill in key codes from
        // 1 to 255 even for empty slots: a row of zeros makes the whole packet fail to decode.
        for (uint32_t& code : s.controls)
            code = r.Ranged(r.U32(), 1, 255, "a key code");
    }
    return slots;
}

// The visitor behind Encode: one overload for each packet type, each writing its kind byte and
// then its fields in the order in which DecodeBody reads them. Changing one side means changing
// the other, and the format that ProtocolVersion stands for.
struct Encoder {
    Writer& w;
    void operator()(const Hello& p) {
        w.U8(uint8_t(Kind::Hello));
        // Magic and version follow the kind byte directly because HelloVersion reads just these
        // five bytes, whatever the version. Later fields may change between versions; these may
        // not.
        w.U16(Magic);
        w.U16(p.version);
        w.Text(p.name);
        w.U8(uint32_t(p.players.size()));
        for (const PlayerOffer& o : p.players) {
            w.Text(o.name);
            w.U8(o.computer);
            w.U8(o.slot);
        }
        w.U16(uint32_t(p.data.size()));
        for (const DataHash& d : p.data) {
            w.U16(d.level);
            w.U64(d.hash);
        }
        w.U8(uint32_t(p.sets.size()));
        for (const SetOffer& o : p.sets) {
            w.Text(o.file, MaxSetBytes);
            w.U64(o.hash);
        }
    }
    void operator()(const Refuse& p) {
        w.U8(uint8_t(Kind::Refuse));
        w.U8(uint8_t(p.reason));
        w.U16(p.detail);
        // DecodeBody repeats this condition to know whether a title follows, so the two must stay
        // alike.
        if (p.reason == RefuseReason::NoSet || p.reason == RefuseReason::SetDiffers)
            w.Text(p.title, MaxSetBytes);
    }
    void operator()(const Lobby& p) {
        w.U8(uint8_t(Kind::Lobby));
        w.U8(p.you);
        w.U8(uint32_t(p.machines.size()));
        for (const Machine& m : p.machines) {
            w.U8(m.id);
            w.Text(m.name);
            w.U16(m.rtt);
        }
        WriteSlots(w, p.table);
        WriteSettings(w, p.settings);
    }
    // The table comes last here, while a Lobby has it before the settings.
    void operator()(const Start& p) {
        w.U8(uint8_t(Kind::Start));
        WriteSettings(w, p.settings);
        w.U8(p.delay);
        WriteSlots(w, p.table);
    }
    // At its largest: 7 bytes up to the tick count, 32 ticks of 1 + 16 * 6 = 97 bytes, then 4 for
    // `sent` and 16 for the acks, 3131 in all, under the 4096 of MaxPacketBytes. A field added
    // here must be added to the static_assert above as well.
    void operator()(const Input& p) {
        w.U8(uint8_t(Kind::Input));
        w.U8(p.from);
        w.U32(p.tick);
        w.U8(uint32_t(p.ticks.size()));
        for (const std::vector<Event>& events : p.ticks) {
            w.U8(uint32_t(events.size()));
            for (const Event& e : events) {
                w.U8(uint8_t(e.action));
                w.U8(e.slot);
                w.U32(e.code);
            }
        }
        w.U32(p.sent);
        // All four acks are sent however many machines play, which keeps the tail at a fixed
        // length.
        for (int m = 1; m <= MaxMachines; ++m)
            w.U32(p.acks[size_t(m)]);
    }
    void operator()(const Digest& p) {
        w.U8(uint8_t(Kind::Digest));
        w.U8(p.from);
        w.U32(p.tick);
        w.U64(p.digest);
    }
    void operator()(const Leave& p) {
        w.U8(uint8_t(Kind::Leave));
        w.U8(p.machine);
        w.U32(p.tick);
        w.U8(uint8_t(p.reason));
    }
};

// Rejects 0, which means "nobody" as a slot's owner but is no sender or member.
uint8_t MachineId(Reader& r) {
    return uint8_t(r.Ranged(r.U8(), 1, MaxMachines, "a machine number"));
}

// Reads the fields straight through and may return a half-filled packet. Decode looks at the
// reader's fault afterwards and drops such a packet, so nothing else should use the result
// unchecked.
Packet DecodeBody(Kind kind, Reader& r) {
    switch (kind) {
    case Kind::Hello: {
        Hello p;
        // A wrong magic leaves the version reading as 0; the ok() test below then keeps this fault
        // from being taken for a version mismatch.
        if (r.U16() != Magic) r.Fail("no hello of this game");
        p.version = r.U16();
        if (r.ok() && p.version != ProtocolVersion) {
            // Another version's hello may continue in any form.
            r.Fail("network version " + std::to_string(p.version));
            return p;
        }
        p.name = r.Text("the machine's name");
        const size_t players = r.Ranged(r.U8(), 0, MaxSlots, "the number of players");
        // A count beyond its bound has already set a fault, so the loop is not entered. A packet
        // that ends early stops it after the entry that ran out, so a large count in a short
        // packet allocates little.
        for (size_t i = 0; i < players && r.ok(); ++i) {
            PlayerOffer o;
            o.name = r.Text("a player's name");
            o.computer = r.Flag("a computer flag");
            o.slot = uint8_t(r.Ranged(r.U8(), 0, MaxSlots, "a player slot"));
            p.players.push_back(std::move(o));
        }
        const size_t entries = r.Ranged(r.U16(), 0, MaxManifest, "the number of data hashes");
        for (size_t i = 0; i < entries && r.ok(); ++i) {
            DataHash d;
            d.level = uint16_t(r.Ranged(r.U16(), 0, engine::MaxLevels, "a level number"));
            d.hash = r.U64();
            // In rising order, each once: the first difference is then well defined.
            if (!p.data.empty() && d.level <= p.data.back().level)
                r.Fail("the data hashes are out of order");
            p.data.push_back(d);
        }
        const size_t sets = r.Ranged(r.U8(), 0, MaxSets, "the number of level sets");
        for (size_t i = 0; i < sets && r.ok(); ++i) {
            SetOffer o;
            o.file = r.Text("a level set's file", MaxSetBytes);
            o.hash = r.U64();
            p.sets.push_back(std::move(o));
        }
        return p;
    }
    case Kind::Refuse: {
        Refuse p;
        // 8 is SharedKeys, the last RefuseReason; a new reason needs a higher bound here.
        p.reason = RefuseReason(r.Ranged(r.U8(), 1, 8, "the reason"));
        p.detail = r.U16();
        if (p.reason == RefuseReason::NoSet || p.reason == RefuseReason::SetDiffers)
            p.title = r.Text("a level set's title", MaxSetBytes);
        return p;
    }
    case Kind::Lobby: {
        Lobby p;
        p.you = MachineId(r);
        const size_t machines = r.Ranged(r.U8(), 1, MaxMachines, "the number of machines");
        for (size_t i = 0; i < machines && r.ok(); ++i) {
            Machine m;
            m.id = MachineId(r);
            m.name = r.Text("a machine's name");
            m.rtt = r.U16();
            // Later lookups go by id, so each may stand for one machine only. With at most four
            // entries a plain scan is enough.
            for (const Machine& other : p.machines)
                if (other.id == m.id) r.Fail("a machine comes twice");
            p.machines.push_back(std::move(m));
        }
        p.table = ReadSlots(r);
        p.settings = ReadSettings(r);
        return p;
    }
    case Kind::Start: {
        Start p;
        p.settings = ReadSettings(r);
        p.delay = uint8_t(r.Ranged(r.U8(), 0, MaxDelay, "the input delay"));
        p.table = ReadSlots(r);
        return p;
    }
    case Kind::Input: {
        Input p;
        p.from = MachineId(r);
        p.tick = r.U32();
        // Ticks that carry input are numbered from 1, while an input without ticks may name any.
        // The sum is made in 64 bits because 32 would wrap: tick 4294967295 with one tick passes,
        // with two it fails.
        const size_t ticks = r.Ranged(r.U8(), 0, MaxTicksPerInput, "the number of ticks");
        // The ticks carried never run past the last one a number can hold.
        if (ticks > 0 && (p.tick == 0 || uint64_t(p.tick) + ticks - 1 > UINT32_MAX))
            r.Fail("the ticks out of range");
        for (size_t t = 0; t < ticks && r.ok(); ++t) {
            // A tick without events still gets its empty entry, since an entry's place gives its
            // tick: entry t belongs to p.tick + t.
            std::vector<Event>& events = p.ticks.emplace_back();
            const size_t n = r.Ranged(r.U8(), 0, MaxEventsPerTick, "the number of events");
            for (size_t i = 0; i < n && r.ok(); ++i) {
                Event e;
                // 1 to 6 are Key to QuitConfirm. Only the form is judged here; whether the sender
                // may use the slot and the key is decided by CheckInput.
                e.action = Action(r.Ranged(r.U8(), 1, 6, "an action"));
                e.slot = uint8_t(r.Ranged(r.U8(), 0, MaxSlots, "a player slot"));
                e.code = r.U32();
                events.push_back(e);
            }
        }
        p.sent = r.U32();
        for (int m = 1; m <= MaxMachines; ++m)
            p.acks[size_t(m)] = r.U32();
        return p;
    }
    case Kind::Digest: {
        Digest p;
        p.from = MachineId(r);
        p.tick = r.U32();
        p.digest = r.U64();
        return p;
    }
    case Kind::Leave: {
        Leave p;
        p.machine = MachineId(r);
        p.tick = r.U32();
        // 1 to 6 are the LeaveReasons from Left to Died.
        p.reason = LeaveReason(r.Ranged(r.U8(), 1, 6, "the reason"));
        return p;
    }
    }
    // Each kind returns above and Decode admits no other value, so this only gives the function a
    // result on every path.
    return Refuse{};
}

} // namespace

std::string Encode(const Packet& p) {
    Writer w;
    // std::visit needs an overload for every alternative, so a packet type added to Packet but not
    // to Encoder does not compile.
    std::visit(Encoder{w}, p);
    return w.Take();
}

// Checks in turn the size, the kind, the body and that nothing follows it. `fault` is written only
// on failure, so callers should go by the returned optional and not by the text.
std::optional<Packet> Decode(std::string_view bytes, std::string& fault) {
    if (bytes.size() > MaxPacketBytes) {
        fault = "the packet is too long";
        return std::nullopt;
    }
    Reader r(bytes);
    // Empty input faults here and yields 0; the ok() test below keeps "cut short" as the message
    // in place of an unknown kind 0.
    const uint8_t kind = r.U8();
    if (r.ok() && (kind < uint8_t(Kind::Hello) || kind > uint8_t(Kind::Leave)))
        r.Fail("unknown packet kind " + std::to_string(kind));
    // After a fault the packet is a mere default Hello, discarded below.
    Packet p = r.ok() ? DecodeBody(Kind(kind), r) : Packet{};
    if (r.ok() && !r.AtEnd()) r.Fail("bytes after the end of the packet");
    if (!r.ok()) {
        fault = r.fault();
        return std::nullopt;
    }
    return p;
}

// Trying every byte offset, even inside a character, gives no false alarms: UTF-8 continuation
// bytes are 0x80 to 0xbf, and none of the tests starts with one. An empty name passes.
bool SafeName(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i)
        if (Unsafe(name, i)) return false;
    return true;
}

std::string CleanName(std::string name) {
    std::string clean;
    for (size_t i = 0; i < name.size();) {
        const size_t n = Unsafe(name, i);
        clean += n ? std::string("?") : name.substr(i, 1);
        // Steps over the whole unsafe character, so it leaves one '?' and not one for each byte:
        // e2 80 ae 41 becomes "?A".
        i += n ? n : 1;
    }
    // Cut after the replacing, so the limit counts the bytes that go out. The cut cannot make an
    // unsafe character, as a part of a sequence matches none of the tests.
    return clean.substr(0, MaxNameBytes);
}

// Works on hellos that Decode turns down for their version, so it neither limits the size nor
// minds what follows the five bytes.
std::optional<uint16_t> HelloVersion(std::string_view bytes) {
    Reader r(bytes);
    const uint8_t kind = r.U8();
    const uint16_t magic = r.U16(), version = r.U16();
    // ok() is needed because a packet cut off after the magic would otherwise report version 0.
    if (!r.ok() || kind != uint8_t(Kind::Hello) || magic != Magic) return std::nullopt;
    return version;
}

uint32_t ByeData(Bye code) {
    return uint32_t(code);
}

// Code in bits 0 to 7, reason in 8 to 15, detail in 16 to 31: a Version refusal with detail 3
// gives 0x00030102. The title has no room and is lost.
uint32_t ByeData(const Refuse& r) {
    return uint32_t(Bye::Refused) | uint32_t(r.reason) << 8 | uint32_t(r.detail) << 16;
}

std::string RefusalText(const Refuse& r, uint16_t mine) {
    switch (r.reason) {
    case RefuseReason::Version:
        return "The host plays network version " + std::to_string(r.detail) +
               "; this machine plays version " + std::to_string(mine) + ".";
    case RefuseReason::DataDiffers:
        // Detail 0 stands for the tile table, as in a Manifest.
        return r.detail == 0 ? std::string("This machine's tile table differs from the host's.")
                             : "This machine's level " + std::to_string(r.detail) +
                                   " differs from the host's.";
    case RefuseReason::Full:
        return "The game already has four machines.";
    case RefuseReason::TooManyPlayers:
        return r.detail == 0
                   ? std::string("The player wanted is taken.")
                   : "The game has room for only " + std::to_string(r.detail) + " more players.";
    case RefuseReason::Started:
        return "The game has already begun.";
    case RefuseReason::NoSet:
        // The title is empty when the refusal was rebuilt from disconnect data by ByeText, hence
        // the wording without it.
        return "This machine does not have the level set " +
               (r.title.empty() ? std::string("the host plays") : r.title) + ".";
    case RefuseReason::SetDiffers:
        return "This machine's level set " + (r.title.empty() ? std::string("") : r.title + " ") +
               "differs from the host's.";
    // Two slots packed into one number: 0x0103 names players 1 and 3.
    case RefuseReason::SharedKeys:
        return "On the host, players " + std::to_string(r.detail >> 8) + " and " +
               std::to_string(r.detail & 0xff) +
               " share a key; the host can change them in the key setup.";
    }
    return "The host refused this machine.";
}

std::string ByeText(uint32_t data, uint16_t mine) {
    // Only the low byte selects the case; the upper bits matter for Refused alone.
    switch (Bye(data & 0xff)) {
    case Bye::Left:
        return "You were removed: the host closed the game.";
    case Bye::Refused: {
        // The narrowing cast drops the detail above the reason: 0x00030102 gives reason 1 here and
        // detail 3 from the top 16 bits.
        const uint8_t reason = uint8_t(data >> 8);
        if (reason < uint8_t(RefuseReason::Version) || reason > uint8_t(RefuseReason::SetDiffers))
            break;
        return RefusalText({RefuseReason(reason), uint16_t(data >> 16), {}}, mine);
    }
    case Bye::TooFarAhead:
        return "You were removed: your inputs ran too far ahead.";
    case Bye::Silent:
        return "You were removed: this machine did not answer for 10 s.";
    case Bye::BadPacket:
        return "You were removed: this machine sent a malformed packet.";
    case Bye::Dropped:
        return "You were removed: the host dropped this machine.";
    case Bye::NoHello:
        return "You were removed: this machine did not introduce itself.";
    }
    return data == 0 ? "The host stopped answering." : "The host ended the connection.";
}

std::string LeaveText(const std::string& name, LeaveReason reason) {
    switch (reason) {
    case LeaveReason::Left:
        return name + " left the game";
    case LeaveReason::Silent:
        return name + " did not answer for 10 s";
    case LeaveReason::BadPacket:
        return name + " sent a malformed packet";
    case LeaveReason::TooFarAhead:
        return name + "'s inputs ran too far ahead";
    case LeaveReason::Dropped:
        return "The host dropped " + name;
    case LeaveReason::Died:
        return name + " stopped answering";
    }
    return name + " left the game";
}

// Reports the first fault and changes nothing. With tick 10 due, an input starting at 8 or 10
// passes and one starting at 11 does not. Repeated ticks are checked like new ones.
std::string CheckInput(const Input& in, const InputRules& rules) {
    if (in.from != rules.from)
        return "input for machine " + std::to_string(in.from) + " from machine " +
               std::to_string(rules.from);
    // Ticks we have may come again (the sender had not heard that they came); one missing
    // before them never does.
    if (!in.ticks.empty() && in.tick > rules.tick)
        return "input for tick " + std::to_string(in.tick) + " where tick " +
               std::to_string(rules.tick) + " was due";
    for (const std::vector<Event>& events : in.ticks)
        for (const Event& e : events) {
            // Actions for the whole game need no table, so they pass even when rules.table is
            // null.
            if (e.action != Action::Key) {
                if (e.slot != 0 || e.code != 0) return "a game-wide action names a player";
                continue;
            }
            // The order matters: the slot's range and the table pointer are tested before the
            // table is indexed. Without a table every key is refused.
            if (e.slot < 1 || e.slot > MaxSlots || !rules.table ||
                (*rules.table)[e.slot].owner != rules.from)
                return "a key for player " + std::to_string(e.slot) + ", whom it does not steer";
            const auto& keys = (*rules.table)[e.slot].controls;
            if (std::find(keys.begin(), keys.end(), e.code) == keys.end())
                return "key code " + std::to_string(e.code) + " is none of player " +
                       std::to_string(e.slot) + "'s keys";
        }
    return "";
}

std::string CheckSlots(const SlotTable& slots, const std::vector<Machine>& machines) {
    for (int n = 1; n <= MaxSlots; ++n) {
        const Slot& s = slots[size_t(n)];
        // The keys of an unowned slot are not looked at, here or in SharedKeySlots, so they may
        // equal a played slot's.
        if (s.owner == 0) {
            if (s.computer || !s.name.empty()) return "an empty player slot has a player";
            continue;
        }
        if (std::none_of(machines.begin(), machines.end(),
                         [&](const Machine& m) { return m.id == s.owner; }))
            return "player " + std::to_string(n) + " belongs to no machine";
    }
    if (const auto shared = SharedKeySlots(slots))
        return "players " + std::to_string(shared->first) + " and " +
               std::to_string(shared->second) + " share a key";
    return "";
}

// Goes by the higher slot first: if 1 and 4 share a key and so do 2 and 3, the answer is {2, 3}. A
// key that comes twice within one slot is not looked for.
std::optional<std::pair<int, int>> SharedKeySlots(const SlotTable& slots) {
    for (int n = 1; n <= MaxSlots; ++n) {
        const Slot& s = slots[size_t(n)];
        if (s.owner == 0) continue;
        for (int o = 1; o < n; ++o)
            for (uint32_t code : s.controls)
                if (slots[size_t(o)].owner != 0 &&
                    std::find(slots[size_t(o)].controls.begin(), slots[size_t(o)].controls.end(),
                              code) != slots[size_t(o)].controls.end())
                    return std::pair{o, n};
    }
    return std::nullopt;
}

// Walks both lists side by side, so both must be in rising order of level; Decode makes sure of
// that for a peer's.
std::optional<uint16_t> FirstDifference(const Manifest& ours, const Manifest& theirs) {
    size_t i = 0, j = 0;
    while (i < ours.size() || j < theirs.size()) {
        if (i < ours.size() && j < theirs.size() && ours[i] == theirs[j]) {
            ++i, ++j;
            continue;
        }
        // The lower level is the first difference, since the other list lacks it or has another
        // hash for it: levels 1, 2 against 1, 3 give 2 whichever side is ours. The end of `theirs`
        // is tested first, and the loop's condition then guarantees that ours[i] exists.
        if (j >= theirs.size() || (i < ours.size() && ours[i].level <= theirs[j].level))
            return ours[i].level;
        return theirs[j].level;
    }
    return std::nullopt;
}

} // namespace net
