// GUIVGA: the drop-down list drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_draglist.h"

// DRAGLIST_TYPE is a virtual base so that the drive list shares it.
class DRAGLIST_VGA : public virtual DRAGLIST_TYPE, public VGA_DISPLAY_TYPE {
public:
    // Creates the field, the list and the arrow button, then init with the
    // caller's values; new_title is copied.
    DRAGLIST_VGA(short w, short h, const char* new_title, boolean text_enabled, COLOR_TYPE colors);
};
