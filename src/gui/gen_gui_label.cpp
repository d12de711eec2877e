// GEN_GUI: the static text label.
#include "gui/gen_gui_label.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "foundation/genmem.h"

namespace {
// Room for 1001 characters and the terminator; vsnprintf cuts a longer text to fit.
constexpr std::size_t LABEL_BUFFER = 1002;
}

LABEL_TYPE::LABEL_TYPE() {
    enabled = 0;
    width = 0;
    height = 0;
    type = GUI_TYPE_LABEL;
}

LABEL_TYPE::~LABEL_TYPE() {
    destroy();
}

void LABEL_TYPE::destroy() {
    delete[] text;
    text = nullptr;
    width = 0;
    height = 0;
}

void LABEL_TYPE::init(const char* new_text, COLOR_TYPE colors) {
    if (new_text != nullptr) {
        change_text("%s", new_text);
    } else {
        change_text(nullptr);
    }
    text_color = colors.text_color;
    back_color = colors.back_color;
}

void LABEL_TYPE::change_text(const char* format, ...) {
    // The old text is freed before the arguments are formatted, so none of them may point into it.
    delete[] text;
    text = nullptr;
    // The zero fill is what turns a null format into the empty text.
    std::array<char, LABEL_BUFFER> buffer{};
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
    }
    text = create_ptr(buffer.data());
    width = text_width(text);
    height = text_height(text);
}

short LABEL_TYPE::check() {
    return GUI_NONE;
}

short LABEL_TYPE::draw() {
    // text is null after destroy, so the label draws nothing until change_text gives it a new one.
    if (visible == 0 || text == nullptr) {
        return 0;
    }
    gui_hide_mouse();
    // The background starts one pixel to the left of the text and one above it.
    if (bg_print != 0) {
        draw_bar(x - 1, y - 1, x + width, y + height, back_color, 0);
    }
    print_text(x, y, width, height, 0, 3, 0, text_color, text);
    gui_show_mouse();
    return 1;
}
