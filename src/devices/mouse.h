// MOUSE: mouse state and the classification of each poll.
#pragma once

#include <cstdint>

// Classified results of MOUSE_BASE::check.
constexpr short MOUSE_NONE = 0;
constexpr short MOUSE_PRESS = 1;
constexpr short MOUSE_RELEASE = 2;
constexpr short MOUSE_MOVE = 3;
constexpr short MOUSE_CLICK = 4;
constexpr short MOUSE_DBLCLICK = 5;
constexpr short MOUSE_DRAG = 6;

// Largest clock ticks between the two releases of a double click.
extern short Max_DblClick_Time;
// Largest distance in x and in y between the button events of one click.
extern short Max_Click_Space;

class MOUSE_BASE {
public:
    short hidden = 0;
    short buttons = 0;
    short num_buttons = 0;
    short cur_x = 0, cur_y = 0;
    short button_x = 0, button_y = 0;
    short move_x = 0, move_y = 0;
    short last_x = 0, last_y = 0;
    short drag_x = 0, drag_y = 0;
    short event = 0;
    short result = 0;
    short last_event = 0;
    short last_button = 0;
    short drag_button = -1;
    short button_result = 0;
    short event_button = -1;
    short mouse_type = 0;
    std::int32_t click_time = 0;
    short click_pending = 0; // no click came before the first one
    short dragging = 0;
    short present = 0;
    // Wheel notches of this poll, positive towards the user (scroll down), 0 for
    // none. A control that uses them sets it to 0, so that no other one does.
    short wheel = 0;

    MOUSE_BASE();
    virtual ~MOUSE_BASE();
    virtual void destroy();
    virtual short init();
    virtual void show();
    virtual void hide();
    virtual void update();
    virtual short button_state(const short button);
    virtual short button_status();
    virtual short get_event(const short button);
    virtual void get_pos();
    // One poll: reads the driver and classifies it into result (MOUSE_*).
    virtual short check();
    // Takes the wheel motion since the last ask into wheel and returns it.
    virtual short get_wheel();
};

// The one mouse object, created by create_vga_mouse; owned here, null before.
extern MOUSE_BASE* mouse;

// Registers the module.
void start_mouse();
