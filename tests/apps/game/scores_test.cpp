// High scores in the game program, F11, and the shell windows enlarged with the field.
#include "apps/game/aboutbox.h"
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/passwordwindow.h"
#include "apps/game/scorewindow.h"
#include "core/fileio.h"
#include "fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

using quoxel::TScoreWindow;

namespace {

// The program looks for its scores at this same path, so a test that writes here and then calls
// LoadScores hands it the file. Backups are found by adding ".damaged".
std::string ScoresPath(GameFixture& f) {
    return f.dir.filePath("scores.txt").toStdString();
}

// A game started from the menu ends: player 1 scored, the steps' timer sees the menu request.
void EndAGame(GameFixture& f, int32_t points) {
    engine::GameState& g = f.g();
    f.program->state.ScoresDue = true;
    g.Difficulty = 2;
    g.Fight = 0;
    // Fight and ILmatch together pick the second index of the score table, Fight + 2 * ILmatch: 0
    // is plain, 1 Fight, 2 ILmatch, 3 both. Here that gives List(2, 2), with the difficulty, 2 for
    // "Easy", as the first index.
    g.ILmatch = 1;
    g.LevelSequence = 0;
    g.MapName = "Pond";
    g.Players[1].Name = "Ann";
    g.Players[1].Points = points;
    g.MenuRequest = 1;
    // Called directly, so no test waits for the real timer. It is the one step taken here, which
    // is why the flag, the points and the request must all be set before it.
    f.program->QuoxelMain->StepTimerTimer();
}

// The order matters: windowsGrowWithTheFieldAndTheirTextsFit pairs the sizes from one call with
// the windows of a later one by index. The play window is left out, as it is the one whose size
// sets the factor.
QList<platform::ShellWindow*> ShellWindows(GameFixture& f) {
    quoxel::Program& p = *f.program;
    return {p.InfoWindow,     p.QuoxelMenu, p.ChoiceWindow, p.AboutBox,
            p.PasswordWindow, p.KeysWindow, p.ScoreWindow};
}

} // namespace

// Tests that need a program build their own GameFixture, so no score, file or window state passes
// from one to the next. A slot ending in _data fills the rows for its namesake.
class ScoresTest : public QObject {
    Q_OBJECT
  private slots:
    void gameEndEntersSavesAndAnnounces() {
        GameFixture f;
        EndAGame(f, 120);
        TScoreWindow& w = *f.program->ScoreWindow;
        QVERIFY(w.isVisible());
        QVERIFY(!f.program->QuoxelMenu->isVisible()); // it follows the announcement
        QCOMPARE(w.LabelNews->text(), QString("New high score! Place 1: Ann"));
        QCOMPARE(w.LabelTable->text(), QString("<  Easy - ILmatch  >"));
        QVERIFY(w.Rows[0]->text().startsWith(" 1. Ann "));
        QVERIFY(w.Rows[0]->text().contains("Pond"));
        QVERIFY(!f.program->state.ScoresDue);
        // Saved at once: a restart reads the same table.
        const core::ScoresLoad load = core::LoadScoresFile(ScoresPath(f));
        QVERIFY(load.damage.empty());
        QCOMPARE(load.table.List(2, 2).size(), size_t(1));
        QCOMPARE(load.table.List(2, 2)[0].Points, 120);
        QTest::keyClick(&w, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QVERIFY(f.program->QuoxelMenu->isVisible());

        // Only a game the menu started counts, once: the same request again enters nothing.
        f.g().MenuRequest = 1;
        f.program->QuoxelMain->StepTimerTimer();
        QVERIFY(!w.isVisible());
        // Player 1 still has 120 points and the same name, so a second entry would make this size
        // 2.
        QCOMPARE(f.program->state.Scores.List(2, 2).size(), size_t(1));
    }

    void aGameWithoutANewScoreGoesStraightToTheMenu() {
        GameFixture f;
        // Zero points earn no place, even in an empty table. The missing file shows that such an
        // ending writes nothing either.
        EndAGame(f, 0);
        QVERIFY(!f.program->ScoreWindow->isVisible());
        QVERIFY(f.program->QuoxelMenu->isVisible());
        QVERIFY(!QFile::exists(QString::fromStdString(ScoresPath(f))));
    }

    // A trail game of three ends by itself: the results name the winner once, mark the new
    // place, and an arrow key turns to the tables.
    void resultsOfAGameNameTheWinnerAndTurnToTheTables() {
        GameFixture f;
        engine::GameState& g = f.g();
        // Indexed by player number, with slot 0 unused: players 1, 2 and 4 take part. All four get
        // names, so player 3 is missing from the results for not playing, not for lack of a name.
        f.program->state.GamePlayers = {0, 1, 1, 0, 1};
        for (int n = 1; n <= 4; ++n)
            g.Players[size_t(n)].Name = "Player " + std::to_string(n);
        g.Players[2].Points = 30;
        g.Players[4].Points = 10;
        g.Players[1].Coins = 2;
        // The places go by points, not by player number: 30, 20 and 10 give the order 2, 1, 4.
        // EndAGame leaves coins alone, so the 2 coins set above show in Ann's row.
        EndAGame(f, 20); // player 1: 20 points
        TScoreWindow& w = *f.program->ScoreWindow;
        QVERIFY(w.isVisible());
        QVERIFY(w.ShowingResults());
        QCOMPARE(w.LabelTitle->text(), QString("RESULTS"));
        QCOMPARE(w.LabelTable->text(), QString("Easy - ILmatch - Pond"));
        QCOMPARE(w.Rows[0]->text(), QString(" 1. Player 2                 30 pts    0 coins"));
        QVERIFY(w.Rows[1]->text().startsWith(" 2. Ann ")); // EndAGame names player 1
        QVERIFY(w.Rows[1]->text().endsWith("20 pts    2 coins"));
        QVERIFY(w.Rows[2]->text().startsWith(" 3. Player 4 "));
        QVERIFY(w.Rows[3]->text().isEmpty());
        QCOMPARE(w.Rows[4]->text(), QString("Player 2 won !!"));
        QVERIFY(w.LabelNews->text().startsWith("New high scores! Places 1, 2, 3"));
        // The first arrow leaves the results and shows the table of the game just played, without
        // moving on to a neighbouring difficulty.
        QTest::keyClick(&w, Qt::Key_Left);
        QVERIFY(!w.ShowingResults());
        QCOMPARE(w.LabelTitle->text(), QString("HIGH SCORES"));
        QCOMPARE(w.LabelTable->text(), QString("<  Easy - ILmatch  >"));
        QTest::mouseClick(w.ButtonClose, Qt::LeftButton);
        QVERIFY(f.program->QuoxelMenu->isVisible());

        // The player's own Quit, the victory message and a bad checksum: the menu comes straight.
        g.Players[2].Points = g.Players[4].Points = 0;
        for (const QString end : {"quit", "victory", "checksum"}) {
            // The menu is still visible from the ending before. Unless it is hidden, the check at
            // the end of the pass would hold without the menu having been shown again.
            f.program->QuoxelMenu->hide();
            f.program->state.GamePlayers = {0, 1, 0, 0, 0};
            if (end == "quit") {
                // Code 27 is Escape and opens the quit question, which Return answers with Quit.
                // The answer waits in a queue until the step that EndAGame runs.
                engine::KeyDown(g, 27);
                QTest::keyClick(f.program->ChoiceWindow, Qt::Key_Return);
            } else {
                if (end == "victory")
                    engine::ShowVictorious(g, "Ann");
                else
                    engine::InfoBadChksum(g);
                QTest::keyClick(f.program->InfoWindow, Qt::Key_Return);
            }
            EndAGame(f, 0);
            QVERIFY2(!w.isVisible(), qPrintable(end));
            QVERIFY(f.program->QuoxelMenu->isVisible());
        }
    }

    void aDamagedFileIsSetAsideWithAMessage() {
        GameFixture f;
        // The header is sound, but the second line has three fields separated by tabs where a
        // score needs seven, so nothing here can be kept.
        core::WriteFileAtomic(ScoresPath(f), "QUOXEL SCORES 1\r\n3\tplain\tmany\r\n");
        f.program->LoadScores();
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(f.messages[0].contains("damaged"));
        QVERIFY(f.messages[0].contains("scores.txt.damaged"));
        QVERIFY(f.program->state.Scores.Empty());
        QVERIFY(QFile::exists(QString::fromStdString(ScoresPath(f) + ".damaged")));
        // The game goes on, and the next score starts a sound file.
        EndAGame(f, 50);
        QVERIFY(core::LoadScoresFile(ScoresPath(f)).damage.empty());
    }

    void aDamagedFileKeepsItsSoundScores() {
        GameFixture f;
        const std::string damaged = "QUOXEL SCORES 1\r\n3\tplain\tmany\r\n"
                                    "2\tilmatch\t120\t0\t2026-01-02\tPond\tAnn\r\n";
        // With this name already taken, the damaged file has to go to ".damaged.1". Both backups
        // are read back below: the older one must be untouched, and the new one must hold the
        // damaged file byte for byte.
        core::WriteFileAtomic(ScoresPath(f) + ".damaged", "an older backup");
        core::WriteFileAtomic(ScoresPath(f), damaged);
        f.program->LoadScores();
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messages[0].contains("line 2: needs 7 fields"), qPrintable(f.messages[0]));
        QVERIFY(f.messages[0].contains("scores.txt.damaged.1"));
        QVERIFY(f.messages[0].contains("other scores are kept"));
        QCOMPARE(f.program->state.Scores.List(2, 2).size(), size_t(1));
        QCOMPARE(core::ReadFileBytes(ScoresPath(f) + ".damaged"), std::string("an older backup"));
        QCOMPARE(core::ReadFileBytes(ScoresPath(f) + ".damaged.1"), damaged);
        // The F2 window shows the kept score.
        f.program->QuoxelMenu->DifficultyButtonClick(2);
        f.program->QuoxelMenu->CheckBoxILmatch->setChecked(true);
        f.program->QuoxelMenu->ScoresClick();
        QVERIFY(f.program->ScoreWindow->Rows[0]->text().contains("Ann"));
    }

    void f2WindowTurnsThroughTheTables() {
        GameFixture f;
        core::ScoreTable& t = f.program->state.Scores;
        // Two scores share table (3, 0) to show their order, and Cid's lies one step away in both
        // directions, at (4, 1). With an empty map name the row shows the level number.
        t.Enter(3, 0, core::ScoreEntry{"Ann", 900, 12, "", "2026-12-15"});
        t.Enter(3, 0, core::ScoreEntry{"Bob", 50, 1, "", "2026-12-14"});
        t.Enter(4, 1, core::ScoreEntry{"Cid", 70, 2, "", "2026-12-13"});
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        m.DifficultyButtonClick(3);
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTest::keyClick(&m, Qt::Key_F2);
        TScoreWindow& w = *f.program->ScoreWindow;
        QVERIFY(w.isVisible());
        QVERIFY(!m.isVisible());
        QCOMPARE(w.LabelTable->text(), QString("<  Moderate - Plain  >"));
        QCOMPARE(w.Rows[0]->text(),
                 QString(" 1. Ann                     900  level 12  2026-12-15"));
        QVERIFY(w.Rows[1]->text().startsWith(" 2. Bob "));
        QVERIFY(w.Rows[2]->text().isEmpty());
        QCOMPARE(w.LabelNews->text(), QString("Arrow keys: other tables"));
        // Right moves the difficulty from 3 to 4 and Down the mode from 0 to 1, which lands on
        // Cid's table. Up then returns to mode 0, where difficulty 4 has no scores.
        QTest::keyClick(&w, Qt::Key_Right);
        QTest::keyClick(&w, Qt::Key_Down);
        QCOMPARE(w.LabelTable->text(), QString("<  Difficult - Fight  >"));
        QVERIFY(w.Rows[0]->text().startsWith(" 1. Cid "));
        QTest::keyClick(&w, Qt::Key_Up);
        QCOMPARE(w.Rows[0]->text(), QString("No scores yet."));
        QTest::keyClick(&w, Qt::Key_Right); // wraps to Easiest
        QCOMPARE(w.Difficulty(), 5);
        // The Right before this one went from 4 to 5, the last difficulty; this one wraps round to
        // 1.
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(w.Difficulty(), 1);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(m.isVisible());
    }

    void slideshowShowsATableEveryOtherSlide() {
        GameFixture f;
        quoxel::AppState& s = f.program->state;
        // Empty tables lie between these two, and the slideshow has to skip them. ScoreSlide
        // numbers the tables as (difficulty - 1) * 4 + mode, so (1, 3) gives 3 and (5, 0) gives
        // 16.
        s.Scores.Enter(1, 3, core::ScoreEntry{"Ann", 10, 1, "", "2026-12-15"});
        s.Scores.Enter(5, 0, core::ScoreEntry{"Bob", 20, 1, "", "2026-12-15"});
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        // No level archive here: only the score slides draw, on the even slides.
        s.IdleCount = quoxel::AppState::SlideDelay + 4;
        const int before = f.program->surface->flips;
        m.SlideTimerTimer(); // slide 1: a level (none in this folder)
        QCOMPARE(f.program->surface->flips, before);
        for (int k = 0; k < 5; ++k)
            m.SlideTimerTimer();
        QCOMPARE(f.program->surface->flips, before + 1); // slide 2: the first table with scores
        QCOMPARE(s.ScoreSlide, 0 * 4 + 3);               // Easiest, Fight + ILmatch
        for (int k = 0; k < 10; ++k)
            m.SlideTimerTimer();
        QCOMPARE(f.program->surface->flips, before + 2); // slide 4: the next one
        QCOMPARE(s.ScoreSlide, 4 * 4 + 0);               // Inhuman, plain
    }

    void shellScaleFollowsTheField_data() {
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<int>("factor");
        QTest::newRow("800 x 600") << QSize(800, 600) << 1;
        QTest::newRow("smaller") << QSize(400, 300) << 1;
        // The factor is the smaller of the two ratios to 800 x 600, rounded to the nearest whole
        // number and at least 1: 1440 / 800 = 1.8 gives 2, 1920 / 800 = 2.4 gives 2, 2880 / 800 =
        // 3.6 gives 4. In the last row the width gives 3.75 but the height 1, so the height
        // decides.
        QTest::newRow("1920 x 1080") << QSize(1440, 1080) << 2;
        QTest::newRow("2560 x 1440") << QSize(1920, 1440) << 2;
        QTest::newRow("3840 x 2160") << QSize(2880, 2160) << 4;
        QTest::newRow("wide window") << QSize(3000, 600) << 1;
    }
    void shellScaleFollowsTheField() {
        QFETCH(QSize, shown);
        QFETCH(int, factor);
        QCOMPARE(platform::ShellScaleFor(shown, QSize(800, 600)), factor);
    }

    // A 3840 x 2160 play window: every shell window grows four times, its texts still fit their
    // boxes and buttons, and the quit question stays on one line; back at 800 x 600 all return.
    void windowsGrowWithTheFieldAndTheirTextsFit() {
        GameFixture f;
        // Taken before the play window is resized. Each round is compared with these sizes and not
        // with the round before, so leftovers of an earlier factor would show.
        QList<QSize> designed;
        for (platform::ShellWindow* w : ShellWindows(f))
            designed << w->size();
        for (QSize screen : {QSize(3840, 2160), QSize(1920, 1080), QSize(800, 600)}) {
            f.program->QuoxelMain->resize(screen);
            f.program->QuoxelMain->show();
            QCoreApplication::processEvents();
            const int k = platform::ShellScaleFor(
                f.program->QuoxelMain->GroundImg->ImageRect().size(), QSize(800, 600));
            QCOMPARE(k, screen.width() == 3840 ? 4 : screen.width() == 1920 ? 2 : 1);
            const auto windows = ShellWindows(f);
            for (int i = 0; i < windows.size(); ++i) {
                platform::ShellWindow* w = windows[i];
                QCOMPARE(w->Scale(), k);
                QCOMPARE(w->size(), designed[i] * k);
                QCOMPARE(w->Face->image.size(), designed[i] * k);
                for (QLabel* l : w->findChildren<QLabel*>()) {
                    if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
                    QVERIFY2(QFontMetricsF(l->font()).horizontalAdvance(l->text()) <=
                                 l->contentsRect().width(),
                             qPrintable(w->objectName() + "/" + l->objectName()));
                    QVERIFY2(QFontMetricsF(l->font()).height() <= l->height() + 1,
                             qPrintable(w->objectName() + "/" + l->objectName()));
                }
                for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                    if (!b->text().isEmpty())
                        QVERIFY2(QFontMetricsF(b->font()).horizontalAdvance(b->text()) <=
                                     b->width(),
                                 qPrintable(w->objectName() + "/" + b->objectName()));
            }
            QLabel& question = *f.program->ChoiceWindow->LabelQuestion;
            QCOMPARE(question.font().pixelSize(), 12 * k);
            // The menu's title picture is drawn anew at the size.
            QCOMPARE(f.program->QuoxelMenu->ImageTitle->pixmap().size(), QSize(214, 36) * k);
        }
    }

    void messageTextIsWrittenAtTheFactor() {
        GameFixture f;
        quoxel::TInfoWindow& w = *f.program->InfoWindow;
        engine::InfoNextLevel(f.g(), "12345678");
        // Gives the lowest row with a light pixel, or -1 when there is none. The border left out
        // grows with the factor, so the frame is not taken for text.
        auto lastLitRow = [&w] {
            int last = -1;
            for (int y = 8 * w.Scale(); y < w.Face->image.height() - 8 * w.Scale(); ++y)
                for (int x = 8 * w.Scale(); x < 150 * w.Scale(); ++x)
                    if (qGray(w.Face->image.pixel(x, y)) > 100) last = y;
            return last;
        };
        const int small = lastLitRow();
        w.SetScale(3);
        const int large = lastLitRow();
        // About three times is expected, and the bounds leave room for rounding in the letters.
        // With no text at first, small is -1, and no number is both above -2 and below -4, so a
        // blank face fails.
        QVERIFY2(large > 2 * small && large < 4 * small,
                 qPrintable(QString("%1 %2").arg(small).arg(large)));
    }

    void f11TogglesFullScreenAndTheSettingsRememberIt() {
        GameFixture f;
        quoxel::TQuoxelMain& main = *f.program->QuoxelMain;
        main.ShowPlayWindow();
        QVERIFY(main.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(main.windowState() & Qt::WindowFullScreen);
        QTest::keyClick(&main, Qt::Key_F11);
        QVERIFY(!f.program->state.FullScreen);
        QVERIFY(!(main.windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(!(main.windowState() & Qt::WindowFullScreen));
        QVERIFY(main.isVisible());
        // F11 never reaches the game as a steering key.
        QCOMPARE(f.g().Players[1].Commands[1], '\0');
        f.program->SaveSettingsAndQuit();
        QVERIFY(f.ReadIni().find("[TR]=0\r\n[FULLSCREEN]=0\r\n") != std::string::npos);
        // The menu's F11 turns it back.
        f.program->QuoxelMenu->ShowMenu();
        QVERIFY(QTest::qWaitForWindowActive(f.program->QuoxelMenu));
        QTest::keyClick(f.program->QuoxelMenu, Qt::Key_F11);
        QVERIFY(f.program->state.FullScreen);
        QVERIFY(main.windowState() & Qt::WindowFullScreen);
    }

    void windowedSizeIsAWholeMultipleThatFits_data() {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920 x 1040") << QSize(1920, 1040) << QSize(800, 600);
        // The window takes the largest whole multiple of 800 x 600 that fits: 3840 / 800 = 4.8 and
        // 2120 / 600 = 3.5 leave 3, so 2400 x 1800. ShellScaleFor rounds to the nearest, while
        // here rounding goes down. A room that is too small still gets 800 x 600.
        QTest::newRow("3840 x 2120") << QSize(3840, 2120) << QSize(2400, 1800);
        QTest::newRow("too small") << QSize(640, 480) << QSize(800, 600);
    }
    void windowedSizeIsAWholeMultipleThatFits() {
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        QCOMPARE(quoxel::TQuoxelMain::WindowedSize(QSize(800, 600), room), size);
    }
};

// The test class is declared in a .cpp, so its moc output has to be included after it; without
// that the meta-object is missing at link time.
QTEST_MAIN(ScoresTest)
#include "scores_test.moc"
