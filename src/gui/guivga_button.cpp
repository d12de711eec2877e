// GUIVGA: the push button drawn on the VGA screen.
#include "gui/guivga_button.h"

BUTTON_VGA::BUTTON_VGA(short new_width, short new_height, const char* caption, GUI_HANDLER click,
                       COLOR_TYPE colors) {
    text = nullptr;
    togtext = nullptr;
    border = 1;
    init(new_width, new_height, caption, click, colors);
    bevel = 3;
}
