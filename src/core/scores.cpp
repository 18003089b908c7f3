/*
 * Keeps ranked score lists, one per difficulty and mode, and moves them to and from a
 * tab-separated text file. A finished game goes in through Enter, ScoresText turns the lists into
 * lines and SaveScoresFile stores them. On the way back LoadScoresFile first tries ParseScores,
 * which takes a text whole or not at all, then falls back on SalvageScores, which picks line by
 * line; both judge a line with ParseLine. The two directions must agree: what Enter lets in has to
 * pass ParseLine, or a saved score would make the file count as damaged.
 */
#include "core/scores.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace core {

namespace {

// Compared for exact equality with the first line, so a changed text here makes existing files
// unreadable, even to SalvageScores.
constexpr const char* Header = "QUOXEL SCORES 1";
// The position is the mode number of ScoreModeOf; ParseLine turns a word back into its index, so
// reordering would move stored scores to another mode.
constexpr const char* ModeWords[ScoreModes] = {"plain", "fight", "ilmatch", "fight+ilmatch"};
// In bytes, shared by Cleaned and Plain: if Cleaned let through more than Plain accepts, a saved
// score would not read back.
constexpr size_t TextLimit = 255;

bool ValidTable(int difficulty, int mode) {
    return difficulty >= 1 && difficulty <= 5 && mode >= 0 && mode < ScoreModes;
}

// Tabs and line ends count as control characters here, which keeps a name from splitting its line
// or adding a field.
std::string Cleaned(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (text.size() > TextLimit) text.resize(TextLimit);
    return text;
}

bool Plain(std::string_view text) {
    return text.size() <= TextLimit && std::none_of(text.begin(), text.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}

// Digits only, no leading zero (but "0" itself), at most `width` of them.
std::optional<int64_t> Number(std::string_view text, size_t width) {
    // The width limit also keeps the sum below from overflowing: callers pass at most 10 digits,
    // far inside int64_t.
    if (text.empty() || text.size() > width || (text.size() > 1 && text[0] == '0')) return {};
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return {};
        n = n * 10 + (c - '0');
    }
    return n;
}

bool ValidDate(std::string_view d) {
    // The length is tested first, so the fixed positions read below exist.
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    auto value = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i)
            v = v * 10 + (d[i] - '0');
        return v;
    };
    const int year = value(0, 4), month = value(5, 2), day = value(8, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1) return false;
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024-02-29 passes, as 2024 divides by 4 and not by 100; 2100-02-29 fails, as 2100 divides by
    // 100 but not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Empty fields are kept: n tabs give n + 1 fields, and an empty line gives one empty field.
// ParseLine relies on this, since the map field may be empty.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (;;) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? line.npos : tab - from));
        if (tab == std::string_view::npos) return fields;
        from = tab + 1;
    }
}

} // namespace

const char* DifficultyTitle(int difficulty) {
    static const char* const titles[6] = {"",         "Easiest",   "Easy",
                                          "Moderate", "Difficult", "Inhuman"};
    return difficulty >= 1 && difficulty <= 5 ? titles[difficulty] : "";
}

int ScoreModeOf(bool fight, bool ilmatch) {
    return (fight ? 1 : 0) + (ilmatch ? 2 : 0);
}

const char* ScoreModeTitle(int mode) {
    static const char* const titles[ScoreModes] = {"Plain", "Fight", "ILmatch", "Fight + ILmatch"};
    return mode >= 0 && mode < ScoreModes ? titles[mode] : "";
}

const std::vector<ScoreEntry>& ScoreTable::List(int difficulty, int mode) const {
    // Static, so the reference returned for an invalid difficulty or mode stays valid after the
    // call.
    static const std::vector<ScoreEntry> none;
    return ValidTable(difficulty, mode) ? lists_[size_t(difficulty)][size_t(mode)] : none;
}

int ScoreTable::Enter(int difficulty, int mode, ScoreEntry entry) {
    // Points and date are refused rather than mended, because ParseLine would reject such a line.
    if (!ValidTable(difficulty, mode) || entry.Points <= 0 || !ValidDate(entry.Date)) return 0;
    auto& list = lists_[size_t(difficulty)][size_t(mode)];
    // The first entry with strictly fewer points marks the spot. Entering 700 into 900, 700, 500
    // stops at 500, index 2, and gives place 3; with nothing lower, the spot is the end of the
    // list.
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const ScoreEntry& e) { return e.Points < entry.Points; });
    // Taken before the insert, which may invalidate the iterator.
    const size_t place = size_t(at - list.begin());
    if (place >= ScorePlaces) return 0;
    // What is entered must read back: level 0 always with a map name.
    entry.Name = Cleaned(std::move(entry.Name));
    entry.Level = std::min<uint16_t>(entry.Level, 99);
    entry.Map = Cleaned(std::move(entry.Map));
    if (!entry.Level && entry.Map.empty()) entry.Map = "?";
    list.insert(at, std::move(entry));
    if (list.size() > ScorePlaces) list.resize(ScorePlaces);
    return int(place + 1);
}

bool ScoreTable::Empty() const {
    for (const auto& modes : lists_)
        for (const auto& list : modes)
            if (!list.empty()) return false;
    return true;
}

std::string ScoresText(const ScoreTable& table) {
    std::string out = std::string(Header) + "\r\n";
    for (int d = 1; d <= 5; ++d)
        for (int m = 0; m < ScoreModes; ++m)
            for (const ScoreEntry& e : table.List(d, m))
                out += IntToText(d) + '\t' + ModeWords[m] + '\t' + IntToText(e.Points) + '\t' +
                       IntToText(e.Level) + '\t' + e.Date + '\t' + e.Map + '\t' + e.Name + "\r\n";
    return out;
}

namespace {

struct ScoreLine {
    int difficulty = 0;
    int mode = 0;
    ScoreEntry entry;
};

// One entry line on its own; what is wrong with it otherwise.
std::optional<std::string> ParseLine(std::string_view line, ScoreLine& out) {
    const auto f = Fields(line);
    if (f.size() != 7) return "needs 7 fields separated by tabs";
    const auto difficulty = Number(f[0], 1);
    if (!difficulty || *difficulty < 1 || *difficulty > 5) return "bad difficulty";
    const auto word = std::find(std::begin(ModeWords), std::end(ModeWords), f[1]);
    if (word == std::end(ModeWords)) return "unknown mode";
    const auto points = Number(f[2], 10);
    // Ten digits reach 9999999999, so the upper bound must be checked before the value is narrowed
    // to int32_t.
    if (!points || *points < 1 || *points > INT32_MAX) return "points out of range";
    const auto level = Number(f[3], 2);
    if (!level) return "bad level";
    if (!ValidDate(f[4])) return "bad date";
    if (!Plain(f[5]) || !Plain(f[6])) return "a text too long or with control codes";
    if (*level == 0 && f[5].empty()) return "a chosen map's entry needs its name";
    // Filled only once each check has passed, so a refused line leaves `out` untouched.
    out.difficulty = int(*difficulty);
    out.mode = int(word - std::begin(ModeWords));
    out.entry = ScoreEntry{std::string(f[6]), int32_t(*points), uint16_t(*level), std::string(f[5]),
                           std::string(f[4])};
    return std::nullopt;
}

std::string Where(size_t index) {
    return "line " + std::to_string(index + 1) + ": ";
}

// A backup name not taken yet: path.damaged, then path.damaged.1, .2, ...
std::string FreeBackupName(const std::string& path) {
    std::string name = path + ".damaged";
    for (int n = 1; n < 10000; ++n) {
        struct stat info;
        if (::stat(name.c_str(), &info) != 0 && errno == ENOENT) return name;
        name = path + ".damaged." + std::to_string(n);
    }
    return "";
}

} // namespace

std::optional<std::string> ParseScores(std::string_view text, ScoreTable& table) {
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.empty() || lines[0] != Header) return "line 1: not a scores file";
    // Entries gather in a local table that replaces the caller's only after the last line has
    // passed.
    ScoreTable read;
    for (size_t i = 1; i < lines.size(); ++i) {
        ScoreLine s;
        if (auto fault = ParseLine(lines[i], s)) return Where(i) + *fault;
        auto& list = read.lists_[size_t(s.difficulty)][size_t(s.mode)];
        if (list.size() >= ScorePlaces) return Where(i) + "more than ten entries in one table";
        // Only a rise in points is a fault; equal scores may follow each other.
        if (!list.empty() && list.back().Points < s.entry.Points)
            return Where(i) + "entries out of order";
        list.push_back(std::move(s.entry));
    }
    table = std::move(read);
    return std::nullopt;
}

ScoresSalvage SalvageScores(std::string_view text) {
    ScoresSalvage out;
    const std::vector<std::string> lines = SplitLines(text);
    // Without the header nothing says the lines are scores at all.
    if (lines.empty() || lines[0] != Header) {
        out.faults.push_back("line 1: not a scores file");
        return out;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        ScoreLine s;
        if (auto fault = ParseLine(lines[i], s)) {
            out.faults.push_back(Where(i) + *fault);
            continue;
        }
        // In order of points, the older of equal ones first, as the file should have had it.
        auto& list = out.table.lists_[size_t(s.difficulty)][size_t(s.mode)];
        auto at = std::find_if(list.begin(), list.end(),
                               [&](const ScoreEntry& e) { return e.Points < s.entry.Points; });
        // A full list turns away a line that beats none of its entries, an equal score included; a
        // better one goes in below and pushes out the last place.
        if (list.size() >= ScorePlaces && at == list.end()) {
            out.faults.push_back(Where(i) + "more than ten entries in one table");
            continue;
        }
        list.insert(at, std::move(s.entry));
        if (list.size() > ScorePlaces) {
            list.pop_back();
            out.faults.push_back(Where(i) + "more than ten entries in one table");
        }
    }
    return out;
}

ScoresLoad LoadScoresFile(const std::string& path) {
    ScoresLoad load;
    struct stat info;
    // Only a missing file counts as an empty table; after another stat error the read below is
    // still tried.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return load;
    const std::string bytes = ReadFileBytes(path);
    const auto fault = ParseScores(bytes, load.table);
    if (!fault) return load;
    ScoresSalvage salvage = SalvageScores(bytes);
    load.table = std::move(salvage.table);
    load.damage = *fault;
    // Entries out of order are all kept, put in order: the fault is the file's, not a line's.
    load.faults = salvage.faults.empty() ? std::vector<std::string>{*fault} : salvage.faults;
    // The whole file goes aside, bad lines and good: nothing of it is lost, whatever the
    // reading made of it. Earlier backups stay.
    const std::string aside = FreeBackupName(path);
    // The rename must come before the save below, which writes to the same path and would
    // otherwise replace the only copy of the damaged file.
    if (!aside.empty() && std::rename(path.c_str(), aside.c_str()) == 0)
        load.setAside = aside;
    else
        load.moveError = aside.empty() ? "no free backup name" : std::strerror(errno);
    // When the rename failed, the damaged file is still at `path` and must not be overwritten, so
    // the kept entries stay in memory only. An empty table is not written either.
    if (load.setAside.empty() || load.table.Empty()) return load;
    try {
        // The sound lines are in place again at once, not only after the next new score.
        SaveScoresFile(path, load.table);
    } catch (const IoError&) {
        // The table is in memory and the next score saves it; the backup holds it meanwhile.
    }
    return load;
}

void SaveScoresFile(const std::string& path, const ScoreTable& table) {
    WriteFileAtomic(path, ScoresText(table));
}

} // namespace core
