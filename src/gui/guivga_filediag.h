// GUIVGA: the file dialog on the VGA screen and the toolkit's global filebox.
#pragma once

#include "display/vga_disp.h"
#include "gui/gen_gui_filediag.h"

class FILE_VGA : public FILEDIAG_TYPE, public VGA_DISPLAY_TYPE {
public:
    // Builds the window and every child and binds the handlers.
    explicit FILE_VGA(COLOR_TYPE colors);
};

// The toolkit's file dialog (def_colors), built by start_guivga_filebox().
extern FILE_VGA& filebox;

// Builds filebox (once) and arranges its destruction at exit.
void start_guivga_filebox();
