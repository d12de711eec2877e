// GUIVGA: the menu drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_menu.h"

class MENU_VGA : public MENU_TYPE, public VGA_DISPLAY_TYPE {
public:
    // Untitled 0 x 0 menu in def_colors; title and items come later.
    MENU_VGA();
};
