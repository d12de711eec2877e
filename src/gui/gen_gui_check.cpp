// GEN_GUI: the check box.
#include "gui/gen_gui_check.h"

#include "devices/mouse.h"
#include "foundation/genmem.h"

// Shows a titled box whose value flips when the mouse is released over it while it has the focus.
// init() measures the title and the box, and both drawing and the hit test rely on those sizes. A
// change of value repaints only the box; a change of focus repaints only the title.
CHECK_TYPE::CHECK_TYPE() {
    type = GUI_TYPE_CHECK;
}

CHECK_TYPE::~CHECK_TYPE() {
    destroy();
}

void CHECK_TYPE::destroy() {
    delete[] title;
    title = nullptr;
    value = 0;
}

// Only the text is replaced: width and height stay as init() measured them, and nothing is
// redrawn.
void CHECK_TYPE::change_title(const char* new_title) {
    delete[] title;
    title = create_ptr(new_title);
}

void CHECK_TYPE::init(boolean new_value, const char* new_title, COLOR_TYPE colors) {
    value = new_value;
    change_title(new_title);
    // The box is one and a half times an "x", rounded down: an "x" 9 pixels wide gives 27 / 2 =
    // 13. A 40-pixel title then makes the control 40 + 13 + 1 = 54 wide.
    box_width = static_cast<short>(text_width("x") * 3 / 2);
    box_height = static_cast<short>(text_height("x") * 3 / 2);
    height = text_height(title);
    if (height < box_height) {
        height = box_height;
    }
    width = static_cast<short>(text_width(title) + box_width + 1);
    text_color = colors.text_color;
    mark_color = colors.field_text_color;
    shadow_color = colors.shadow_color;
    light_color = colors.light_color;
    field_back_color = colors.field_back_color;
}

short CHECK_TYPE::check() {
    if (enabled == 0 || visible == 0 || mouse == nullptr) {
        return GUI_NONE;
    }
    const short mx = mouse->cur_x;
    const short my = mouse->cur_y;
    // Only the box reacts to the mouse; clicks on the rest of the title are ignored.
    if (mx < x || mx >= x + box_width || my < y || my >= y + box_height) {
        return GUI_NONE;
    }
    // The focus test stops a release from flipping the value when the press was not taken here as
    // a request for focus.
    if (mouse->event == 2 && has_focus != 0) {
        value = value != 0 ? 0 : 1;
        draw_value();
        return GUI_CLICK;
    }
    if (mouse->event == 1) {
        return GUI_FOCUS;
    }
    return BASE_GUI::check();
}

short CHECK_TYPE::draw() {
    draw_title();
    draw_value();
    return visible != 0 ? 1 : 0;
}

void CHECK_TYPE::draw_title() {
    if (visible == 0 || title == nullptr) {
        return;
    }
    gui_hide_mouse();
    print_text(x, y, width, height, 5, 1, 0, text_color, title);
    gui_show_mouse();
}

void CHECK_TYPE::draw_value() {
    if (visible == 0) {
        return;
    }
    const short bx = static_cast<short>(x + box_width);
    const short by = static_cast<short>(y + box_height);
    gui_hide_mouse();
    draw_bar(x, y, bx - 1, by - 1, field_back_color, 0);
    // XOR with 15 inverts the low four bits, so the outline differs from the field: 15 gives 0, 1
    // gives 14.
    draw_box(x, y, bx - 1, by - 1, field_back_color ^ 15, 1);
    // The sunken frame lies one pixel outside the box. With x 10 and box_width 12 the box fills
    // columns 10 to 21 and the frame uses 9 and 22, so the control needs a free pixel on each side
    // of the box.
    draw_line(x - 1, y - 1, bx, y - 1, shadow_color);
    draw_line(bx, y - 1, bx, by, shadow_color);
    draw_line(x - 1, y - 1, x - 1, by, light_color);
    draw_line(x - 1, by, bx, by, light_color);
    if (value != 0) {
        print(x, y, box_width, box_height, 1, 1, 0, mark_color, "%c", 251);
    } else {
        print_text(x, y, box_width, box_height, 1, 1, 0, mark_color, " ");
    }
    gui_show_mouse();
}

short CHECK_TYPE::got_focus() {
    draw_title();
    return 1;
}

short CHECK_TYPE::lost_focus() {
    draw_title();
    return 1;
}
