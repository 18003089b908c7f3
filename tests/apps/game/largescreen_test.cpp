// The game on a 3840 x 2160 screen (the offscreen platform's screen set by a configuration
// file): full screen, the field four times enlarged and the shell windows with it.
#include "apps/game/menuwindow.h"
#include "apps/game/scorewindow.h"
#include "fixture.h"

#include <QFile>
#include <QScreen>
#include <QtTest>

class LargeScreenTest : public QObject {
    Q_OBJECT
  private slots:
    void fullScreenEnlargesTheShellWindowsFourTimes() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(3840, 2160));
        GameFixture f;
        quoxel::TQuoxelMain& main = *f.program->QuoxelMain;
        main.ShowPlayWindow();
        QCoreApplication::processEvents();
        QCOMPARE(main.geometry().size(), QSize(3840, 2160));
        QCOMPARE(main.GroundImg->ImageRect().size(), QSize(2880, 2160));
        f.program->QuoxelMenu->ShowMenu();
        QCOMPARE(f.program->QuoxelMenu->size(), QSize(362, 244) * 4);
        QCOMPARE(f.program->ScoreWindow->Scale(), 4);
        // The menu is centred on the screen.
        const QPoint off = f.program->QuoxelMenu->geometry().center() - QPoint(1919, 1079);
        QVERIFY(off.manhattanLength() <= 2);

        // A window of its own: 800 x 600 three times, and the windows three times.
        QTest::keyClick(&main, Qt::Key_F11);
        QCoreApplication::processEvents();
        QCOMPARE(main.size(), QSize(2400, 1800));
        QCOMPARE(f.program->QuoxelMenu->Scale(), 3);
    }
};

int main(int argc, char** argv) {
    // One screen of 3840 x 2160 for the offscreen platform.
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 3840,
                   "height": 2160, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    LargeScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "largescreen_test.moc"
