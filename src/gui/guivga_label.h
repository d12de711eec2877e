// GUIVGA: the label drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_label.h"

class LABEL_VGA : public LABEL_TYPE, public VGA_DISPLAY_TYPE {
public:
    // new_text is copied literally (null for the empty text).
    LABEL_VGA(const char* new_text, COLOR_TYPE colors);
};
