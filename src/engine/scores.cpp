/*
 * Turns the state of a game into a ranked result list and high score entries, and draws the score
 * table. The results and the table entries take their place from the same helper, so both name the
 * level or map alike, and one formatter shortens it to the width each display has. Nothing here
 * changes the game state; only the score table passed in is written to.
 */
#include "engine/scores.h"

#include "core/archive.h"
#include "core/levelset.h"
#include "core/text.h"
#include "engine/surface.h"

#include <algorithm>
#include <string_view>

namespace engine {

namespace {

// The level a game got to: after the ninth coin of the last level the game stands on the
// first level the archive lacks, which was never reached.
uint16_t LevelReached(const GameState& g) {
    int level = std::clamp(int(g.Level), 1, MaxLevels + 1);
    if (level > 1) {
        // The range test comes first, so the archive is never asked for a level above MaxLevels.
        // Level 1 is exempt, which keeps the result at 1 or more even when the archive lacks it.
        if (level > MaxLevels || !core::ArchiveContains(g.ArchiveName, core::LevelEntryName(level)))
            --level;
    }
    return uint16_t(level);
}

// Where the game got to, as a score entry holds it.
void NoteWhere(const GameState& g, core::ScoreEntry& e) {
    if (g.LevelSequence) {
        e.Level = LevelReached(g);
        if (!g.LevelSetFile.empty()) e.Map = g.LevelSetTitle;
    } else {
        // e.Level is left alone here: ScorePlace takes a zero level to mean a single map and then
        // shows the name only.
        e.Map = g.MapName.empty() ? std::string("map") : g.MapName;
    }
}

constexpr std::string_view PlayerWord = "Player ";

} // namespace

GameResults ResultsOf(const GameState& g, const std::array<uint8_t, MaxPlayers + 1>& tookPart) {
    GameResults r;
    for (int n = 1; n <= MaxPlayers; ++n) {
        if (!tookPart[size_t(n)]) continue;
        const TPlayer& p = g.Players[size_t(n)];
        r.players.push_back({n, p.Name, p.Points, p.Coins, p.Alive != 0});
    }
    // Points decide, then coins; the stable sort leaves full ties in player number order.
    std::stable_sort(r.players.begin(), r.players.end(),
                     [](const PlayerResult& a, const PlayerResult& b) {
                         return a.points != b.points ? a.points > b.points : a.coins > b.coins;
                     });
    // Coins order the list but do not make a winner: two players level on points at the top leave
    // r.winner unset, as does a lone player.
    if (r.players.size() >= 2 && r.players[0].points > r.players[1].points)
        r.winner = r.players[0].player;
    core::ScoreEntry where;
    NoteWhere(g, where);
    r.place = ScorePlace(where, 40);
    return r;
}

std::string WinnerLine(const std::string& name) {
    return WithoutDoubledPlayer(std::string(PlayerWord) + name + " won !!");
}

std::string WithoutDoubledPlayer(const std::string& line) {
    const std::string twice = std::string(PlayerWord) + std::string(PlayerWord);
    // A player named "Player 2" gives "Player Player 2 won !!", which becomes "Player 2 won !!".
    return line.rfind(twice, 0) == 0 ? line.substr(PlayerWord.size()) : line;
}

std::string ScorePlace(const core::ScoreEntry& e, size_t width) {
    if (!e.Level) return e.Map.substr(0, width);
    const std::string level = core::IntToText(e.Level);
    // This form is not cut to width.
    if (e.Map.empty()) return "level " + level;
    // A set's title, cut to leave room for the level.
    const size_t room = width > level.size() + 1 ? width - level.size() - 1 : 0;
    return e.Map.substr(0, room) + " " + level;
}

ScoresEntered EnterScores(const GameState& g, core::ScoreTable& table, const std::string& date) {
    ScoresEntered done;
    done.difficulty = g.Difficulty;
    done.mode = core::ScoreModeOf(g.Fight, g.ILmatch);
    // Trainer games enter nothing, but the caller still gets the difficulty and mode.
    if (g.Trainer) return done;
    std::vector<int> players;
    for (int n = 1; n <= MaxPlayers; ++n)
        if (g.Players[size_t(n)].Points > 0 && !g.Computer[size_t(n)]) players.push_back(n);
    std::stable_sort(players.begin(), players.end(), [&g](int a, int b) {
        return g.Players[size_t(a)].Points > g.Players[size_t(b)].Points;
    });
    for (int n : players) {
        core::ScoreEntry e;
        e.Name = g.Players[size_t(n)].Name;
        e.Points = g.Players[size_t(n)].Points;
        NoteWhere(g, e);
        e.Date = date;
        // A place of 0 means the entry got no place, so it is not reported.
        if (const int place = table.Enter(done.difficulty, done.mode, std::move(e)))
            done.places.push_back({n, place});
    }
    return done;
}

void DrawScoreSlide(Surface& s, const core::ScoreTable& table, int difficulty, int mode) {
    const int w = s.Width(), h = s.Height();
    s.FillRect(0, 0, w, h, Black);
    // Sized by the surface's height: twelve rows of text and three of titles.
    const int row = std::max(8, h / 16);
    const Font title{"Arial", row, true, false};
    const Font body{"Courier New", row * 2 / 3, true, true};
    auto centred = [&](int y, const std::string& text, const Font& f, uint32_t colour) {
        s.Text(w / 2 - s.TextWidth(text, f) / 2, y, text, f, colour);
    };
    centred(row / 2, "HIGH SCORES", title, TitleRed);
    centred(row * 2,
            std::string(core::DifficultyTitle(difficulty)) + " - " + core::ScoreModeTitle(mode),
            body, White);
    const auto& list = table.List(difficulty, mode);
    if (list.empty()) centred(row * 4, "No scores yet", body, Silver);
    const int left = w / 10;
    for (size_t i = 0; i < list.size(); ++i) {
        const core::ScoreEntry& e = list[i];
        // The cut to 20 also keeps 21 - name.size() below from wrapping, and leaves at least one
        // space before the points.
        std::string name = e.Name.substr(0, 20);
        std::string line = core::PaddedLeft(core::IntToText(int32_t(i + 1)), ' ', 2) + ". " + name +
                           std::string(21 - name.size(), ' ') +
                           core::PaddedLeft(core::IntToText(e.Points), ' ', 10) + "  " +
                           ScorePlace(e, 12);
        s.Text(left, row * 4 + int(i) * row, line, body, i == 0 ? White : Silver);
    }
    s.Flip();
}

} // namespace engine
