// GUIVGA: the check box drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_check.h"

class CHECK_VGA : public CHECK_TYPE, public VGA_DISPLAY_TYPE {
public:
    // new_title is copied.
    CHECK_VGA(boolean new_value, const char* new_title, COLOR_TYPE colors);
};
