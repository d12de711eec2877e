// GEN_GUI: the group frame with its title label.
#include "gui/gen_gui_frame.h"

// Draws a group outline with an optional title and never reacts to input. The label is deleted
// with the frame, and methods that use it skip a null one. init sets size and colours but no
// position, so move has to be called to place the title.
FRAME_TYPE::FRAME_TYPE() {
    width = 10;
    height = 10;
    type = GUI_TYPE_FRAME;
    // A frame only groups: like a label it takes no focus.
    enabled = 0;
}

FRAME_TYPE::~FRAME_TYPE() {
    destroy();
}

void FRAME_TYPE::destroy() {
    delete label;
    label = nullptr;
}

void FRAME_TYPE::init(short new_width, short new_height, const char* new_title, COLOR_TYPE colors) {
    if (label != nullptr) {
        label->init(new_title, colors);
    }
    color = colors.text_color;
    width = new_width;
    height = new_height;
}

void FRAME_TYPE::change_title(const char* new_title) {
    if (label == nullptr) {
        return;
    }
    if (new_title != nullptr) {
        // The text goes through "%s" because change_text formats its argument; a percent sign in
        // the title would otherwise be read as a conversion.
        label->change_text("%s", new_title);
    } else {
        label->change_text(nullptr);
    }
}

short FRAME_TYPE::move(short new_x, short new_y) {
    x = new_x;
    y = new_y;
    if (label != nullptr) {
        label->move(static_cast<short>(x + text_width("ww")),
                    static_cast<short>(y - text_height("I") / 2));
    }
    return 1;
}

short FRAME_TYPE::check() {
    return GUI_NONE;
}

short FRAME_TYPE::draw() {
    if (visible == 0) {
        return 0;
    }
    gui_hide_mouse();
    draw_box(x, y, x + width, y + height, color, 1);
    if (label != nullptr) {
        label->draw();
    }
    gui_show_mouse();
    return 1;
}
