// Gamepads through SDL with virtual pads (see virtualpad.h): no device, no window.
#include "platform/gamepads.h"
#include "platform/sound.h"
#include "virtualpad.h"

#include <QSignalSpy>
#include <QtTest>
#include <SDL.h>
#include <vector>

using namespace virtualpad;

// Presses reach the tests through a signal: a test connects `pressed` to a lambda that appends to
// presses_, and Poll gathers what arrived. Without that connection Poll returns an empty list.
class GamepadsTest : public QObject {
    Q_OBJECT
    std::vector<engine::PadPress> presses_;

    // Polls and returns what the pads pressed since the last call.
    std::vector<engine::PadPress> Poll(platform::Gamepads& pads) {
        // Cleared first, so that each call returns only its own presses and a step cannot pass on
        // what an earlier one left.
        presses_.clear();
        pads.Poll();
        return presses_;
    }

  private slots:
    void initTestCase() {
        // Set before any test opens SDL, which reads these variables as its subsystems start. The
        // mappings are what let SDL treat the virtual joysticks as game controllers.
        qputenv("SDL_AUDIODRIVER", "dummy");
        qputenv("SDL_VIDEODRIVER", "dummy");
        qputenv("SDL_GAMECONTROLLERCONFIG",
                QByteArray::fromStdString(MappingsFor({"Pad 1", "Pad 2", "Pad 3"})));
    }

    void padsSteerTheirPlayersAndComeAndGo() {
        platform::Gamepads pads;
        connect(&pads, &platform::Gamepads::pressed, this,
                [this](engine::PadPress p) { presses_.push_back(p); });
        // The count runs through the whole test and is never reset, so each later check includes
        // all changes before it.
        QSignalSpy changed(&pads, &platform::Gamepads::padsChanged);
        QVERIFY(pads.Open());
        QVERIFY(Poll(pads).empty());
        QCOMPARE(pads.PadName(1), QString());

        const SDL_JoystickID one = Attach("Pad 1");
        QVERIFY2(one >= 0, SDL_GetError());
        // A new pad is taken in during Poll, which is why the name and the change count are
        // checked only after it. Arriving is not a press.
        QVERIFY(Poll(pads).empty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pads.PadName(1), QString("Pad 1"));
        // SDL finds a joystick by its instance id only while it is open, so a result here also
        // shows that the pad was opened.
        SDL_Joystick* j1 = SDL_JoystickFromInstanceID(one);
        QVERIFY(j1);

        using C = engine::PadCommand;
        using P = engine::PadPress;
        struct Step {
            int axis;   // -1: a button
            int button; // when not an axis
            int value;
            std::vector<P> expected;
        };
        // The rows run in order on one pad and build on each other. The second push to -30000
        // gives nothing only because -12000 was not far enough back; after the return to 0 the
        // stick can press again.
        const Step steps[] = {
            {StickX, 0, -19000, {}},              // under the threshold
            {StickX, 0, -30000, {P{1, C::Left}}}, // past it
            {StickX, 0, -12000, {}},              // not yet re-armed
            {StickX, 0, -30000, {}},              //
            {StickX, 0, 0, {}},                   // re-armed
            {StickY, 0, 32767, {P{1, C::Down}}},  //
            {StickY, 0, 0, {}},                   //
            {-1, Up, 1, {P{1, C::Up}}},           // the D-pad
            {-1, Up, 0, {}},                      // released: nothing
            {-1, Down, 1, {P{1, C::Down}}},
            {-1, Right, 1, {P{1, C::Right}}}, //
            {-1, Start, 1, {P{1, C::Pause}}}, //
            {-1, Back, 1, {P{1, C::Escape}}}, //
            {-1, ButtonA, 1, {}},             // not ours
        };
        for (const Step& s : steps) {
            if (s.axis >= 0)
                SDL_JoystickSetVirtualAxis(j1, s.axis, int16_t(s.value));
            else
                SDL_JoystickSetVirtualButton(j1, s.button, uint8_t(s.value));
            // Setting a virtual axis or button only stores the value. SDL turns it into an event
            // when it is next polled.
            QCOMPARE(Poll(pads), s.expected);
        }

        // A second pad steers player 2; when the first goes, a new pad takes player 1.
        const SDL_JoystickID two = Attach("Pad 2");
        Poll(pads);
        QCOMPARE(pads.PadName(2), QString("Pad 2"));
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(two), Left, 1);
        QCOMPARE(Poll(pads), (std::vector<P>{P{2, C::Left}}));
        Detach(one);
        Poll(pads);
        // Pad 2 keeps player 2 and does not move up, so player 1 stays free for the next pad.
        QCOMPARE(pads.PadName(1), QString());
        const SDL_JoystickID three = Attach("Pad 3");
        Poll(pads);
        QCOMPARE(pads.PadName(1), QString("Pad 3"));
        QCOMPARE(pads.Translator().PlayerOf(three), 1);
        // Two attached, one detached, one attached: 4. The two pads detached below are seen in a
        // single Poll yet count separately, which makes 6.
        QCOMPARE(changed.count(), 4);
        Detach(two);
        Detach(three);
        Poll(pads);
        QCOMPARE(changed.count(), 6);
    }

    void padsAndSoundShareSdl() {
        platform::SoundPlayer sound;
        QVERIFY(sound.Open());
        {
            // The inner scope destroys the pads while the sound is still open, so the checks after
            // it see what their destructor shut down.
            platform::Gamepads pads;
            QVERIFY(pads.Open());
            QVERIFY(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
        }
        // The pads leave only their own subsystem: the sound plays on.
        QVERIFY(!SDL_WasInit(SDL_INIT_GAMECONTROLLER));
        QVERIFY(SDL_WasInit(SDL_INIT_AUDIO));
        QVERIFY(sound.HasDevice());
        // And a pad opened after the sound still arrives.
        platform::Gamepads again;
        QVERIFY(again.Open());
        const SDL_JoystickID pad = Attach("Pad 2");
        again.Poll();
        QCOMPARE(again.PadName(1), QString("Pad 2"));
        Detach(pad);
    }
};

QTEST_GUILESS_MAIN(GamepadsTest)
#include "gamepads_test.moc"
