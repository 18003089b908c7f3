// A host whose port is open to strangers: peers that never say hello, send inputs far ahead,
// send packets too long, play another version, or forge connect requests by the thousand.
// Every peer is real ENet (or raw UDP) on 127/8, every wait has a deadline.
#include "hostile_peer.h"
#include "net_fixture.h"

#include "net/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace net;
using nettest::HasNotice;
using nettest::PumpUntil;
using nettest::RawPeer;

const Manifest Data = {{0, 11}, {1, 12}};

class Hostile : public ::testing::Test {
  protected:
    void SetUp() override {
        port_ = nettest::FreeUdpPort();
        ASSERT_NE(port_, 0);
        host_ = Session::Host("127.0.0.1", port_, "host", {{"Ann", false, 1}},
                              engine::DefaultControls(), Data);
    }
    std::unique_ptr<Session> Join(const std::string& name, std::vector<LocalPlayer> players = {},
                                  uint16_t version = ProtocolVersion) {
        return Session::Join("127.0.0.1", port_, name, players, Data, version);
    }
    // Services the host, the sessions and the raw peers until `done`.
    bool Pump(const std::vector<Session*>& sessions, const std::vector<RawPeer*>& raws,
              const std::function<bool()>& done, double seconds = 20) {
        std::vector<Session*> all = sessions;
        all.push_back(host_.get());
        return PumpUntil(
            all,
            [&] {
                for (RawPeer* r : raws)
                    r->Service();
                return done();
            },
            seconds);
    }
    void Collect() {
        for (const std::string& n : host_->TakeNotices())
            notices_.push_back(n);
    }
    // A raw peer that says hello as machine `name` and is taken into the lobby.
    std::unique_ptr<RawPeer> Greeted(const std::string& name) {
        auto raw = std::make_unique<RawPeer>(port_);
        bool sent = false;
        const bool in = Pump({}, {raw.get()}, [&] {
            if (raw->connected && !sent) {
                raw->Send(Hello{ProtocolVersion, name, {}, Data, {}});
                sent = true;
            }
            return raw->Last<Lobby>().has_value() || raw->gone;
        });
        EXPECT_TRUE(in && raw->Last<Lobby>()) << name << " was not taken in";
        return raw;
    }

    // Bob's honest machine and the raw peer "evil" in the lobby, then the game started on both.
    bool StartWithEvil(std::unique_ptr<Session>& honest, std::unique_ptr<RawPeer>& evil) {
        honest = Join("bob", {{"Bob", false, 2}});
        evil = Greeted("evil");
        if (!Pump({honest.get()}, {evil.get()}, [&] { return honest->Machines().size() == 3; }))
            return false;
        host_->StartGame({});
        return Pump({honest.get()}, {evil.get()}, [&] {
            return honest->phase() == Phase::Playing && evil->Last<Start>().has_value();
        });
    }

    uint16_t port_ = 0;
    std::unique_ptr<Session> host_;
    std::vector<std::string> notices_;
};

TEST_F(Hostile, ConnectionsThatNeverSayHelloTakeNoSeatAndAreClosed) {
    // Many pending connections, each from an address of its own, all at once.
    std::vector<std::unique_ptr<RawPeer>> idle;
    std::vector<RawPeer*> raws;
    for (int n = 1; n <= int(MaxPending); ++n) {
        const std::string from = "127.0.2." + std::to_string(n);
        idle.push_back(std::make_unique<RawPeer>(port_, ConnectData(), from.c_str()));
        raws.push_back(idle.back().get());
    }
    ASSERT_TRUE(Pump({}, raws, [&] {
        return std::all_of(raws.begin(), raws.end(), [](RawPeer* r) { return r->connected; });
    }));
    ASSERT_TRUE(std::none_of(raws.begin(), raws.end(), [](RawPeer* r) { return r->gone; }));

    // A real joiner gets in while they are all there, and they never count as machines.
    auto joiner = Join("bob", {{"Bob", false, 0}});
    ASSERT_TRUE(Pump({joiner.get()}, raws, [&] { return joiner->phase() != Phase::Connecting; }));
    EXPECT_EQ(joiner->phase(), Phase::Lobby) << joiner->EndMessage();
    EXPECT_EQ(joiner->Machines().size(), 2u);

    // Then each is closed for not introducing itself, and told so.
    ASSERT_TRUE(Pump({joiner.get()}, raws, [&] {
        return std::all_of(raws.begin(), raws.end(), [](RawPeer* r) { return r->gone; });
    }));
    for (RawPeer* r : raws)
        EXPECT_EQ(r->bye, ByeData(Bye::NoHello));
    EXPECT_EQ(ByeText(ByeData(Bye::NoHello)),
              "You were removed: this machine did not introduce itself.");
    EXPECT_EQ(host_->Machines().size(), 2u);
    EXPECT_EQ(joiner->phase(), Phase::Lobby);
}

TEST_F(Hostile, InputsFarAheadDropTheirSenderAndTheHonestGamePlaysOn) {
    std::unique_ptr<Session> honest;
    std::unique_ptr<RawPeer> evil;
    ASSERT_TRUE(StartWithEvil(honest, evil));
    const uint8_t id = evil->Last<Lobby>()->you;
    const uint32_t delay = evil->Last<Start>()->delay;
    // Each input is the one due next, and there are a thousand of them at once.
    for (uint32_t t = delay + 1; t <= delay + 1000; ++t)
        evil->Send(Input{id, t, {{}}, t, {}});

    std::vector<Session*> both = {host_.get(), honest.get()};
    std::vector<std::vector<TickInput>> logs(2);
    ASSERT_TRUE(Pump({honest.get()}, {evil.get()},
                     [&] {
                         for (size_t i = 0; i < 2; ++i) {
                             TickInput in;
                             if (both[i]->Tick() < 200 && both[i]->TryAdvance(in))
                                 logs[i].push_back(in);
                         }
                         return evil->gone && both[0]->Tick() >= 200 && both[1]->Tick() >= 200;
                     }))
        << "host at tick " << both[0]->Tick() << ", joiner at " << both[1]->Tick();
    EXPECT_EQ(evil->bye, ByeData(Bye::TooFarAhead));
    EXPECT_EQ(ByeText(evil->bye), "You were removed: your inputs ran too far ahead.");
    EXPECT_TRUE(HasNotice(host_->TakeNotices(),
                          "evil's inputs ran too far ahead: its worms leave the field."));
    EXPECT_TRUE(HasNotice(honest->TakeNotices(),
                          "evil's inputs ran too far ahead: its worms leave the field."));
    ASSERT_EQ(logs[0].size(), logs[1].size());
    for (size_t t = 0; t < logs[0].size(); ++t) {
        EXPECT_EQ(logs[0][t].leaving, logs[1][t].leaving) << t;
        EXPECT_EQ(logs[0][t].events, logs[1][t].events) << t;
    }
    EXPECT_EQ(honest->phase(), Phase::Playing) << honest->EndMessage();
}

TEST_F(Hostile, AMachineThatAnswersButNeverPlaysIsRemovedAndToldWhy) {
    auto evil = Greeted("evil");
    host_->StartGame({});
    ASSERT_TRUE(Pump({}, {evil.get()}, [&] { return evil->Last<Start>().has_value(); }));
    // Its ENet acknowledges everything; it sends no input, only acknowledgements now and then
    // (which bring nothing the game waits for), and the game waits for it.
    const uint8_t id = evil->Last<Lobby>()->you;
    uint32_t played = 0;
    auto lastAck = std::chrono::steady_clock::now();
    ASSERT_TRUE(Pump(
        {}, {evil.get()},
        [&] {
            TickInput in;
            played += host_->TryAdvance(in);
            if (!evil->gone &&
                std::chrono::steady_clock::now() - lastAck > std::chrono::milliseconds(100)) {
                evil->Send(Input{id, 0, {}, 0, {}});
                lastAck = std::chrono::steady_clock::now();
            }
            return evil->gone;
        },
        SilenceMs / 1000 + 20));
    EXPECT_GE(played, evil->Last<Start>()->delay); // the ticks it was given at the start
    EXPECT_EQ(evil->bye, ByeData(Bye::Silent));
    EXPECT_TRUE(HasNotice(host_->TakeNotices(),
                          "evil did not answer for 10 s: its worms leave the field."));
    TickInput in;
    EXPECT_TRUE(PumpUntil({host_.get()}, [&] { return host_->TryAdvance(in); }));
}

TEST_F(Hostile, RepeatedInputsCountOnceAndForgedOrStrayOnesDropTheirSender) {
    auto honest = Join("bob", {{"Bob", false, 2}});
    auto evil = Greeted("evil");
    auto wide = Greeted("wide");
    ASSERT_TRUE(Pump({honest.get()}, {evil.get(), wide.get()},
                     [&] { return honest->Machines().size() == 4; }));
    host_->StartGame({});
    ASSERT_TRUE(Pump({honest.get()}, {evil.get(), wide.get()}, [&] {
        return honest->phase() == Phase::Playing && evil->Last<Start>() && wide->Last<Start>();
    }));
    const uint8_t id = evil->Last<Lobby>()->you;
    const uint32_t d = evil->Last<Start>()->delay;
    const Event ok{Action::InfoOk, 0, 0}, pause{Action::Pause, 0, 0};
    // Ticks d+1..d+3, then again from d+2 with other contents and one more, then the first
    // packet once more, and acknowledgements of ticks nobody has played: the first word on
    // a tick holds, the repeats change nothing and the acknowledgements are taken as the most
    // there is.
    evil->Send(Input{id, d + 1, {{ok}, {}, {}}, d + 3, {}});
    evil->Send(Input{id, d + 2, {{pause}, {pause}, {}}, d + 4, {}});
    evil->Send(Input{id, d + 1, {{ok}, {}, {}}, d + 3, {}});
    evil->Send(Input{id, 0, {}, 1u << 30, {0, 1u << 30, 1u << 30, 1u << 30, 1u << 30}});
    // Its whole window is ahead of the one tick due, but its last tick is not.
    const uint8_t wideId = wide->Last<Lobby>()->you;
    wide->Send(Input{wideId, d + 1, std::vector<std::vector<Event>>(MaxTicksPerInput), d + 32, {}});
    ASSERT_TRUE(Pump({honest.get()}, {evil.get(), wide.get()}, [&] { return wide->gone; }));
    EXPECT_EQ(wide->bye, ByeData(Bye::TooFarAhead));

    // The host and the honest joiner play the first ticks alike, evil's words as first sent.
    std::vector<Session*> both = {host_.get(), honest.get()};
    std::vector<std::vector<TickInput>> logs(2);
    ASSERT_TRUE(Pump({honest.get()}, {evil.get()}, [&] {
        for (size_t i = 0; i < 2; ++i) {
            TickInput in;
            if (both[i]->Tick() < d + 4 && both[i]->TryAdvance(in)) logs[i].push_back(in);
        }
        return both[0]->Tick() == d + 4 && both[1]->Tick() == d + 4;
    }));
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(logs[i].size(), d + 4) << i;
        EXPECT_EQ(logs[i][d].events, std::vector<Event>{ok}) << i;
        EXPECT_EQ(logs[i][d].senders, std::vector<uint8_t>{id}) << i;
        for (uint32_t t = d + 1; t < d + 4; ++t)
            EXPECT_TRUE(logs[i][t].events.empty()) << i << " tick " << t + 1;
    }

    // A tick left out before the ones it sends drops it: it can never be made good.
    evil->Send(Input{id, d + 9, {{}}, d + 9, {}});
    ASSERT_TRUE(Pump({honest.get()}, {evil.get()}, [&] { return evil->gone; }));
    EXPECT_EQ(evil->bye, ByeData(Bye::BadPacket));
    Collect();
    EXPECT_TRUE(HasNotice(notices_, "evil sent a malformed packet (input for tick " +
                                        std::to_string(d + 9) + " where tick " +
                                        std::to_string(d + 5) + " was due)"));
    EXPECT_TRUE(HasNotice(notices_, "wide's inputs ran too far ahead"));
    EXPECT_EQ(honest->phase(), Phase::Playing) << honest->EndMessage();
}

TEST_F(Hostile, AMachineThatNeverAcknowledgesIsDroppedBeforeItsInputsPileUp) {
    std::unique_ptr<Session> honest;
    std::unique_ptr<RawPeer> evil;
    ASSERT_TRUE(StartWithEvil(honest, evil));
    const uint8_t id = evil->Last<Lobby>()->you;
    const uint32_t d = evil->Last<Start>()->delay;
    // It keeps up with its own input but says it has nothing of the others'.
    uint32_t sent = d;
    std::vector<Session*> both = {host_.get(), honest.get()};
    ASSERT_TRUE(Pump({honest.get()}, {evil.get()}, [&] {
        while (!evil->gone && sent < host_->Tick() + d + 1) {
            ++sent;
            evil->Send(Input{id, sent, {{}}, sent, {}});
        }
        for (Session* s : both) {
            TickInput in;
            s->TryAdvance(in);
        }
        return evil->gone;
    }));
    EXPECT_EQ(evil->bye, ByeData(Bye::BadPacket));
    Collect();
    EXPECT_TRUE(HasNotice(notices_, "evil sent a malformed packet (it acknowledged no input for"));
    EXPECT_LE(host_->Tick(), KeptTicks(d) + d + 2);
    // The others play on without it.
    const uint32_t at = host_->Tick();
    ASSERT_TRUE(Pump({honest.get()}, {}, [&] {
        for (Session* s : both) {
            TickInput in;
            s->TryAdvance(in);
        }
        return host_->Tick() > at + 20 && honest->Tick() > at + 20;
    }));
    EXPECT_EQ(honest->phase(), Phase::Playing) << honest->EndMessage();
}

TEST_F(Hostile, APacketLongerThanAnyOfOursIsNeverAssembled) {
    auto evil = Greeted("evil");
    evil->SendBytes(std::string(2 << 20, '\x05'));
    ASSERT_TRUE(Pump({}, {evil.get()}, [&] { return evil->gone; }));
    EXPECT_EQ(evil->bye, ByeData(Bye::BadPacket));
    Collect();
    EXPECT_TRUE(
        HasNotice(notices_, "evil sent a malformed packet (a packet longer than 4096 bytes)."));
    // Had ENet put it together, the decoder would have said so.
    EXPECT_FALSE(HasNotice(notices_, "too long"));
    EXPECT_EQ(host_->Machines().size(), 1u);
}

TEST_F(Hostile, AnotherVersionIsRefusedAtOnceOnBothMachines) {
    const std::string text = "The host plays network version " + std::to_string(ProtocolVersion) +
                             "; this machine plays version " + std::to_string(ProtocolVersion + 1) +
                             ".";
    auto newer = Join("newer", {}, ProtocolVersion + 1);
    ASSERT_TRUE(Pump({newer.get()}, {}, [&] { return newer->phase() == Phase::Ended; }));
    EXPECT_EQ(newer->EndMessage(), text);
    Collect();
    EXPECT_TRUE(HasNotice(notices_, "Refused a machine: " + text));

    // A hello of another version whatever follows its first bytes, and the first version, whose
    // connect carried no data: refused with the host's version, in packet and disconnect.
    std::string hello = Encode(Hello{ProtocolVersion, "x", {}, Data, {}});
    hello[3] = char(ProtocolVersion + 1);
    hello += "a future field";
    const struct {
        uint32_t connect;
        std::string first;
        uint16_t theirs;
    } cases[] = {{ConnectData(), hello, uint16_t(ProtocolVersion + 1)},
                 {0, std::string("\x01\x01\x00\x01x\x00\x00\x00", 8), 1}};
    for (const auto& c : cases) {
        RawPeer raw(port_, c.connect);
        bool sent = false;
        ASSERT_TRUE(Pump({}, {&raw}, [&] {
            if (raw.connected && !sent) raw.SendBytes(c.first), sent = true;
            return raw.gone;
        })) << c.theirs;
        const net::Refuse expected{RefuseReason::Version, ProtocolVersion, {}};
        EXPECT_EQ(raw.Last<net::Refuse>(), expected) << c.theirs;
        EXPECT_EQ(raw.bye, ByeData(expected)) << c.theirs;
        EXPECT_EQ(ByeText(raw.bye, c.theirs),
                  "The host plays network version " + std::to_string(ProtocolVersion) +
                      "; this machine plays version " + std::to_string(c.theirs) + ".");
    }
    EXPECT_EQ(host_->Machines().size(), 1u);
}

TEST_F(Hostile, ARealJoinerGetsInThroughAFloodOfForgedConnects) {
    auto first = Join("bob");
    ASSERT_TRUE(Pump({first.get()}, {}, [&] { return first->phase() == Phase::Lobby; }));
    // Half the flood from one address, half spread over many.
    nettest::ConnectFlood one(port_, 500, 1), many(port_, 500, 254);
    ASSERT_EQ(one.Sources(), 1u);
    ASSERT_EQ(many.Sources(), 254u);
    ASSERT_TRUE(Pump({first.get()}, {}, [&] { return one.Sent() + many.Sent() >= 200; }));
    auto second = Join("cid");
    const auto start = std::chrono::steady_clock::now();
    // Without the guards the host's table stays full and a joiner waits half a minute.
    ASSERT_TRUE(Pump(
        {first.get(), second.get()}, {}, [&] { return second->phase() != Phase::Connecting; }, 8))
        << "still connecting; forged so far: " << one.Sent() + many.Sent();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(second->phase(), Phase::Lobby) << second->EndMessage();
    EXPECT_EQ(first->phase(), Phase::Lobby) << first->EndMessage();
    EXPECT_EQ(host_->Machines().size(), 3u);
    RecordProperty("join_seconds", std::to_string(seconds));
}

} // namespace
