// GUIVGA: the list box drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_list.h"

// LIST_TYPE is a virtual base so that the directory and file lists share it.
class LIST_VGA : public virtual LIST_TYPE, public VGA_DISPLAY_TYPE {
public:
    // Creates the scroll bar, then init(new_width, new_height, colors).
    LIST_VGA(short new_width, short new_height, COLOR_TYPE colors);
};
