#pragma once
// High scores at the end of a game, and the table as a slide of the menu's slideshow.
#include "core/scores.h"
#include "engine/state.h"

#include <array>
#include <string>
#include <vector>

namespace engine {

struct NewScore {
    int player = 0; // 1..4
    int place = 0;  // 1..10
};
struct ScoresEntered {
    int difficulty = 0;
    int mode = 0;                 // core::ScoreModeOf(Fight, ILmatch)
    std::vector<NewScore> places; // in the order of their places
};

// Enters the game that has just ended: each player with points who is not steered by the
// computer goes into the table of the game's difficulty and mode, under today's `date`
// ("YYYY-MM-DD"), with the level reached (after the last level: that level) and the level set's
// title unless it is the game's own, or, for a chosen map, the map's name. A game with Trainer on
// is practice and enters nothing. Players are entered best first, so the places returned stay true
// once all are in.
ScoresEntered EnterScores(const GameState& g, core::ScoreTable& table, const std::string& date);

// How a game ended for each player who took part, for the window that follows its end.
struct PlayerResult {
    int player = 0; // 1..4
    std::string name;
    int32_t points = 0;
    uint16_t coins = 0;
    bool alive = false; // still in the game at its end (it played the last level or map)
};
struct GameResults {
    std::vector<PlayerResult> players; // best first: points, then coins, then player number
    int winner = 0;    // of two or more players the one strictly ahead on points; 0 for none
    std::string place; // how far the game got: "level 7", "My Levels 2" or the map's name
};
// `tookPart`[1..4] names the players the game started with.
GameResults ResultsOf(const GameState& g, const std::array<uint8_t, MaxPlayers + 1>& tookPart);

// "Player NAME won !!", with a name that already begins with "Player " (the menu's default
// names) not saying it twice: "Player 3 won !!".
std::string WinnerLine(const std::string& name);
// The same for a line already made: "Player Player 3 won !!" becomes "Player 3 won !!".
std::string WithoutDoubledPlayer(const std::string& line);

// Where an entry got to, in at most `width` characters (the level's number kept whole):
// "level 7", a level set's title and level ("My Levels 2"), or the chosen map's name.
std::string ScorePlace(const core::ScoreEntry& e, size_t width);

// Draws one table of the scores over the whole surface and flips it.
void DrawScoreSlide(Surface& s, const core::ScoreTable& table, int difficulty, int mode);

} // namespace engine
