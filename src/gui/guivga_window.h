// GUIVGA: the window drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_window.h"

class WINDOW_VGA : public WINDOW_TYPE, public VGA_DISPLAY_TYPE {
public:
    // new_title is copied.
    WINDOW_VGA(short new_x, short new_y, short new_width, short new_height, const char* new_title,
               COLOR_TYPE colors);

    // True inside the title bar.
    short is_onborder(short px, short py) override;
};
