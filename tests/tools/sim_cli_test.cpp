// quoxtool sim and render refuse bad input with one line and exit status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result RunTool(const fs::path& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && '" + QUOXTOOL + "' " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(QuoxtoolSim, BadInputGivesOneLineAndItsStatus) {
    const fs::path dir = fs::temp_directory_path() / ("quox-sim-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "graphics.ini") << "floor,floor.t24,\r\n";
    std::ofstream(dir / "keys") << "1 38\nnot a key line\n";
    std::ofstream(dir / "m.qmf") << "MAP_NAME\r\nx\r\n";
    std::ofstream(dir / "floor.t24", std::ios::binary) << std::string(12 + 169 * 4, '\0');
    struct Case {
        const char* args;
        const char* message;
        int status = 1; // 2: a bad command line
    } cases[] = {
        {"sim --steps 1", "sim needs one of --level N and --map FILE", 2},
        {"sim --level 1 --map m.qmf", "sim needs one of --level N and --map FILE", 2},
        {"sim --map m.qmf --difficulty 6", "--difficulty must be a number from 1 to 5: 6", 2},
        {"sim --map m.qmf --players 1,5", "--players must be a number from 1 to 4: 5", 2},
        {"sim --map m.qmf --surface 800", "--surface must be WIDTHxHEIGHT: 800", 2},
        {"sim --map m.qmf --keys keys", "keys:2: expected \"STEP KEYCODE\""},
        // The start-up checks: no archive here.
        {"sim --map m.qmf",
         "file quoxel.grpa not found... Quoxel will be closed due to init problems."},
        {"render missing.qmf out.png", "missing.qmf"},
    };
    for (const Case& c : cases) {
        const Result r = RunTool(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << c.args << "\n" << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    fs::remove_all(dir);
}

} // namespace
