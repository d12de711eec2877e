// GUIVGA: the check box drawn on the VGA screen.
#include "gui/guivga_check.h"

CHECK_VGA::CHECK_VGA(boolean new_value, const char* new_title, COLOR_TYPE colors) {
    init(new_value, new_title, colors);
}
