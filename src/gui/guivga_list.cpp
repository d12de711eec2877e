// GUIVGA: the list box drawn on the VGA screen.
#include "gui/guivga_list.h"

#include <new>

#include "gui/guivga_scroll.h"

LIST_VGA::LIST_VGA(short new_width, short new_height, COLOR_TYPE colors) {
    bar = new (std::nothrow) VSCROLL_VGA(15, 64, 16, def_colors);
    if (bar == nullptr) {
        bug("Could not allocate memory for pointer!", "LIST_VGA() - *bar (%d)",
            static_cast<int>(sizeof(VSCROLL_VGA)));
    }
    init(new_width, new_height, colors);
}
