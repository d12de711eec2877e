// GEN_GUI: the push button.
#pragma once

#include "gui/gen_gui.h"

// A bevelled push button; a second caption makes it a toggle. Owns both
// caption copies.
class BUTTON_TYPE : public BASE_GUI {
public:
    short border_color = 0;
    short hilite_color = 15;
    short text_color = 4;
    short focus_text_color = 15;
    short back_color = 11;
    short light_color = 0;
    short shadow_color = 0;
    boolean border = 0;
    boolean pressed = 0;
    boolean hover = 0;
    boolean toggled = 0;
    boolean press_shift = 1;
    short bevel = 2;
    char* text = nullptr;    // owned caption
    char* togtext = nullptr; // owned second caption; set makes a toggle

    BUTTON_TYPE();

    short check() override;
    short draw() override;
    short process_keys() override;
    short got_focus() override;
    short lost_focus() override;

    ~BUTTON_TYPE() override;
    // Formats the caption; a null format leaves none. No redraw.
    virtual void change_text(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void change_togtext(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void destroy();
    virtual void draw_border();
    // Caption taken literally; click may be null and is not owned.
    virtual void init(short new_width, short new_height, const char* caption, GUI_HANDLER click,
                      COLOR_TYPE colors);
};
