// The whole game in-process: start-up in a freshly built data folder, a new game for player 1
// steered with the arrow keys, a look at the play window, quitting, and the settings file.
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/initwindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/mainwindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/program.h"
#include "apps/game/scorewindow.h"
#include "core/archive.h"
#include "core/leveltables.h"
#include "core/text.h"
#include "fixture.h"
#include "platform/look.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

// The same games and slides every run: from the clock, a coin now and then lands in a worm's
// way, and the results, the high scores and the slides after them differ.
namespace {
quoxel::Options Seeded() {
    quoxel::Options options;
    options.seed = 1;
    return options;
}
} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
    QTemporaryDir work_;
    QString data_;
    QString previous_;

  private slots:
    void initTestCase() {
        // The data folder comes from the sources through quoxtool, as `make data` builds it.
        const QString script = QStringLiteral(QUOX_SOURCE_DIR "/data/build-data.cmake");
        const QString cmake = QStandardPaths::findExecutable("cmake");
        if (!QFile::exists(script) || !QFile::exists(QStringLiteral(QUOXTOOL)) || cmake.isEmpty())
            QSKIP("no data folder can be built here");
        QProcess build;
        build.start(cmake, {"-DQUOXTOOL=" + QStringLiteral(QUOXTOOL), "-DWORK=" + work_.path(),
                            "-P", script});
        if (!build.waitForFinished(600000) || build.exitCode() != 0)
            QSKIP("the data folder could not be built");
        data_ = work_.filePath("data");
        QFile::remove(QDir(data_).filePath("quoxel.ini"));
        previous_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(data_));
    }

    void cleanupTestCase() {
        if (!previous_.isEmpty()) QDir::setCurrent(previous_);
        platform::SetMessageHook({});
    }

    void playOneGame() {
        QStringList messages;
        platform::SetMessageHook([&](const QString& text) { messages << text; });
        quoxel::Program program(Seeded());
        QVERIFY(program.Create());
        program.QuoxelMain->StepTimer->stop(); // the test steps the game itself
        engine::GameState& g = program.state.game;

        // Start-up: everything loaded, the start-up window gone, the missing settings file
        // reported once, the menu up.
        QVERIFY(!program.InitWindow->isVisible());
        // It showed the last tile file it read, as a path of this system.
        const QString lastTile = program.InitWindow->LabelStatus->text();
        QVERIFY2(lastTile.contains('/') && !lastTile.contains('\\'), qPrintable(lastTile));
        QVERIFY(g.Tiles->TileCount > 0);
        QVERIFY(g.Passwords[1] != 0);
        for (int n = core::sounds::Coin; n <= core::sounds::Count; ++n)
            QVERIFY(program.sounds.Loaded(n));
        QVERIFY(!QFile::exists("TEMP.CHK") && !QFile::exists("temp.pwd"));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains("quoxel.ini"));
        quoxel::TQuoxelMenu& menu = *program.QuoxelMenu;
        QVERIFY(menu.isVisible());

        // A first start has player 1 ticked; New Game: the level window with level 1's password.
        QVERIFY(menu.Playing[1]->isChecked());
        for (int n = 2; n <= 4; ++n)
            QVERIFY(!menu.Playing[n]->isChecked());
        QTest::mouseClick(menu.ButtonNewGame, Qt::LeftButton);
        QVERIFY(!menu.isVisible());
        quoxel::TInfoWindow& info = *program.InfoWindow;
        QVERIFY(info.isVisible());
        QCOMPARE(info.Message().lines.at(0).text, std::string("Level number 1"));
        QCOMPARE(info.Message().lines.at(1).text,
                 "Password: " + core::PasswordText(g.Passwords[1]));
        QCOMPARE(int(g.Running), 0);
        QTest::mouseClick(info.ButtonOK, Qt::LeftButton);
        program.QuoxelMain->StepTimerTimer(); // the answer lands at the next tick
        QCOMPARE(int(g.Running), 1);

        // Steer with the arrow keys.
        quoxel::TQuoxelMain& main = *program.QuoxelMain;
        const engine::TPlayer& worm = g.Players[1];
        QVERIFY(worm.Alive);
        const int y0 = worm.Segments[1].y;
        QTest::keyClick(&main, Qt::Key_Down);
        for (int i = 0; i < 3; ++i)
            main.StepTimerTimer();
        QCOMPARE(int(worm.DY), 1);
        QCOMPARE(int(worm.Segments[1].y), y0 + 3);
        QTest::keyClick(&main, Qt::Key_Right);
        main.StepTimerTimer();
        QCOMPARE(int(worm.DX), 1);
        QVERIFY(worm.Alive);

        // What the play window shows: the title in red at the top, the field, the status line.
        QImage shot = main.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect picture = main.GroundImg->ImageRect();
        QVERIFY(picture.width() > 0);
        QImage surface = shot.copy(picture).scaled(800, 600);
        auto count = [&](QRect area, auto test) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += test(surface.pixel(x, y));
            return n;
        };
        auto titleRed = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; };
        auto lit = [](QRgb c) { return qGray(c) > 30; };
        QVERIFY(count(QRect(340, 0, 120, 17), titleRed) > 20);       // "QUOXEL"
        QVERIFY(count(QRect(0, 17, 793, 533), lit) > 793 * 533 / 2); // the field
        QVERIFY(count(QRect(0, 550, 120, 18), lit) > 20);            // "Player 1" ...
        QCOMPARE(count(QRect(0, 590, 800, 10), lit), 0);             // below the status lines

        // Escape, then Enter in the quit confirmation: back to the menu; Quit writes the file.
        QTest::keyClick(&main, Qt::Key_Escape);
        main.StepTimerTimer();
        QVERIFY(program.ChoiceWindow->isVisible());
        QTest::keyClick(program.ChoiceWindow, Qt::Key_Return);
        main.StepTimerTimer();
        QVERIFY(menu.isVisible());
        QTest::mouseClick(menu.ButtonQuit, Qt::LeftButton);
        QVERIFY(program.exited);
        QFile ini("quoxel.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.startsWith("# Quoxel INI file. Please do not modify\r\n[P1]=1,Player 1\r\n"));
    }

    // One player against three computer worms in a fight at Inhuman: chosen in the key setup,
    // kept in the settings file, and the computer worms outlive the player, who only goes on.
    // A trail game of two and a plain game of one, nobody steering: each ends with the results
    // window over the field, closed with the mouse, and then the menu.
    void gamesThatEndByThemselvesShowTheirResults() {
        platform::SetMessageHook([](const QString&) {});
        for (const bool trail : {true, false}) {
            QFile::remove("quoxel.ini"); // each game from the first start's menu
            quoxel::Program program(Seeded());
            QVERIFY(program.Create());
            program.QuoxelMain->StepTimer->stop();
            quoxel::TQuoxelMenu& menu = *program.QuoxelMenu;
            const int players = trail ? 2 : 1;
            for (int n = 1; n <= 4; ++n)
                if (menu.Playing[n]->isChecked() != (n <= players))
                    QTest::mouseClick(menu.Playing[n], Qt::LeftButton);
            if (trail) QTest::mouseClick(menu.CheckBoxILmatch, Qt::LeftButton);
            QTest::mouseClick(menu.ButtonNewGame, Qt::LeftButton);
            quoxel::TInfoWindow& info = *program.InfoWindow;
            quoxel::TScoreWindow& scores = *program.ScoreWindow;
            for (int tick = 0; tick < 3000 && !scores.isVisible(); ++tick) {
                if (info.isVisible()) QTest::mouseClick(info.ButtonOK, Qt::LeftButton);
                program.QuoxelMain->StepTimerTimer();
            }
            QVERIFY(scores.isVisible());
            QVERIFY(!menu.isVisible());
            QCOMPARE(scores.LabelTitle->text(), QString("RESULTS"));
            QVERIFY(scores.LabelTable->text().contains(trail ? "ILmatch" : "Plain"));
            QVERIFY(scores.LabelTable->text().endsWith("level 1"));
            for (int n = 1; n <= players; ++n)
                QVERIFY(scores.Rows[size_t(n - 1)]->text().contains(QString("Player %1").arg(n)));
            // Nobody scored: no winner, the game is over.
            QCOMPARE(scores.Rows[size_t(players)]->text(), QString());
            QCOMPARE(scores.Rows[size_t(players + 1)]->text(), QString("Game over"));
            const QImage shot = scores.grab().toImage();
            int lit = 0;
            for (int y = scores.Rows[0]->y();
                 y < scores.Rows[size_t(players + 1)]->geometry().bottom(); ++y)
                for (int x = 20; x < shot.width() - 20; ++x)
                    lit += qGray(shot.pixel(x, y)) > 100;
            QVERIFY(lit > 100);
            QTest::mouseClick(scores.ButtonClose, Qt::LeftButton);
            QVERIFY(!scores.isVisible());
            QVERIFY(menu.isVisible());
            menu.ButtonQuit->click();
        }
        QFile::remove("quoxel.ini");
    }

    // "Clear worms" ticked with the mouse: the worms on the field are drawn in the clear colours
    // with their outline, the status line in the same colours; the choice is kept.
    void clearWormsShowOnTheField() {
        platform::SetMessageHook([](const QString&) {});
        QFile::remove("quoxel.ini");
        quoxel::Program program(Seeded());
        QVERIFY(program.Create());
        program.QuoxelMain->StepTimer->stop();
        engine::GameState& g = program.state.game;
        quoxel::TQuoxelMenu& menu = *program.QuoxelMenu;
        QVERIFY(!menu.CheckBoxClearWorms->isChecked()); // off at first
        QTest::mouseClick(menu.CheckBoxClearWorms, Qt::LeftButton);
        QVERIFY(g.ClearWorms);
        for (int n = 1; n <= 4; ++n)
            if (menu.Playing[n]->isChecked() != (n <= 2))
                QTest::mouseClick(menu.Playing[n], Qt::LeftButton);
        QTest::mouseClick(menu.ButtonNewGame, Qt::LeftButton);
        QTRY_VERIFY(program.InfoWindow->isVisible());
        QTest::mouseClick(program.InfoWindow->ButtonOK, Qt::LeftButton);
        program.QuoxelMain->StepTimerTimer();
        QCoreApplication::processEvents();
        // What the play window shows, at 1x on this screen: each worm's colour, and the outline.
        quoxel::TQuoxelMain& main = *program.QuoxelMain;
        const QRect picture = main.GroundImg->ImageRect();
        QCOMPARE(picture.size(), QSize(800, 600));
        const QImage shown =
            main.GroundImg->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(picture);
        auto count = [&](uint32_t colour, QRect area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += shown.pixel(x, y) == platform::ToQRgb(colour);
            return n;
        };
        const QRect field(0, 17, 793, 533);
        for (int n = 1; n <= 2; ++n) {
            QVERIFY2(count(engine::ClearWormColours[n], field) >= 3 * 11 * 11 - 40,
                     qPrintable(QString::number(n)));
            QVERIFY(count(engine::ClearWormColours[n], QRect(0, 550, 800, 50)) > 20); // status
        }
        QVERIFY(count(engine::ClearWormOutline, field) > 2 * 3 * 40);
        QTest::keyClick(&main, Qt::Key_Escape);
        QTest::keyClick(program.ChoiceWindow, Qt::Key_Return);
        main.StepTimerTimer();
        QVERIFY(menu.isVisible());
        menu.ButtonQuit->click();
        QFile ini("quoxel.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("[CLEARWORMS]=1\r\n"));
        ini.close();
        QFile::remove("quoxel.ini");
    }

    void fightAgainstThreeComputerWorms() {
        platform::SetMessageHook([](const QString&) {});
        QFile::remove("quoxel.ini");
        {
            quoxel::Program program(Seeded());
            QVERIFY(program.Create());
            quoxel::TQuoxelMenu& menu = *program.QuoxelMenu;
            for (int n = 2; n <= 4; ++n) {
                program.KeysWindow->SetKeys(n);
                program.KeysWindow->CheckBoxComputer->setChecked(true);
                program.KeysWindow->ButtonOK->click();
                QVERIFY(menu.Keys[n]->Computer());
            }
            QVERIFY(!menu.Keys[1]->Computer());
            menu.ButtonQuit->click();
        }
        QFile ini("quoxel.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(
            ini.readAll().contains("[TR]=0\r\n[CPU2]=1\r\n[CPU3]=1\r\n[CPU4]=1\r\n[FULLSCREEN]="));

        quoxel::Program program(Seeded());
        QVERIFY(program.Create());
        program.QuoxelMain->StepTimer->stop();
        engine::GameState& g = program.state.game;
        quoxel::TQuoxelMenu& menu = *program.QuoxelMenu;
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(menu.Keys[n]->Computer(), n >= 2);
            menu.Playing[n]->setChecked(true);
        }
        menu.CheckBoxFight->setChecked(true);
        menu.DifficultyButton[5]->click();
        menu.ButtonNewGame->click();
        QCOMPARE(g.Computer, (std::array<uint8_t, 5>{0, 0, 1, 1, 1}));
        QVERIFY(g.Fight);
        quoxel::TInfoWindow& info = *program.InfoWindow;
        quoxel::TQuoxelMain& main = *program.QuoxelMain;
        int tick = 0;
        for (; tick < 1500 && g.Players[1].Alive; ++tick) {
            if (info.isVisible()) info.ButtonOK->click(); // level start, deaths
            main.StepTimerTimer();
        }
        QVERIFY(!g.Players[1].Alive); // the player, steering nothing, is out
        int computers = 0;
        for (int n = 2; n <= 4; ++n)
            computers += g.Players[size_t(n)].Alive;
        QVERIFY(computers >= 1);
        QFile::remove("quoxel.ini");
    }

    void slideshowShowsEachLevelOnceInARound() {
        platform::SetMessageHook([](const QString&) {});
        quoxel::Program program(Seeded());
        QVERIFY(program.Create());
        program.QuoxelMain->StepTimer->stop();
        quoxel::TQuoxelMenu& menu = *program.QuoxelMenu;
        const auto& shown = program.state.SlideShown;
        auto shownCount = [&] { return int(std::count(shown.begin() + 1, shown.end(), 1)); };
        int levels = 0;
        for (int l = 1; l <= 99; ++l)
            levels += core::ArchiveContains(
                "quoxel.grpa",
                "maps\\level" + core::PaddedLeft(core::IntToText(l), '0', 2) + ".qmf");
        QVERIFY(levels >= 2);
        for (int tick = 1; tick <= 30; ++tick)
            menu.SlideTimerTimer();
        QVERIFY(!menu.isVisible());
        QCOMPARE(shownCount(), 1);
        QVERIFY(program.state.game.MapName != "map_noname");
        // Each slide adds a level not shown yet in this round, or starts a new round when the
        // random search (301 tries) missed the levels left; once all were shown it must restart.
        int previous = 1;
        bool restarted = false;
        for (int slide = 2; slide <= levels + 1; ++slide) {
            for (int tick = 0; tick < 5; ++tick)
                menu.SlideTimerTimer();
            const int now = shownCount();
            QVERIFY2(now == previous + 1 || now == 1, qPrintable(QString::number(now)));
            QVERIFY(now <= levels);
            restarted |= now == 1;
            previous = now;
        }
        QVERIFY(restarted);
        QCOMPARE(int(program.state.game.Running), 0);
    }

    // quoxel --map FILE: after the start-up, that map is played alone, as "Choose..." plays it,
    // with the players of the settings file.
    void mapFromTheCommandLine() {
        platform::SetMessageHook([](const QString&) {});
        QTemporaryDir elsewhere;
        const std::string map = elsewhere.filePath("test.qmf").toStdString();
        core::ArchiveExtract("quoxel.grpa", "maps\\level02.qmf", map);
        QFile::remove("quoxel.ini");
        {
            QFile ini("quoxel.ini");
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[P2]=1,Bea\r\n");
        }
        quoxel::Program program(ParseArguments({"--map", QString::fromStdString(map)}));
        QVERIFY(program.Create());
        program.QuoxelMain->StepTimer->stop();
        engine::GameState& g = program.state.game;
        QVERIFY(!program.QuoxelMenu->isVisible());
        QCOMPARE(int(g.LevelSequence), 0);
        QCOMPARE(g.MapPath, map);
        QVERIFY(g.MapName != "map_noname");
        QVERIFY(!g.Players[1].Alive);
        QVERIFY(g.Players[2].Alive);
        QCOMPARE(g.Players[2].Name, std::string("Bea"));
        QFile::remove("quoxel.ini");
    }

    void startupFailures() {
        QStringList messages;
        platform::SetMessageHook([&](const QString& text) { messages << text; });
        // A folder without the archive and the catalogue: the later check's message stays.
        QTemporaryDir empty;
        QVERIFY(QDir::setCurrent(empty.path()));
        {
            quoxel::Program program(Seeded());
            QVERIFY(!program.Create());
            QCOMPARE(program.InitWindow->LabelStatus->text(),
                     QString("file graphics.ini not found..."));
            QCOMPARE(messages, QStringList{"Quoxel will be closed due to init problems."});
            QVERIFY(!program.QuoxelMenu);
        }
        // A missing wave file still stops the start-up, naming the file.
        messages.clear();
        QVERIFY(QDir::setCurrent(data_));
        QVERIFY(QFile::rename("sounds/boom.wav", "sounds/boom.bak"));
        {
            quoxel::Program program(Seeded());
            QVERIFY(!program.Create());
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].contains("boom.wav"));
        }
        QVERIFY(QFile::rename("sounds/boom.bak", "sounds/boom.wav"));
    }
};

QTEST_MAIN(EndToEndTest)
#include "endtoend_test.moc"
