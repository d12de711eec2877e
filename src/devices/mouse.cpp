/*
 * Holds the mouse state and turns each poll into one result. check reads position, button events
 * and wheel through virtual methods that a driver class overrides, then tests for a drag, a click
 * or a double click against what earlier polls left in the fields. The base versions report no
 * buttons and no motion.
 */
#include "devices/mouse.h"

#include <cstdlib>

#include "foundation/genutil.h"
#include "platform/timertick.h"

short Max_DblClick_Time = 5;
short Max_Click_Space = 1;

MOUSE_BASE* mouse = nullptr;

MOUSE_BASE::MOUSE_BASE() {
    // A virtual call in a constructor reaches only this class, so a derived class must run its own
    // init afterwards.
    present = MOUSE_BASE::init();
}

MOUSE_BASE::~MOUSE_BASE() {
    MOUSE_BASE::destroy();
}

void MOUSE_BASE::destroy() {
    if (present) {
        hide();
        present = 0;
    }
}

short MOUSE_BASE::init() {
    present = 0;
    return 0;
}

void MOUSE_BASE::show() {
    hidden = 0;
}
void MOUSE_BASE::hide() {
    hidden = 1;
}
void MOUSE_BASE::update() {}
short MOUSE_BASE::button_state(const short) {
    return 0;
}
short MOUSE_BASE::button_status() {
    return 0;
}

short MOUSE_BASE::get_event(const short) {
    event = 0;
    return 0;
}

void MOUSE_BASE::get_pos() {}

short MOUSE_BASE::get_wheel() {
    wheel = 0;
    return 0;
}

short MOUSE_BASE::check() {
    // Must come before get_pos, while cur_x and cur_y still hold the place of that earlier event.
    if (event != 0) {
        last_event = event;
        last_button = event_button;
        last_x = cur_x;
        last_y = cur_y;
    }
    event_button = -1;
    event = 0;
    result = MOUSE_NONE;
    get_pos();
    // The first button with an event ends the search, so a lower-numbered button goes first and
    // the others wait for a later poll.
    if (get_event(0) == 0 && num_buttons >= 2 && get_event(1) == 0 && num_buttons >= 3)
        get_event(2);
    get_wheel();

    if (drag_button == -1 && event == 1) {
        drag_button = event_button;
        dragging = 0;
        drag_x = cur_x;
        drag_y = cur_y;
    } else if (drag_button != -1 && event == 2 && event_button == drag_button) {
        drag_button = -1;
        dragging = 0;
    } else if (drag_button != -1 && dragging == 0 &&
               (std::abs(cur_x - drag_x) > 4 || std::abs(cur_y - drag_y) > 4)) {
        // A drag needs more than 4 units in x or y: from 100, 104 is not enough and 105 is. It is
        // reported once, as dragging then stays 1 until the release.
        dragging = 1;
        result = MOUSE_DRAG;
        return result;
    }

    if (event == 0) {
        result = (move_x != 0 || move_y != 0) ? MOUSE_MOVE : MOUSE_NONE;
    } else if (event_button != last_button || std::abs(cur_x - last_x) > Max_Click_Space ||
               std::abs(cur_y - last_y) > Max_Click_Space) {
        click_time = 0;
        click_pending = 0;
        result = event;
    } else if (event == 2 && last_event == 1) {
        const std::int32_t now = static_cast<std::int32_t>(platform::clock());
        // With a limit of 5, releases at ticks 100 and 104 give a click and then a double click.
        // Clearing click_pending makes a third release count as a new single click.
        if (click_pending == 1 && now - click_time <= Max_DblClick_Time) {
            click_time = 0;
            click_pending = 0;
            result = MOUSE_DBLCLICK;
        } else {
            click_pending = 1;
            click_time = now;
            result = MOUSE_CLICK;
        }
    } else {
        result = event;
    }
    return result;
}

void start_mouse() {
    static bool started = false;
    if (started)
        return;
    started = true;
    registry.add_program("MOUSE", "0.3", "Vornick", "24 May 1998");
}
