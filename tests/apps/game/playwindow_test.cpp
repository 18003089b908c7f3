// The play window under real key events: held keys, Pause on the screen, and the message
// windows holding the game behind them.
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/menuwindow.h"
#include "fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QtTest>

namespace {

// Player 1 on an open field heading right, steered with the arrow keys; the play window shown
// with the keyboard focus.
quoxel::TQuoxelMain& PlayWindowWithAWorm(GameFixture& f) {
    engine::GameState& g = f.g();
    g.Controls[1] = {38, 40, 37, 39};
    engine::PlacePlayer(g, 1, 10, 20, 1, 0, 3);
    g.Running = 1;
    quoxel::TQuoxelMain& main = *f.program->QuoxelMain;
    main.resize(800, 600);
    main.show();
    main.activateWindow();
    return main;
}

// A key as the keyboard delivers it: to the focused window, the repeats of a held key marked so.
void Key(QWidget& window, Qt::Key key, bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(&window, &press);
}

// What the screen shows of the window, as presented (not painted anew for the grab).
QImage OnScreen(QWidget& window) {
    QTest::qWait(30); // the window system flushes what was scheduled
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Red text (the message line's "Game paused") in the top strip of the field.
bool RedInTopStrip(const QImage& shot, QRect field) {
    const int bottom = field.top() + field.height() / 20;
    for (int y = field.top(); y < bottom; ++y)
        for (int x = field.left() + field.width() / 2; x <= field.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 60 && c.blue() < 60) return true;
        }
    return false;
}

} // namespace

class PlayWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void aHeldKeyIsOnePress() {
        GameFixture f;
        engine::GameState& g = f.g();
        quoxel::TQuoxelMain& main = PlayWindowWithAWorm(f);
        Key(main, Qt::Key_Down);
        main.StepTimerTimer();
        QCOMPARE(int(g.Players[1].DY), 1);
        // Held for 1.5 s: about three repeats come between two steps.
        for (int step = 0; step < 15; ++step) {
            for (int r = 0; r < 3; ++r)
                Key(main, Qt::Key_Down, true);
            main.StepTimerTimer();
        }
        QCOMPARE(int(g.Players[1].Commands[1]), 0);
        const int y = g.Players[1].Segments[1].y;
        Key(main, Qt::Key_Right);
        main.StepTimerTimer();
        QCOMPARE(int(g.Players[1].DX), 1); // the turn comes on the very next step
        QCOMPARE(int(g.Players[1].Segments[1].y), y);
    }

    void pauseShowsAtOnceAndResumingWipesIt() {
        GameFixture f;
        engine::GameState& g = f.g();
        quoxel::TQuoxelMain& main = PlayWindowWithAWorm(f);
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.StepTimerTimer();
        const QRect field = main.GroundImg->ImageRect();
        QVERIFY(!RedInTopStrip(OnScreen(main), field));
        // Pause acts at the next tick, and what that tick did is on the screen at once.
        QTest::keyClick(&main, Qt::Key_Pause);
        QCOMPARE(int(g.Running), 1);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 0);
        QVERIFY2(RedInTopStrip(OnScreen(main), field), "\"Game paused\" is not on the screen");
        // The paused game's timer still runs, so the second Pause lands at its tick too.
        QTest::keyClick(&main, Qt::Key_Pause);
        QCOMPARE(int(g.Running), 0);
        QVERIFY(RedInTopStrip(OnScreen(main), field));
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 1);
        QVERIFY2(!RedInTopStrip(OnScreen(main), field), "\"Game paused\" stays after resuming");
    }

    void aKeyBetweenTicksActsAtTheNextTickInArrivalOrder() {
        GameFixture f;
        engine::GameState& g = f.g();
        quoxel::TQuoxelMain& main = PlayWindowWithAWorm(f);
        main.StepTimerTimer();
        const engine::TPos head = g.Players[1].Segments[1];
        // Down, then Escape: neither touches the game until the tick.
        QTest::keyClick(&main, Qt::Key_Down);
        QTest::keyClick(&main, Qt::Key_Escape);
        QCOMPARE(int(g.Players[1].Commands[1]), 0);
        QCOMPARE(int(g.Running), 1);
        QVERIFY(!f.program->ChoiceWindow->isVisible());
        QCOMPARE(int(g.Players[1].Segments[1].x), int(head.x));
        main.StepTimerTimer();
        // The turn was queued first, then Escape stopped the game before its step.
        QCOMPARE(int(g.Running), 0);
        QVERIFY(f.program->ChoiceWindow->isVisible());
        QCOMPARE(int(g.Players[1].Commands[1]), int('s'));
        QCOMPARE(int(g.Players[1].Segments[1].x), int(head.x));
        QCOMPARE(int(g.Players[1].Segments[1].y), int(head.y));
        // Back is an answer of the next tick as well; that tick also makes the step and the turn.
        QTest::mouseClick(f.program->ChoiceWindow->ButtonBack, Qt::LeftButton);
        QVERIFY(!f.program->ChoiceWindow->isVisible());
        QCOMPARE(int(g.Running), 0);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 1);
        QCOMPARE(int(g.Players[1].DY), 1);
        QCOMPARE(int(g.Players[1].Segments[1].y), int(head.y) + 1);
    }

    void theLevelWindowHoldsTheLevelUntilItsButton() {
        GameFixture f;
        engine::GameState& g = f.g();
        quoxel::TQuoxelMain& main = PlayWindowWithAWorm(f);
        g.Running = 0;
        engine::InfoNextLevel(g, "12345678");
        quoxel::TInfoWindow& info = *f.program->InfoWindow;
        QVERIFY(info.isVisible());
        // Without a window manager the play window keeps the keys.
        for (Qt::Key key : {Qt::Key_Pause, Qt::Key_Down, Qt::Key_Space})
            QTest::keyClick(&main, key);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 0);
        QCOMPARE(int(g.Players[1].Commands[1]), 0);
        QCOMPARE(int(g.Players[1].Segments[1].x), 10);
        QVERIFY(info.isVisible());
        QTest::mouseClick(info.ButtonOK, Qt::LeftButton);
        QVERIFY(!info.isVisible());
        QCOMPARE(int(g.Running), 0); // the answer lands at the next tick, which steps too
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 1);
        QCOMPARE(int(g.Players[1].Segments[1].x), 11);
        QCOMPARE(int(g.Players[1].DX), 1); // no turn was kept for the level
    }

    void messageWindowsTakeOnlyTheirOwnKeysFromThePlayWindow() {
        GameFixture f;
        engine::GameState& g = f.g();
        quoxel::TQuoxelMain& main = PlayWindowWithAWorm(f);
        quoxel::TChoiceWindow& choice = *f.program->ChoiceWindow;
        // The quit confirmation: Pause does not start the worm under it; Escape is its "Back".
        QTest::keyClick(&main, Qt::Key_Escape);
        main.StepTimerTimer();
        QVERIFY(choice.isVisible());
        QTest::keyClick(&main, Qt::Key_Pause);
        QTest::keyClick(&main, Qt::Key_Up);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 0);
        QTest::keyClick(&main, Qt::Key_Escape);
        QVERIFY(!choice.isVisible());
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 1);
        QCOMPARE(int(g.Players[1].DX), 1); // no turn was kept from under the question
        QCOMPARE(int(g.Players[1].Commands[1]), 0);
        // The dead-players window: Enter is its "OK".
        engine::ShowDeadPlayers(g, "1");
        QTest::keyClick(&main, Qt::Key_Pause);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 0);
        QTest::keyClick(&main, Qt::Key_Return);
        QVERIFY(!f.program->InfoWindow->isVisible());
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 1);
    }

    void anyKeyOrClickEndsTheSlideshow_data() {
        QTest::addColumn<int>("key"); // 0: a click on the field
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Pause") << int(Qt::Key_Pause);
        QTest::newRow("an arrow") << int(Qt::Key_Down);
        QTest::newRow("a click") << 0;
    }
    void anyKeyOrClickEndsTheSlideshow() {
        QFETCH(int, key);
        GameFixture f;
        engine::GameState& g = f.g();
        quoxel::TQuoxelMain& main = *f.program->QuoxelMain;
        quoxel::TQuoxelMenu& menu = *f.program->QuoxelMenu;
        main.show();
        menu.ShowMenu();
        for (int tick = 1; tick <= 30; ++tick)
            menu.SlideTimerTimer();
        QVERIFY(menu.InSlideshow());
        if (key)
            QTest::keyClick(&main, Qt::Key(key));
        else
            QTest::mouseClick(main.GroundImg, Qt::LeftButton, {}, main.GroundImg->rect().center());
        QVERIFY(menu.isVisible());
        QVERIFY(!menu.InSlideshow());
        QCOMPARE(f.program->state.IdleCount, 0);
        // The press did nothing else: no quit question, no pause, no game set running.
        QVERIFY(!f.program->ChoiceWindow->isVisible());
        QCOMPARE(int(g.Running), 0);
        QVERIFY(g.MessageText.empty());
    }
};

QTEST_MAIN(PlayWindowTest)
#include "playwindow_test.moc"
