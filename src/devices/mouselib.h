// The mouse driver layer: plain calls over the driver's services.
#pragma once

extern short MouseInstalled;    // non-zero when the driver answered the reset
extern short MouseHidden;       // 1 while the pointer is hidden
extern short MouseButtonStatus; // button bits of the last position read
extern short MouseX, MouseY;    // pointer position of the last read or set
extern short MouseButtonCount;  // buttons reported by the reset, 0 before
extern short ButtonX, ButtonY;  // place of the last press, release or state query
extern short Which_Button;      // status word of the last press or release

// Resets the driver once and sets ranges, ratio and position; returns MouseInstalled.
short mouse_init();
// Bit button of the status while a button is down, else 0.
short get_button_state(short button);
// 1 for a press, 2 for a release of button since the last ask, 0 for none.
short get_mouse_event(short button);
void get_mouse_pos();
// Wheel notches since the last ask (positive towards the user), then cleared;
// 0 without a driver.
short get_mouse_wheel();
void mouse_window(short x1, short y1, short x2, short y2);
void show_mouse();
void hide_mouse();
void position_mouse(short x, short y);
