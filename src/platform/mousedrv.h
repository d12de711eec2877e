#pragma once

#include <cstdint>

namespace platform {

// Answer of the driver reset (function 0).
struct MouseReset {
    bool present = false;
    int buttons = 0;
};

// Position and button bits (function 3): bit 0 left, bit 1 right, bit 2 middle.
struct MouseStatus {
    int x = 0;
    int y = 0;
    int buttons = 0;
};

// Press or release data of one button (functions 5 and 6): the button bits now,
// the count since the last ask (then cleared) and where the last one happened.
struct MouseButtonData {
    int buttons = 0;
    int count = 0;
    int x = 0;
    int y = 0;
};

// Driver services, as the program calls them. The queries poll the back end.
MouseReset mouse_reset();
// Show and hide keep the driver's counter: the pointer is visible while it is 0.
void mouse_show();
void mouse_hide();
bool mouse_visible();
MouseStatus mouse_status();
void mouse_set_position(int x, int y);
// button 0 left, 1 right, 2 middle; other numbers give all zero.
MouseButtonData mouse_press_data(int button);
MouseButtonData mouse_release_data(int button);
void mouse_set_hrange(int min_x, int max_x);
void mouse_set_vrange(int min_y, int max_y);
// Mickeys per 8 pixels; kept for the program, the host pointer moves in pixels.
void mouse_set_ratio(int h_mickeys, int v_mickeys);
// Wheel motion since the last ask, then cleared, as the DOS wheel extensions
// counted it: notches, positive towards the user (scroll down), negative away.
int mouse_wheel_motion();

// Driver state as the back ends feed and the tests read it.
struct MouseDriverState {
    bool present = true; // a mouse is attached (set by the back end)
    int buttons_reported = 3;
    int x = 0, y = 0;
    int min_x = 0, max_x = 639, min_y = 0, max_y = 479;
    int h_ratio = 8, v_ratio = 16;
    int show_counter = -1;
    int button_bits = 0;
    int press_count[3] = {0, 0, 0};
    int release_count[3] = {0, 0, 0};
    int press_x[3] = {0, 0, 0}, press_y[3] = {0, 0, 0};
    int release_x[3] = {0, 0, 0}, release_y[3] = {0, 0, 0};
    bool motion_unread = false; // moved since the position was last read
    int wheel = 0;              // wheel notches not yet asked for
};
const MouseDriverState& mouse_driver_state();

// Back-end side: whether a mouse is attached, host pointer moves (framebuffer
// pixels, kept inside the range) and button changes.
void mouse_feed_present(bool present, int buttons);
void mouse_feed_motion(int x, int y);
void mouse_feed_button(int button, bool down);
// Wheel notches turned, positive towards the user.
void mouse_feed_wheel(int notches);
// True while press or release counts, a move or wheel motion wait to be read.
bool mouse_input_unread();
// Back to the state after power-on (tests).
void mouse_driver_clear();

} // namespace platform
