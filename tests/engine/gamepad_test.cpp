// Pad events become a player's key presses: slots by order of arrival, the stick's threshold,
// hysteresis and larger axis, the D-pad, Start and Back.
#include "engine/gamepad.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using C = PadCommand;

namespace {
constexpr int Full = PadTranslator::AxisFull;
int Percent(int p) {
    return Full * p / 100;
}

// A stick reports each axis on its own, so each move changes one axis.
struct Move {
    char axis; // 'x' or 'y'
    int percent;
    C fired; // None: nothing
};
struct StickCase {
    std::string name;
    std::vector<Move> moves;
};
} // namespace

TEST(PadTranslator, StickTurnsOnlyPastTheThresholdAndRearmsBelowTheLowerOne) {
    const std::vector<StickCase> cases = {
        {"under the threshold nothing",
         {{'x', 59, C::None}, {'x', -59, C::None}, {'y', 59, C::None}}},
        {"past it each way", {{'x', 61, C::Right}, {'x', 0, C::None}, {'x', -61, C::Left}}},
        {"up is negative y", {{'y', -80, C::Up}, {'y', 0, C::None}, {'y', 100, C::Down}}},
        {"full scale both ends", {{'x', -101, C::Left}, {'x', 0, C::None}, {'y', -100, C::Up}}},
        {"held: no repeat", {{'x', 70, C::Right}, {'x', 90, C::None}, {'x', 65, C::None}}},
        {"between thresholds: no rearm",
         {{'x', 70, C::Right}, {'x', 40, C::None}, {'x', 31, C::None}, {'x', 70, C::None}}},
        {"under the lower one: rearmed",
         {{'x', 70, C::Right}, {'x', 29, C::None}, {'x', 70, C::Right}}},
        {"both axes must fall back",
         {{'x', 70, C::Right}, {'y', 40, C::None}, {'x', 20, C::None}, {'x', 70, C::None}}},
        {"the larger axis wins",
         {{'y', -90, C::Up}, {'x', 70, C::None}, {'x', 95, C::None}, {'y', -50, C::Right}}},
        {"straight across in one jump", {{'x', -90, C::Left}, {'x', 90, C::Right}}},
        {"no flicker on a diagonal",
         {{'x', 80, C::Right},
          {'y', 72, C::None},
          {'x', 70, C::None},
          {'x', 74, C::None},
          {'y', 69, C::None}}},
    };
    for (const StickCase& c : cases) {
        PadTranslator t;
        ASSERT_EQ(t.Connect(7), 1);
        int step = 0;
        for (const Move& m : c.moves) {
            const PadPress fired = t.AxisMotion(7, m.axis == 'x' ? PadAxis::LeftX : PadAxis::LeftY,
                                                Percent(m.percent));
            EXPECT_EQ(fired.command, m.fired) << c.name << ", move " << step;
            if (fired.command != C::None) {
                EXPECT_EQ(fired.player, 1) << c.name;
            }
            ++step;
        }
    }
}

TEST(PadTranslator, ButtonsPressDirectionsPauseAndEscape) {
    PadTranslator t;
    t.Connect(3);
    t.Connect(9);
    const struct {
        int32_t pad;
        PadButton button;
        PadPress expected;
    } cases[] = {
        {3, PadButton::DpadUp, {1, C::Up}},
        {3, PadButton::DpadDown, {1, C::Down}},
        {9, PadButton::DpadLeft, {2, C::Left}},
        {9, PadButton::DpadRight, {2, C::Right}},
        {9, PadButton::Start, {2, C::Pause}},
        {3, PadButton::Back, {1, C::Escape}},
        {3, PadButton::Other, {}},
        {5, PadButton::DpadUp, {}}, // an unknown pad
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.ButtonDown(c.pad, c.button), c.expected) << c.pad << " " << int(c.button);
    EXPECT_EQ(t.AxisMotion(5, PadAxis::LeftX, Full), PadPress{});
    EXPECT_EQ(t.AxisMotion(3, PadAxis::Other, Full), PadPress{});
}

TEST(PadTranslator, FirstFourPadsInOrderAFreedSlotIsReused) {
    PadTranslator t;
    for (int pad = 10; pad < 16; ++pad) // six pads: two wait
        EXPECT_EQ(t.Connect(pad), pad < 14 ? pad - 9 : 0) << pad;
    EXPECT_EQ(t.Connect(11), 2); // known already
    EXPECT_EQ(t.PadOf(3), 12);
    EXPECT_EQ(t.PadOf(0), -1);
    EXPECT_EQ(t.ButtonDown(14, PadButton::DpadUp), PadPress{}); // waiting: steers nobody

    t.Disconnect(11); // player 2 goes to the first waiting pad
    EXPECT_EQ(t.PlayerOf(11), 0);
    EXPECT_EQ(t.PlayerOf(14), 2);
    EXPECT_EQ(t.ButtonDown(14, PadButton::DpadUp), (PadPress{2, C::Up}));
    t.Disconnect(15); // a waiting pad leaves the queue
    t.Disconnect(10);
    EXPECT_EQ(t.PadOf(1), -1);
    EXPECT_EQ(t.Connect(20), 1); // the lowest free player
    EXPECT_EQ(t.Connect(21), 0);
    t.Disconnect(99); // unknown: nothing
    EXPECT_EQ(t.PadOf(1), 20);
    EXPECT_EQ(t.PadOf(2), 14);
    EXPECT_EQ(t.PadOf(3), 12);
    EXPECT_EQ(t.PadOf(4), 13);
}

TEST(PadTranslator, StickStateStartsAfreshWhenAPadComesBack) {
    PadTranslator t;
    t.Connect(1);
    EXPECT_EQ(t.AxisMotion(1, PadAxis::LeftX, Full).command, C::Right);
    t.Disconnect(1);
    t.Connect(1);
    EXPECT_EQ(t.AxisMotion(1, PadAxis::LeftX, Full).command, C::Right);
}

TEST(PadKeyCode, PressesThePlayersOwnKeys) {
    GameState g;
    g.Controls[2] = {'W', 'S', 'A', 'D'};
    const struct {
        PadPress press;
        uint32_t key;
    } cases[] = {
        {{2, C::Up}, 'W'},  {{2, C::Down}, 'S'}, {{2, C::Left}, 'A'},  {{2, C::Right}, 'D'},
        {{1, C::Up}, 0x26}, {{3, C::Pause}, 19}, {{4, C::Escape}, 27}, {{2, C::None}, 0},
        {{0, C::Up}, 0},    {{5, C::Up}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadKeyCode(g, c.press), c.key) << c.press.player << int(c.press.command);

    // A controls cell swapped player 2's row: the pad still presses the player's own key,
    // which now steers the other way, just as on the keyboard.
    g.ControlsBackup = g.Controls;
    g.ControlsChanged = 1;
    std::swap(g.Controls[2][CtrlUp], g.Controls[2][CtrlDown]);
    EXPECT_EQ(PadKeyCode(g, {2, C::Up}), uint32_t('W'));
}
