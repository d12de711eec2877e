// GUIVGA: the frame drawn on the VGA screen.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_frame.h"

class FRAME_VGA : public FRAME_TYPE, public VGA_DISPLAY_TYPE {
public:
    // Creates the title label; size, place and title come later.
    FRAME_VGA();
};
