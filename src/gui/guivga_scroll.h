// GUIVGA: the scroll bar drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_scroll.h"

class VSCROLL_VGA : public VSCROLL_TYPE, public VGA_DISPLAY_TYPE {
public:
    // Creates the two 14-pixel arrows and the thumb as BUTTON_VGA children.
    VSCROLL_VGA(short new_width, short new_height, short new_max, COLOR_TYPE colors);
};
