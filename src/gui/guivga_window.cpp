// GUIVGA: the window drawn on the VGA screen.
#include "gui/guivga_window.h"

// Sets up a window through init and hit-tests its title bar.
WINDOW_VGA::WINDOW_VGA(short new_x, short new_y, short new_width, short new_height,
                       const char* new_title, COLOR_TYPE colors) {
    init(new_x, new_y, new_width, new_height, new_title, colors);
}

short WINDOW_VGA::is_onborder(short px, short py) {
    // With x 1, width 140 and bevel 3, px from 7 to 134 counts; the height follows the font.
    return (x + bevel + 3 <= px && px < x + width - bevel - 3 && y + bevel + 3 <= py &&
            py < y + bevel + text_height("I") + 6)
               ? 1
               : 0;
}
