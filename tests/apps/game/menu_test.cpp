/*
 * Drives the menu window through its controls and slots, and checks what the rest of the program
 * then sees: the settings file, the key table, the engine's players, the message list and the idle
 * count. Each test builds its own GameFixture, so no setting or message carries over from one to
 * the next. The settings tests go both ways, from a hand-written file into the controls and from
 * the controls back into exact file text. The later tests cover refused starts and the slideshow,
 * where the menu has to be visible again, or hidden, at the right moment.
 */
#include "apps/game/infowindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/menuwindow.h"
#include "core/fileio.h"
#include "core/mapfile.h"
#include "core/sprites.h"
#include "fixture.h"

#include <QtTest>

using quoxel::TQuoxelMenu;

// Qt Test runs the private slots as test functions, so a helper placed among them would be run as
// a test too.
class MenuTest : public QObject {
    Q_OBJECT
  private slots:
    void settingsFileEdgeCases() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        f.WriteIni("# Quoxel INI file. Please do not modify\r\n"
                   "[P2]=1,Ann,Bob\r\n"
                   "[p1]=1,Small\r\n" // small letters: not a key
                   "[P3]=1,A name much longer than twenty\r\n"
                   "[C1]=65\r\n"        // one field repeats into all four
                   "[C3]=1,2,3,4,5\r\n" // the fourth field keeps the rest
                   "[D]=4\r\n"
                   "[FIGHT]=1\r\n"
                   "[S]=yes\r\n"); // only "1" sets a flag
        // LoadINI gives back an error text or nothing. Odd lines such as [p1] or [S]=yes do not
        // count as an error.
        QVERIFY(!m.LoadINI());
        QVERIFY(!m.Playing[1]->isChecked());
        QCOMPARE(m.Edit_PlrName[1]->text(), QString("Player 1"));
        QVERIFY(m.Playing[2]->isChecked());
        // The first comma ends the flag and the rest is the name, so "1,Ann,Bob" gives the name
        // "Ann,Bob".
        QCOMPARE(m.Edit_PlrName[2]->text(), QString("Ann,Bob"));
        // This name has 30 characters and comes in whole: the limit of twenty holds for typing. A
        // maxLength on the edit would fail here, since it cuts text set by the program as well.
        QCOMPARE(m.Edit_PlrName[3]->text(), QString("A name much longer than twenty"));
        const quoxel::AppState& menu = f.program->state;
        QCOMPARE(menu.Controls[1], (engine::ControlRow{65, 65, 65, 65}));
        // The fourth field is the text "4,5" and reads as 4.
        QCOMPARE(menu.Controls[3], (engine::ControlRow{1, 2, 3, 4}));
        // The file has no [C2] line, so player 2 keeps the default keys W, S, A, D, in the order
        // up, down, left, right.
        QCOMPARE(menu.Controls[2], (engine::ControlRow{87, 83, 65, 68}));
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(m.DifficultyButton[k]->isChecked(), k == 4);
        QCOMPARE(int(menu.Difficulty), 4);
        QVERIFY(m.CheckBoxFight->isChecked());
        // Sounds are on by default, so "yes" has to switch them off; skipping the line would leave
        // the box ticked.
        QVERIFY(!m.CheckBoxSounds->isChecked());
        QVERIFY(!m.CheckBoxTrain->isEnabled());
    }

    void badDifficultyUnchecksAllAndKeepsTheValue() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        f.WriteIni("[D]=2\r\n[D]=9\r\n");
        QVERIFY(!m.LoadINI());
        for (int k = 1; k <= 5; ++k)
            QVERIFY(!m.DifficultyButton[k]->isChecked());
        // The 2 of the first line leaves no trace. The 9 after it matches no button, and the value
        // stays at the default 3.
        QCOMPARE(int(f.program->state.Difficulty), 3);
        // Clicking a button afterwards checks just that one.
        m.DifficultyButton[5]->click();
        QCOMPARE(int(f.program->state.Difficulty), 5);
        QVERIFY(m.DifficultyButton[5]->isChecked());
    }

    void missingFileKeepsDefaultsAndExitWritesThem() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        auto error = m.LoadINI();
        QVERIFY(error);
        QVERIFY(error->contains("quoxel.ini"));
        QVERIFY(m.DifficultyButton[3]->isChecked());
        QVERIFY(m.CheckBoxSounds->isChecked());
        m.ButtonQuit->click(); // Quit
        QVERIFY(f.program->exited);
        // The comparison covers line order and the \r\n endings. [SCALING] and [CLEARWORMS] are
        // missing because both are still at their defaults; eachChangeIsWrittenAtOnce shows them
        // added at the end once changed.
        QCOMPARE(f.ReadIni(), std::string("# Quoxel INI file. Please do not modify\r\n"
                                          "[P1]=0,Player 1\r\n[P2]=0,Player 2\r\n"
                                          "[P3]=0,Player 3\r\n[P4]=0,Player 4\r\n"
                                          "[C1]=38,40,37,39\r\n[C2]=87,83,65,68\r\n"
                                          "[C3]=73,75,74,76\r\n[C4]=104,101,100,102\r\n"
                                          "[D]=3\r\n[FIGHT]=0\r\n[IL]=0\r\n[S]=1\r\n[TR]=0\r\n"
                                          "[FULLSCREEN]=1\r\n"));
    }

    void eachChangeIsWrittenAtOnce() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        QTest::mouseClick(m.Playing[2], Qt::LeftButton);
        QVERIFY(f.ReadIni().find("[P2]=1,Player 2\r\n") != std::string::npos);
        // With the old name selected, typing replaces it instead of adding to it.
        m.Edit_PlrName[2]->selectAll();
        QTest::keyClicks(m.Edit_PlrName[2], "Ann");
        QTest::mouseClick(m.DifficultyButton[5], Qt::LeftButton);
        QTest::mouseClick(m.CheckBoxFight, Qt::LeftButton);
        QTest::mouseClick(m.CheckBoxSounds, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY(Pick(m.ComboScaling, "Whole"));
        QVERIFY(f.ReadIni().find("[SCALING]=whole\r\n") != std::string::npos);
        QTest::mouseClick(m.CheckBoxClearWorms, Qt::LeftButton);
        QVERIFY(f.ReadIni().find("[CLEARWORMS]=1\r\n") != std::string::npos);
        quoxel::TKeysWindow& keys = *f.program->KeysWindow;
        keys.SetKeys(1);
        // Q has code 81, which takes the place of 38, the first number of [C1], once OK is
        // clicked.
        QTest::keyClick(keys.EditUp, Qt::Key_Q);
        QTest::mouseClick(keys.ButtonOK, Qt::LeftButton);
        // The lines as Quit writes them, and no Quit.
        QVERIFY(!f.program->exited);
        QCOMPARE(f.ReadIni(), std::string("# Quoxel INI file. Please do not modify\r\n"
                                          "[P1]=0,Player 1\r\n[P2]=1,Ann\r\n"
                                          "[P3]=0,Player 3\r\n[P4]=0,Player 4\r\n"
                                          "[C1]=81,40,37,39\r\n[C2]=87,83,65,68\r\n"
                                          "[C3]=73,75,74,76\r\n[C4]=104,101,100,102\r\n"
                                          "[D]=5\r\n[FIGHT]=1\r\n[IL]=0\r\n[S]=0\r\n[TR]=0\r\n"
                                          "[FULLSCREEN]=1\r\n[SCALING]=whole\r\n"
                                          "[CLEARWORMS]=1\r\n"));
        // Reading a file changes the controls but writes nothing.
        f.WriteIni("[P1]=1,Bob\r\n[D]=2\r\n");
        QVERIFY(!m.LoadINI());
        QVERIFY(m.Playing[1]->isChecked());
        // Loading ticks boxes from code, and that must not set off the write a click does.
        // Otherwise the two lines would be replaced by the full list.
        QCOMPARE(f.ReadIni(), std::string("[P1]=1,Bob\r\n[D]=2\r\n"));
    }

    void exitSavesTheKeysAControlsCellSwapped() {
        GameFixture f;
        engine::GameState& g = f.g();
        // The backup has to be taken before the swap, or it would hold the swapped rows. Saving in
        // this state must still write each player's own keys.
        g.ControlsBackup = g.Controls;
        std::swap(g.Controls[1], g.Controls[2]);
        g.ControlsChanged = 1;
        f.program->SaveSettingsAndQuit();
        const std::string ini = f.ReadIni();
        QVERIFY(ini.find("[C1]=38,40,37,39\r\n") != std::string::npos);
        QVERIFY(ini.find("[C2]=87,83,65,68\r\n") != std::string::npos);
    }

    void escapeEndsTheProgramOnlyWhenNoControlHasTheFocus() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        QApplication::setActiveWindow(&m);
        // Activating the menu gives the focus to a control: Escape there leaves the program be.
        QVERIFY(m.focusWidget() && m.focusWidget() != &m);
        QTest::keyClick(m.focusWidget(), Qt::Key_Escape);
        QVERIFY(!f.program->exited);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 m.Playing[3], m.Edit_PlrName[2], m.DifficultyButton[1], m.CheckBoxFight}) {
            control->setFocus();
            // Qt hands a key that a control ignores on to its parent, so the menu may receive this
            // Escape as well and has to go by the focus.
            QTest::keyClick(control, Qt::Key_Escape);
            QVERIFY2(!f.program->exited, qPrintable(control->objectName()));
        }
        // With no control focused, the same key sent to the menu itself quits, and the settings
        // are written as with the Quit button.
        m.focusWidget()->clearFocus();
        QTest::keyClick(&m, Qt::Key_Escape);
        QVERIFY(f.program->exited);
        QVERIFY(!f.ReadIni().empty());
    }

    void namesTypedStopAtTwentyCharacters() {
        GameFixture f;
        auto* edit = f.program->QuoxelMenu->Edit_PlrName[1];
        edit->clear();
        QTest::keyClicks(edit, "abcdefghijklmnopqrstuvwxyz");
        QCOMPARE(edit->text(), QString("abcdefghijklmnopqrst"));
    }

    void playersAndNamesReachTheEngine() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.Playing[3]->setChecked(true);
        m.Edit_PlrName[3]->setText(QString::fromUtf8("Zo\u00eb"));
        engine::SetPlayers(f.g(), m.Setup());
        QCOMPARE(int(f.g().Players[3].Alive), 1);
        // The name is two bytes for the last letter in UTF-8 (C3 AB) but reaches the engine as the
        // single byte EB.
        QCOMPARE(f.g().Players[3].Name, std::string("Zo\xEB"));
        QCOMPARE(int(f.g().Players[1].Alive), 0);
    }

    void aStartWithNobodyTickedSaysSoAndStaysInTheMenu() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        QTest::mouseClick(m.ButtonNewGame, Qt::LeftButton);
        QCOMPARE(f.messages, QStringList{"Tick at least one player"});
        QVERIFY(m.isVisible());
        QVERIFY(!f.program->InfoWindow->isVisible());
        QVERIFY(!f.g().Recording); // no replay begun, so none is saved
        QCOMPARE(int(f.g().LevelSequence), 0);
        // A map from the command line (or "Choose...") is refused the same way.
        m.hide();
        // The path does not exist, yet the message is about the players: they are checked before
        // the map is read.
        m.ChosenMap("/no/such/map.qmf");
        QCOMPARE(f.messages.size(), 2);
        QCOMPARE(f.messages.last(), QString("Tick at least one player"));
        QVERIFY(m.isVisible());
    }

    void aDamagedChosenMapIsRefusedWithItsFaultAndTheMenuStays() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        // Without a ticked player the start would be refused for that reason, and the damaged map
        // would not be reached.
        m.Playing[1]->setChecked(true);
        // Cells are indexed [x][y]. The direction tile lies behind the start, so (9, 10) beside
        // (10, 10) heads the worm right.
        auto cells = std::make_unique<core::CellGrid>();
        (*cells)[10][10].Sprite = core::sprites::WormStart(1);
        (*cells)[9][10].Sprite = core::sprites::WormDirection(1);
        const std::string whole = f.dir.filePath("whole.qmf").toStdString();
        core::WriteMapFile(whole, *cells, *f.g().Tiles, "Whole");
        const std::string cut = f.dir.filePath("cut.qmf").toStdString();
        const std::string bytes = core::ReadFileBytes(whole);
        core::WriteFileAtomic(cut, bytes.substr(0, bytes.size() / 2));
        m.hide();
        m.ChosenMap(QString::fromStdString(cut));
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messages[0].startsWith(QString::fromStdString(cut) + ": ends inside"),
                 qPrintable(f.messages[0]));
        QVERIFY(m.isVisible());
        QVERIFY(!f.g().Recording);
        QVERIFY(f.g().MapPath.empty());
        // The whole map plays.
        m.hide();
        m.ChosenMap(QString::fromStdString(whole));
        // Still one message, the one from the cut map: the whole map added none.
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.g().MapPath, whole);
        QCOMPARE(int(f.g().Players[1].Alive), 1);
    }

    void cancelledChooseBringsTheMenuBack() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        m.hide();
        // An empty path stands for a cancelled choice. The menu returns with its idle count
        // started afresh.
        m.ChosenMap(QString());
        QVERIFY(m.isVisible());
        QVERIFY(m.SlideTimer->isActive());
        QCOMPARE(f.program->state.IdleCount, 0);
    }

    void slideshowStartsAfterThirtyIdleTicks() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        // Ticks are called by hand and the test runs no event loop between them, so the real timer
        // adds none: 29 here, the 30th below.
        for (int tick = 1; tick < 30; ++tick)
            m.SlideTimerTimer();
        QVERIFY(m.isVisible());
        m.SlideTimerTimer(); // 30th idle second: the menu hides, the timer goes on
        QVERIFY(!m.isVisible());
        QVERIFY(m.SlideTimer->isActive());
        // A mouse move over the play window no longer stops a running slideshow.
        f.program->QuoxelMain->GroundImgMouseMove();
        QCOMPARE(f.program->state.IdleCount, 30);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(MenuTest)
#include "menu_test.moc"
