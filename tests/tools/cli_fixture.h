#pragma once
// Running the real quoxtool binary from a test: a scratch folder of the test's own, files put
// into and read out of it, and the tool's exit status, stdout and stderr.
#include "core/fileio.h"
#include "core/tiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace clitest {

namespace fs = std::filesystem;

struct Result {
    int code = -1; // the exit status; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// One argument for the shell, quoted so that it stays one word.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs "quoxtool ARGS" in `cwd`; ARGS is split as a shell splits it.
inline Result RunQuoxtool(const fs::path& cwd, const std::string& args) {
    const fs::path out = cwd / ".quoxtool.out", err = cwd / ".quoxtool.err";
    const std::string command = "cd " + Quote(cwd.string()) + " && " + Quote(QUOXTOOL) + " " +
                                args + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, core::ReadFileBytes(out.string()),
             core::ReadFileBytes(err.string())};
    fs::remove(out);
    fs::remove(err);
    return r;
}

// The same with each argument quoted as given.
inline Result RunQuoxtool(const fs::path& cwd, const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += (line.empty() ? "" : " ") + Quote(a);
    return RunQuoxtool(cwd, line);
}

// A command the tool must refuse: exit status 1 for bad input, 2 for a bad command line.
struct Refusal {
    const char* args;
    const char* message; // a part of the one line on stderr
    int status = 1;
};

// A tile of one colour (made from its name), so that a test's catalogue loads.
inline std::string PaintTile(const std::string& name) {
    uint32_t colour = 0x101010;
    for (unsigned char c : name)
        colour = (colour * 131 + c) & 0xFFFFFF;
    std::string bytes = "T24";
    bytes.push_back(0);
    core::PutU32LE(bytes, 12);
    core::PutU32LE(bytes, 12);
    for (int i = 0; i < 169; ++i)
        core::PutU32LE(bytes, colour == core::TransparentColour ? colour ^ 1 : colour);
    return bytes;
}

// A fresh folder for each test, named after the test and the process (builds may run their
// tests at once), removed afterwards.
class ScratchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            fs::path(::testing::TempDir()) / (std::string("quox_") + info->test_suite_name() + "_" +
                                              info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // quoxtool in the scratch folder, or in `cwd` below it.
    Result Tool(const std::string& args, const std::string& cwd = ".") const {
        return RunQuoxtool(dir_ / cwd, args);
    }
    // Each argument quoted as given, in the scratch folder.
    Result ToolArgs(const std::vector<std::string>& args) const { return RunQuoxtool(dir_, args); }

    fs::path Path(const std::string& name) const { return dir_ / name; }
    // Writes the file, making its folders.
    void Put(const std::string& name, std::string_view bytes) const {
        fs::create_directories(Path(name).parent_path());
        core::WriteFileAtomic(Path(name).string(), bytes);
    }
    std::string Get(const std::string& name) const {
        return core::ReadFileBytes(Path(name).string());
    }
    bool Exists(const std::string& name) const { return fs::exists(Path(name)); }

    // Runs the refused command: its status, nothing on stdout, one line on stderr with the
    // message.
    void ExpectRefused(const Refusal& c) const {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.status) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << "\n" << r.err;
    }

    fs::path dir_;
};

} // namespace clitest
