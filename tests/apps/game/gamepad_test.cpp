// A virtual gamepad in the game's windows: it steers its worm in the play window, pauses and
// asks to quit there, does nothing behind the menu, and the key setup shows it.
#include "../../platform/virtualpad.h"
#include "apps/game/choicewindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/menuwindow.h"
#include "fixture.h"

#include <QLabel>
#include <QtTest>

class GamepadTest : public QObject {
    Q_OBJECT

    // Sets a button or the stick of a virtual pad and lets the program see it.
    static void Button(quoxel::Program& p, SDL_JoystickID pad, int button, bool down) {
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(pad), button, down ? 1 : 0);
        p.gamepads.Poll();
    }
    static void Stick(quoxel::Program& p, SDL_JoystickID pad, int axis, int value) {
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(pad), axis, int16_t(value));
        p.gamepads.Poll();
    }

  private slots:
    void initTestCase() {
        qputenv("SDL_AUDIODRIVER", "dummy");
        qputenv("SDL_VIDEODRIVER", "dummy");
        qputenv("SDL_GAMECONTROLLERCONFIG",
                QByteArray::fromStdString(virtualpad::MappingsFor({"Pad 1", "Pad 2"})));
    }

    void aPadSteersItsWormInThePlayWindow() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        engine::GameState& g = f.g();
        QVERIFY(p.gamepads.Open());
        const SDL_JoystickID one = virtualpad::Attach("Pad 1");
        const SDL_JoystickID two = virtualpad::Attach("Pad 2");
        QVERIFY2(one >= 0 && two >= 0, SDL_GetError());
        p.gamepads.Poll();

        // Two worms on an open field heading right; player 2 steers with W A S D.
        g.Controls[2] = {'W', 'S', 'A', 'D'};
        engine::PlacePlayer(g, 1, 20, 10, 1, 0, 3);
        engine::PlacePlayer(g, 2, 20, 30, 1, 0, 3);
        g.Running = 1;
        quoxel::TQuoxelMain& main = *p.QuoxelMain;
        main.show();

        Stick(p, one, virtualpad::StickY, -32768); // pad 1 up
        Button(p, two, virtualpad::Down, true);    // pad 2 down
        Button(p, two, virtualpad::Down, false);
        main.StepTimerTimer();
        QCOMPARE(int(g.Players[1].DY), -1);
        QCOMPARE(int(g.Players[1].Segments[1].y), 9);
        QCOMPARE(int(g.Players[2].DY), 1);
        QCOMPARE(int(g.Players[2].Segments[1].y), 31);

        // Start pauses and resumes; Back asks whether to end the game.
        Button(p, two, virtualpad::Start, true);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 0);
        Button(p, two, virtualpad::Start, false);
        Button(p, two, virtualpad::Start, true);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 1);
        Button(p, one, virtualpad::Back, true);
        main.StepTimerTimer();
        QCOMPARE(int(g.Running), 0);
        QVERIFY(p.ChoiceWindow->isVisible());

        // With a window above the play window the pad does nothing, as the keyboard would not.
        Button(p, one, virtualpad::Back, false);
        Button(p, one, virtualpad::Start, true);
        QCOMPARE(int(g.Running), 0);
        p.ChoiceWindow->hide();
        p.QuoxelMenu->ShowMenu();
        Button(p, one, virtualpad::Start, false);
        Button(p, one, virtualpad::Start, true);
        QCOMPARE(int(g.Running), 0);
        virtualpad::Detach(one);
        virtualpad::Detach(two);
        p.gamepads.Poll();
    }

    void aHeldPadIsOnePress() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        engine::GameState& g = f.g();
        QVERIFY(p.gamepads.Open());
        const SDL_JoystickID pad = virtualpad::Attach("Pad 1");
        QVERIFY2(pad >= 0, SDL_GetError());
        p.gamepads.Poll();
        engine::PlacePlayer(g, 1, 10, 20, 1, 0, 3);
        g.Running = 1;
        p.QuoxelMain->show();
        // D-pad down and the stick down, both held for fifteen steps.
        Button(p, pad, virtualpad::Down, true);
        Stick(p, pad, virtualpad::StickY, 32767);
        for (int step = 0; step < 15; ++step) {
            Button(p, pad, virtualpad::Down, true);
            Stick(p, pad, virtualpad::StickY, 32000 + step);
            p.QuoxelMain->StepTimerTimer();
        }
        QCOMPARE(int(g.Players[1].DY), 1);
        QCOMPARE(int(g.Players[1].Commands[1]), 0);
        Button(p, pad, virtualpad::Right, true);
        p.QuoxelMain->StepTimerTimer();
        QCOMPARE(int(g.Players[1].DX), 1); // the turn comes on the next step
        virtualpad::Detach(pad);
        p.gamepads.Poll();
    }

    void anyPadButtonEndsTheSlideshow() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        QVERIFY(p.gamepads.Open());
        const SDL_JoystickID pad = virtualpad::Attach("Pad 1");
        QVERIFY2(pad >= 0, SDL_GetError());
        p.gamepads.Poll();
        p.QuoxelMain->show();
        quoxel::TQuoxelMenu& menu = *p.QuoxelMenu;
        for (int button : {virtualpad::ButtonA, virtualpad::Start}) {
            menu.ShowMenu();
            for (int tick = 1; tick <= 30; ++tick)
                menu.SlideTimerTimer();
            QVERIFY(menu.InSlideshow());
            Button(p, pad, button, true);
            Button(p, pad, button, false);
            QVERIFY(menu.isVisible());
            QCOMPARE(int(f.g().Running), 0); // Start did not also un-pause a game
        }
        virtualpad::Detach(pad);
        p.gamepads.Poll();
    }

    void theKeySetupShowsThePlayersPad() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        QVERIFY(p.gamepads.Open());
        quoxel::TKeysWindow& w = *p.KeysWindow;
        QLabel* label = w.findChild<QLabel*>("LabelGamepad");
        QVERIFY(label);
        w.SetKeys(2);
        QCOMPARE(label->text(), QString("No gamepad"));
        const SDL_JoystickID one = virtualpad::Attach("Pad 1");
        p.gamepads.Poll();
        QCOMPARE(label->text(), QString("No gamepad")); // that pad is player 1's
        const SDL_JoystickID two = virtualpad::Attach("Pad 2");
        p.gamepads.Poll(); // shown while the window is open
        QCOMPARE(label->text(), QString("Gamepad: Pad 2"));
        w.ButtonCancelClick();
        w.SetKeys(1);
        QCOMPARE(label->text(), QString("Gamepad: Pad 1"));
        virtualpad::Detach(one);
        p.gamepads.Poll();
        QCOMPARE(label->text(), QString("No gamepad"));
        virtualpad::Detach(two);
        p.gamepads.Poll();
    }
};

QTEST_MAIN(GamepadTest)
#include "gamepad_test.moc"
