/*
 * Checks how the game starts, runs and stops: parsing of its options, the exit codes and output of
 * the real executable, and the windows and game state inside this process. The in-process cases
 * mostly build a GameFixture, set up its menu or game state, then click buttons or call the timer
 * handlers by hand, so no case waits for real ticks. Results are read back from the fixture's
 * collected messages, its INI file and the program's exited flag. Menu and game share one
 * GameState, so a case has to set that state before the click or tick that uses it.
 */
#include "apps/game/mainwindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/passwordwindow.h"
#include "core/archive.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/mapfile.h"
#include "core/sprites.h"
#include "engine/game.h"
#include "fixture.h"
#include "quox_version.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <csignal>

// QtTest runs the private slots as test cases in the order they are declared. A slot ending in
// _data is not a case itself: it fills the table for the slot of the same name, which then runs
// once per row. A new test placed outside this section would compile but not run.
class ProgramTest : public QObject {
    Q_OBJECT
  private slots:
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("map");
        QTest::newRow("nothing") << QStringList{} << true << "" << 800 << 600 << "";
        QTest::newRow("both") << QStringList{"--data", "d", "--surface", "640x480"} << true << "d"
                              << 640 << 480 << "";
        // The expected path is worked out from the current directory, so it matches only while the
        // parser sees the same directory as this table did.
        QTest::newRow("map, made absolute")
            << QStringList{"--map", "maps/a.qmf"} << true << "" << 800 << 600
            << QDir::current().absoluteFilePath("maps/a.qmf");
        QTest::newRow("value after =")
            << QStringList{"--data=d"} << true << "d" << 800 << 600 << "";
        // In rows with ok false the last four columns are fillers: commandLine() returns before it
        // compares them.
        QTest::newRow("bad size") << QStringList{"--surface", "640"} << false << "" << 800 << 600
                                  << "";
        QTest::newRow("missing value") << QStringList{"--data"} << false << "" << 800 << 600 << "";
        QTest::newRow("stranger") << QStringList{"--fast"} << false << "" << 800 << 600 << "";
        QTest::newRow("positional") << QStringList{"a.qmf"} << false << "" << 800 << 600 << "";
        // The map path is already absolute here, so it must come back unchanged.
        QTest::newRow("test play") << QStringList{"--map", "/a.qmf", "--test-play"} << true << ""
                                   << 800 << 600 << "/a.qmf";
        QTest::newRow("test play without a map")
            << QStringList{"--test-play"} << false << "" << 800 << 600 << "";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, data);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, map);
        const quoxel::Options o = ParseArguments(args);
        QCOMPARE(o.line.error.isEmpty(), ok);
        // The message has to fit on one line, because the executable prints it ahead of the usage
        // text on stderr.
        QVERIFY(!o.line.error.contains('\n'));
        QVERIFY(o.line.usage.startsWith("Usage: quoxel [options]\n"));
        if (!ok) return;
        QCOMPARE(o.dataDir, data);
        QCOMPARE(o.surfaceWidth, width);
        QCOMPARE(o.surfaceHeight, height);
        QCOMPARE(o.mapFile, map);
        // The expected value comes from the arguments themselves, so each accepted row also proves
        // that the flag stays off unless it was given.
        QCOMPARE(o.testPlay, args.contains("--test-play"));
    }

    // The program itself, with no display at all: help and version on stdout with status 0,
    // a mistake as one line and the usage on stderr with status 2, before any window is made.
    void commandLineWithoutADisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--map <FILE>"
                              << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: quoxel [options]"
                            << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "quoxel " QUOX_VERSION "\n"
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << "quoxel: Unknown option 'bogus'.\nUsage:";
        // This row expects just the start of the message; that the usage follows is left to the
        // newline count in the test.
        QTest::newRow("bad value") << QStringList{"--surface", "wide"} << 2 << ""
                                   << "quoxel: --surface takes WIDTHxHEIGHT";
        QTest::newRow("missing value") << QStringList{"--map"} << 2 << ""
                                       << "quoxel: Missing value after '--map'.\nUsage:";
    }
    void commandLineWithoutADisplay() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess quoxel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: a value inherited from the test run, such as "offscreen",
        // would give the child a platform that needs no display, and a window made too early would
        // go unnoticed.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        quoxel.setProcessEnvironment(env);
        quoxel.start(QStringLiteral(QUOXEL), args);
        // False if the program could not be started or is still running after 30 seconds, for
        // example because it opened a window instead of exiting.
        QVERIFY(quoxel.waitForFinished(30000));
        const QString stdOut = QString::fromLocal8Bit(quoxel.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(quoxel.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(quoxel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quoxel.exitCode(), status);
        if (status == 0) {
            QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
            QCOMPARE(stdErr, QString());
        } else {
            QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
            // The error line accounts for one newline, so a second one shows that more text came
            // after it.
            QVERIFY(stdErr.count(QLatin1Char('\n')) > 1); // the usage follows
            QCOMPARE(stdOut, QString());
        }
    }

    void shellReachesTheWindows() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        engine::GameState& g = f.g();
        p.SetStepInterval(75);
        QCOMPARE(p.QuoxelMain->StepTimer->interval(), 75);
        // The surface draws into the play window's picture.
        QCOMPARE(g.surface, static_cast<engine::Surface*>(p.surface.get()));
        QCOMPARE(g.shell, static_cast<engine::Shell*>(&p));
        // Names are bytes of the code page, cut to 255.
        p.QuoxelMenu->Edit_PlrName[4]->setText(QString(300, QChar(0xE9)));
        // The index is the player number, counted from 1.
        p.QuoxelMenu->Playing[4]->setChecked(true);
        QVERIFY(p.MenuPlayerChecked(4));
        QVERIFY(!p.MenuPlayerChecked(1));
        // 300 characters go in and 255 bytes come out. Each é must be the single byte E9; in UTF-8
        // it would be the two bytes C3 A9 and the comparison would fail.
        QCOMPARE(p.MenuPlayerName(4), std::string(255, '\xE9'));
        // A number past the four players gives an empty name.
        QCOMPARE(p.MenuPlayerName(5), std::string());
    }

    void soundsPlayOnlyWhileSwitchedOn() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        f.g().Sounds = 1;
        p.PlaySound(core::sounds::Death);
        p.PlaySound(core::sounds::Death);
        f.g().Sounds = 0;
        p.PlaySound(core::sounds::Death);
        // Three calls, but the last came with Sounds at 0, so two starts are counted.
        QCOMPARE(p.sounds.Starts(core::sounds::Death), 2);
    }

    // The level's work file "TEMP.QMF" cannot be written (a folder of that name stands in for a
    // full or read-only folder): each way into a level ends with the message, and the program
    // goes on at the menu.
    void levelWorkFileErrorsKeepTheProgramRunning_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("new game") << "new game";
        QTest::newRow("password") << "password";
        QTest::newRow("slideshow") << "slideshow";
        QTest::newRow("ninth coin") << "ninth coin";
    }
    void levelWorkFileErrorsKeepTheProgramRunning() {
        QFETCH(QString, way);
        GameFixture f;
        const QString previous = QDir::currentPath();
        // TEMP.QMF is a relative name, so the fixture's folder has to be the current one for the
        // blocking folder below to be in its way.
        QVERIFY(QDir::setCurrent(f.dir.path()));
        engine::GameState& g = f.g();
        g.ArchiveName = f.dir.filePath("quoxel.grpa").toStdString();
        core::WriteFileAtomic(
            g.ArchiveName,
            core::EncodeArchive({{"maps\\level01.qmf", "map"},
                                 {"maps\\level02.qmf", "map"},
                                 {"maps\\chksum.dat", core::ChecksumFileBytes({1, 2})}}));
        QVERIFY(QDir().mkdir("TEMP.QMF"));
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.Playing[1]->setChecked(true);
        m.ShowMenu();
        if (way == "new game") {
            m.ButtonNewGame->click();
        } else if (way == "password") {
            // The stored number and the text typed below must agree, or the password would be
            // turned down before a level is started.
            g.Passwords[1] = 12345678;
            m.PasswordClick();
            f.program->PasswordWindow->EditPassword->setText("12345678");
            QTest::keyClick(f.program->PasswordWindow->EditPassword, Qt::Key_Return);
        } else if (way == "slideshow") {
            // Thirty ticks are passed without waiting. The single message expected below also
            // means that ticks after the failure do not report it again.
            for (int tick = 1; tick <= 30; ++tick)
                m.SlideTimerTimer();
        } else {
            // Player 1 is one step from coin 9 of level 1.
            m.hide();
            engine::SetPlayers(g, m.Setup());
            g.LevelSequence = 1;
            g.Level = 1;
            // The worm stands at (10, 10) with step (1, 0), so its next cell is (11, 10), where
            // the coin is put. The coin's position and the cell's occupant are set together so
            // that the two agree.
            engine::PlacePlayer(g, 1, 10, 10, 1, 0, 3);
            g.CoinNumber = 9;
            g.CoinX = 11;
            g.CoinY = 10;
            g.Cells[11][10].Occupant = engine::OccupantCoin;
            g.Running = 1;
            // This step takes the coin and tries to go on to the next level; the failed write
            // clears Running, but the menu is not back until another tick.
            f.program->QuoxelMain->StepTimerTimer();
            QCOMPARE(int(g.Running), 0);
            f.program->QuoxelMain->StepTimerTimer(); // the next tick brings the menu
        }
        // Put back before the closing checks, since a failing QVERIFY or QCOMPARE returns from the
        // function at once.
        QDir::setCurrent(previous);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messages[0].contains("TEMP.QMF"), qPrintable(f.messages[0]));
        QVERIFY(!f.program->exited);
        QVERIFY(m.isVisible());
        QVERIFY(m.SlideTimer->isActive());
    }

    void failedSettingsWriteAtQuitKeepsTheProgramOpen() {
        GameFixture f;
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        const std::string ini = f.IniPath();
        // The path uses the INI file's own name as a folder, so the file cannot be created there.
        f.program->state.IniFile = ini + "/missing-folder/quoxel.ini";
        m.ButtonQuit->click(); // Quit
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(f.messages[0].contains("missing-folder"));
        QVERIFY(!f.program->exited);
        QVERIFY(m.isVisible());
        QVERIFY(m.SlideTimer->isActive());
        // Room made: quitting again writes the file and ends the program.
        f.program->state.IniFile = ini;
        m.ButtonQuit->click();
        QVERIFY(f.program->exited);
        QVERIFY(f.ReadIni().starts_with("# Quoxel INI file. Please do not modify\r\n"));
    }

    void terminationSignalsSaveTheSettings_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void terminationSignalsSaveTheSettings() {
        QFETCH(int, signal);
        GameFixture f;
        // Has to come before the raise below: with the default action the signal would end the
        // test process itself.
        f.program->WatchTerminationSignals();
        engine::GameState& g = f.g();
        f.program->QuoxelMenu->Playing[4]->setChecked(true); // not written yet
        // Mid-game, a controls cell has swapped the keys: the player's own are saved.
        g.ControlsBackup = g.Controls;
        // Swaps the whole key sets of players 1 and 2, with the backup keeping the originals.
        // ControlsChanged marks that the backup holds the keys to save.
        std::swap(g.Controls[1], g.Controls[2]);
        g.ControlsChanged = 1;
        // No settings exist yet, so what is read later was written because of the signal.
        QVERIFY(f.ReadIni().empty());
        std::raise(signal);
        // Runs the event loop until the program has exited, or fails after a few seconds; the
        // saving need not be finished when raise returns.
        QTRY_VERIFY(f.program->exited);
        const std::string ini = f.ReadIni();
        QVERIFY(ini.starts_with("# Quoxel INI file. Please do not modify\r\n"));
        QVERIFY(ini.find("[P4]=1,Player 4\r\n") != std::string::npos);
        // 38, 40, 37, 39 are the key codes of the up, down, left and right arrows, player 1's set
        // before the swap. Saving the live controls would put player 2's keys here.
        QVERIFY(ini.find("[C1]=38,40,37,39\r\n") != std::string::npos);
        QCOMPARE(int(g.ControlsChanged), 1); // the game itself was left as it was
    }

    // The editor's F5: nobody ticked still gives a worm, the title names the map short of
    // "QUOXEL" on a narrow surface, and the end of the game ends the program, settings untouched.
    void testPlayStartsPlayerOneNamesTheMapAndEndsWithTheGame() {
        quoxel::Options o;
        o.testPlay = true;
        o.surfaceWidth = 320;
        o.surfaceHeight = 300;
        GameFixture f(o);
        quoxel::Program& p = *f.program;
        for (int n = 1; n <= 4; ++n)
            p.QuoxelMenu->Playing[n]->setChecked(false);
        // Test play reports player 1 as playing although the box is clear; player 2 still follows
        // its box.
        QVERIFY(p.MenuPlayerChecked(1));
        QVERIFY(!p.MenuPlayerChecked(2));
        auto cells = std::make_unique<core::CellGrid>();
        (*cells)[10][10].Sprite = core::sprites::WormStart(1);
        (*cells)[9][10].Sprite = core::sprites::WormDirection(1);
        const QString map = f.dir.filePath("testplay.qmf");
        core::WriteMapFile(map.toStdString(), *cells, *f.g().Tiles, "A Long Map Name Here");
        p.QuoxelMenu->ChosenMap(map);
        engine::GameState& g = f.g();
        QCOMPARE(g.Players[1].Alive, uint8_t(1));
        // The title text itself is complete; shortening it to fit is left to the drawing, which
        // the pixels below check.
        QCOMPARE(engine::TitleText(g), std::string("test play: A Long Map Name Here"));
        // Red letters at the left of the strip, none in the gap before "QUOXEL".
        const QImage& shown = p.surface->Image();
        engine::Font font;
        font.fixedPitch = true;
        // Left edge of "QUOXEL" when centred: half the surface width, 160 here, less half the
        // width of the word.
        const int title = shown.width() / 2 - p.surface->TextWidth("QUOXEL", font) / 2;
        // Looks through the top 17 rows in columns x1 up to but not including x2. The low green
        // limit keeps white, grey and yellow pixels from counting as red.
        auto redIn = [&](int x1, int x2) {
            for (int y = 0; y < 17; ++y)
                for (int x = x1; x < x2; ++x)
                    if (qRed(shown.pixel(x, y)) > 100 && qGreen(shown.pixel(x, y)) < 60)
                        return true;
            return false;
        };
        QVERIFY(redIn(0, 40));
        // The three columns just before "QUOXEL" would hold red if the long map name ran on into
        // it.
        QVERIFY(!redIn(title - 3, title));
        // Stands for the game's end: the next tick acts on the request, and in test play that
        // exits instead of showing the menu.
        g.MenuRequest = 1;
        p.QuoxelMain->StepTimerTimer();
        QVERIFY(p.exited);
        QVERIFY(!p.QuoxelMenu->isVisible());
        // Player 1 was made to play without ticking the box, so the player's own choice is
        // unchanged.
        QVERIFY(!p.QuoxelMenu->Playing[1]->isChecked());
    }

    void theSurfaceSizeComesFromTheOptions() {
        quoxel::Options o;
        o.surfaceWidth = 640;
        o.surfaceHeight = 480;
        // Built without the fixture, since the size is settled in the constructor. 640x480 differs
        // from the default 800x600, so ignored options would show.
        quoxel::Program p(o);
        QCOMPARE(p.surface->Width(), 640);
        QCOMPARE(p.surface->Height(), 480);
    }
};

// Supplies main() with an application object, which the widgets need. The .moc include after it is
// required because a Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(ProgramTest)
#include "program_test.moc"
