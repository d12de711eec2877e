/*
 * Connects the driver layer to the MOUSE_BASE interface and manages the one mouse object. The
 * reading methods call the driver layer and copy its globals into the object's fields, from which
 * the inherited check works out its result. init takes the pointer's limits from the screen size,
 * so the screen mode should be set before create_vga_mouse.
 */
#include "devices/mousevga.h"

#include <cstdlib>
#include <new>

#include "devices/mouselib.h"
#include "foundation/genutil.h"
#include "platform/graphics.h"

MOUSE_VGA::MOUSE_VGA() {
    // The base constructor has just set present to 0; this call attaches the driver and sets it
    // anew.
    MOUSE_VGA::init();
    mouse_type = 1;
    event = 0;
    event_button = 0;
}

MOUSE_VGA::~MOUSE_VGA() {
    MOUSE_VGA::destroy();
}

void MOUSE_VGA::destroy() {
    if (present) {
        hide();
        // Keeps the base destructor, which runs next, from hiding the pointer a second time.
        present = 0;
    }
}

short MOUSE_VGA::init() {
    mouse_init();
    // The position stops 8 short of the last column and 16 short of the last row: maxima of 639
    // and 479 give limits of 631 and 463.
    window(0, 0, static_cast<short>(platform::getmaxx() - 8),
           static_cast<short>(platform::getmaxy() - 16));
    hidden = MouseHidden;
    num_buttons = MouseButtonCount;
    present = MouseInstalled;
    return present;
}

void MOUSE_VGA::show() {
    show_mouse();
}
void MOUSE_VGA::hide() {
    hide_mouse();
}
void MOUSE_VGA::update() {}

short MOUSE_VGA::button_state(const short button) {
    button_result = get_button_state(button);
    button_x = ButtonX;
    button_y = ButtonY;
    event_button = button;
    return button_result;
}

short MOUSE_VGA::button_status() {
    buttons = MouseButtonStatus;
    return buttons;
}

short MOUSE_VGA::get_event(const short button) {
    event_button = button;
    event = get_mouse_event(button);
    // Copied even when there was no event, in which case they repeat the place of an earlier one.
    button_x = ButtonX;
    button_y = ButtonY;
    return event;
}

void MOUSE_VGA::get_pos() {
    get_mouse_pos();
    // The motion must be worked out before cur_x and cur_y are overwritten: from 100 to 103 gives
    // 3.
    move_x = static_cast<short>(MouseX - cur_x);
    move_y = static_cast<short>(MouseY - cur_y);
    cur_x = MouseX;
    cur_y = MouseY;
    buttons = MouseButtonStatus;
}

short MOUSE_VGA::get_wheel() {
    wheel = get_mouse_wheel();
    return wheel;
}

void MOUSE_VGA::window(short x1, short y1, short x2, short y2) {
    mouse_window(x1, y1, x2, y2);
}
void MOUSE_VGA::set_pos(short new_x, short new_y) {
    position_mouse(new_x, new_y);
}
short MOUSE_VGA::x() {
    return cur_x;
}
short MOUSE_VGA::y() {
    return cur_y;
}
short MOUSE_VGA::buttonx() {
    return button_x;
}
short MOUSE_VGA::buttony() {
    return button_y;
}

short create_vga_mouse() {
    if (mouse != nullptr)
        return 1;
    // The nothrow form gives null on failure, so that bug can report it instead of an exception
    // leaving this function.
    mouse = new (std::nothrow) MOUSE_VGA;
    if (mouse == nullptr)
        bug("Could not allocate memory for pointer!", "create_vga_mouse() - *mouse (%d)",
            static_cast<int>(sizeof(MOUSE_VGA)));
    std::atexit(destroy_mouse);
    return mouse->present;
}

void destroy_mouse() {
    delete mouse;
    // After an explicit call, the one registered with atexit finds null, and deleting null does
    // nothing.
    mouse = nullptr;
}

void start_mousevga() {
    static bool started = false;
    if (started)
        return;
    started = true;
    registry.add_program("MOUSEVGA", "0.2b", "Vornick", "31 July 1998");
}
