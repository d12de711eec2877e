/*
 * Feeds motion, buttons, wheel steps and clock ticks to the platform's mouse driver and checks how
 * each poll with check() classifies them. A table of scenarios runs groups of acts, each followed
 * by one poll; the other tests look at the position fields, input that comes in the middle of a
 * poll, visibility, the wheel and a missing driver. Apart from the base class test they share the
 * one mouse object that create_vga_mouse makes and destroy_mouse removes, so it must be created
 * before the first poll.
 */
#include "devices/mouse.h"

#include "device_state.h"
#include "devices/mouselib.h"
#include "devices/mousevga.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

class MouseTest : public morvane_test::DeviceTest {
protected:
    // Creates the mouse with the pointer resting at (100, 100).
    void create_resting_mouse() {
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_EQ(create_vga_mouse(), 1);
        ASSERT_NE(mouse, nullptr);
        platform::mouse_feed_motion(100, 100);
        // This poll uses up the move to the resting place. Without it the first poll of a test
        // would report MOUSE_MOVE.
        mouse->check();
        ASSERT_EQ(mouse->cur_x, 100);
        ASSERT_EQ(mouse->cur_y, 100);
    }
};

// What happens at the driver before one poll.
struct Act {
    enum Kind { move, press, release, ticks } kind;
    int a = 0, b = 0; // move: dx, dy; press/release: button; ticks: count
};
Act move(int dx, int dy) {
    return {Act::move, dx, dy};
}
Act press(int button = 0) {
    return {Act::press, button};
}
Act release(int button = 0) {
    return {Act::release, button};
}
Act wait(int ticks) {
    return {Act::ticks, ticks};
}

struct Poll {
    std::vector<Act> acts;
    short result;
};

// The polls run in order on one mouse, so a held button or an earlier click carries over from one
// poll to the next.
struct Scenario {
    const char* name;
    std::vector<Poll> polls;
};

// The rows sit on both sides of each limit. A second release 2 + 3 = 5 ticks after the first is a
// double click, 3 + 3 = 6 ticks make a plain click. A release one pixel from the press still
// clicks, two pixels give MOUSE_RELEASE. A drag starts at 5 pixels along one axis, 4 are only a
// move, and it is reported once: the moves after it are MOUSE_MOVE again.
const Scenario scenarios[] = {
    {"still", {{{}, MOUSE_NONE}, {{}, MOUSE_NONE}}},
    {"move", {{{move(3, 0)}, MOUSE_MOVE}, {{}, MOUSE_NONE}}},
    {"click", {{{press()}, MOUSE_PRESS}, {{release()}, MOUSE_CLICK}}},
    {"click within one pixel",
     {{{press()}, MOUSE_PRESS}, {{move(1, -1)}, MOUSE_MOVE}, {{release()}, MOUSE_CLICK}}},
    {"right click", {{{press(1)}, MOUSE_PRESS}, {{release(1)}, MOUSE_CLICK}}},
    {"double click in 5 ticks",
     {{{press()}, MOUSE_PRESS},
      {{release()}, MOUSE_CLICK},
      {{wait(2), press()}, MOUSE_PRESS},
      {{wait(3), release()}, MOUSE_DBLCLICK}}},
    {"second release after 6 ticks",
     {{{press()}, MOUSE_PRESS},
      {{release()}, MOUSE_CLICK},
      {{wait(3), press()}, MOUSE_PRESS},
      {{wait(3), release()}, MOUSE_CLICK}}},
    {"third click starts anew",
     {{{press()}, MOUSE_PRESS},
      {{release()}, MOUSE_CLICK},
      {{press()}, MOUSE_PRESS},
      {{release()}, MOUSE_DBLCLICK},
      {{press()}, MOUSE_PRESS},
      {{release()}, MOUSE_CLICK}}},
    {"release two pixels away",
     {{{press()}, MOUSE_PRESS}, {{move(2, 0)}, MOUSE_MOVE}, {{release()}, MOUSE_RELEASE}}},
    {"drag",
     {{{press()}, MOUSE_PRESS},
      {{move(5, 0)}, MOUSE_DRAG},
      {{move(1, 0)}, MOUSE_MOVE},
      {{move(-9, 0)}, MOUSE_MOVE},
      {{release()}, MOUSE_RELEASE},
      {{move(6, 6)}, MOUSE_MOVE}}},
    {"four pixels is no drag",
     {{{press()}, MOUSE_PRESS}, {{move(4, -4)}, MOUSE_MOVE}, {{release()}, MOUSE_RELEASE}}},
    {"drag upwards", {{{press()}, MOUSE_PRESS}, {{move(0, -5)}, MOUSE_DRAG}}},
    {"press left, release right",
     {{{press(1)}, MOUSE_PRESS}, {{press(0)}, MOUSE_PRESS}, {{release(1)}, MOUSE_RELEASE}}},
    {"press and release between polls",
     {{{press(), release()}, MOUSE_PRESS}, {{}, MOUSE_CLICK}, {{}, MOUSE_NONE}}},
};

// googletest finds this overload by the argument's type and prints the name instead of the bytes
// of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

class MouseScenario : public MouseTest, public testing::WithParamInterface<Scenario> {};

TEST_P(MouseScenario, ClassifiesEachPoll) {
    create_resting_mouse();
    // Acts hold offsets, but the driver is fed absolute positions, so the sum is kept here:
    // move(5, 0) and then move(1, 0) feed x = 105 and 106. The start must equal the resting place.
    int x = 100, y = 100;
    int step = 0;
    for (const Poll& poll : GetParam().polls) {
        // All acts of a group reach the driver before its single poll. A press and a release in
        // one group therefore need two polls to be reported.
        for (const Act& act : poll.acts) {
            switch (act.kind) {
                case Act::move:
                    x += act.a;
                    y += act.b;
                    platform::mouse_feed_motion(x, y);
                    break;
                case Act::press:
                    platform::mouse_feed_button(act.a, true);
                    break;
                case Act::release:
                    platform::mouse_feed_button(act.a, false);
                    break;
                case Act::ticks:
                    host.advance_ticks(static_cast<std::uint64_t>(act.a));
                    break;
            }
        }
        EXPECT_EQ(mouse->check(), poll.result) << "poll " << step;
        EXPECT_EQ(mouse->result, poll.result);
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(Polls, MouseScenario, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario>& param_info) {
                             // Test names may hold only letters, digits and underscores, so "right
                             // click" becomes right_click. Scenario names must still differ after
                             // this change.
                             std::string name = param_info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(MouseTest, PollReportsPositionMovementAndButton) {
    create_resting_mouse();
    platform::mouse_feed_motion(103, 98);
    mouse->check();
    // Movement is the difference from the poll before: 103 - 100 = 3 and 98 - 100 = -2.
    EXPECT_EQ(mouse->move_x, 3);
    EXPECT_EQ(mouse->move_y, -2);
    EXPECT_EQ(mouse->cur_x, 103);

    platform::mouse_feed_button(1, true);
    EXPECT_EQ(mouse->check(), MOUSE_PRESS);
    EXPECT_EQ(mouse->event, 1);
    EXPECT_EQ(mouse->event_button, 1);
    EXPECT_EQ(mouse->button_x, 103);
    EXPECT_EQ(mouse->button_y, 98);
    // event_button is a button number, while the status is a bit mask: button 1 sets the bit 1 <<
    // 1 = 2.
    EXPECT_EQ(mouse->button_status(), 2);
    EXPECT_EQ(mouse->buttons, 2);

    mouse->check();
    EXPECT_EQ(mouse->last_event, 1) << "the press is remembered by the next poll";
    EXPECT_EQ(mouse->last_button, 1);
    EXPECT_EQ(mouse->event, 0);
}

TEST_F(MouseTest, TheFirstClickIsNeverADoubleClick) {
    // Right at start, where the pointer rests: no click came before this one.
    ASSERT_EQ(create_vga_mouse(), 1);
    // No ticks pass between the clicks, so the second one is a double click. If the fields for the
    // last click started out looking like a click at this place and time, the first release would
    // already be one.
    const std::vector<short> expected = {MOUSE_PRESS, MOUSE_CLICK, MOUSE_PRESS, MOUSE_DBLCLICK};
    std::vector<short> seen;
    for (const bool down : {true, false, true, false}) {
        platform::mouse_feed_button(0, down);
        seen.push_back(mouse->check());
    }
    EXPECT_EQ(seen, expected);
}

// A window hands its input over at whichever query of a poll it comes: at the
// n-th pump from the start of a poll. A press and a release that come together
// are still a press and then a click, and the poll that reports a release
// never shows the button held.
TEST_F(MouseTest, ButtonInputComingDuringAPollKeepsItsOrder) {
    create_resting_mouse();
    struct Case {
        const char* name;
        bool held; // the button went down in a poll before
        std::vector<short> expected;
    };
    const Case cases[] = {
        {"press and release", false, {MOUSE_PRESS, MOUSE_CLICK}},
        {"release of the held button", true, {MOUSE_CLICK}},
    };
    for (const Case& c : cases) {
        // Each round delivers the input one pump later. The count runs on across polls, so a high
        // number may fall into a later poll than the first.
        for (int at = 1; at <= 10; ++at) {
            host.advance_ms(2000); // no double click with the one before
            if (c.held) {
                platform::mouse_feed_button(0, true);
                ASSERT_EQ(mouse->check(), MOUSE_PRESS);
            }
            int pumps = 0;
            host.set_pump_hook([&] {
                if (++pumps != at)
                    return;
                if (!c.held)
                    platform::mouse_feed_button(0, true);
                platform::mouse_feed_button(0, false);
            });
            std::vector<short> seen;
            // Polls are counted from the one in which the input arrives: if that is the second
            // poll, the second, third and fourth count and the loop ends. The limit of 20 ends it
            // even when the pump is never reached.
            for (int after = 0, polls = 0; after < 3 && polls < 20; ++polls) {
                const short result = mouse->check();
                if (result != MOUSE_NONE)
                    seen.push_back(result);
                // Event 2 is a release, and bit 0 of buttons is the button being released.
                if (mouse->event == 2) {
                    EXPECT_EQ(mouse->buttons & 1, 0) << c.name << ", at pump " << at;
                }
                after += pumps >= at ? 1 : 0;
            }
            // The hook refers to the local variable pumps, so it must be gone before this round
            // ends; the next round may poll before it sets its own hook.
            host.set_pump_hook(nullptr);
            EXPECT_EQ(seen, c.expected) << c.name << ", at pump " << at;
        }
    }
}

TEST_F(MouseTest, PointerStaysInsideTheScreenArea) {
    create_resting_mouse();
    platform::mouse_feed_motion(700, 500);
    mouse->check();
    // A position beyond the area is moved to its limit, not dropped.
    EXPECT_EQ(mouse->cur_x, 631);
    EXPECT_EQ(mouse->cur_y, 463);
}

TEST_F(MouseTest, ShowAndHideDoNotNest) {
    create_resting_mouse();
    EXPECT_EQ(mouse->hidden, 1) << "the pointer is hidden after the reset";
    EXPECT_FALSE(platform::mouse_visible());
    mouse->hide();
    mouse->hide();
    // One show() must undo two hides; calls that repeat the present state may not add up.
    mouse->show();
    EXPECT_TRUE(platform::mouse_visible());
    mouse->show();
    mouse->hide();
    EXPECT_FALSE(platform::mouse_visible());
}

TEST_F(MouseTest, WithoutADriverTheMouseIsAbsent) {
    host.set_mouse_present(false);
    EXPECT_EQ(create_vga_mouse(), 0);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->present, 0);
    EXPECT_EQ(mouse->num_buttons, 0);
    EXPECT_EQ(mouse->check(), MOUSE_NONE);
    // The object exists even without a driver, so a second call returns 1 although the first
    // returned 0. Whether there is a mouse is told by present, not by this result.
    EXPECT_EQ(create_vga_mouse(), 1) << "an existing mouse is kept";
}

TEST_F(MouseTest, DestroyMouseHidesThePointer) {
    create_resting_mouse();
    mouse->show();
    ASSERT_TRUE(platform::mouse_visible());
    destroy_mouse();
    EXPECT_EQ(mouse, nullptr);
    EXPECT_FALSE(platform::mouse_visible());
    // The pointer is already null here, and a second call must accept that.
    destroy_mouse();
}

TEST_F(MouseTest, TwoButtonMouseNeverAsksTheMiddleButton) {
    // The button count is set before the mouse is created, so that num_buttons can take it over.
    host.set_mouse_present(true, 2);
    create_resting_mouse();
    EXPECT_EQ(mouse->num_buttons, 2);
    platform::mouse_feed_button(2, true);
    EXPECT_EQ(mouse->check(), MOUSE_NONE);
    platform::mouse_feed_button(1, true);
    EXPECT_EQ(mouse->check(), MOUSE_PRESS);
    EXPECT_EQ(mouse->event_button, 1);
}

// The wheel comes with each poll and is gone at the next; the button and move
// classification is not changed by it.
TEST_F(MouseTest, EachPollTakesTheWheelMotionSinceTheLast) {
    create_resting_mouse();
    EXPECT_EQ(mouse->wheel, 0);
    platform::mouse_feed_wheel(2);
    platform::mouse_feed_wheel(1);
    // The steps of both feeds add up to 3, yet the result stays MOUSE_NONE. Code that wants the
    // wheel must look at the field whatever check() returns.
    EXPECT_EQ(mouse->check(), MOUSE_NONE);
    EXPECT_EQ(mouse->wheel, 3);
    mouse->check();
    EXPECT_EQ(mouse->wheel, 0) << "read and cleared";
    platform::mouse_feed_motion(104, 100);
    platform::mouse_feed_wheel(-1);
    EXPECT_EQ(mouse->check(), MOUSE_MOVE);
    EXPECT_EQ(mouse->wheel, -1);
    mouse->wheel = 0; // a control used it
    platform::mouse_feed_button(0, true);
    EXPECT_EQ(mouse->check(), MOUSE_PRESS);
    EXPECT_EQ(mouse->wheel, 0);
}

TEST_F(MouseTest, WithoutADriverTheWheelStandsStill) {
    host.set_mouse_present(false);
    create_vga_mouse();
    platform::mouse_feed_wheel(5);
    mouse->check();
    EXPECT_EQ(mouse->wheel, 0);
}

TEST(MouseBase, BaseClassHasNoDevice) {
    MOUSE_BASE base;
    EXPECT_EQ(base.present, 0);
    EXPECT_EQ(base.mouse_type, 0);
    // Button numbers start at 0, so "no button" has to be -1.
    EXPECT_EQ(base.drag_button, -1);
    EXPECT_EQ(base.event_button, -1);
    EXPECT_EQ(base.click_pending, 0);
    base.hide();
    EXPECT_EQ(base.hidden, 1);
    base.show();
    EXPECT_EQ(base.hidden, 0);
    EXPECT_EQ(base.check(), MOUSE_NONE);
    base.wheel = 4;
    base.check();
    EXPECT_EQ(base.wheel, 0) << "no wheel without a driver";
}

} // namespace
