#pragma once
// The high score window: one table of the ten best (a difficulty and a mode) at a time, the
// arrow keys turning to the others. The menu's F2 opens it; at the end of a game that entered
// a score it announces the new places and the menu follows when it closes.
#include "engine/scores.h"
#include "platform/look.h"

#include <array>
#include <optional>

class QLabel;

namespace quoxel {

class Program;

class TScoreWindow : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TScoreWindow(Program& program);
    QLabel* LabelTitle;             // "HIGH SCORES"
    QLabel* LabelTable;             // which table: "<  Moderate - Fight  >"
    std::array<QLabel*, 10> Rows{}; // the ten places
    QLabel* LabelNews;              // "New high score! ..." or the keys' hint
    QFrame* PanelButtons;
    QPushButton* ButtonClose;

    // From the menu: the table of the menu's difficulty and mode.
    void ShowScores(int difficulty, int mode);
    // After a game: its table with the new entries marked and announced.
    void ShowNewScores(const engine::ScoresEntered& entered);
    // After a game that ended by itself: "RESULTS", each player's points and coins best first,
    // the winner or how the game ended, and any new places; the arrow keys turn to the tables.
    void ShowResults(const engine::GameResults& results, const engine::ScoresEntered& entered);
    bool ShowingResults() const { return results_.has_value(); }
    // Left and Right step through the difficulties, Up and Down through the modes.
    void Turn(int difficultySteps, int modeSteps);
    void CloseClick();
    int Difficulty() const { return difficulty_; }
    int Mode() const { return mode_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void Fill();
    Program& program_;
    int difficulty_ = 3;
    int mode_ = 0;
    void FillResults();
    engine::ScoresEntered news_; // places to mark in news_'s table
    std::optional<engine::GameResults> results_;
};

} // namespace quoxel
