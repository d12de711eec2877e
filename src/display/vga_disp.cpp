/*
 * Draws on the graphics screen through the platform layer and runs a blinking text cursor that
 * paints itself with the same operations. Drawing calls test vga_mode_init and return at once,
 * some with a fallback value, until init_vga_mode raises it as its last step. The cursor keeps the
 * pixels beneath its bar in back_image: saved before the bar is painted, put back before it moves,
 * freezes, hides or goes dark. The blink task reaches it through the global cursor pointer and
 * shares shown, frozen and blink_on with direct calls.
 */
#include "display/vga_disp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "devices/gentime.h"
#include "devices/mouse.h"
#include "devices/mousevga.h"
#include "foundation/fileutil.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "foundation/genutil.h"
#include "platform/graphics.h"

boolean vga_mode_init = 0;

namespace {

// The pointer is taken off around the cursor's pixel copies, since it could otherwise be saved in
// back_image and pasted back later. A null mouse is skipped.
void hide_pointer() {
    if (mouse != nullptr)
        mouse->hide();
}

void show_pointer() {
    if (mouse != nullptr)
        mouse->show();
}

// Leaves graphics for the fatal report.
void close_vga_graphics() {
    vga_mode_init = 0;
    platform::closegraph();
}

} // namespace

// ---- VGA_DISPLAY_TYPE ----

VGA_DISPLAY_TYPE::VGA_DISPLAY_TYPE() {
    display_type = 1;
}
VGA_DISPLAY_TYPE::~VGA_DISPLAY_TYPE() = default;

void VGA_DISPLAY_TYPE::draw_line(short x1, short y1, short x2, short y2, unsigned short colour) {
    if (!vga_mode_init)
        return;
    platform::setcolor(colour);
    platform::line(x1, y1, x2, y2);
}

void VGA_DISPLAY_TYPE::draw_box(short x1, short y1, short x2, short y2, unsigned short colour,
                                short) {
    if (!vga_mode_init)
        return;
    platform::setcolor(colour);
    platform::rectangle(x1, y1, x2, y2);
}

void VGA_DISPLAY_TYPE::draw_bar(short x1, short y1, short x2, short y2, unsigned short colour,
                                short) {
    if (!vga_mode_init)
        return;
    platform::setfillstyle(platform::SOLID_FILL, colour);
    platform::bar(x1, y1, x2, y2);
}

// Horizontal 1 centres, 2 aligns right, 5 ends the text at x, and other values start at x;
// vertical 1 centres, 4 aligns to the bottom, and other values start at y. The result is the
// formatted length, at most 255, even when clipping leaves part of it undrawn.
short VGA_DISPLAY_TYPE::print(const short x, const short y, const short width, const short height,
                              const short horizontal, const short vertical, const boolean,
                              const unsigned short colour, const char* format, ...) {
    if (format == nullptr || format[0] == '\0' || !vga_mode_init)
        return 0;

    char text[256];
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (formatted <= 0)
        return 0;
    const short count = static_cast<short>(std::min(formatted, 255));

    int right = x + width;
    // The added 2 makes up for the gap that line_height counts below the last line. With glyphs 8
    // high, line_height is 10; height 18 puts bottom at y + 20, so lines at y and y + 10 are drawn
    // and a third is not.
    const int bottom = y + height + 2;
    const int line_height = text_height("Ig") + 2;

    const int text_w = text_width(text);
    int sx = x;
    if (horizontal == 1) {
        // With x 10, width 100 and text 40 wide, this gives 40. Text wider than the area starts at
        // x and is clipped on the right.
        sx = std::max(x + (width - text_w) / 2, static_cast<int>(x));
    } else if (horizontal == 2) {
        sx = std::max(x + width - text_w, static_cast<int>(x));
    } else if (horizontal == 5) {
        sx = x - text_w;
        right = x;
    }

    const int text_h = text_height(text);
    int sy = y;
    if (vertical == 1)
        sy = std::max(y + (height - text_h) / 2, static_cast<int>(y));
    else if (vertical == 4)
        sy = std::max(y + height - text_h, static_cast<int>(y));

    platform::setcolor(colour & 15);
    int px = sx;
    int py = sy;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '\n') {
            const char glyph[2] = {*p, '\0'};
            const int w = text_width(glyph);
            if (px + w <= right) {
                platform::outtextxy(px, py, glyph);
                px += w;
                continue;
            }
            // The first glyph that does not fit ends its line. The rest is skipped up to the
            // newline, which the loop's increment then passes.
            while (*p != '\0' && *p != '\n')
                ++p;
            if (*p == '\0')
                break;
        }
        py += line_height;
        px = sx;
        if (py + line_height > bottom)
            break;
    }
    return count;
}

void VGA_DISPLAY_TYPE::get_image(short x1, short y1, short x2, short y2, void* buffer) {
    if (!vga_mode_init || buffer == nullptr)
        return;
    platform::getimage(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                       buffer);
}

short VGA_DISPLAY_TYPE::get_color(const short x, const short y) {
    if (!vga_mode_init || x < 0 || y < 0 || x > get_maxx() || y > get_maxy())
        return 0;
    return static_cast<short>(platform::getpixel(x, y));
}

short VGA_DISPLAY_TYPE::get_maxx() {
    return vga_mode_init ? static_cast<short>(platform::getmaxx()) : 640;
}

short VGA_DISPLAY_TYPE::get_maxy() {
    return vga_mode_init ? static_cast<short>(platform::getmaxy()) : 480;
}

unsigned long VGA_DISPLAY_TYPE::image_size(short x1, short y1, short x2, short y2) {
    if (!vga_mode_init)
        return 65535;
    return platform::imagesize(x1, y1, x2, y2);
}

void VGA_DISPLAY_TYPE::put_image(short x1, short y1, short x2, short y2, void* buffer) {
    if (!vga_mode_init || buffer == nullptr)
        return;
    platform::putimage(std::min(x1, x2), std::min(y1, y2), buffer, platform::COPY_PUT);
}

short VGA_DISPLAY_TYPE::text_width(const char* text) {
    if (text == nullptr) {
        err_code = 8;
        return 0;
    }
    if (!vga_mode_init)
        return static_cast<short>(8 * w_strlen(text));
    int widest = 0;
    int running = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            widest = std::max(widest, running);
            running = 0;
        }
        const char glyph[2] = {*p, '\0'};
        running += platform::textwidth(glyph);
    }
    err_code = 0;
    return static_cast<short>(std::max(widest, running));
}

short VGA_DISPLAY_TYPE::text_height(const char* text) {
    if (text == nullptr || !vga_mode_init)
        return static_cast<short>(8 * w_strhgt(text));
    // The 2-pixel gap lies between lines but not after the last: glyphs 8 high on two lines give
    // 10 * 2 - 2 = 18.
    const int line = platform::textheight("Ig") + 2;
    const int lines = 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
    err_code = 0;
    return static_cast<short>(line * lines - 2);
}

// ---- VGA_CURSOR_TYPE ----

VGA_CURSOR_TYPE::VGA_CURSOR_TYPE() {
    width = 2;
    height = 10;
}

VGA_CURSOR_TYPE::~VGA_CURSOR_TYPE() {
    VGA_CURSOR_TYPE::destroy();
}

void VGA_CURSOR_TYPE::get_back() {
    // The block is allocated once and reused by later calls, so width and height must not grow
    // after the first save.
    if (back_image == nullptr)
        back_image = create_ptr(static_cast<unsigned>(image_size(0, 0, width, height) + 1));
    hide_pointer();
    get_image(x, y, static_cast<short>(x + width - 1), static_cast<short>(y + height - 1),
              back_image);
    show_pointer();
}

void VGA_CURSOR_TYPE::put_back() {
    if (back_image == nullptr)
        return;
    hide_pointer();
    put_image(x, y, static_cast<short>(x + width - 1), static_cast<short>(y + height - 1),
              back_image);
    show_pointer();
}

void VGA_CURSOR_TYPE::destroy() {
    // Hiding comes first because it may need back_image to restore the screen. Clearing task_id
    // and back_image lets the destructor run this again after an explicit call.
    hide();
    if (task_id >= 0) {
        delete_task(static_cast<unsigned short>(task_id));
        task_id = -1;
    }
    delete_ptr(back_image);
    back_image = nullptr;
}

void VGA_CURSOR_TYPE::install() {
    set_timer_int(Timer);
    do_tasks = 1;
    if (task_id < 0)
        task_id = add_task(vga_cursor_task, 5);
}

// In the lit phase the background is saved afresh before painting, so the bar must not be on
// screen at that moment, or it would be saved as its own background. The callers ensure this by
// restoring or flipping the phase first.
void VGA_CURSOR_TYPE::draw() {
    if (!shown || frozen)
        return;
    if (blink_on) {
        get_back();
        hide_pointer();
        draw_bar(x, y, static_cast<short>(x + width - 1), static_cast<short>(y + height - 1), color,
                 0);
        show_pointer();
    } else if (back_image != nullptr) {
        put_back();
    }
}

// Returns 1 only to the call that froze the cursor. Freezes do not nest: one unfreeze ends them,
// and shown is kept so that the bar can return.
short VGA_CURSOR_TYPE::freeze() {
    if (frozen)
        return 0;
    if (shown && blink_on && back_image != nullptr)
        put_back();
    frozen = 1;
    return 1;
}

void VGA_CURSOR_TYPE::show() {
    if (shown || frozen)
        return;
    shown = 1;
    if (blink_on)
        draw();
    else
        get_back();
}

void VGA_CURSOR_TYPE::hide() {
    if (!shown || frozen)
        return;
    if (blink_on)
        put_back();
    shown = 0;
}

void VGA_CURSOR_TYPE::goto_xy(short new_x, short new_y) {
    if (new_x < 0 || new_y < 0 || new_x > platform::getmaxx() || new_y > platform::getmaxy())
        return;
    const bool lit = shown && blink_on && !frozen;
    // The old pixels go back while x and y still name the old place, because put_back reads the
    // position from them.
    if (lit && back_image != nullptr)
        put_back();
    x = new_x;
    y = new_y;
    if (lit)
        draw();
    else
        get_back();
}

void VGA_CURSOR_TYPE::unfreeze() {
    if (!frozen)
        return;
    frozen = 0;
    if (shown && blink_on)
        draw();
    else
        get_back();
}

void vga_cursor_task(...) {
    if (cursor == nullptr)
        return;
    // The phase flips even while the cursor is hidden or frozen, so show and unfreeze must handle
    // both phases.
    cursor->blink_on = static_cast<boolean>(1 - cursor->blink_on);
    if (cursor->shown && !cursor->frozen)
        cursor->draw();
}

short create_vga_cursor() {
    if (cursor != nullptr)
        return 1;
    cursor = new (std::nothrow) VGA_CURSOR_TYPE;
    if (cursor == nullptr)
        bug("Could not allocate memory for pointer!", "create_vga_cursor() - *cursor (%d)",
            static_cast<int>(sizeof(VGA_CURSOR_TYPE)));
    cursor->install();
    return 1;
}

// ---- graphics start-up ----

void* _graphgetmem(unsigned size) {
    void* block = ::operator new(size, std::nothrow);
    write_log_entry("_graphgetmem (%p, %u)", block, size);
    return block;
}

void _graphfreemem(void* block, unsigned size) {
    // The address is turned into text before the block is released, because the pointer value may
    // not be used afterwards.
    char address[32];
    std::snprintf(address, sizeof address, "%p", block);
    ::operator delete(block);
    write_log_entry("_graphfreemem (%s, %u)", address, size);
}

short init_vga_mode() {
    vga_mode_init = 0;
    int driver = platform::VGA;
    int mode = platform::VGAHI;
    const int registered = platform::registerbgidriver(platform::EGAVGA_driver);
    write_log_entry("registerbgidriver(EGAVGA_driver) returned %d", registered);
    if (registered >= 0)
        driver = platform::DETECT;

    // The memory functions must be in place before initgraph, which may already request memory.
    platform::set_graph_memory(_graphgetmem, _graphfreemem);
    platform::initgraph(&driver, &mode, "");
    const int result = platform::graphresult();
    ext_err_code = static_cast<unsigned short>(result);
    if (result != platform::grOk) {
        err_code = 11;
        return 0;
    }
    close_graphics_hook = close_vga_graphics;

    if (!create_vga_mouse()) {
        err_code = 12;
        return 0;
    }
    create_vga_cursor();
    // Raised only after mouse and cursor exist; until then drawing calls, including those from the
    // installed blink task, leave the screen alone.
    vga_mode_init = 1;
    return 1;
}

void start_vga_disp() {
    static bool started = false;
    if (started)
        return;
    started = true;
    registry.add_program("VGA_DISP", "0.1b", "Vornick", "31 July 1998");
}
