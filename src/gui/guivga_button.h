// GUIVGA: the push button drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_button.h"

class BUTTON_VGA : public BUTTON_TYPE, public VGA_DISPLAY_TYPE {
public:
    // Outlined, bevel 3; caption copied literally; click may be null.
    BUTTON_VGA(short new_width, short new_height, const char* caption, GUI_HANDLER click,
               COLOR_TYPE colors);
};
