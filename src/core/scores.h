#pragma once
// The high score table and its file "scores.txt": the ten best games of each difficulty (1..5)
// and mode (plain, Fight, ILmatch, both), each with the player's name, points, the level reached
// (or the chosen map's name) and the date.
//
// The file is our own line format, strict on reading:
//   QUOXEL SCORES 1
//   difficulty TAB mode TAB points TAB level TAB date TAB map TAB name     (one line per entry)
// with mode one of "plain", "fight", "ilmatch", "fight+ilmatch", points 1..2147483647, level
// 0..99 (0: a chosen map, whose name is then the map field; otherwise the field holds the title of
// the level set played, empty for the game's own levels), the date as
// YYYY-MM-DD, and no control characters in the texts. Each table's lines come best first, at
// most ten of them. Anything else makes the file damaged; its sound lines can still be read.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

constexpr const char* ScoresFileName = "scores.txt";
constexpr int ScoreModes = 4;
constexpr size_t ScorePlaces = 10;

// "Easiest", "Easy", "Moderate", "Difficult", "Inhuman" for 1..5; "" otherwise.
const char* DifficultyTitle(int difficulty);
// 0 plain, 1 Fight, 2 ILmatch, 3 Fight and ILmatch.
int ScoreModeOf(bool fight, bool ilmatch);
// "Plain", "Fight", "ILmatch", "Fight + ILmatch" (for windows); "" outside 0..3.
const char* ScoreModeTitle(int mode);

struct ScoreEntry {
    std::string Name;
    int32_t Points = 0;
    uint16_t Level = 0; // the level reached, 1..99; 0 for a chosen map
    std::string Map;    // the chosen map's name when Level is 0; else the level set's title
    std::string Date;   // "YYYY-MM-DD"
    bool operator==(const ScoreEntry&) const = default;
};

struct ScoresSalvage;

class ScoreTable {
  public:
    // Best first; empty for a difficulty outside 1..5 or a mode outside 0..3.
    const std::vector<ScoreEntry>& List(int difficulty, int mode) const;
    // Enters a game: it goes after every entry with as many points or more (so of equal scores
    // the older stays first) and the table keeps its ten best. Control characters in the texts
    // become blanks and texts are cut to 255 bytes. Returns the place 1..10, or 0 when the entry
    // misses the table (also for no points, a date that is no date, or a difficulty or mode
    // out of range). A level above 99 is entered as 99; level 0 gets the map name "?" without
    // one.
    int Enter(int difficulty, int mode, ScoreEntry entry);
    bool Empty() const;
    bool operator==(const ScoreTable&) const = default;

  private:
    friend std::optional<std::string> ParseScores(std::string_view text, ScoreTable& table);
    friend ScoresSalvage SalvageScores(std::string_view text);
    std::array<std::array<std::vector<ScoreEntry>, ScoreModes>, 6> lists_{}; // [1..5][mode]
};

// The file's text, CR LF line ends.
std::string ScoresText(const ScoreTable& table);
// Reads a scores text. On success fills `table` and returns nothing; otherwise returns what is
// wrong ("line 3: points out of range") and leaves `table` as it was. Never throws.
std::optional<std::string> ParseScores(std::string_view text, ScoreTable& table);

// What can be saved of a damaged scores text: every sound entry line, each table put in order
// and cut to its ten best, and one fault per line left out ("line 3: bad date"). Without the
// header line nothing is taken. Never throws.
struct ScoresSalvage {
    ScoreTable table;
    std::vector<std::string> faults;
};
ScoresSalvage SalvageScores(std::string_view text);

// What reading the scores file found.
struct ScoresLoad {
    ScoreTable table;                // the file's entries; of a damaged file its sound lines
    std::string damage;              // a damaged file's first fault; empty when sound or missing
    std::vector<std::string> faults; // every line left out of a damaged file (or its one fault)
    std::string setAside;  // where a damaged file now is; empty when it could not be renamed
    std::string moveError; // the system's reason when the rename failed
};
// A missing file gives an empty table. A damaged file keeps its sound lines (SalvageScores); the
// file as it was is renamed to the first free name of path + ".damaged", ".damaged.1", ... (an
// older backup is never replaced), and, when lines were kept, they are written to `path` again.
// Throws IoError when the file exists but cannot be read.
ScoresLoad LoadScoresFile(const std::string& path);
// Written through AtomicFile: a failure throws IoError and leaves the old file.
void SaveScoresFile(const std::string& path, const ScoreTable& table);

} // namespace core
