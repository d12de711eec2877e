// GEN_GUI: the vertical scroll bar.
#include "gui/gen_gui_scroll.h"

#include "devices/keyboard.h"
#include "devices/mouse.h"

// Keeps a value between min and max and shows it as the position of a thumb between two arrow
// buttons. find_y turns a value into the thumb's screen position and find_value turns a position
// back into a value. Keys, arrow clicks and drags all end in change_absvalue, which clamps the
// value and repaints only if the thumb lands on another pixel. The old thumb is wiped at the
// position the button still holds, so clear_button has to run before the button is moved.
VSCROLL_TYPE::VSCROLL_TYPE() {
    type = GUI_TYPE_VSCROLL;
    height = 10;
    enabled = 1;
    visible = 1;
    x = 1;
    y = 1;
}

VSCROLL_TYPE::~VSCROLL_TYPE() {
    delete down_arrow;
    down_arrow = nullptr;
    delete up_arrow;
    up_arrow = nullptr;
    delete button;
    button = nullptr;
}

// A missing arrow or thumb counts as height 0, so the position sums also work for a bar without
// them.
short VSCROLL_TYPE::up_height() const {
    return up_arrow != nullptr ? up_arrow->height : 0;
}
short VSCROLL_TYPE::down_height() const {
    return down_arrow != nullptr ? down_arrow->height : 0;
}
short VSCROLL_TYPE::thumb_height() const {
    return button != nullptr ? button->height : 0;
}

// Places the parts and takes over size, range and colours without drawing; min and value are left
// as they are.
void VSCROLL_TYPE::init(const short new_width, const short new_height, const short new_max,
                        const COLOR_TYPE colors) {
    if (down_arrow != nullptr) {
        down_arrow->width = new_width;
        down_arrow->move(x, static_cast<short>(y + new_height - down_arrow->height));
    }
    if (button != nullptr) {
        button->width = new_width;
        button->move(x, static_cast<short>(y + up_height()));
    }
    if (up_arrow != nullptr) {
        up_arrow->width = new_width;
        up_arrow->move(x, y);
    }
    width = new_width;
    height = new_height;
    max = new_max;
    // A tenth of the range, used by check to page. A max of 50 over a min of 0 gives 5; a range
    // below 10 divides to 0 and gets 10 instead. Later changes of min or max do not recompute it.
    step = static_cast<short>((max - min) / 10);
    if (step == 0) {
        step = 10;
    }
    mark_color = colors.text_color;
    fill_color = colors.back_color;
    outline_color = colors.border_color;
}

short VSCROLL_TYPE::move(short new_x, short new_y) {
    if (down_arrow != nullptr) {
        down_arrow->move(new_x, static_cast<short>(new_y + height - down_arrow->height));
    }
    if (up_arrow != nullptr) {
        up_arrow->move(new_x, new_y);
    }
    // Keeps the thumb's offset from the top of the bar, so this must run while y still holds the
    // old position.
    if (button != nullptr) {
        button->move(new_x, static_cast<short>(new_y + (button->y - y)));
    }
    x = new_x;
    y = new_y;
    return 1;
}

// A limit below min is not taken as given: the range collapses to min and the value with it.
// Otherwise the value is pulled down to the new max if it lies above it. With min 0 and value 80,
// a v of 50 leaves the value at 50.
void VSCROLL_TYPE::change_absmax(const short v) {
    clear_button();
    if (v < min) {
        max = min;
        value = min;
    } else {
        max = v;
    }
    if (value > max) {
        value = max;
    }
    update_button();
}

void VSCROLL_TYPE::change_relmax(const short d) {
    change_absmax(static_cast<short>(max + d));
}

// The mirror of change_absmax: a limit above max collapses the range to max, and a value below the
// new min is raised to it.
void VSCROLL_TYPE::change_absmin(const short v) {
    clear_button();
    if (v > max) {
        min = max;
        value = min;
    } else {
        min = v;
    }
    if (value < min) {
        value = min;
    }
    update_button();
}

void VSCROLL_TYPE::change_relmin(const short d) {
    change_absmin(static_cast<short>(min + d));
}

void VSCROLL_TYPE::change_absvalue(short v) {
    // With an empty range there is nowhere to move, so the value stays untouched.
    if (min == max) {
        return;
    }
    if (v < min) {
        v = min;
    }
    if (v > max) {
        v = max;
    }
    if (v == value) {
        return;
    }
    const short new_y = find_y(v);
    // Long ranges put several values on one pixel; the value is then stored without a repaint,
    // which avoids flicker.
    if (find_y(value) == new_y) {
        value = v;
        return;
    }
    clear_button();
    value = v;
    if (button != nullptr) {
        button->move(x, new_y);
    }
    if (new_y < y + 1) {
        value = min;
    }
    if (new_y > y + height) {
        value = max;
    }
    update_button();
}

void VSCROLL_TYPE::change_relvalue(const short d) {
    change_absvalue(static_cast<short>(value + d));
}

// Spreads the range over the track left between the arrows once the thumb's own height is taken
// off. With y 10, height 100, arrows and thumb 10 each and a range of 0 to 10, the span is 70 and
// value 5 gives 35 + 10 + 10 = 55. If the parts fill the bar, or the range is empty, the thumb
// sits right below the up arrow, which also avoids a division by zero.
short VSCROLL_TYPE::find_y(const short v) {
    const int u = up_height();
    const int d = down_height();
    const int b = thumb_height();
    if (u + d + b >= height || v < min) {
        return static_cast<short>(y + u);
    }
    if (v > max) {
        return static_cast<short>(y + height - d);
    }
    if (max == min) {
        return static_cast<short>(y + u);
    }
    const double span = static_cast<double>(height - b - u - d);
    return static_cast<short>(static_cast<double>(v - min) * span / (max - min) + y + u);
}

// The inverse of find_y: in the same example position 55 gives (55 - 10 - 10) * 10 / 70 = 5.
// Positions on or beyond the arrows give the limits.
short VSCROLL_TYPE::find_value(const short ty) {
    const int u = up_height();
    const int d = down_height();
    const int b = thumb_height();
    if (ty >= y + height - d) {
        return max;
    }
    if (ty <= y + u) {
        return min;
    }
    // A span of zero or less must not reach the division.
    if (max >= min && u + d + b < height) {
        const double span = static_cast<double>(height - b - u - d);
        return static_cast<short>(static_cast<double>(ty - y - u) * (max - min) / span + min);
    }
    return min;
}

void VSCROLL_TYPE::clear_button() {
    if (visible == 0 || button == nullptr) {
        return;
    }
    const short top = button->y;
    const short bottom = static_cast<short>(top + thumb_height() - 1);
    gui_hide_mouse();
    draw_bar(x, top, x + width - 1, bottom, outline_color, 0);
    draw_bar(x + 1, top, x + width - 2, bottom, fill_color, 0);
    gui_show_mouse();
}

// Wipes the thumb where it was, then moves it to the place for the present value and draws it. A
// hidden bar still gets its thumb moved, so it is in place when shown later.
void VSCROLL_TYPE::update_button() {
    clear_button();
    if (button == nullptr) {
        return;
    }
    button->move(x, find_y(value));
    if (visible != 0) {
        button->draw();
    }
}

void VSCROLL_TYPE::reset() {
    value = 0;
    max = 0;
    min = 0;
    draw();
}

short VSCROLL_TYPE::draw() {
    if (visible == 0) {
        return 0;
    }
    gui_hide_mouse();
    draw_bar(x, y, x + width - 1, y + height - 1, fill_color, 0);
    draw_box(x, y, x + width - 1, y + height - 1, outline_color, 1);
    if (up_arrow != nullptr) {
        up_arrow->draw();
    }
    if (down_arrow != nullptr) {
        down_arrow->draw();
    }
    gui_show_mouse();
    // The thumb comes last, since the bar's background was painted over it.
    update_button();
    return 1;
}

// A drag in progress comes first, then the arrows, the thumb and last the bare bar. While the
// thumb is held, each call returns GUI_CHANGE, even if the value stayed the same.
short VSCROLL_TYPE::check() {
    if (enabled == 0 || visible == 0 || mouse == nullptr) {
        return GUI_NONE;
    }
    const short u = up_height();
    const short d = down_height();
    const short b = thumb_height();
    if (button != nullptr && button->pressed != 0) {
        short ty = mouse->cur_y;
        // Keeps the thumb's top inside the track, so the pointer can leave the bar during a drag
        // without the value leaving its range.
        if (ty < y + u) {
            ty = static_cast<short>(y + u);
        }
        if (ty + b > y + height - d) {
            ty = static_cast<short>(y + height - d - b);
        }
        change_absvalue(find_value(ty));
        if (mouse->button_status() == 0) {
            button->check();
            // Released off a thumb that never saw the pointer: nothing else
            // would ever end this drag.
            if (button->pressed != 0 && button->hover == 0) {
                button->pressed = 0;
                button->draw();
            }
        }
        return GUI_CHANGE;
    }
    const short down = down_arrow != nullptr ? down_arrow->check() : GUI_NONE;
    if (down == GUI_CLICK) {
        change_absvalue(static_cast<short>(value + 1));
        return GUI_CHANGE;
    }
    // The up arrow is checked only if the down arrow reported nothing.
    if (down == GUI_NONE && up_arrow != nullptr && up_arrow->check() == GUI_CLICK) {
        change_absvalue(static_cast<short>(value - 1));
        return GUI_CHANGE;
    }
    if (button != nullptr) {
        button->check();
    }
    const bool thumb_pressed = button != nullptr && button->pressed != 0;
    const short bx = mouse->button_x;
    const short by = mouse->button_y;
    if (!thumb_pressed && (bx < x || bx >= x + width || by < y || by >= y + height)) {
        return GUI_NONE;
    }
    const short ty = min == max ? static_cast<short>(y + 1) : find_y(value);
    if (by == ty) {
        return GUI_NONE;
    }
    if (mouse->event == 1 && has_focus == 0) {
        return GUI_FOCUS;
    }
    // Pages by step towards the pointer, compared with the thumb's top: with step 5 and value 20,
    // a position above it gives 15.
    if (mouse->event == 2) {
        change_relvalue(by < ty ? static_cast<short>(-step) : step);
        return GUI_CHANGE;
    }
    return GUI_NONE;
}

// The first key that can still move the value wins; at a limit the key is not acted on and
// GUI_NONE may follow. The page keys move by a fixed 10, not by step, and change_absvalue clamps
// the result: 95 with a max of 100 goes to 100.
short VSCROLL_TYPE::process_keys() {
    if (keyboard.get_up_state() != 0 && value > min) {
        change_relvalue(-1);
    } else if (keyboard.get_down_state() != 0 && value < max) {
        change_relvalue(1);
    } else if (keyboard.get_home_state() != 0 && value > min) {
        change_absvalue(min);
    } else if (keyboard.get_end_state() != 0 && value < max) {
        change_absvalue(max);
    } else if (keyboard.get_pgup_state() != 0 && value > min) {
        change_relvalue(-10);
    } else if (keyboard.get_pgdn_state() != 0 && value < max) {
        change_relvalue(10);
    } else {
        return GUI_NONE;
    }
    return GUI_CHANGE;
}
