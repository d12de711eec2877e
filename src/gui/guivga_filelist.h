// GUIVGA: the drive, directory and file lists drawn on the VGA screen.
#pragma once

#include "gui/gen_gui_filelist.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_list.h"

class DRIVELIST_VGA : public DRAGLIST_VGA, public DRIVELIST_TYPE {
public:
    // w in characters, h the list's pixel height; new_title is copied.
    DRIVELIST_VGA(short w, short h, const char* new_title, boolean text_enabled, COLOR_TYPE colors);
};

class PATHLIST_VGA : public LIST_VGA, public PATHLIST_TYPE {
public:
    // Lists new_path (not owned; "" is the root of the current drive).
    PATHLIST_VGA(short new_width, short new_height, char* new_path, COLOR_TYPE colors);
};

class FILELIST_VGA : public LIST_VGA, public FILELIST_TYPE {
public:
    // Lists the files of new_path that match new_filter; neither is owned.
    FILELIST_VGA(short new_width, short new_height, const char* new_filter, char* new_path,
                 COLOR_TYPE colors);
};
