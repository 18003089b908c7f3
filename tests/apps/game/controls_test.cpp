// F1 shows every player's keys and the game's keys over the field, from the menu and in a game,
// without a browser: through real keys and clicks, and a look at the play window.
#include "apps/game/choicewindow.h"
#include "apps/game/menuwindow.h"
#include "fixture.h"

#include <QtTest>

namespace {

// Light pixels of the field's middle third (the fixture's field is black), or red ones anywhere.
int LitInTheMiddle(quoxel::TQuoxelMain& main, bool red = false) {
    const QImage shot = main.GroundImg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect field = main.GroundImg->ImageRect();
    const QRect middle =
        red ? field
            : QRect(field.left() + field.width() / 6, field.top() + field.height() / 3,
                    field.width() * 2 / 3, field.height() / 3);
    int lit = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            lit += red ? qRed(c) > 150 && qGreen(c) < 60 : qGray(c) > 150;
        }
    return lit;
}

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT
  private slots:
    void f1ShowsTheKeysFromTheMenuAndInAGame() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        quoxel::TQuoxelMain& main = *p.QuoxelMain;
        quoxel::TQuoxelMenu& menu = *p.QuoxelMenu;
        p.state.FullScreen = false;
        main.show();
        main.resize(1600, 1200);
        menu.Edit_PlrName[2]->setText("Ann");
        p.state.Computer[3] = 1;
        menu.ShowMenu();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QCOMPARE(LitInTheMiddle(main), 0);

        QTest::keyClick(&menu, Qt::Key_F1);
        QVERIFY(p.ControlsShown());
        QVERIFY(!menu.isVisible());
        const QStringList lines = p.ControlsLines();
        QCOMPARE(lines[0], QString("CONTROLS"));
        QVERIFY(lines[1].startsWith("Player 1"));
        QVERIFY(lines[1].contains("up UPARROW"));
        QVERIFY(lines[1].contains("right RGARROW"));
        QVERIFY(lines[2].startsWith("Ann"));
        QVERIFY(lines[2].contains("left A"));
        QVERIFY(lines[3].endsWith("the computer steers"));
        QVERIFY(lines[4].contains("down NUM5"));
        QVERIFY(lines.join("\n").contains("Pause"));
        QVERIFY(LitInTheMiddle(main) > 500);
        QVERIFY(LitInTheMiddle(main, true) > 20); // the red title

        // Keys other than the closing ones do nothing; Escape closes them, with no quit question.
        QTest::keyClick(&main, Qt::Key_Space);
        QVERIFY(p.ControlsShown());
        QTest::keyClick(&main, Qt::Key_Escape);
        QVERIFY(!p.ControlsShown());
        QVERIFY(!p.ChoiceWindow->isVisible());
        QVERIFY(menu.isVisible());
        QCOMPARE(LitInTheMiddle(main), 0);

        // A click on the field closes them too.
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QTest::keyClick(&menu, Qt::Key_F1);
        QVERIFY(p.ControlsShown());
        QTest::mouseClick(main.GroundImg, Qt::LeftButton, {}, main.GroundImg->rect().center());
        QVERIFY(!p.ControlsShown());
        QVERIFY(menu.isVisible());

        // In a game F1 shows and hides them; the game's keys go on reaching the game.
        menu.hide();
        main.activateWindow();
        QTest::keyClick(&main, Qt::Key_F1);
        QVERIFY(p.ControlsShown());
        QVERIFY(!menu.isVisible());
        QVERIFY(LitInTheMiddle(main) > 500);
        f.g().Running = 1;
        QTest::keyClick(&main, Qt::Key_Escape);
        main.StepTimerTimer();
        QVERIFY(p.ChoiceWindow->isVisible());
        p.ChoiceWindow->hide();
        QTest::keyClick(&main, Qt::Key_F1);
        QVERIFY(!p.ControlsShown());
        QVERIFY(!menu.isVisible());
        QCOMPARE(LitInTheMiddle(main), 0);
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
