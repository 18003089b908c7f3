#include "apps/game/menuwindow.h"
#include "fixture.h"

#include <QtTest>

class ProgramTest : public QObject {
    Q_OBJECT
  private slots:
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("nothing") << QStringList{} << true << "" << 800 << 600;
        QTest::newRow("both") << QStringList{"--data", "d", "--surface", "640x480"} << true << "d"
                              << 640 << 480;
        QTest::newRow("bad size") << QStringList{"--surface", "640"} << false << "" << 800 << 600;
        QTest::newRow("missing value") << QStringList{"--data"} << false << "" << 800 << 600;
        QTest::newRow("stranger") << QStringList{"--fast"} << false << "" << 800 << 600;
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, data);
        QFETCH(int, width);
        QFETCH(int, height);
        args.prepend("quoxel");
        quoxel::Options o = quoxel::ParseOptions(args);
        QCOMPARE(o.error.isEmpty(), ok);
        if (!ok) return;
        QCOMPARE(o.dataDir, data);
        QCOMPARE(o.surfaceWidth, width);
        QCOMPARE(o.surfaceHeight, height);
    }

    void shellReachesTheWindows() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        engine::GameState& g = f.g();
        p.SetStepInterval(75);
        QCOMPARE(p.QuoxelMain->Timer1->interval(), 75);
        // The surface draws into the play window's picture.
        QCOMPARE(g.surface, static_cast<engine::Surface*>(p.surface.get()));
        QCOMPARE(g.shell, static_cast<engine::Shell*>(&p));
        // Names are bytes of the code page, cut to 255.
        p.QuoxelMenu->Edit_PlrName[4]->setText(QString(300, QChar(0xE9)));
        p.QuoxelMenu->Playing[4]->setChecked(true);
        QVERIFY(p.MenuPlayerChecked(4));
        QVERIFY(!p.MenuPlayerChecked(1));
        QCOMPARE(p.MenuPlayerName(4), std::string(255, '\xE9'));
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
        QCOMPARE(p.sounds.Starts(core::sounds::Death), 2);
    }

    void theSurfaceSizeComesFromTheOptions() {
        quoxel::Options o;
        o.surfaceWidth = 640;
        o.surfaceHeight = 480;
        quoxel::Program p(o);
        QCOMPARE(p.surface->Width(), 640);
        QCOMPARE(p.surface->Height(), 480);
    }
};

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
