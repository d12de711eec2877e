// GEN_DISP: the drawing interface and the generic text cursor.
#pragma once

#include "foundation/generr.h"

// Drawing interface of every control; a virtual base of each concrete control.
class BASE_DISPLAY_TYPE {
public:
    short display_type = 0; // 0 abstract, 1 VGA

    BASE_DISPLAY_TYPE() = default;

    virtual void draw_line(short x1, short y1, short x2, short y2, unsigned short colour);
    virtual void draw_box(short x1, short y1, short x2, short y2, unsigned short colour,
                          short style);
    virtual void draw_bar(short x1, short y1, short x2, short y2, unsigned short colour,
                          short fill);
    // Formats and draws aligned, clipped text; returns the formatted length.
    // A finished text goes through print_text (or a "%s" format).
    virtual short print(const short x, const short y, const short width, const short height,
                        const short horizontal, const short vertical, const boolean flag,
                        const unsigned short colour, const char* format, ...)
        __attribute__((format(printf, 10, 11)));
    // buffer holds image_size bytes of the area; not owned.
    virtual void get_image(short x1, short y1, short x2, short y2, void* buffer);
    virtual short get_color(const short x, const short y);
    virtual short get_maxx();
    virtual short get_maxy();
    virtual unsigned long image_size(short x1, short y1, short x2, short y2);
    // buffer comes from get_image; not owned.
    virtual void put_image(short x1, short y1, short x2, short y2, void* buffer);
    virtual short text_width(const char* text);
    virtual short text_height(const char* text);
    virtual ~BASE_DISPLAY_TYPE();

    // print of a finished text, with no formatting: "%" is an ordinary character.
    short print_text(const short x, const short y, const short width, const short height,
                     const short horizontal, const short vertical, const boolean flag,
                     const unsigned short colour, const char* text);
};

// The generic cursor: every operation does nothing.
class BASE_CURSOR_TYPE : public virtual BASE_DISPLAY_TYPE {
public:
    boolean shown = 0;
    boolean frozen = 0;
    unsigned short color = 0;
    boolean blink_on = 1;
    short task_id = -1;
    short x = 0, y = 0;
    short width = 1, height = 1;
    void* back_image = nullptr; // pixels under the bar; owned

    BASE_CURSOR_TYPE() = default;
    BASE_CURSOR_TYPE(const BASE_CURSOR_TYPE&) = delete;
    BASE_CURSOR_TYPE& operator=(const BASE_CURSOR_TYPE&) = delete;

    virtual void get_back();
    virtual void put_back();
    ~BASE_CURSOR_TYPE() override;
    virtual void destroy();
    virtual void install();
    virtual void draw();
    virtual short freeze();
    virtual void show();
    virtual void hide();
    virtual void goto_xy(short new_x, short new_y);
    virtual void unfreeze();
};

// The one text cursor, created by create_vga_cursor; owned here, null before.
extern BASE_CURSOR_TYPE* cursor;

// Registers the module.
void start_gen_disp();
