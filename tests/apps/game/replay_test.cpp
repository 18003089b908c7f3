// Replays in the game: a game started from the menu is recorded into "replays", --replay is
// read from the command line, and the play window plays a replay back to the same state, with
// its pause, step and end keys; a changed level is refused with a message.
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/menuwindow.h"
#include "core/archive.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/mapfile.h"
#include "core/sprites.h"
#include "engine/replay.h"
#include "fixture.h"

#include <QDir>
#include <QtTest>

namespace {

// A level of bare ground with worm 1 starting at (10, 10) heading down; `name` tells versions
// apart.
std::string Level(const std::string& name) {
    // The braces zero the grid, so the two cells set below are the only ones filled. The heading
    // comes from a second cell, (10, 9), next to the start. Since the name goes into the map text,
    // two calls with different names give two versions of one layout.
    core::CellGrid cells{};
    cells[10][10].Sprite = core::sprites::WormStart(1);
    cells[10][9].Sprite = core::sprites::WormDirection(1);
    core::TileTable tiles;
    return core::MapText(cells, tiles, name);
}

// The fixture's game in its own folder, with an archive holding this level 1.
void UseLevel(GameFixture& f, const std::string& level) {
    // The folder "replays" is a relative path, so the current directory decides where a game is
    // recorded; cleanup() puts the old one back.
    QVERIFY(QDir::setCurrent(f.dir.path()));
    engine::GameState& g = f.g();
    g.ArchiveName = f.dir.filePath("quoxel.grpa").toStdString();
    core::WriteFileAtomic(g.ArchiveName, core::EncodeArchive({{"maps\\level01.qmf", level},
                                                              {"maps\\chksum.dat", "sums"}}));
    g.Checksums[1] = core::MapChecksum(level);
}

} // namespace

class ReplayTest : public QObject {
    Q_OBJECT
    QString previous_ = QDir::currentPath();

  private slots:
    // Qt Test calls this after each test function and data row, also when a check failed halfway,
    // so the next one starts in the directory the class was built in.
    void cleanup() { QDir::setCurrent(previous_); }

    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("replay");
        QTest::addColumn<QString>("error");
        // The relative path must come back absolute, measured from the directory the test runs in;
        // on an error, as in the two rows after this one, the replay path stays empty.
        QTest::newRow("made absolute") << QStringList{"--replay", "r/a.qrp"}
                                       << QDir::current().absoluteFilePath("r/a.qrp") << "";
        QTest::newRow("with a map") << QStringList{"--replay", "a.qrp", "--map", "m.qmf"} << ""
                                    << "--map and --replay cannot be given together";
        QTest::newRow("no file") << QStringList{"--replay"} << ""
                                 << "Missing value after '--replay'.";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, replay);
        QFETCH(QString, error);
        const quoxel::Options o = ParseArguments(args);
        QCOMPARE(o.line.error, error);
        QCOMPARE(o.replayFile, replay);
        QVERIFY(o.line.usage.contains("--replay <FILE>"));
    }

    void aMenuGameIsRecordedAndPlaysBack() {
        std::string bytes, digest;
        int steps = 0;
        {
            GameFixture f;
            UseLevel(f, Level("Pond"));
            engine::GameState& g = f.g();
            quoxel::Program& p = *f.program;
            quoxel::TQuoxelMain& main = *p.QuoxelMain;
            p.QuoxelMenu->Playing[1]->setChecked(true);
            p.QuoxelMenu->ShowMenu();
            p.QuoxelMenu->ButtonNewGame->click();
            QVERIFY(p.InfoWindow->isVisible());
            p.InfoWindow->ButtonOK->click();
            main.FormKeyDown(0x27); // right
            for (int tick = 0; tick < 3; ++tick)
                main.StepTimerTimer();
            main.FormKeyDown(27);
            main.StepTimerTimer();
            QVERIFY(p.ChoiceWindow->isVisible());
            p.ChoiceWindow->ButtonBack->click();
            main.FormKeyDown(0x28); // down
            for (int tick = 0; tick < 4; ++tick)
                main.StepTimerTimer();
            main.FormKeyDown(27);
            main.StepTimerTimer();
            p.ChoiceWindow->ButtonQuit->click();
            main.StepTimerTimer();
            QVERIFY(p.QuoxelMenu->isVisible());
            QCOMPARE(g.Recording, nullptr);
            QCOMPARE(f.messages, QStringList());

            const std::vector<std::string> saved = engine::ListReplays("replays");
            QCOMPARE(saved.size(), size_t(1));
            bytes = core::ReadFileBytes(saved[0]);
            const engine::Replay r = engine::ReadReplay(saved[0]);
            using A = engine::ReplayEvent::Action;
            const std::vector<engine::ReplayEvent> events = {
                {0, A::InfoOk, 0}, {0, A::Key, 0x27}, {3, A::Key, 27},       {3, A::QuitBack, 0},
                {3, A::Key, 0x28}, {7, A::Key, 27},   {7, A::QuitConfirm, 0}};
            QVERIFY(r.Events == events);
            QCOMPARE(r.Steps, 7);
            QCOMPARE(r.Maps.size(), size_t(1));
            QCOMPARE(r.Maps[0].hash, engine::MapHash(Level("Pond")));
            QCOMPARE(int(r.Playing[1]), 1);
            QCOMPARE(r.Names[1], p.MenuPlayerName(1));
            digest = engine::StateDigest(g);
            steps = g.StepsDone;
        }

        GameFixture f;
        UseLevel(f, Level("Pond"));
        const std::string path = f.dir.filePath("game.qrp").toStdString();
        core::WriteFileAtomic(path, bytes);
        engine::GameState& g = f.g();
        quoxel::Program& p = *f.program;
        QVERIFY2(p.StartPlayback(QString::fromStdString(path)), qPrintable(f.messages.join("; ")));
        QVERIFY(p.InfoWindow->isVisible());
        // The player's own OK and keys do nothing to a replay.
        p.InfoWindow->ButtonOK->click();
        p.QuoxelMain->FormKeyDown(0x26);
        QVERIFY(p.InfoWindow->isVisible());
        // Paused, the timer does nothing and Right plays one step, closing the window on the way.
        p.PlaybackKey(32);
        p.QuoxelMain->StepTimerTimer();
        QCOMPARE(g.StepsDone, 0);
        p.PlaybackKey(0x27);
        QCOMPARE(g.StepsDone, 1);
        QVERIFY(!p.InfoWindow->isVisible());
        p.PlaybackKey(32);
        for (int tick = 0; tick < 200 && !p.state.PlaybackEnded; ++tick)
            p.QuoxelMain->StepTimerTimer();
        QVERIFY(p.state.PlaybackEnded);
        QCOMPARE(g.StepsDone, steps);
        QCOMPARE(engine::StateDigest(g), digest);
        QVERIFY(!p.QuoxelMenu->isVisible());
        QCOMPARE(f.messages, QStringList());
        // Escape ends the program, leaving the settings file alone.
        p.PlaybackKey(27);
        QVERIFY(p.exited);
        QVERIFY(!QFile::exists(QString::fromStdString(f.IniPath())));

        // Level 1 changed since: refused with the message, nothing played.
        GameFixture changed;
        UseLevel(changed, Level("Other pond"));
        QVERIFY(!changed.program->StartPlayback(QString::fromStdString(path)));
        QCOMPARE(changed.messages.size(), 1);
        QVERIFY2(changed.messages[0].contains("recorded on a different version of level 1"),
                 qPrintable(changed.messages[0]));
        QVERIFY(!changed.program->InPlayback());
        QCOMPARE(int(changed.g().Running), 0);
    }

    // F3 in the menu plays the newest replay; Escape brings the menu back as it was.
    void theMenuPlaysTheNewestReplay() {
        GameFixture f;
        UseLevel(f, Level("Pond"));
        engine::GameState& g = f.g();
        quoxel::Program& p = *f.program;
        quoxel::TQuoxelMenu& menu = *p.QuoxelMenu;
        menu.ShowMenu();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QTest::keyClick(&menu, Qt::Key_F3);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(f.messages[0].startsWith("There is no replay yet"));
        QVERIFY(!p.InPlayback());

        menu.Playing[1]->setChecked(true);
        menu.DifficultyButtonClick(2);
        menu.ButtonNewGame->click();
        p.InfoWindow->ButtonOK->click();
        for (int tick = 0; tick < 3; ++tick)
            p.QuoxelMain->StepTimerTimer();
        p.QuoxelMain->FormKeyDown(27);
        p.ChoiceWindow->ButtonQuit->click();
        p.QuoxelMain->StepTimerTimer();
        QVERIFY(menu.isVisible());
        // The menu's set-up changes after the game: a difficulty, player 1's up key and a
        // computer player 3 through the key setup, player 3 ticked.
        menu.DifficultyButtonClick(4);
        quoxel::TKeysWindow& keys = *p.KeysWindow;
        QTest::mouseClick(menu.Keys[1], Qt::LeftButton);
        QVERIFY(keys.isVisible());
        QTest::keyClick(keys.EditUp, Qt::Key_Q);
        QTest::mouseClick(keys.ButtonOK, Qt::LeftButton);
        QTest::mouseClick(menu.Keys[3], Qt::LeftButton);
        // On its box, at the left: the rest of the wide check box is no button.
        QTest::mouseClick(keys.CheckBoxComputer, Qt::LeftButton, {},
                          QPoint(8, keys.CheckBoxComputer->height() / 2));
        QVERIFY(keys.CheckBoxComputer->isChecked());
        QTest::mouseClick(keys.ButtonOK, Qt::LeftButton);
        QVERIFY(!keys.isVisible());
        QTest::mouseClick(menu.Playing[3], Qt::LeftButton);
        QVERIFY(menu.Playing[3]->isChecked());

        menu.ShowMenu();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QTest::keyClick(menu.Playing[1], Qt::Key_F3); // from a control holding the focus
        QVERIFY(p.InPlayback());
        QVERIFY(!menu.isVisible());
        QCOMPARE(int(g.Difficulty), 2);
        QCOMPARE(g.Controls[1][engine::CtrlUp], uint32_t(0x26));
        QCOMPARE(int(g.Computer[3]), 0); // the record holds the keys of the game it kept
        for (int tick = 0; tick < 200 && !p.state.PlaybackEnded; ++tick)
            p.QuoxelMain->StepTimerTimer();
        QVERIFY(p.state.PlaybackEnded);
        QCOMPARE(g.StepsDone, 3);
        p.QuoxelMain->FormKeyDown(27);
        QVERIFY(!p.InPlayback());
        QVERIFY(!p.exited);
        QVERIFY(menu.isVisible());
        QCOMPARE(f.messages.size(), 1);
        // Nothing new was recorded by watching.
        QCOMPARE(engine::ListReplays("replays").size(), size_t(1));

        // The menu is as it was: its boxes, and the key setup shows its keys.
        QVERIFY(menu.Playing[1]->isChecked() && !menu.Playing[2]->isChecked() &&
                menu.Playing[3]->isChecked());
        QVERIFY(menu.DifficultyButton[4]->isChecked());
        QTest::mouseClick(menu.Keys[1], Qt::LeftButton);
        QCOMPARE(keys.EditUp->text(), QString("Q"));
        QTest::mouseClick(keys.ButtonCancel, Qt::LeftButton);
        QVERIFY(menu.Keys[3]->Computer());
        // And the next game plays with them.
        QTest::mouseClick(menu.ButtonNewGame, Qt::LeftButton);
        QCOMPARE(int(g.Difficulty), 4);
        QCOMPARE(g.Controls[1][engine::CtrlUp], uint32_t('Q'));
        QCOMPARE(g.Computer, (std::array<uint8_t, 5>{0, 0, 0, 1, 0}));
        QCOMPARE(int(p.state.Recording.Playing[3]), 1);
    }
};

QTEST_MAIN(ReplayTest)
#include "replay_test.moc"
