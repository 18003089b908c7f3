// Sessions over loopback inside one process: the lobby, the lockstep handing every machine the
// same ticks, refusals, machines that leave or misbehave, and digests that disagree.
#include "net_fixture.h"

#include "net/session.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace net;
using nettest::HasNotice;
using nettest::PumpUntil;

// Entry 0 stands for the tile table and the higher numbers for levels, as the refusal texts show:
// a changed value at 0 is reported as the tile table, one at 2 as level 2.
const Manifest Data = {{0, 11}, {1, 12}, {2, 13}};

// Leavers and events are compared as whole vectors, so their order counts too: two machines
// applying the same keys in a different order would not have played the same tick.
bool SameTick(const TickInput& a, const TickInput& b) {
    return a.tick == b.tick && a.leaving == b.leaving && a.events == b.events &&
           a.senders == b.senders;
}

// Each test starts with a host already in the lobby, playing Ann in slot 1. Sessions advance only
// while a test pumps them, so whoever must answer has to be in the list given to PumpUntil. Play's
// logs are indexed by a session's place in the list it was given, not by machine number.
class Sessions : public ::testing::Test {
  protected:
    void SetUp() override {
        port_ = nettest::FreeUdpPort();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a host
        // that was never created.
        ASSERT_NE(port_, 0);
        // The last value of a local player is the slot wanted, 0 leaving the choice to the host:
        // below, Bob asks for 0 and gets slot 2, the first free one after Ann's.
        host_ = Session::Host("127.0.0.1", port_, "host", {{"Ann", false, 1}},
                              engine::DefaultControls(), Data);
    }
    std::unique_ptr<Session> Join(const std::string& name, std::vector<LocalPlayer> players,
                                  Manifest data = Data) {
        return Session::Join("127.0.0.1", port_, name, players, data);
    }
    // Joins until each is in the lobby (or ended), then collects the host's notices.
    void Settle(const std::vector<Session*>& joiners) {
        // The host is pumped along with the joiners, as none of them can be let in without its
        // answers.
        std::vector<Session*> all = joiners;
        all.push_back(host_.get());
        ASSERT_TRUE(PumpUntil(all, [&] {
            return std::all_of(joiners.begin(), joiners.end(), [&](Session* s) {
                // An ended joiner counts as settled, so a refusal does not run into the time
                // limit; callers check the phase themselves. Comparing the machine lists matters
                // with several joiners: the first may be in the lobby before it has heard of the
                // second.
                return s->phase() == Phase::Ended ||
                       (s->phase() == Phase::Lobby && s->Machines() == host_->Machines());
            });
        }));
        // Notices are added to those of earlier calls, so a test can look for one after settling
        // more than once.
        for (const std::string& n : host_->TakeNotices())
            hostNotices_.push_back(n);
    }
    // Starts the game with two joiners in the lobby and waits until both play.
    void StartWith(Session* a, Session* b) {
        // A fatal failure in here returns only from this helper, not from the test. Callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE so that they do not play on with a game that never
        // started.
        Settle({a, b});
        host_->StartGame({});
        ASSERT_TRUE(PumpUntil({host_.get(), a, b}, [&] {
            return a->phase() == Phase::Playing && b->phase() == Phase::Playing;
        }));
    }
    // Plays `ticks` more ticks on each session, queueing `keys` (tick -> event) on the one at
    // that index before its tick; every tick each hands out goes into its log.
    void Play(const std::vector<Session*>& all, uint32_t ticks,
              std::vector<std::map<uint32_t, Event>> keys = {}) {
        // The goal is a tick number taken from the first session, and all play up to it. With the
        // host at tick 20 and 40 more wanted, everybody stops at 60, and a session that was behind
        // logs more than 40.
        const uint32_t goal = all[0]->Tick() + ticks;
        // Existing logs are kept and continued. A test that goes on with fewer sessions clears
        // them first, because the remaining ones move to other indices.
        logs_.resize(all.size());
        ASSERT_TRUE(PumpUntil(all, [&] {
            bool done = true;
            for (size_t i = 0; i < all.size(); ++i) {
                Session& s = *all[i];
                // A session that is no longer playing counts as finished, so a machine dropped
                // halfway does not hold up the rest.
                if (s.Tick() >= goal || s.phase() != Phase::Playing) continue;
                done = false;
                if (i < keys.size())
                    if (auto k = keys[i].find(s.Tick() + 1); k != keys[i].end()) {
                        // The event is queued once and then erased. TryAdvance can fail while
                        // input from others is still on its way, and the next pass tries the same
                        // tick again; without the erase it would queue the key a second time.
                        s.Queue(k->second);
                        keys[i].erase(k);
                    }
                TickInput in;
                // Only a tick that was really handed out is logged, so a log has no gaps or empty
                // entries for the passes spent waiting.
                if (s.TryAdvance(in)) logs_[i].push_back(in);
            }
            return done;
        }));
    }

    uint16_t port_ = 0;
    std::unique_ptr<Session> host_;
    std::vector<std::string> hostNotices_;
    std::vector<std::vector<TickInput>> logs_;
};

TEST_F(Sessions, EveryMachineGetsTheSameTicksWithEachKeyDelayedAlike) {
    auto a = Join("a", {{"Bob", false, 0}});
    auto b = Join("b", {{"Cid", true, 4}});
    Settle({a.get(), b.get()});
    ASSERT_EQ(a->phase(), Phase::Lobby) << a->EndMessage();
    ASSERT_EQ(host_->Machines().size(), 3u);
    EXPECT_TRUE(HasNotice(hostNotices_, "a joined."));
    // The table is read from a joiner, which shows that the host's choice of slots reached it.
    // Index 0 is no player's slot, and an owner of 0 marks a free slot, as for slot 3 here.
    const SlotTable& slots = b->Slots();
    EXPECT_EQ(slots[1].name, "Ann");
    EXPECT_EQ(slots[1].owner, 1);
    EXPECT_EQ(slots[2].owner, a->Me());
    EXPECT_EQ(slots[2].name, "Bob");
    EXPECT_EQ(slots[4].owner, b->Me());
    EXPECT_EQ(slots[4].computer, 1);
    EXPECT_EQ(slots[3].owner, 0);

    host_->StartGame({77, 5, 0, 1, 1, 0, 2, "", "", 0});
    ASSERT_TRUE(PumpUntil({host_.get(), a.get(), b.get()}, [&] {
        return a->phase() == Phase::Playing && b->phase() == Phase::Playing;
    }));
    EXPECT_EQ(a->Started(), host_->Started());
    EXPECT_EQ(b->Started().settings.seed, 77u);
    const uint32_t d = host_->Started().delay;
    // A press can never land in the tick it was made in, since that tick's input must first reach
    // the other machines.
    ASSERT_GE(d, 1u);

    // The second value is the slot the key is for. It has to be one the sending machine steers: 1
    // is Ann on the host, 2 is Bob on `a`.
    const Event hostKey{Action::Key, 1, 0x26}, joinKey{Action::Key, 2, 'S'};
    // The host presses before tick 5, `a` before ticks 7 and 8, and `b` nothing.
    Play({host_.get(), a.get(), b.get()}, 70,
         {{{5, hostKey}}, {{7, joinKey}, {8, {Action::Pause, 0, 0}}}});
    ASSERT_EQ(logs_[0].size(), 70u);
    for (size_t m = 1; m < 3; ++m) {
        ASSERT_EQ(logs_[m].size(), 70u);
        for (size_t t = 0; t < 70; ++t)
            EXPECT_TRUE(SameTick(logs_[0][t], logs_[m][t])) << "machine " << m << " tick " << t;
    }
    // Each press lands D ticks after the tick it was made in, on every machine.
    EXPECT_EQ(logs_[0][5 + d - 1].events, std::vector<Event>{hostKey});
    // Log index 0 holds tick 1, hence the -1. With a delay of 3, a key pressed for tick 7 lands in
    // tick 10, which is index 9.
    EXPECT_EQ(logs_[0][7 + d - 1].events, std::vector<Event>{joinKey});
    EXPECT_EQ(logs_[0][8 + d - 1].events.size(), 1u);
    EXPECT_EQ(a->phase(), Phase::Playing) << a->EndMessage(); // digests at 32 and 64 agreed
}

TEST_F(Sessions, JoinersThatCannotPlayAreRefusedWithTheReason) {
    const struct {
        Manifest data;
        std::vector<LocalPlayer> players;
        const char* message;
    } cases[] = {
        {{{0, 11}, {1, 12}, {2, 99}},
         {{"x", false, 0}},
         "This machine's level 2 differs from the host's."},
        {{{0, 10}, {1, 12}, {2, 13}},
         {{"x", false, 0}},
         "This machine's tile table differs from the host's."},
        {{{0, 11}, {1, 12}}, {{"x", false, 0}}, "This machine's level 2 differs"},
        {Data, {{"x", false, 1}}, "The player wanted is taken."},
        {Data,
         {{"w", 0, 0}, {"x", 0, 0}, {"y", 0, 0}, {"z", 0, 0}},
         "The game has room for only 3 more players."},
    };
    // All cases run against the same host, so a refused joiner must leave neither a slot nor a
    // machine behind; the count after the loop checks this.
    for (const auto& c : cases) {
        auto j = Join("refused", c.players, c.data);
        ASSERT_TRUE(PumpUntil({host_.get(), j.get()}, [&] { return j->phase() == Phase::Ended; }))
            << c.message;
        // The messages are searched for as parts, since the third case gives only the beginning of
        // its text.
        EXPECT_NE(j->EndMessage().find(c.message), std::string::npos) << j->EndMessage();
        // The second word is the joiner's name, which is also "refused".
        EXPECT_TRUE(HasNotice(host_->TakeNotices(), "Refused refused: "));
    }
    EXPECT_EQ(host_->Machines().size(), 1u);

    // Three joiners fill the game; a fifth machine is told so, as is one after the start.
    std::vector<std::unique_ptr<Session>> three;
    // These bring no players, so three slots stay free and only the number of machines can be the
    // reason for turning the next one away.
    for (const char* n : {"a", "b", "c"})
        three.push_back(Join(n, {}));
    Settle({three[0].get(), three[1].get(), three[2].get()});
    auto fifth = Join("fifth", {});
    ASSERT_TRUE(
        PumpUntil({host_.get(), fifth.get()}, [&] { return fifth->phase() == Phase::Ended; }));
    EXPECT_EQ(fifth->EndMessage(), "The game already has four machines.");
    // Destroying the session makes its machine leave. That frees a place, so the late joiner below
    // is refused because the game has begun and not because it is full; the host must have noticed
    // before the start.
    three.pop_back();
    ASSERT_TRUE(PumpUntil({host_.get()}, [&] { return host_->Machines().size() == 3; }));
    host_->StartGame({});
    auto late = Join("late", {});
    ASSERT_TRUE(
        PumpUntil({host_.get(), late.get()}, [&] { return late->phase() == Phase::Ended; }));
    EXPECT_EQ(late->EndMessage(), "The game has already begun.");
}

// Every joiner refuses a table whose played slots share a key, so the host says so first: when
// it hosts such players itself, or to the joiner whose player would take the clashing slot.
TEST_F(Sessions, PlayersSharingAKeyAreRefusedAtTheHostNamingBoth) {
    engine::ControlTable keys = engine::DefaultControls();
    keys[3][0] = keys[1][2]; // player 3's up is player 1's left
    try {
        // The clash shows at once here, because both players are the host's own: Host throws
        // instead of opening a lobby nobody could join.
        Session::Host("127.0.0.1", nettest::FreeUdpPort(), "h",
                      {{"Ann", false, 1}, {"Cy", false, 3}}, keys, Data);
        ADD_FAILURE() << "hosted players sharing a key";
    } catch (const SetupError& e) {
        EXPECT_STREQ(e.what(), "players 1 and 3 share a key; change one of them in the key setup");
    }

    // The old host goes first, as the new one listens on the same port.
    host_.reset();
    host_ = Session::Host("127.0.0.1", port_, "host", {{"Ann", false, 1}}, keys, Data);
    auto clashing = Join("clashing", {{"Cy", false, 3}});
    ASSERT_TRUE(PumpUntil({host_.get(), clashing.get()},
                          [&] { return clashing->phase() == Phase::Ended; }));
    EXPECT_EQ(
        clashing->EndMessage(),
        "On the host, players 1 and 3 share a key; the host can change them in the key setup.");
    // The key table still has the clash, but slot 3 is not played. Only the slots in use are
    // compared, so a player in slot 2 gets in.
    auto fine = Join("fine", {{"Bo", false, 2}});
    Settle({fine.get()});
    EXPECT_EQ(fine->phase(), Phase::Lobby) << fine->EndMessage();
    EXPECT_EQ(host_->Machines().size(), 2u);
}

TEST_F(Sessions, TheHostsLevelSetTravelsWithTheSettingsAndJoinersWithoutItAreRefused) {
    GameSettings mine;
    mine.level = 3;
    mine.setFile = "mine.grpa";
    mine.setTitle = "My Levels";
    mine.setHash = 5;
    host_->SetSettings(mine);
    const Manifest otherLevels = {{0, 11}, {1, 99}}; // its own levels are not played
    // A set is matched by file name first and then by hash. The right hash under another name
    // counts as not having the set, the right name with hash 6 instead of 5 as a different one.
    // The tile table is compared even when a set is chosen; the last case gets in although its
    // level 1 differs and its level 2 is absent.
    const struct {
        Manifest data;
        std::vector<SetOffer> sets;
        const char* ending; // "" when it joins
    } cases[] = {
        {Data, {}, "This machine does not have the level set My Levels."},
        {Data, {{"other.grpa", 5}}, "This machine does not have the level set My Levels."},
        {Data, {{"mine.grpa", 6}}, "This machine's level set My Levels differs from the host's."},
        {{{0, 10}}, {{"mine.grpa", 5}}, "This machine's tile table differs from the host's."},
        {otherLevels, {{"other.grpa", 1}, {"mine.grpa", 5}}, ""},
    };
    // Kept outside the loop, because each pass destroys its own session at the end and the
    // accepted joiner would leave the lobby with it.
    std::unique_ptr<Session> in;
    for (const auto& c : cases) {
        // The protocol version is passed only to reach the parameter after it, the sets this
        // machine offers.
        auto j = Session::Join("127.0.0.1", port_, "j", {}, c.data, ProtocolVersion, c.sets);
        ASSERT_TRUE(PumpUntil({host_.get(), j.get()}, [&] {
            return j->phase() == Phase::Ended || j->phase() == Phase::Lobby;
        })) << c.ending;
        EXPECT_EQ(j->EndMessage(), c.ending);
        if (j->phase() == Phase::Lobby) in = std::move(j);
    }
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Settings(), mine); // the lobby shows the set and the level
    EXPECT_EQ(host_->Machines().size(), 2u);

    // The host turns to a set the joiner lacks: it is told so and leaves the lobby.
    GameSettings other = mine;
    // The joiner offered other.grpa with hash 1. The host now names hash 2, so the file name
    // matches and the message speaks of a difference, not of a missing set.
    other.setFile = "other.grpa";
    other.setTitle = "Other";
    other.setHash = 2;
    host_->SetSettings(other);
    ASSERT_TRUE(PumpUntil({host_.get(), in.get()}, [&] { return in->phase() == Phase::Ended; }));
    EXPECT_EQ(in->EndMessage(), "This machine's level set Other differs from the host's.");
    EXPECT_EQ(host_->Machines().size(), 1u);
}

TEST_F(Sessions, AMachineThatLeavesTakesItsWormsAtTheSameTickEverywhere) {
    auto a = Join("a", {{"Bob", false, 2}});
    auto b = Join("b", {{"Cid", false, 3}});
    ASSERT_NO_FATAL_FAILURE(StartWith(a.get(), b.get()));
    Play({host_.get(), a.get(), b.get()}, 20);
    // Read before the session is destroyed, to recognise it in the ticks afterwards.
    const uint8_t gone = a->Me();
    a.reset(); // leaves at once
    // `b` was at index 2 and is at index 1 from here on.
    logs_.clear();
    Play({host_.get(), b.get()}, 40);
    ASSERT_EQ(logs_[0].size(), 40u);
    ASSERT_EQ(logs_[1].size(), 40u);
    int leaves = 0;
    for (size_t t = 0; t < 40; ++t) {
        EXPECT_TRUE(SameTick(logs_[0][t], logs_[1][t])) << t;
        // Adds 1 only for a tick whose leavers are exactly this one machine. The sum must be 1:
        // the departure is handed out once, in a tick both logs share.
        leaves += logs_[0][t].leaving == std::vector<uint8_t>{gone};
    }
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(HasNotice(host_->TakeNotices(), "Bob left the game: its worms leave the field."));
    EXPECT_TRUE(HasNotice(b->TakeNotices(), "Bob left the game: its worms leave the field."));

    // The host leaving ends the game for the others, once they run out of its input.
    host_.reset();
    TickInput in;
    ASSERT_TRUE(PumpUntil({b.get()}, [&] {
        // The result is not needed. Advancing uses up the input that `b` still holds, and only
        // after that does its game end.
        b->TryAdvance(in);
        return b->phase() == Phase::Ended;
    }));
    EXPECT_EQ(b->EndMessage(), "You were removed: the host closed the game.");
}

TEST_F(Sessions, AMachineTheHostDropsIsToldSoAndTheOthersPlayOn) {
    auto a = Join("a", {{"Bob", false, 2}});
    auto b = Join("b", {{"Cid", false, 3}});
    ASSERT_NO_FATAL_FAILURE(StartWith(a.get(), b.get()));
    Play({host_.get(), a.get(), b.get()}, 10);
    host_->DropMachine(a->Me());
    TickInput in;
    ASSERT_TRUE(PumpUntil({host_.get(), a.get(), b.get()}, [&] {
        // `a` keeps playing while it waits, so input it has already received cannot keep it from
        // reaching its end.
        a->TryAdvance(in);
        return a->phase() == Phase::Ended;
    }));
    EXPECT_EQ(a->EndMessage(), "You were removed: the host dropped this machine.");
    logs_.clear();
    Play({host_.get(), b.get()}, 20);
    ASSERT_EQ(logs_[1].size(), 20u);
    // The wording differs from that of a machine that left by itself, and the host and the
    // remaining joiner must both use it.
    EXPECT_TRUE(
        HasNotice(host_->TakeNotices(), "The host dropped Bob: its worms leave the field."));
    EXPECT_TRUE(HasNotice(b->TakeNotices(), "The host dropped Bob: its worms leave the field."));
}

TEST_F(Sessions, AMachineThatSpeaksForAnotherIsDroppedAndTheGameGoesOn) {
    auto a = Join("a", {{"Bob", false, 2}});
    auto b = Join("b", {{"Cid", false, 3}});
    ASSERT_NO_FATAL_FAILURE(StartWith(a.get(), b.get()));
    // `a` sends a key of the host's player: the host drops it instead of using it.
    Play({host_.get(), a.get(), b.get()}, 10, {{}, {{3, {Action::Key, 1, 0x26}}}});
    logs_.clear();
    Play({host_.get(), b.get()}, 30);
    ASSERT_EQ(logs_[0].size(), 30u);
    // The host's player presses nothing in this test, so an event for slot 1 could only be the key
    // `a` made up.
    for (const std::vector<TickInput>& log : logs_)
        for (const TickInput& t : log)
            for (const Event& e : t.events)
                EXPECT_NE(e.slot, 1) << "tick " << t.tick;
    EXPECT_TRUE(
        HasNotice(host_->TakeNotices(),
                  "Bob sent a malformed packet (a key for player 1, whom it does not steer)"));

    // Bytes that are no packet from a machine that never said hello: dropped too.
    ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port_;
    ENetPeer* peer = enet_host_connect(raw, &address, 1, ConnectData());
    ENetEvent ev{};
    bool connected = false, dropped = false;
    // PumpUntil drives only the host. The raw client is no Session, so the condition itself has to
    // service it, waiting up to 1 ms each time.
    ASSERT_TRUE(PumpUntil({host_.get()}, [&] {
        while (enet_host_service(raw, &ev, 1) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
                // The escape ends before the g, which is no hex digit, so this is one byte of
                // value 9 and seven letters: 8 bytes without the terminating zero.
                ENetPacket* p = enet_packet_create("\x09garbage", 8, ENET_PACKET_FLAG_RELIABLE);
                // ENet takes over a packet that was sent, so it is not destroyed here, whereas a
                // received one belongs to the receiver.
                enet_peer_send(peer, 0, p);
            }
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        return dropped;
    }));
    // Shows that the host had accepted the connection and dropped it afterwards, rather than
    // turning it away at the start.
    EXPECT_TRUE(connected);
    enet_host_destroy(raw);
    EXPECT_EQ(host_->phase(), Phase::Playing);
}

TEST_F(Sessions, AHostsNameIsLookedUpWhileTheCallerGoesOn) {
    // The look-up runs beside the session: Join returns before it, still connecting.
    auto a = Session::Join("localhost", port_, "a", {}, Data);
    EXPECT_EQ(a->phase(), Phase::Connecting);
    // Waits for any other phase, so a failed look-up shows up below with its message instead of as
    // a timeout.
    ASSERT_TRUE(PumpUntil({host_.get(), a.get()}, [&] { return a->phase() != Phase::Connecting; }));
    EXPECT_EQ(a->phase(), Phase::Lobby) << a->EndMessage();
}

TEST_F(Sessions, DigestsThatDifferStopTheGameOnEveryMachine) {
    auto a = Join("a", {});
    Settle({a.get()});
    host_->StartGame({});
    ASSERT_TRUE(PumpUntil({host_.get(), a.get()}, [&] { return a->phase() == Phase::Playing; }));
    // No ticks are played: the two digests are simply noted for the same tick with different
    // values, and the sessions have to find the difference by exchanging them.
    host_->NoteDigest(32, 1);
    a->NoteDigest(32, 2);
    ASSERT_TRUE(PumpUntil({host_.get(), a.get()}, [&] {
        return host_->phase() == Phase::Ended && a->phase() == Phase::Ended;
    }));
    // Each side names the other machine, so the two messages differ although the tick is the same.
    EXPECT_EQ(host_->EndMessage(),
              "The game went out of step at tick 32: a's game differs from this machine's.");
    EXPECT_EQ(a->EndMessage(),
              "The game went out of step at tick 32: host's game differs from this machine's.");
}

} // namespace
