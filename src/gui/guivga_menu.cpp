// GUIVGA: the menu drawn on the VGA screen.
#include "gui/guivga_menu.h"

MENU_VGA::MENU_VGA() {
    panel_height = 6;
    init(nullptr, 24, 14, def_colors);
}
