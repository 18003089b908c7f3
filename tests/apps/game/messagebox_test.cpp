// The game's message boxes (a refused replay, damaged scores, a missing browser, a bad tile all
// go through one) look like its other windows: borderless, the three white frames, enlarged with
// the field and centred on the play window; closed with the mouse.
#include "core/fileio.h"
#include "fixture.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class MessageBoxTest : public QObject {
    Q_OBJECT
  private slots:
    void boxesWearTheFrameAndSitOnThePlayWindow_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("scale");
        QTest::newRow("refused replay, 2x") << "replay" << QSize(1600, 1200) << 2;
        QTest::newRow("damaged scores, 1x") << "scores" << QSize(800, 600) << 1;
        QTest::newRow("refused replay, 3x") << "replay" << QSize(2400, 1800) << 3;
    }
    void boxesWearTheFrameAndSitOnThePlayWindow() {
        QFETCH(QString, what);
        QFETCH(QSize, window);
        QFETCH(int, scale);
        GameFixture f;
        platform::SetMessageHook({}); // the real boxes
        quoxel::Program& p = *f.program;
        quoxel::TQuoxelMain& main = *p.QuoxelMain;
        p.state.FullScreen = false;
        main.show();
        main.move(40, 30);
        main.resize(window);
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QString shown;
        QImage face;
        QRect where;
        Qt::WindowFlags flags;
        QTimer closer;
        closer.setInterval(50);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            shown = box->text();
            face = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            where = box->geometry();
            flags = box->windowFlags();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        closer.start();
        if (what == "replay") {
            QVERIFY(!p.StartPlayback(f.dir.filePath("none.qrp")));
        } else {
            core::WriteFileAtomic(p.state.ScoresFile, "QUOXEL SCORES 1\r\n3\tplain\tmany\r\n");
            p.LoadScores();
        }
        QTRY_VERIFY(!shown.isEmpty());
        closer.stop();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(shown.contains(what == "replay" ? "none.qrp" : "damaged"), qPrintable(shown));
        QVERIFY(flags & Qt::FramelessWindowHint);
        // Centred on the play window, wherever that is on the screen.
        QVERIFY((where.center() - main.geometry().center()).manhattanLength() <= 2);
        // The frames, `scale` pixels a ring: white, white, black, white from the edge inwards;
        // black inside them.
        const int mid = face.height() / 2;
        for (int ring = 0; ring < 5; ++ring) {
            const int expected = ring == 2 || ring == 4 ? 0 : 255;
            for (int i = 0; i < scale; ++i) {
                QCOMPARE(qGray(face.pixel(ring * scale + i, mid)), expected);
                QCOMPARE(qGray(face.pixel(face.width() / 2, ring * scale + i)), expected);
            }
        }
        // The text and the button grow with the field.
        QVERIFY(face.width() > 200 * scale);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "messagebox_test.moc"
