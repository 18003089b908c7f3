// How the play window shows the field at window sizes between whole enlargements, through the
// menu's scaling box clicked as a player would: sharp keeps every edge between two source pixels
// within one screen pixel, smooth blurs it as before, whole shows the largest whole enlargement
// centred on black. The choice is kept in quoxel.ini.
#include "apps/game/menuwindow.h"
#include "fixture.h"

#include <QtTest>

namespace {

// Black and white stripes two source pixels wide, upright or lying: every edge is between two
// pure colours.
void DrawStripes(platform::ImageSurface& s, bool upright) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            s.SetPixel(x, y, ((upright ? x : y) / 2) % 2 ? 0xFFFFFF : 0);
    s.Flip();
}

bool Pure(QRgb c) {
    return qGray(c) == 0 || qGray(c) == 255;
}

// The widest run of blended pixels across the stripes: along rows for upright ones, along
// columns for lying ones.
int WidestBlend(const QImage& shot, QRect area, bool upright) {
    int widest = 0;
    const int lines = upright ? area.height() : area.width();
    const int length = upright ? area.width() : area.height();
    for (int line = 0; line < lines; line += 7) {
        int run = 0;
        for (int i = 0; i < length; ++i) {
            const QPoint p = area.topLeft() + (upright ? QPoint(i, line) : QPoint(line, i));
            run = Pure(shot.pixel(p)) ? 0 : run + 1;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

QImage Shot(quoxel::Program& program, QSize size, bool upright) {
    DrawStripes(*program.surface, upright);
    quoxel::TQuoxelMain& main = *program.QuoxelMain;
    main.resize(size);
    QCoreApplication::processEvents();
    return main.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ScalingTest : public QObject {
    Q_OBJECT
  private slots:
    void sharpSmoothAndWholeThroughTheMenu() {
        GameFixture f;
        quoxel::TQuoxelMain& main = *f.program->QuoxelMain;
        quoxel::TQuoxelMenu& menu = *f.program->QuoxelMenu;
        f.program->state.FullScreen = false;
        main.show();
        menu.ShowMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(menu.ComboScaling->currentText(), QString("Sharp")); // the default

        // 1.8 and 1.04 times: sharp blends each edge over one screen pixel at most, but does
        // blend (it is not plain nearest neighbour, which would make uneven squares).
        for (QSize size : {QSize(1440, 1080), QSize(1700, 1250), QSize(1000, 900)}) {
            for (bool upright : {true, false}) {
                const QImage shot = Shot(*f.program, size, upright);
                const QRect picture = main.GroundImg->ImageRect();
                QCOMPARE(picture.size(), QSize(800, 600).scaled(size, Qt::KeepAspectRatio));
                QCOMPARE(WidestBlend(shot, picture, upright), 1);
            }
        }
        // At a whole factor nothing is blended.
        for (bool upright : {true, false})
            QCOMPARE(WidestBlend(Shot(*f.program, QSize(1600, 1200), upright),
                                 QRect(0, 0, 1600, 1200), upright),
                     0);

        QVERIFY(Pick(menu.ComboScaling, "Smooth"));
        QCOMPARE(f.program->state.Scaling, core::ScalingMode::Smooth);
        {
            const QImage shot = Shot(*f.program, QSize(1440, 1080), true);
            QVERIFY(WidestBlend(shot, main.GroundImg->ImageRect(), true) >= 2);
        }

        // Whole: 1700 x 1250 holds the field twice, centred on black.
        QVERIFY(Pick(menu.ComboScaling, "Whole"));
        {
            const QImage shot = Shot(*f.program, QSize(1700, 1250), true);
            QCOMPARE(main.GroundImg->ImageRect(), QRect(50, 25, 1600, 1200));
            QCOMPARE(WidestBlend(shot, QRect(0, 0, 1700, 1250), true), 0);
            for (QPoint p :
                 {QPoint(49, 600), QPoint(1650, 600), QPoint(800, 24), QPoint(800, 1225)})
                QCOMPARE(qGray(shot.pixel(p)), 0);
            // Each source pixel is a 2 x 2 block: source columns 0 and 1 are black, 2 and 3 white.
            for (int x = 0; x < 8; ++x)
                QCOMPARE(qGray(shot.pixel(50 + x, 26)), x >= 4 ? 255 : 0);
        }
        f.program->SaveSettingsAndQuit();
        QVERIFY(f.ReadIni().find("[SCALING]=whole\r\n") != std::string::npos);

        // The next start shows the field that way again.
        GameFixture again;
        again.WriteIni(f.ReadIni());
        QVERIFY(!again.program->QuoxelMenu->LoadINI());
        QCOMPARE(again.program->state.Scaling, core::ScalingMode::Whole);
        QCOMPARE(again.program->QuoxelMenu->ComboScaling->currentText(), QString("Whole"));
    }
};

QTEST_MAIN(ScalingTest)
#include "scaling_test.moc"
