#pragma once
// High scores at the end of a game, and the table as a slide of the menu's slideshow.
#include "core/scores.h"
#include "engine/state.h"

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

// Where an entry got to, in at most `width` characters (the level's number kept whole):
// "level 7", a level set's title and level ("My Levels 2"), or the chosen map's name.
std::string ScorePlace(const core::ScoreEntry& e, size_t width);

// Draws one table of the scores over the whole surface and flips it.
void DrawScoreSlide(Surface& s, const core::ScoreTable& table, int difficulty, int mode);

} // namespace engine
