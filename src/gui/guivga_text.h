// GUIVGA: the text field drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_text.h"

class TEXT_FIELD_VGA : public TEXT_FIELD, public VGA_DISPLAY_TYPE {
public:
    // new_title is copied (null for none).
    TEXT_FIELD_VGA(short new_max_length, const char* new_title, COLOR_TYPE colors);
};
