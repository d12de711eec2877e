// GEN_GUI: the push button.
#include "gui/gen_gui_button.h"

#include <cstdarg>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "platform/backend.h"

// Keeps a push button's pressed, hover and toggled state and turns mouse input or Enter into one
// event code per call. check() changes the state, repaints at once and returns the code; draw()
// reads the same state to pick the caption, the bevel colours and the caption's shift. Setting a
// second caption makes each click flip toggled. user_click is only stored here: the returned
// GUI_CLICK leaves the action to the caller. init() and the caption changes draw nothing, so a
// draw() must follow them to show.
BUTTON_TYPE::BUTTON_TYPE() {
    x = 1;
    y = 1;
    width = 8;
    height = 1;
    type = GUI_TYPE_BUTTON;
}

// Inside a destructor the virtual call resolves to this class's destroy(), so both captions are
// freed here whatever a derived class overrides.
BUTTON_TYPE::~BUTTON_TYPE() {
    destroy();
}

void BUTTON_TYPE::destroy() {
    // Each pointer is nulled after its delete, so destroy() may be called early and again by the
    // destructor.
    delete[] text;
    text = nullptr;
    delete[] togtext;
    togtext = nullptr;
    pressed = 0;
}

void BUTTON_TYPE::init(short new_width, short new_height, const char* caption, GUI_HANDLER click,
                       COLOR_TYPE colors) {
    width = new_width;
    height = new_height;
    // Frees the caption of an earlier init(), so calling it again leaks nothing. The caption
    // passed in must not be the button's own text, which is gone before the copy is made. togtext
    // and the toggle state are left alone.
    delete[] text;
    text = create_ptr(caption);
    user_click = click;
    border_color = colors.border_color;
    hilite_color = colors.hilite_color;
    text_color = colors.text_color;
    focus_text_color = colors.focus_text_color;
    back_color = colors.back_color;
    light_color = colors.light_color;
    shadow_color = colors.shadow_color;
}

namespace {

// Replaces the owned caption in slot with the formatted text; none for a null format.
void replace_caption(char*& slot, const char* format, va_list args) MORVANE_PRINTF(2, 0);
void replace_caption(char*& slot, const char* format, va_list args) {
    // The old caption is freed before the new one is formatted, so no argument may point into it.
    delete[] slot;
    slot = format != nullptr ? gen_print(format, args) : nullptr;
}

} // namespace

void BUTTON_TYPE::change_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    replace_caption(text, format, args);
    va_end(args);
}

void BUTTON_TYPE::change_togtext(const char* format, ...) {
    va_list args;
    va_start(args, format);
    replace_caption(togtext, format, args);
    va_end(args);
}

short BUTTON_TYPE::check() {
    if (enabled == 0 || visible == 0 || mouse == nullptr) {
        return GUI_NONE;
    }
    // The old hover state is kept so that entering and leaving are each acted on once, not on
    // every pass.
    const short was_hover = hover;
    const short t = mouse->event;
    auto inside = [this](short px, short py) {
        return x <= px && px < x + width && y <= py && py < y + height;
    };
    // With no button event the current pointer position counts; for a press (1) or a release (2)
    // the position stored with the button does, tested further down.
    if (t == 0 && inside(mouse->cur_x, mouse->cur_y)) {
        hover = 1;
        // A button already held when the pointer slides onto the control presses it too, without a
        // press event.
        if (pressed == 0 && mouse->button_status() != 0) {
            pressed = 1;
            draw();
            if (has_focus == 0) {
                return GUI_FOCUS;
            }
        } else if (was_hover == 0) {
            draw_border();
        }
        if (mouse->move_x != 0 || mouse->move_y != 0) {
            return GUI_MOUSE_MOVE;
        }
        if (was_hover == 0) {
            return GUI_MOUSE_ENTER;
        }
    } else if (t == 0 && was_hover != 0) {
        // Sliding off while pressed lifts the button without a click, so letting go outside
        // triggers nothing.
        hover = 0;
        if (pressed != 0) {
            pressed = 0;
            draw();
        } else {
            draw_border();
        }
        return GUI_MOUSE_LEAVE;
    }
    if (t == 0 || !inside(mouse->button_x, mouse->button_y)) {
        return GUI_NONE;
    }
    if (t == 1) {
        if (pressed == 0) {
            pressed = 1;
            draw();
            // The first press on an unfocused button asks for the focus instead of reporting the
            // press.
            return has_focus != 0 ? GUI_MOUSE_DOWN : GUI_FOCUS;
        }
        return GUI_MOUSE_DOWN;
    }
    if (t == 2) {
        // A release counts as a click only if the press is still in force; otherwise it is a plain
        // GUI_MOUSE_UP. The toggle flips before draw(), so the new caption shows at once.
        if (pressed != 0) {
            pressed = 0;
            if (togtext != nullptr) {
                toggled = toggled != 0 ? 0 : 1;
            }
            draw();
            return GUI_CLICK;
        }
        return GUI_MOUSE_UP;
    }
    if (mouse->move_x != 0 || mouse->move_y != 0) {
        return GUI_MOUSE_MOVE;
    }
    return GUI_NONE;
}

short BUTTON_TYPE::process_keys() {
    if (keyboard.get_enter_state() == 0) {
        return GUI_NONE;
    }
    // Enter flips the toggle as a click does, but neither presses nor redraws the button; the
    // other caption appears at the next draw().
    if (togtext != nullptr) {
        toggled = toggled != 0 ? 0 : 1;
    }
    return GUI_CLICK;
}

void BUTTON_TYPE::draw_border() {
    if (visible == 0 || border == 0) {
        return;
    }
    if (height <= 2) {
        // Clears the setting itself, so a button drawn at height 2 or less stays without a border
        // even if it is made taller later.
        border = 0;
        return;
    }
    gui_hide_mouse();
    draw_box(x, y, x + width - 1, y + height - 1, hover != 0 ? hilite_color : border_color, 1);
    gui_show_mouse();
}

short BUTTON_TYPE::draw() {
    if (visible == 0) {
        return 0;
    }
    const char* caption = (toggled != 0 && togtext != nullptr) ? togtext : text;
    const short x2 = static_cast<short>(x + width - 1);
    const short y2 = static_cast<short>(y + height - 1);
    draw_border();
    gui_hide_mouse();
    // The face fills everything inside the bevel rings, so that nothing the
    // pressed caption covers one pixel down and right is left behind.
    draw_bar(x + bevel, y + bevel, x2 - bevel, y2 - bevel, back_color, 0);
    // Swapping the two colours when pressed makes the raised face look sunken.
    const short dark = pressed != 0 ? light_color : shadow_color;
    const short bright = pressed != 0 ? shadow_color : light_color;
    // Ring 0 is left to draw_border(). With x 10, width 20 and bevel 2, the border is at columns
    // 10 and 29, the single bevel ring at 11 and 28, and the face runs from 12 to 27.
    for (short i = 1; i <= bevel - 1; ++i) {
        draw_line(x + i, y + i, x + i, y2 - i, dark);
        draw_line(x + i, y2 - i, x2 - i, y2 - i, dark);
        draw_line(x2 - i, y + i, x2 - i, y2 - i, bright);
        draw_line(x + i, y + i, x2 - i, y + i, bright);
    }
    if (caption != nullptr) {
        const short shift = (press_shift != 0 && pressed != 0) ? 1 : 0;
        print_text(x + shift, y + shift, width, height, 1, 1, 0,
                   has_focus != 0 ? focus_text_color : text_color, caption);
    }
    gui_show_mouse();
    return 1;
}

short BUTTON_TYPE::got_focus() {
    // The caption's colour depends on has_focus, which is not set here: the caller must change it
    // before this call for the redraw to show it.
    draw();
    return 1;
}

short BUTTON_TYPE::lost_focus() {
    draw();
    return 1;
}
