// GUIVGA: the label drawn on the VGA screen.
#include "gui/guivga_label.h"

LABEL_VGA::LABEL_VGA(const char* new_text, COLOR_TYPE colors) {
    init(new_text, colors);
}
