#include "display/gen_disp.h"

#include "foundation/genstrin.h"
#include "foundation/genutil.h"

BASE_CURSOR_TYPE* cursor = nullptr;

void BASE_DISPLAY_TYPE::draw_line(short, short, short, short, unsigned short) {}
void BASE_DISPLAY_TYPE::draw_box(short, short, short, short, unsigned short, short) {}
void BASE_DISPLAY_TYPE::draw_bar(short, short, short, short, unsigned short, short) {}

short BASE_DISPLAY_TYPE::print(const short, const short, const short, const short, const short,
                               const short, const boolean, const unsigned short, const char*, ...) {
    // Nothing is printed, so print_text on a bare base display returns 0 for every text.
    return 0;
}

void BASE_DISPLAY_TYPE::get_image(short, short, short, short, void*) {}
short BASE_DISPLAY_TYPE::get_color(const short, const short) {
    return 0;
}
short BASE_DISPLAY_TYPE::get_maxx() {
    return -1;
}
short BASE_DISPLAY_TYPE::get_maxy() {
    return -1;
}
unsigned long BASE_DISPLAY_TYPE::image_size(short, short, short, short) {
    // All bits set is the largest unsigned long, so the result cannot pass for a small image that
    // fits a buffer.
    return ~0UL;
}
void BASE_DISPLAY_TYPE::put_image(short, short, short, short, void*) {}
short BASE_DISPLAY_TYPE::text_width(const char* text) {
    return static_cast<short>(w_strlen(text));
}
short BASE_DISPLAY_TYPE::text_height(const char* text) {
    return static_cast<short>(w_strhgt(text));
}
BASE_DISPLAY_TYPE::~BASE_DISPLAY_TYPE() = default;

short BASE_DISPLAY_TYPE::print_text(const short x, const short y, const short width,
                                    const short height, const short horizontal,
                                    const short vertical, const boolean flag,
                                    const unsigned short colour, const char* text) {
    // Null and empty text stop here, so print does not have to deal with them through this path.
    if (text == nullptr || text[0] == '\0')
        return 0;
    // The text is passed as an argument, not as the format; a text with a percent sign, such as
    // 50%d, would otherwise make print look for an argument that was never given.
    return print(x, y, width, height, horizontal, vertical, flag, colour, "%s", text);
}

void BASE_CURSOR_TYPE::get_back() {}
void BASE_CURSOR_TYPE::put_back() {}
BASE_CURSOR_TYPE::~BASE_CURSOR_TYPE() = default;
void BASE_CURSOR_TYPE::destroy() {}
void BASE_CURSOR_TYPE::install() {}
void BASE_CURSOR_TYPE::draw() {}
short BASE_CURSOR_TYPE::freeze() {
    return 0;
}
void BASE_CURSOR_TYPE::show() {}
void BASE_CURSOR_TYPE::hide() {}
void BASE_CURSOR_TYPE::goto_xy(short, short) {}
void BASE_CURSOR_TYPE::unfreeze() {}

void start_gen_disp() {
    static bool started = false;
    if (started)
        return;
    started = true;
    registry.add_program("GEN_DISP", "0.1b", "Vornick", "31 July 1998");
}
