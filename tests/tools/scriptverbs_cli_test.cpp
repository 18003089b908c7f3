// The README's tables of script lines are the verb tables that `quoxtool edit --help` and
// `quoxtool tile --help` print, entry for entry.
#include "core/fileio.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>; // usage, help

// The lines after "Script lines:" in `quoxtool COMMAND --help`: usage, two blanks or more, help.
Rows HelpRows(const std::string& command) {
    const fs::path out = fs::temp_directory_path() /
                         ("scriptverbs_" + command + "_" + std::to_string(::getpid()) + ".txt");
    const std::string cmd = "'" QUOXTOOL "' " + command + " --help >'" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::vector<std::string> lines = core::SplitLines(core::ReadFileBytes(out.string()));
    fs::remove(out);
    Rows rows;
    bool in = false;
    for (const std::string& line : lines) {
        if (line == "Script lines:") {
            in = true;
        } else if (in && line.starts_with("  ")) {
            const size_t gap = line.find("  ", 2);
            const size_t help = line.find_first_not_of(' ', gap);
            rows.push_back({line.substr(2, gap - 2), line.substr(help)});
        } else if (in) {
            break;
        }
    }
    return rows;
}

// The rows of the README's table under `header`: "| `usage` | help |", "\|" standing for "|".
Rows ReadmeRows(const std::string& header) {
    const std::vector<std::string> lines =
        core::SplitLines(core::ReadFileBytes(QUOX_SOURCE_DIR "/README.md"));
    Rows rows;
    auto at = std::find(lines.begin(), lines.end(), header);
    if (at == lines.end() || ++at == lines.end()) return rows;
    for (++at; at != lines.end() && at->starts_with("| `"); ++at) {
        std::string line = *at;
        for (size_t p; (p = line.find("\\|")) != std::string::npos;)
            line.replace(p, 2, "|");
        const size_t close = line.find("` | ");
        if (close == std::string::npos || !line.ends_with(" |")) break;
        rows.push_back(
            {line.substr(3, close - 3), line.substr(close + 4, line.size() - close - 4 - 2)});
    }
    return rows;
}

TEST(ScriptVerbs, TheReadmeTablesAreWhatHelpLists) {
    const std::pair<const char*, const char*> tables[] = {
        {"edit", "| Line | Event |"}, {"tile", "| Line | The window's event |"}};
    for (auto [command, header] : tables) {
        SCOPED_TRACE(command);
        const Rows help = HelpRows(command);
        EXPECT_GE(help.size(), 30u);
        EXPECT_EQ(ReadmeRows(header), help);
    }
}

} // namespace
