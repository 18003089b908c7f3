// The packet codec: every kind survives the trip through bytes, every malformed packet is
// refused with its fault, and the checks of an input's contents refuse what a machine may not
// say.
#include "net/packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace net;

// Slots are indexed by player number from 1. Machine 1 owns player 1 and machine 2 owns player 2,
// while slots 3 and 4 keep owner 0 and no name, which makes them empty. All sixteen keys differ,
// so a test that needs a clash has to make one itself.
SlotTable TwoMachines() {
    SlotTable slots{};
    slots[1] = {1, 0, "Ann", {0x26, 0x28, 0x25, 0x27}};
    slots[2] = {2, 1, "Bob", {'W', 'S', 'A', 'D'}};
    // An empty slot still has keys. The input checks use this: 'I' is a key of player 3, so
    // refusing it there is about who steers the slot and not about the key code.
    slots[3].controls = {'I', 'K', 'J', 'L'};
    slots[4].controls = {0x68, 0x65, 0x64, 0x66};
    return slots;
}

TEST(Packets, EveryKindSurvivesTheTripThroughBytes) {
    // The values lean on widths and empties: ~0ull needs all 64 bits, 1 << 8 | 3 is 259 and would
    // come back as 3 from a single byte, and ticks without events must still be counted.
    const Packet packets[] = {
        Hello{ProtocolVersion,
              "box",
              {{"Ann", 0, 2}, {"cpu", 1, 0}},
              {{0, 5}, {1, ~0ull}},
              {{"mine.grpa", 7}, {"b.grpa", 0}}},
        net::Refuse{RefuseReason::NoSet, 0, "My Levels"},
        net::Refuse{RefuseReason::DataDiffers, 7, {}},
        net::Refuse{RefuseReason::SharedKeys, 1 << 8 | 3, {}},
        Lobby{2,
              {{1, "host", 0}, {2, "box", 103}},
              TwoMachines(),
              {5, 2, 0, 1, 1, 0, 12, "mine.grpa", "My Levels", 99}},
        Start{{~0ull, 5, 1, 1, 0, 1, 99, "", "", 0}, 3, TwoMachines()},
        Input{2,
              123456,
              {{{Action::Key, 2, 'W'}, {Action::Pause, 0, 0}, {Action::QuitConfirm}}, {}, {}},
              123458,
              {0, 9, 123458, 0, 1}},
        Input{4, 1, {{}}, 1, {}},
        Input{3, 0, {}, 77, {0, 70, 71, 77, 0}}, // acknowledgements only
        Digest{3, 64, 0x0123456789abcdefull},
        Leave{2, 40, LeaveReason::Silent},
    };
    for (const Packet& p : packets) {
        std::string fault;
        const auto back = Decode(Encode(p), fault);
        // An assertion that stops the test, since the next check dereferences the result.
        ASSERT_TRUE(back.has_value()) << fault;
        EXPECT_EQ(*back, p) << p.index();
        EXPECT_EQ(fault, "");
    }
}

TEST(Packets, MalformedBytesAreRefusedWithTheirFault) {
    // The bytes of an input begin with the kind (1), the machine (1) and the first tick (4), so
    // offset 6 holds the number of ticks and offset 7 the number of events in the first of them.
    // The cuts below rely on this layout.
    const std::string input = Encode(Input{2, 9, {{{Action::Key, 2, 'W'}}}, 9, {}});
    // The bytes end right after the count, so the count has to be refused before any tick is read;
    // otherwise the fault would be "cut short".
    std::string manyTicks = input.substr(0, 6) + char(MaxTicksPerInput + 1);
    // Ticks that would run past the last a number can hold, and a tick 0.
    const std::string wraps = Encode(Input{2, UINT32_MAX, {{}, {}}, 0, {}});
    // Tick 0 is refused only when ticks are sent with it: an input of acknowledgements alone has
    // first tick 0 and no ticks, and decodes.
    const std::string zero = Encode(Input{2, 0, {{}}, 0, {}});
    // A hello begins with the kind (offset 0), the magic (1 and 2), the version (3 and 4) and the
    // length of the machine's name (5), so the name's own bytes start at offset 6.
    const std::string hello = Encode(Hello{ProtocolVersion, "box", {{"Ann", 0, 0}}, {{0, 5}}, {}});
    std::string longName = hello;
    longName[5] = char(MaxNameBytes + 1); // the machine name's length byte
    std::string control = hello;
    control[6] = '\n';
    // A name that turns the direction of what follows it on a terminal: U+202E.
    const std::string override = Encode(Hello{ProtocolVersion, "ab\xe2\x80\xae", {}, {}, {}});
    std::string manyEvents = input.substr(0, 7) + char(MaxEventsPerTick + 1);
    // The manifest's level numbers must ascend; here 3 comes before 2.
    std::string badOrder = Encode(Hello{ProtocolVersion, "", {}, {{3, 1}, {2, 1}}, {}});
    // 0 is a key acting on the next tick; only more than MaxDelay is refused.
    std::string delayTooLong = Encode(Start{{}, 1, TwoMachines()});
    // The offset adds up to 26: kind 1, seed 8, five settings of one byte, one of two, a length
    // byte for each of the two empty strings, and the set's 8-byte number. It holds only while
    // both strings are empty, and a new setting before the delay shifts it.
    delayTooLong[1 + 8 + 5 + 2 + 1 + 1 + 8] = char(MaxDelay + 1); // after the settings and set
    // A level set is a file of the "levels" folder, never a path.
    const std::string escape = Encode(Start{{1, 3, 0, 0, 1, 0, 1, "../x.grpa", "X", 1}, 1, {}});
    const struct {
        // Bytes that contain zeros are built with an explicit count, because a string made from a
        // plain literal would end at the first zero.
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"", "cut short"},
        {std::string(1, '\x09'), "unknown packet kind 9"},
        {input.substr(0, input.size() - 1), "cut short"},
        {input + "x", "bytes after the end"},
        {std::string(MaxPacketBytes + 1, '\x05'), "too long"},
        {longName, "the machine's name too long"},
        {control, "control character"},
        {override, "the machine's name holds a control character"},
        {manyEvents, "the number of events out of range"},
        {manyTicks, "the number of ticks out of range"},
        {wraps, "the ticks out of range"},
        {zero, "the ticks out of range"},
        {std::string("\x05\x05") + std::string(5, '\0'), "a machine number out of range"},
        {badOrder, "out of order"},
        {delayTooLong, "the input delay out of range"},
        {escape, "a level set's file names no level set"},
        {std::string("\x07\x02\x01\x00\x00\x00\x09", 7), "the reason out of range"},
    };
    for (const auto& c : cases) {
        std::string fault;
        EXPECT_FALSE(Decode(c.bytes, fault).has_value()) << c.fault;
        // The expected text need only be part of the fault, so a case can leave out which field
        // was at fault.
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.fault << " / " << fault;
    }
}

TEST(Packets, AHellosFirstBytesNameTheGameAndVersionWhateverFollows) {
    const std::string hello = Encode(Hello{ProtocolVersion, "box", {}, {}, {}});
    std::string newer = hello;
    // The version's low byte comes first, so raising this one byte gives the next version.
    newer[3] = char(ProtocolVersion + 1);
    // Decode must report the version before it looks at the rest, or these bytes would bring up
    // another fault and the player would not learn that the versions differ.
    newer += "fields of a later version";
    std::string stranger = hello;
    stranger[1] ^= 0x40;
    EXPECT_EQ(HelloVersion(hello), ProtocolVersion);
    EXPECT_EQ(HelloVersion(newer), ProtocolVersion + 1);
    EXPECT_EQ(HelloVersion(stranger), std::nullopt);
    EXPECT_EQ(HelloVersion(Encode(Input{2, 1, {{}}, 1, {}})), std::nullopt);
    std::string fault;
    EXPECT_FALSE(Decode(newer, fault));
    EXPECT_EQ(fault, "network version " + std::to_string(ProtocolVersion + 1));
    EXPECT_FALSE(Decode(stranger, fault));
    EXPECT_EQ(fault, "no hello of this game");
    // The number sent on connecting holds the magic in its upper 16 bits and the version in its
    // lower 16.
    EXPECT_EQ(ConnectData(7) >> 16, Magic);
    EXPECT_EQ(ConnectData(7) & 0xffff, 7u);
}

TEST(Packets, EveryWayAConnectionEndsIsToldInWords) {
    const struct {
        // The one number that comes with the end of a connection. It carries a refusal's detail
        // too, such as the host's version 9 below; 0 means that no reason was given.
        uint32_t data;
        const char* text;
    } cases[] = {
        {0, "The host stopped answering."},
        {ByeData(Bye::Left), "You were removed: the host closed the game."},
        {ByeData(Bye::TooFarAhead), "You were removed: your inputs ran too far ahead."},
        {ByeData(Bye::Silent), "You were removed: this machine did not answer for 10 s."},
        {ByeData(Bye::Dropped), "You were removed: the host dropped this machine."},
        {ByeData(net::Refuse{RefuseReason::Version, 9, {}}),
         "The host plays network version 9; this machine plays version 4."},
        {ByeData(net::Refuse{RefuseReason::Full, 0, {}}), "The game already has four machines."},
        {0x0902, "The host ended the connection."}, // a refusal of a reason unknown here
        {0xee, "The host ended the connection."},
    };
    // This machine's version is passed as a plain 4, so the expected sentence stays true when
    // ProtocolVersion changes.
    for (const auto& c : cases)
        EXPECT_EQ(ByeText(c.data, 4), c.text) << c.data;
    EXPECT_EQ(LeaveText("Bob", LeaveReason::Died), "Bob stopped answering");
    EXPECT_EQ(LeaveText("Bob", LeaveReason::Dropped), "The host dropped Bob");
}

TEST(Packets, NamesThatWouldTurnOrBreakTheTextAreRefusedOrCleaned) {
    // A refused character becomes a single '?' however many bytes it takes: U+202E has three.
    // Length is no ground for SafeName to refuse, so forty letters pass it and only CleanName
    // shortens them. The literal before "evil" is split because a \x escape would take the 'e' as
    // another hex digit.
    const struct {
        std::string name;
        bool safe;
        std::string clean;
    } cases[] = {
        {"Bob", true, "Bob"},
        {"Zo\xc3\xab \xe2\x82\xac", true, "Zo\xc3\xab \xe2\x82\xac"}, // UTF-8 letters stay
        {"a\tb", false, "a?b"},
        {"\xe2\x80\xae"
         "evil",
         false, "?evil"},                        // right-to-left override
        {"x\xe2\x81\xa7y", false, "x?y"},        // first strong isolate
        {"\xe2\x80\x8fm\xd8\x9c", false, "?m?"}, // marks
        {std::string(40, 'n'), true, std::string(MaxNameBytes, 'n')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeName(c.name), c.safe) << c.name;
        EXPECT_EQ(CleanName(c.name), c.clean) << c.name;
        // Whatever CleanName returns must pass SafeName, for the names it shortened as well.
        EXPECT_TRUE(SafeName(CleanName(c.name))) << c.name;
    }
}

TEST(Packets, AnInputMaySpeakOnlyForItsOwnPlayersWithTheirKeys) {
    const SlotTable slots = TwoMachines();
    // The sender is machine 1 and tick 10 is the next one due. The rules hold a pointer to the
    // table, so the table must outlive them.
    const InputRules rules{1, 10, &slots};
    using Ticks = std::vector<std::vector<Event>>;
    const Event up{Action::Key, 1, 0x26};
    const struct {
        Input in;
        // An input may start before the due tick, since repeats are expected: five ticks from 7
        // are 7 to 11, of which 10 and 11 are new. It may not start after it, as 11 would leave
        // tick 10 missing. Events are checked in later ticks and in repeated ones too: the key for
        // player 3 sits in tick 8. A game-wide action must have both player and key at 0, so
        // InfoOk with key 13 is refused although its player is 0.
        const char* fault; // "" when it may be used
    } cases[] = {
        {{1, 10, {{up, {Action::Escape, 0, 0}}}}, ""},
        {{1, 10, {{}}}, ""},
        {{1, 0, {}}, ""},       // acknowledgements only
        {{1, 7, Ticks(5)}, ""}, // ticks 7..9 came already: the rest are new
        {{1, 3, {{}, {}}}, ""}, // all came already
        {{2, 10, {{}}}, "input for machine 2 from machine 1"},
        {{2, 0, {}}, "input for machine 2 from machine 1"},
        {{1, 11, {{}}}, "input for tick 11 where tick 10 was due"},
        {{1, 10, {{up}, {{Action::Key, 2, 'W'}}}}, "a key for player 2, whom it does not steer"},
        {{1, 8, {{{Action::Key, 3, 'I'}}}}, "a key for player 3, whom it does not steer"},
        {{1, 10, {{{Action::Key, 1, 'W'}}}}, "key code 87 is none of player 1's keys"},
        {{1, 10, {{{Action::Pause, 1, 0}}}}, "a game-wide action names a player"},
        {{1, 10, {{{Action::InfoOk, 0, 13}}}}, "a game-wide action names a player"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckInput(c.in, rules), c.fault);
}

TEST(Packets, SlotTablesAndDataAreCheckedBeforeUse) {
    const std::vector<Machine> machines = {{1, "h", 0}, {2, "j", 0}};
    SlotTable shared = TwoMachines();
    // 0x27 is already the fourth key of player 1.
    shared[2].controls[3] = 0x27;
    SlotTable stranger = TwoMachines();
    // Only machines 1 and 2 are in the list, so an owner of 4 matches none.
    stranger[3].owner = 4;
    SlotTable ghost = TwoMachines();
    // Slot 4 has owner 0, and a name alone is enough to make such a slot invalid.
    ghost[4].name = "ghost";
    EXPECT_EQ(CheckSlots(TwoMachines(), machines), "");
    EXPECT_EQ(CheckSlots(shared, machines), "players 1 and 2 share a key");
    EXPECT_EQ(CheckSlots(stranger, machines), "player 3 belongs to no machine");
    EXPECT_EQ(CheckSlots(ghost, machines), "an empty player slot has a player");

    // Each entry pairs a level's number with a value for its contents, in ascending order of
    // number.
    const Manifest ours = {{0, 1}, {1, 2}, {2, 3}};
    EXPECT_EQ(FirstDifference(ours, ours), std::nullopt);
    EXPECT_EQ(FirstDifference(ours, {{0, 1}, {1, 2}, {2, 4}}), 2);
    // Levels 0 and 2 both differ; the lower number is the answer.
    EXPECT_EQ(FirstDifference(ours, {{0, 9}, {1, 2}, {2, 4}}), 0);
    EXPECT_EQ(FirstDifference(ours, {{0, 1}, {2, 3}}), 1);                 // a level missing there
    // The result is a level number and not a position: the extra entry is at index 3, yet the
    // answer is 5.
    EXPECT_EQ(FirstDifference(ours, {{0, 1}, {1, 2}, {2, 3}, {5, 1}}), 5); // one more there
}

} // namespace
