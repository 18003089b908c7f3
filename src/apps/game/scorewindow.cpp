/*
 * Shows one high score table at a time in ten fixed rows, picked by a difficulty and a mode, and
 * can show the results of a finished game in the same rows first. ShowResults calls ShowNewScores,
 * which calls ShowScores, so a later step overwrites labels that an earlier one has filled. While
 * results_ holds a value, the next turn leaves the results instead of changing the table. news_
 * decides which rows are highlighted and what the line below them says. The labels do not follow
 * these fields by themselves: after a change, Fill or FillResults has to run.
 */
#include "apps/game/scorewindow.h"

#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "core/text.h"
#include "engine/scores.h"
#include "platform/codepage.h"
#include "platform/imagesurface.h"

#include <QKeyEvent>
#include <QLabel>

namespace quoxel {

namespace {

const QColor NewEntry(255, 230, 0);

// The label's own palette is copied, changed and set back, so its other colour roles stay as they
// were.
void Colour(QLabel* label, QColor colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

// "10. Name              1234567890  level 12  2026-12-15": 54 characters at most.
QString RowText(int place, const core::ScoreEntry& e) {
    // Cutting and then padding makes the name exactly 16 characters before conversion, so the
    // points line up: "Ann" gets 13 spaces after it.
    std::string name = e.Name.substr(0, 16);
    name.resize(16, ' ');
    std::string where = engine::ScorePlace(e, 9);
    where.resize(9, ' ');
    // Widths right-align the numbers: place 3 gives " 3. " and place 10 "10. ". The name and the
    // place text are joined with + and not passed through arg, so a "%1" inside a name stays plain
    // text.
    return QString("%1. ").arg(place, 2) + platform::FromCodePage(name) +
           QString(" %1  ").arg(e.Points, 10) + platform::FromCodePage(where) + " " +
           QString::fromStdString(e.Date);
}

} // namespace

TScoreWindow::TScoreWindow(Program& program)
    : platform::ShellWindow("ScoreWindow", 436, 292), program_(program) {
    LabelTitle =
        platform::WhiteLabel(this, "StaticText1", "HIGH SCORES",
                             platform::ShellFont("Courier", 20, true), QRect(16, 12, 404, 27));
    LabelTitle->setAlignment(Qt::AlignCenter);
    LabelTable =
        platform::WhiteLabel(this, "LabelTable", "", platform::ShellFont("Courier New", 12, true),
                             QRect(16, 44, 404, 16));
    LabelTable->setAlignment(Qt::AlignCenter);
    const QFont rows = platform::ShellFont("Courier New", 12);
    // Row i starts at 68 + 15 * i, so the last one (i = 9) covers 203 to 217 and ends above
    // LabelNews at 224.
    for (int i = 0; i < 10; ++i)
        Rows[size_t(i)] = platform::WhiteLabel(this, QString("Row%1").arg(i + 1), "", rows,
                                               QRect(16, 68 + 15 * i, 404, 15));
    LabelNews =
        platform::WhiteLabel(this, "LabelNews", "", platform::ShellFont("Courier New", 12, true),
                             QRect(16, 224, 300, 16));
    PanelButtons = platform::BlackPanel(this, "Panel1", QRect(340, 238, 81, 41), false);
    ButtonClose = platform::FlatButton(PanelButtons, "ButtonClose", "Close", QRect(8, 8, 65, 25));
    connect(ButtonClose, &QPushButton::clicked, this, &TScoreWindow::CloseClick);
}

void TScoreWindow::ShowScores(int difficulty, int mode) {
    // Both are emptied before Fill, so a window that showed results or new places earlier opens as
    // a plain table.
    news_ = {};
    results_.reset();
    LabelTitle->setText("HIGH SCORES");
    // Values out of range go to the nearest table: difficulty 0 becomes 1 and 7 becomes 5.
    difficulty_ = std::clamp(difficulty, 1, 5);
    mode_ = std::clamp(mode, 0, core::ScoreModes - 1);
    Fill();
    ShowCentred();
}

void TScoreWindow::ShowNewScores(const engine::ScoresEntered& entered) {
    ShowScores(entered.difficulty, entered.mode);
    // ShowScores empties news_, so it can be set only after that call, and a second Fill is needed
    // to mark the rows.
    news_ = entered;
    Fill();
}

void TScoreWindow::ShowResults(const engine::GameResults& results,
                               const engine::ScoresEntered& entered) {
    ShowNewScores(entered);
    // This has to follow ShowNewScores, which resets results_ on its way, and come before
    // FillResults, which reads it without a check.
    results_ = results;
    FillResults();
}

void TScoreWindow::FillResults() {
    LabelTitle->setText("RESULTS");
    LabelTable->setText(
        QString("%1 - %2 - ").arg(core::DifficultyTitle(difficulty_), core::ScoreModeTitle(mode_)) +
        platform::FromCodePage(results_->place));
    // The place numbers are simply positions in players; nothing is sorted here, so the order must
    // already be right.
    size_t i = 0;
    for (const engine::PlayerResult& r : results_->players) {
        // Players beyond the tenth have no row and are left out.
        if (i >= Rows.size()) break;
        std::string name = r.name.substr(0, 16);
        name.resize(16, ' ');
        Rows[i]->setText(QString("%1. ").arg(i + 1, 2) + platform::FromCodePage(name) +
                         QString(" %1 pts  %2 coins").arg(r.points, 10).arg(r.coins, 3));
        Colour(Rows[i], r.player == results_->winner ? NewEntry : QColor(Qt::white));
        ++i;
    }
    // The rows after the players still hold score lines from the Fill before.
    for (size_t k = i; k < Rows.size(); ++k)
        Rows[k]->clear();
    // A line under the players: who won, or how the game ended.
    bool anyAlive = false;
    for (const engine::PlayerResult& r : results_->players)
        anyAlive = anyAlive || r.alive;
    // "Game over" stands unless a player matches the winner, whose line replaces it, or there is
    // no winner and somebody is alive.
    QString verdict = "Game over";
    for (const engine::PlayerResult& r : results_->players)
        if (r.player == results_->winner)
            verdict = platform::FromCodePage(engine::WinnerLine(r.name));
    if (!results_->winner && anyAlive) verdict = "Congratulations !!";
    // One row stays blank between the players and the verdict: three players fill Rows[0] to
    // Rows[2] and the verdict goes into Rows[4]. With nine or more players there is no room and it
    // is dropped.
    if (i + 1 < Rows.size()) {
        Rows[i + 1]->setText(verdict);
        Colour(Rows[i + 1], NewEntry);
    }
    // With new places, the announcement that Fill wrote stays.
    if (news_.places.empty()) {
        LabelNews->setText("Arrow keys: high score tables");
        Colour(LabelNews, QColor(160, 160, 160));
    }
}

void TScoreWindow::Turn(int difficultySteps, int modeSteps) {
    // From the results on to the tables: the first key shows the game's own table.
    if (results_) {
        // The steps of this first key are ignored; difficulty_ and mode_ still name the table of
        // the game.
        results_.reset();
        LabelTitle->setText("HIGH SCORES");
        Fill();
        return;
    }
    // The remainder of a negative number is negative in C++, so 5 is added before the second % 5.
    // From difficulty 1 a step of -1 gives -1, then 4, then difficulty 5. The mode wraps the same
    // way, but counts from 0.
    difficulty_ = 1 + ((difficulty_ - 1 + difficultySteps) % 5 + 5) % 5;
    mode_ = ((mode_ + modeSteps) % core::ScoreModes + core::ScoreModes) % core::ScoreModes;
    Fill();
}

void TScoreWindow::Fill() {
    LabelTable->setText(QString("<  %1 - %2  >")
                            .arg(core::DifficultyTitle(difficulty_), core::ScoreModeTitle(mode_)));
    const auto& list = program_.state.Scores.List(difficulty_, mode_);
    // New places belong to one table, so rows are marked only while that table is shown. The news
    // line below does not depend on this and stays while turning.
    const bool marked = news_.difficulty == difficulty_ && news_.mode == mode_;
    for (size_t i = 0; i < Rows.size(); ++i) {
        QLabel* row = Rows[i];
        // Rows past the end of the list get an empty text, which removes what the table before had
        // there.
        row->setText(i < list.size() ? RowText(int(i + 1), list[i]) : QString());
        bool isNew = false;
        for (const engine::NewScore& n : news_.places)
            isNew = isNew || (marked && size_t(n.place) == i + 1);
        Colour(row, isNew ? NewEntry : QColor(Qt::white));
    }
    // This comes after the loop, which would otherwise empty the first row again.
    if (list.empty()) Rows[0]->setText("No scores yet.");
    if (news_.places.empty()) {
        LabelNews->setText("Arrow keys: other tables");
        Colour(LabelNews, QColor(160, 160, 160));
        return;
    }
    // "New high score! Place 3: Ann" for one player, every place for several.
    QString text;
    if (news_.places.size() == 1) {
        const engine::NewScore& n = news_.places[0];
        // The name is looked up in the game state at each Fill, so the player's entry must still
        // exist while news_ is kept.
        const std::string& name = program_.state.game.Players[size_t(n.player)].Name;
        text = QString("New high score! Place %1: ").arg(n.place) +
               platform::FromCodePage(name.substr(0, 14));
    } else {
        text = "New high scores! Places";
        // Places 2 and 5 give "New high scores! Places 2, 5".
        for (size_t i = 0; i < news_.places.size(); ++i)
            text += (i ? ", " : " ") + QString::number(news_.places[i].place);
    }
    LabelNews->setText(text);
    Colour(LabelNews, NewEntry);
}

void TScoreWindow::CloseClick() {
    // Hiding keeps the window and its fields; the next ShowScores sets them anew.
    hide();
    // From a game or from the menu, the menu comes next.
    if (program_.QuoxelMenu) program_.QuoxelMenu->ShowMenu();
}

void TScoreWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
        Turn(-1, 0);
        return;
    case Qt::Key_Right:
        Turn(1, 0);
        return;
    case Qt::Key_Up:
        Turn(0, -1);
        return;
    case Qt::Key_Down:
        Turn(0, 1);
        return;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        CloseClick();
        return;
    default:
        // An ignored key event is passed on by Qt to the parent widget.
        e->ignore();
    }
}

} // namespace quoxel
