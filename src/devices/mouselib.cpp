/*
 * Passes calls to the mouse driver and keeps its answers in globals for the caller to read
 * afterwards. mouse_init has to find a driver first: until MouseInstalled is set, the position,
 * wheel, show and hide calls do nothing, while the others go to the driver regardless.
 */
#include "devices/mouselib.h"

#include "platform/mousedrv.h"

#include <algorithm>

short MouseInstalled = 0;
short MouseHidden = 1;
short MouseButtonStatus = 0;
short MouseX = 0, MouseY = 0;
short MouseButtonCount = 0;
short ButtonX = 0, ButtonY = 0;
short Which_Button = 0;

short mouse_init() {
    // Once the button count is known the reset is skipped, but the ranges and ratio are set again
    // and the position is read anew.
    if (MouseButtonCount == 0) {
        const platform::MouseReset reset = platform::mouse_reset();
        if (!reset.present)
            return 0;
        MouseButtonCount = static_cast<short>(reset.buttons);
    }
    MouseInstalled = 1;
    platform::mouse_set_hrange(0, 160);
    platform::mouse_set_vrange(0, 25);
    platform::mouse_set_ratio(4, 8);
    const platform::MouseStatus status = platform::mouse_status();
    MouseX = static_cast<short>(status.x);
    MouseY = static_cast<short>(status.y);
    MouseHidden = 1;
    return MouseInstalled;
}

short get_button_state(short button) {
    const platform::MouseButtonData data = platform::mouse_press_data(button);
    // With no button down, ButtonX and ButtonY keep their earlier values.
    if (data.buttons == 0)
        return 0;
    const platform::MouseStatus status = platform::mouse_status();
    ButtonX = static_cast<short>(status.x);
    ButtonY = static_cast<short>(status.y);
    // The status has one bit per button: a value of 2 gives 1 for button 1 and 0 for button 0.
    return static_cast<short>((data.buttons >> button) & 1);
}

short get_mouse_event(short button) {
    const platform::MouseButtonData press = platform::mouse_press_data(button);
    // A press goes before a release, which is not asked for in the same call. Several presses
    // since the last ask still give a single 1.
    if (press.count > 0) {
        Which_Button = static_cast<short>(press.buttons);
        ButtonX = static_cast<short>(press.x);
        ButtonY = static_cast<short>(press.y);
        return 1;
    }
    const platform::MouseButtonData release = platform::mouse_release_data(button);
    if (release.count > 0) {
        Which_Button = static_cast<short>(release.buttons);
        ButtonX = static_cast<short>(release.x);
        ButtonY = static_cast<short>(release.y);
        return 2;
    }
    return 0;
}

void get_mouse_pos() {
    if (!MouseInstalled)
        return;
    const platform::MouseStatus status = platform::mouse_status();
    MouseX = static_cast<short>(status.x);
    MouseY = static_cast<short>(status.y);
    MouseButtonStatus = static_cast<short>(status.buttons);
}

short get_mouse_wheel() {
    if (!MouseInstalled)
        return 0;
    const int notches = platform::mouse_wheel_motion();
    // Without the clamp, a count beyond the range of short could change sign and scroll the wrong
    // way.
    return static_cast<short>(std::clamp(notches, -32767, 32767));
}

void mouse_window(short x1, short y1, short x2, short y2) {
    platform::mouse_set_hrange(x1, x2);
    platform::mouse_set_vrange(y1, y2);
}

void show_mouse() {
    // The driver is called only when the state changes, so repeated calls have no effect and shows
    // and hides stay paired.
    if (MouseInstalled && MouseHidden) {
        platform::mouse_show();
        MouseHidden = 0;
    }
}

void hide_mouse() {
    if (MouseInstalled && !MouseHidden) {
        platform::mouse_hide();
        MouseHidden = 1;
    }
}

void position_mouse(short x, short y) {
    // The globals hold the requested place until get_mouse_pos reads the driver again.
    MouseX = x;
    MouseY = y;
    platform::mouse_set_position(x, y);
}
