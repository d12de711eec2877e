// GUIVGA: the frame drawn on the VGA screen.
#include "gui/guivga_frame.h"

#include <new>

#include "gui/guivga_label.h"

FRAME_VGA::FRAME_VGA() {
    auto* title_label = new (std::nothrow) LABEL_VGA(nullptr, def_colors);
    if (title_label == nullptr) {
        bug("Could not allocate memory for pointer!", "FRAME_VGA() - *label (%d)", 126);
    }
    title_label->bg_print = 1;
    label = title_label;
}
