// VGA_DISP: the drawing interface on the 640 x 480 x 16 graphics screen, and its cursor.
#pragma once

#include "display/gen_disp.h"

// 1 once init_vga_mode succeeded; while 0 every VGA operation is a no-op.
extern boolean vga_mode_init;

class VGA_DISPLAY_TYPE : public virtual BASE_DISPLAY_TYPE {
public:
    VGA_DISPLAY_TYPE();

    void draw_line(short x1, short y1, short x2, short y2, unsigned short colour) override;
    void draw_box(short x1, short y1, short x2, short y2, unsigned short colour,
                  short style) override;
    void draw_bar(short x1, short y1, short x2, short y2, unsigned short colour,
                  short fill) override;
    short print(const short x, const short y, const short width, const short height,
                const short horizontal, const short vertical, const boolean flag,
                const unsigned short colour, const char* format, ...) override
        __attribute__((format(printf, 10, 11)));
    void get_image(short x1, short y1, short x2, short y2, void* buffer) override;
    short get_color(const short x, const short y) override;
    short get_maxx() override;
    short get_maxy() override;
    unsigned long image_size(short x1, short y1, short x2, short y2) override;
    void put_image(short x1, short y1, short x2, short y2, void* buffer) override;
    short text_width(const char* text) override;
    short text_height(const char* text) override;
    ~VGA_DISPLAY_TYPE() override;
};

// The blinking bar on the graphics screen.
class VGA_CURSOR_TYPE : public BASE_CURSOR_TYPE, public VGA_DISPLAY_TYPE {
public:
    VGA_CURSOR_TYPE();
    VGA_CURSOR_TYPE(const VGA_CURSOR_TYPE&) = delete;
    VGA_CURSOR_TYPE& operator=(const VGA_CURSOR_TYPE&) = delete;

    void get_back() override;
    void put_back() override;
    ~VGA_CURSOR_TYPE() override;
    void destroy() override;
    // Hooks the tick and adds the blink task.
    void install() override;
    void draw() override;
    short freeze() override;
    void show() override;
    void hide() override;
    void goto_xy(short new_x, short new_y) override;
    void unfreeze() override;
};

// The blink task: flips the phase and redraws the cursor.
void vga_cursor_task(...);
// Creates and installs cursor once.
short create_vga_cursor();

// Opens graphics, creates mouse and cursor; 0 with err_code 11 or 12 on failure.
short init_vga_mode();

// Memory requests of the graphics layer, served by new and delete and logged.
void* _graphgetmem(unsigned size);
void _graphfreemem(void* block, unsigned size);

// Registers the module.
void start_vga_disp();
