// GUIVGA: the drive, directory and file lists drawn on the VGA screen.
#include "gui/guivga_filelist.h"

#include <cstring>

// Each constructor lets its VGA base create the child controls with provisional values, runs init
// again with the caller's, and only then fills the list through update_drives or change_path.
DRIVELIST_VGA::DRIVELIST_VGA(short w, short h, const char* new_title, boolean text_enabled,
                             COLOR_TYPE colors)
    : DRAGLIST_VGA(12, 64, nullptr, 1, def_colors) {
    init(w, h, new_title, text_enabled, colors);
    update_drives();
}

PATHLIST_VGA::PATHLIST_VGA(short new_width, short new_height, char* new_path, COLOR_TYPE colors)
    : LIST_VGA(12, 8, def_colors) {
    init(new_width, new_height, colors);
    change_path(new_path);
}

FILELIST_VGA::FILELIST_VGA(short new_width, short new_height, const char* new_filter,
                           char* new_path, COLOR_TYPE colors)
    : LIST_VGA(12, 8, def_colors) {
    init(new_width, new_height, colors);
    if (new_filter != nullptr) {
        // strncpy adds no terminator when the filter has FILTER_SIZE - 1 or more characters, hence
        // the explicit one.
        std::strncpy(filter, new_filter, FILTER_SIZE - 1);
        filter[FILTER_SIZE - 1] = '\0';
    }
    change_path(new_path);
}
