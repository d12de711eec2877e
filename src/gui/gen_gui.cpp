// GEN_GUI: the control base, colour schemes, event and type codes.
#include "gui/gen_gui.h"

#include <cstdarg>
#include <cstdio>

#include "devices/mouse.h"
#include "foundation/genutil.h"

//                                 0  1   2  3  4  5   6  7  8   9  10  11 12  13  14  15
const COLOR_TYPE def_colors{0, 15, 0, 7, 7, 15, 8, 0, 15, 8, 0, 7, 8, 15, 15, 1};
// Values go by position into COLOR_TYPE. This scheme departs from def_colors in two places:
// frame_color is 0 instead of 8, and spare3_color is 12 instead of 7.
const COLOR_TYPE altdef_colors{0, 15, 0, 7, 7, 15, 8, 0, 15, 0, 0, 12, 8, 15, 15, 1};
const COLOR_TYPE err_colors{0, 4, 0, 7, 7, 15, 8, 0, 15, 0, 8, 12, 0, 7, 15, 4};
const COLOR_TYPE msg_colors{0, 15, 0, 7, 7, 15, 8, 0, 15, 0, 4, 15, 8, 7, 15, 1};
const COLOR_TYPE gray_colors{0, 15, 8, 7, 7, 15, 8, 0, 15, 8, 8, 7, 0, 15, 15, 8};
const COLOR_TYPE mono_colors{15, 15, 0, 0, 0, 15, 0, 0, 15, 0, 0, 15, 0, 15, 15, 0};

GUI_NOTE_HOOK gui_note = nullptr;

void gui_show_note(const char* format, ...) {
    // With no hook set the text is not formatted at all, so the arguments stay unread.
    if (gui_note == nullptr || format == nullptr) {
        return;
    }
    char note[256];
    va_list args;
    va_start(args, format);
    // Cuts the note at 255 characters plus the terminator. The buffer lives in this stack frame,
    // so a hook that needs the text after it returns must copy it.
    std::vsnprintf(note, sizeof note, format, args);
    va_end(args);
    gui_note(note);
}

void gui_hide_mouse() {
    if (mouse != nullptr) {
        mouse->hide();
    }
}

void gui_show_mouse() {
    if (mouse != nullptr) {
        mouse->show();
    }
}

bool gui_button_held() {
    return mouse != nullptr && mouse->button_status() != 0;
}

short BASE_GUI::check() {
    if (mouse == nullptr) {
        return GUI_NONE;
    }
    const short mx = mouse->cur_x;
    const short my = mouse->cur_y;
    // The far edges are exclusive: x = 10 with width = 5 accepts 10 to 14, and a zero width or
    // height accepts nothing. The sums are made in int, so they do not wrap as a short would.
    if (mx < x || my < y || mx >= x + width || my >= y + height) {
        return GUI_NONE;
    }
    switch (mouse->result) {
        case MOUSE_PRESS:
            return GUI_MOUSE_DOWN;
        case MOUSE_RELEASE:
            return GUI_MOUSE_UP;
        case MOUSE_MOVE:
            return GUI_MOUSE_MOVE;
        case MOUSE_CLICK:
            return GUI_CLICK;
        case MOUSE_DBLCLICK:
            return GUI_DBLCLICK;
        default:
            return GUI_NONE;
    }
}

short BASE_GUI::draw() {
    return user_draw != nullptr ? user_draw(this) : 0;
}

short BASE_GUI::move(short new_x, short new_y) {
    // The hook works on the parameter copies before any field changes, so a refusal leaves the
    // control where it was. Values it writes back still pass the sign tests below.
    if (user_move != nullptr && user_move(this, &new_x, &new_y) == 0) {
        return 0;
    }
    if (new_x >= 0) {
        x = new_x;
    }
    if (new_y >= 0) {
        y = new_y;
    }
    return 1;
}

short BASE_GUI::process_keys() {
    return GUI_NONE;
}

short BASE_GUI::resize(short new_width, short new_height) {
    if (user_resize != nullptr && user_resize(this, &new_width, &new_height) == 0) {
        return 0;
    }
    // Tested after the hook, one dimension at a time: resize(-1, 40) changes just the height,
    // while 0 or -2 would be stored as given.
    if (new_width != -1) {
        width = new_width;
    }
    if (new_height != -1) {
        height = new_height;
    }
    return 1;
}

short BASE_GUI::got_focus() {
    return 1;
}
short BASE_GUI::lost_focus() {
    return 1;
}
short BASE_GUI::is_container() {
    return (style & GUI_STYLE_CONTAINER) != 0 ? 1 : 0;
}
short BASE_GUI::is_closeable() {
    return (style & GUI_STYLE_CLOSEABLE) != 0 ? 1 : 0;
}
short BASE_GUI::is_shadow() {
    return (style & GUI_STYLE_SHADOW) != 0 ? 1 : 0;
}
short BASE_GUI::is_outline_move() {
    return (style & GUI_STYLE_OUTLINE_MOVE) != 0 ? 1 : 0;
}
short BASE_GUI::is_strechable() {
    return (style & GUI_STYLE_STRECHABLE) != 0 ? 1 : 0;
}
short BASE_GUI::is_swappable() {
    return (style & GUI_STYLE_SWAPPABLE) != 0 ? 1 : 0;
}

void start_gen_gui() {
    static bool started = false;
    // Later calls end here, so the module is registered once.
    if (started) {
        return;
    }
    started = true;
    registry.add_program("GEN_GUI", "0.21b", "Vornick", "8 June 1998");
}
