// quoxtool sim --host / --join: real quoxtool processes playing one game over 127.0.0.1. They
// reach the same JSON as each other, through a slow and lossy relay too; a joiner killed mid-game
// leaves the others playing; a joiner whose map differs is refused; stray datagrams change nothing;
// each machine's replay plays back.
#include "../net/net_fixture.h"
#include "../net/udp_relay.h"
#include "cli_fixture.h"
#include "twolevel_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// sim's JSON without its digest: a replay presses the computer players' keys from its file, so
// their memory, which the digest holds, is not played back.
std::string WithoutDigest(const std::string& json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) return "not JSON: " + json;
    j.erase("digest");
    return j.dump();
}

// A quoxtool process of its own, its output in files of the scratch folder.
struct Process {
    // -1 means no process. TearDown tests for a pid above 0 because kill(-1) would signal every
    // process the user may signal.
    pid_t pid = -1;
    fs::path out, err;
};

// Host and Join build argument lists, Start forks a process from one and notes it in running_, and
// Finish waits for it, collects its output and takes it off that list. What a test leaves
// unfinished is ended by TearDown.
class NetworkSim : public clitest::ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // Start copies this folder for its processes, so it has to exist before the first one.
        clitest::MakeTwoLevelData(dir_ / "data");
        port_ = nettest::FreeUdpPort();
        ASSERT_NE(port_, 0);
    }
    // Ends and reaps what is still running, such as a host left waiting or processes behind a
    // failed ASSERT. This comes before the base class's teardown, so that no child is still
    // working in the scratch folder by then.
    void TearDown() override {
        for (Process& p : running_)
            if (p.pid > 0) {
                ::kill(p.pid, SIGKILL);
                ::waitpid(p.pid, nullptr, 0);
            }
        ScratchTest::TearDown();
    }

    // Runs quoxtool with `args` in a data folder of its own, a fresh copy of "data" (the game
    // writes its work files into its data folder, as each machine would into its own).
    Process Start(const std::string& name, std::vector<std::string> args) {
        // The output files and the data copy take their names from `name`, so processes running at
        // the same time need different names.
        Process p{-1, dir_ / (name + ".out"), dir_ / (name + ".err")};
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--data") {
                // A test may start the same name several times, as repeated PlayAll calls do with
                // "host". Removing the old copy keeps one game's work files out of the next.
                fs::remove_all(dir_ / (name + "-data"));
                fs::copy(dir_ / args[i + 1], dir_ / (name + "-data"), fs::copy_options::recursive);
                args[i + 1] = name + "-data";
            }
        std::vector<std::string> all = {QUOXTOOL};
        all.insert(all.end(), args.begin(), args.end());
        // The child shares no memory with the test after this, so it reports trouble through its
        // exit code alone: 127 when its set-up or execv fails.
        p.pid = ::fork();
        if (p.pid == 0) {
            // Opened before chdir, so that the paths mean the same here as in the parent. O_TRUNC
            // drops the output of an earlier process of the same name.
            const int out = ::open(p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // _exit, not exit: the child is a copy of the test program and must not run its exit
            // handlers or flush its buffered output a second time.
            if (::chdir(dir_.c_str()) != 0 || out < 0 || err < 0) ::_exit(127);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // execv wants an array of pointers ended by a null. They point into the strings of
            // `all`, which must stay unchanged until the call.
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Noted at once, so that TearDown finds the process even if the test stops at its next
        // ASSERT.
        running_.push_back(p);
        return p;
    }
    // `wait` is the number of joiners to wait for and `computer` the worm the computer plays here.
    // The fixed seed is what lets two separate games be compared byte for byte.
    std::vector<std::string> Host(int wait, const std::string& computer, int steps = 150) const {
        return {"sim",
                "--data",
                "data",
                "--host",
                "127.0.0.1:" + std::to_string(port_),
                "--wait",
                std::to_string(wait),
                "--computer",
                computer,
                "--difficulty",
                "2",
                "--seed",
                "7",
                "--steps",
                std::to_string(steps)};
    }
    // No seed or difficulty is passed, as a joiner plays the host's settings. Port 0 stands for
    // the host's own port; another value sends the joiner through a relay. The data folder must
    // stay at index 2, where a test replaces it.
    std::vector<std::string> Join(const std::string& computer, int steps = 150,
                                  uint16_t port = 0) const {
        return {"sim",
                "--data",
                "data",
                "--join",
                "127.0.0.1:" + std::to_string(port ? port : port_),
                "--computer",
                computer,
                "--steps",
                std::to_string(steps)};
    }
    // Waits for the process to end: its result, or code -1 when it was still running after
    // `seconds` (it is then killed).
    clitest::Result Finish(Process& p, double seconds = 120) {
        // A steady clock, so a change of the system time can't stretch or cut the wait.
        const auto deadline = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        int status = 0;
        pid_t done = 0;
        // With WNOHANG, waitpid gives 0 while the process runs and its pid once it has ended.
        while ((done = ::waitpid(p.pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The second waitpid reaps the killed process. `done` stays 0, which makes the code below
        // -1; a process ended by a signal gets -1 as well, since WIFEXITED is false for it.
        if (done == 0) {
            ::kill(p.pid, SIGKILL);
            ::waitpid(p.pid, &status, 0);
            status = -1;
        }
        // Once reaped, the pid may be given to another process, so it must leave the list before
        // TearDown signals what is on it.
        std::erase_if(running_, [&](const Process& q) { return q.pid == p.pid; });
        p.pid = -1;
        return {done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                core::ReadFileBytes(p.out.string()), core::ReadFileBytes(p.err.string())};
    }
    // Polls a process's stderr until it holds `text` `count` times; false after `seconds`.
    static bool ErrSays(const Process& p, const std::string& text, int count = 1,
                        double seconds = 60) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        for (;;) {
            // The child creates the file itself, so it may not be there yet on the first rounds.
            const std::string err =
                fs::exists(p.err) ? core::ReadFileBytes(p.err.string()) : std::string();
            int found = 0;
            for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1))
                ++found;
            // Tested before the deadline, so the file is read at least once, and once more after
            // the last sleep.
            if (found >= count) return true;
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The host and `joiners` machines with a computer worm each; every JSON, host first.
    std::vector<clitest::Result> PlayAll(int joiners, uint16_t joinPort = 0) {
        // The machines wait for one another, so they are all started before the first Finish.
        // Their output goes to files, so none can block on a full pipe while another is waited
        // for. With 2 joiners the names are host, join2 and join3, playing worms 1, 2 and 3.
        std::vector<Process> ps = {Start("host", Host(joiners, "1"))};
        for (int k = 2; k <= joiners + 1; ++k)
            ps.push_back(Start("join" + std::to_string(k), Join(std::to_string(k), 150, joinPort)));
        std::vector<clitest::Result> results;
        for (Process& p : ps)
            results.push_back(Finish(p));
        return results;
    }

    // Read when argument lists are built: a new value counts for processes started after it is
    // set.
    uint16_t port_ = 0;
    std::vector<Process> running_;
};

TEST_F(NetworkSim, TwoThreeAndFourMachinesPlayOneGame) {
    for (int joiners : {1, 2, 3}) {
        // A new port for each round keeps late datagrams of the last game away from this one.
        port_ = nettest::FreeUdpPort();
        const std::vector<clitest::Result> all = PlayAll(joiners);
        for (const clitest::Result& r : all) {
            ASSERT_EQ(r.code, 0) << joiners << " joiners: " << r.err;
            EXPECT_EQ(r.out, all[0].out) << joiners << " joiners";
        }
        const auto j = nlohmann::json::parse(all[0].out);
        EXPECT_EQ(j["steps"], 150);
        // The level's window was answered over the network, and every worm took part.
        EXPECT_EQ(j["events"][0]["window"], "InfoNextLevel");
        EXPECT_TRUE(j["running"].get<bool>()) << all[0].out;
        // Players count from 0, so worm k + 1 is at index k. With 1 joiner, 0 and 1 must have
        // played and 2 and 3 must not be alive. A worm may be dead at the last step, but then has
        // fewer than 3 lives.
        for (int k = 0; k <= joiners; ++k) {
            const auto& worm = j["players"][size_t(k)];
            EXPECT_TRUE(worm["alive"].get<bool>() || worm["lives"].get<int>() < 3) << k;
            EXPECT_GT(worm["length"].get<int>(), 0) << k;
        }
        for (int k = joiners + 1; k < 4; ++k)
            EXPECT_FALSE(j["players"][size_t(k)]["alive"].get<bool>()) << k;
    }
}

TEST_F(NetworkSim, ASlowLossyNetworkPlaysTheSameGame) {
    // The host's result without a relay is the yardstick; the seed is the same in both games.
    const clitest::Result direct = PlayAll(1)[0];
    ASSERT_EQ(direct.code, 0) << direct.err;
    port_ = nettest::FreeUdpPort();
    nettest::UdpRelay relay(port_, 50, 5);
    ASSERT_NE(relay.port(), 0);
    // The host still listens on port_; just the joiner is pointed at the relay, which passes the
    // traffic on.
    for (const clitest::Result& r : PlayAll(1, relay.port())) {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, direct.out);
    }
    // Without a lost datagram, equal results would say nothing about loss.
    EXPECT_GT(relay.dropped(), 0);
}

TEST_F(NetworkSim, AJoinerKilledMidGameLeavesTheOthersPlaying) {
    std::vector<std::string> hostArgs = Host(2, "1", 600);
    hostArgs.insert(hostArgs.end(), {"--record", "host.qrp"});
    Process host = Start("host", hostArgs);
    Process doomed = Start("doomed", Join("2", 600));
    Process stays = Start("stays", Join("3", 600));
    ASSERT_TRUE(ErrSays(host, " joined.", 2)) << core::ReadFileBytes(host.err.string());
    ::kill(doomed.pid, SIGKILL);
    Finish(doomed);
    const clitest::Result h = Finish(host), s = Finish(stays);
    ASSERT_EQ(h.code, 0) << h.err;
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_EQ(h.out, s.out);
    // A machine that died is told apart from one that left.
    EXPECT_NE(h.err.find(" stopped answering: its worms leave the field."), std::string::npos)
        << h.err;
    EXPECT_NE(s.err.find(" stopped answering: its worms leave the field."), std::string::npos)
        << s.err;
    const auto j = nlohmann::json::parse(h.out);
    EXPECT_FALSE(j["players"][1]["alive"].get<bool>()) << h.out;
    EXPECT_EQ(j["players"][1]["length"], 0); // gone from the field
    if (!j["menuRequest"].get<bool>()) EXPECT_EQ(j["steps"], 600);
    // The replay plays the worm's leaving where it happened.
    const clitest::Result replayed = Tool("sim --data data --replay host.qrp");
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(WithoutDigest(replayed.out), WithoutDigest(h.out));
}

TEST_F(NetworkSim, AJoinerIsToldWhyItsGameEnded) {
    Process host = Start("host", Host(1, "1", 60));
    Process joiner = Start("join", Join("2", 100000));
    const clitest::Result h = Finish(host), j = Finish(joiner);
    ASSERT_EQ(h.code, 0) << h.err;
    EXPECT_EQ(j.code, 1);
    EXPECT_NE(j.err.find("quoxtool sim: You were removed: the host closed the game. (this "
                         "machine was at tick "),
              std::string::npos)
        << j.err;
}

TEST_F(NetworkSim, TheHostsLevelSetIsPlayedOnEveryMachineThatHasIt) {
    // Its levels in the other order: not the game's own.
    ASSERT_EQ(Tool("levelset data/levels/duo.grpa --data data --title Duo --seed 3 "
                   "data/stage/maps/level02.qmf data/stage/maps/level01.qmf")
                  .code,
              0);
    clitest::MakeTwoLevelData(dir_ / "bare");
    std::vector<std::string> host = Host(1, "1");
    host.insert(host.end(), {"--set", "data/levels/duo.grpa", "--level", "2"});
    Process h = Start("host", host);
    std::vector<std::string> bare = Join("2");
    bare[2] = "bare";
    Process refused = Start("bare", bare);
    const clitest::Result r = Finish(refused);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "quoxtool sim: This machine does not have the level set Duo.\n");
    Process j = Start("join", Join("2"));
    const clitest::Result played = Finish(h), joined = Finish(j);
    ASSERT_EQ(played.code, 0) << played.err;
    ASSERT_EQ(joined.code, 0) << joined.err;
    EXPECT_EQ(joined.out, played.out);
    const auto json = nlohmann::json::parse(played.out);
    EXPECT_EQ(json["level"], 2);
    // The set's level 2 with its own password, as one machine plays it; not the game's own.
    const auto first = [&](const std::string& args) {
        const clitest::Result r = Tool("sim --data data --computer 1 --steps 1 " + args);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out)["events"][0]["lines"];
    };
    EXPECT_EQ(json["events"][0]["lines"], first("--set data/levels/duo.grpa --level 2"));
    EXPECT_NE(json["events"][0]["lines"], first("--level 2"));
}

TEST_F(NetworkSim, AJoinerWithAChangedMapIsRefused) {
    clitest::MakeTwoLevelData(dir_ / "changed", "\r\n");
    Process host = Start("host", Host(1, "1"));
    std::vector<std::string> join = Join("2");
    // Index 2 is the value after --data; Start then copies the changed folder for this joiner.
    join[2] = "changed";
    Process joiner = Start("join", join);
    const clitest::Result j = Finish(joiner);
    EXPECT_EQ(j.code, 1);
    EXPECT_EQ(j.err, "quoxtool sim: This machine's level 2 differs from the host's.\n");
    EXPECT_EQ(j.out, "");
    // The host tells who it refused and why, and waits on for a machine it can take.
    EXPECT_TRUE(ErrSays(host, "level 2 differs from the host's.", 1, 10))
        << core::ReadFileBytes(host.err.string());
    // 0 means the host has not ended. TearDown ends it later.
    EXPECT_EQ(::waitpid(host.pid, nullptr, WNOHANG), 0);
}

TEST_F(NetworkSim, StrayDatagramsAtTheHostsPortChangeNothing) {
    const clitest::Result quiet = PlayAll(1)[0];
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    // Set before the thread starts, since the thread reads port_; PlayAll reads it too, but
    // nothing writes it while both run.
    port_ = nettest::FreeUdpPort();
    std::atomic<bool> stop{false};
    std::thread noise([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port_);
        // A fixed start makes the same junk on each run. The first datagram has 1 + 99 % 200 = 100
        // bytes, and lengths stay within 1 to 200. The bytes come from bits 16 and up, as the low
        // bits of such a generator repeat quickly.
        uint32_t r = 99;
        while (!stop) {
            std::string junk(1 + r % 200, '\0');
            for (char& c : junk)
                c = char((r = r * 1103515245u + 12345u) >> 16);
            ::sendto(fd, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd);
    });
    const std::vector<clitest::Result> noisy = PlayAll(1);
    // The noise lasts until both machines are done. The thread has to be joined before it goes out
    // of scope, as destroying a joinable std::thread ends the program.
    stop = true;
    noise.join();
    for (const clitest::Result& r : noisy) {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, quiet.out);
    }
}

TEST_F(NetworkSim, EachMachinesReplayPlaysBackToItsGame) {
    std::vector<std::string> host = Host(1, "1"), join = Join("2");
    host.insert(host.end(), {"--record", "host.qrp"});
    join.insert(join.end(), {"--record", "join.qrp"});
    Process h = Start("host", host), j = Start("join", join);
    const clitest::Result played = Finish(h);
    ASSERT_EQ(played.code, 0) << played.err;
    ASSERT_EQ(Finish(j).code, 0);
    for (const char* file : {"host.qrp", "join.qrp"}) {
        const clitest::Result replayed = Tool(std::string("sim --data data --replay ") + file);
        ASSERT_EQ(replayed.code, 0) << replayed.err;
        // Exactly the game played: the ticks a window waited for its answer are kept too.
        EXPECT_EQ(WithoutDigest(replayed.out), WithoutDigest(played.out)) << file;
    }
}

// Both machines steer a worm of their own through a slow, lossy relay with no input delay: each
// plays its own keys at once, guesses the other's and corrects the guesses that were wrong. Both
// end with the one game, and each replay (the confirmed inputs only) plays it back on one
// machine to the same steps, events and state.
TEST_F(NetworkSim, PredictedTicksEndInTheGameEveryMachinePlayedAndItsReplays) {
    core::WriteFileAtomic((dir_ / "host.keys").string(), "20 40\n32 39\n45 38\n70 37\n");
    core::WriteFileAtomic((dir_ / "join.keys").string(), "18 83\n31 68\n47 87\n66 65\n");
    for (int delayMs : {0, 40}) {
        port_ = nettest::FreeUdpPort();
        nettest::UdpRelay relay(port_, delayMs, delayMs ? 10 : 0, 5);
        ASSERT_NE(relay.port(), 0);
        std::vector<std::string> host = Host(1, "3", 120), join = Join("4", 120, relay.port());
        host.insert(host.end(), {"--players", "1", "--keys", "host.keys", "--input-delay", "0",
                                 "--record", "host.qrp"});
        join.insert(join.end(), {"--players", "2", "--keys", "join.keys", "--record", "join.qrp"});
        Process hp = Start("host", host), jp = Start("join", join);
        const clitest::Result h = Finish(hp), j = Finish(jp);
        ASSERT_EQ(h.code, 0) << h.err;
        ASSERT_EQ(j.code, 0) << j.err;
        EXPECT_EQ(h.out, j.out) << delayMs;
        const auto game = nlohmann::json::parse(h.out);
        EXPECT_EQ(game["steps"], 120);
        EXPECT_GT(game["players"][1]["length"].get<int>(), 0); // the joiner's worm played
        if (delayMs) {
            // The guesses were wrong now and then, and set right.
            EXPECT_EQ(h.err.find(" 0 corrections"), std::string::npos) << h.err;
            EXPECT_GT(relay.dropped(), 0);
        }
        for (const char* file : {"host.qrp", "join.qrp"}) {
            const clitest::Result replayed = Tool(std::string("sim --data data --replay ") + file);
            ASSERT_EQ(replayed.code, 0) << replayed.err;
            EXPECT_EQ(WithoutDigest(replayed.out), WithoutDigest(h.out)) << file << delayMs;
        }
    }
}

TEST_F(NetworkSim, BadNetworkCommandLinesAreRefused) {
    const std::string hostAlone =
        "sim --data data --host 127.0.0.1:" + std::to_string(port_) + " --timeout 1";
    const clitest::Refusal cases[] = {
        {"sim --data data --join 127.0.0.1:1 --level 2",
         "a joiner plays the host's settings: leave out --level", 2},
        {"sim --data data --join 24780", "--join needs ADDRESS:PORT, found \"24780\"", 2},
        {"sim --data data --join 127.0.0.1:1 --input-delay 1",
         "a joiner plays the host's settings: leave out --input-delay", 2},
        {"sim --data data --join 127.0.0.1:1 --set x.grpa",
         "a joiner plays the host's settings: leave out --set", 2},
        {"sim --data data --host 1 --join 127.0.0.1:1", "--host and --join go one at a time", 2},
        {"sim --data data --host 127.0.0.1:1 --map m.qmf", "a network game takes no --map", 2},
        {"sim --data data --host 127.0.0.1:70000", "--host's port must be a number from 0 to 65535",
         2},
        {"sim --data data --join 127.0.0.1:1 --timeout 1",
         "no host answered at 127.0.0.1:1 within 1 s"},
        {hostAlone.c_str(), "timed out after 1 s waiting for 1 machine (0 joined)"},
    };
    for (const clitest::Refusal& c : cases)
        ExpectRefused(c);
}

} // namespace
