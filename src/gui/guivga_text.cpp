// GUIVGA: the text field drawn on the VGA screen.
#include "gui/guivga_text.h"

TEXT_FIELD_VGA::TEXT_FIELD_VGA(short new_max_length, const char* new_title, COLOR_TYPE colors) {
    init(new_max_length, new_title, colors);
}
