// GUIVGA: the file dialog on the VGA screen and the toolkit's global filebox.
#include "gui/guivga_filediag.h"

#include <memory>
#include <new>

#include "foundation/genutil.h"
#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_filelist.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"

namespace {

// The nothrow new turns a failed allocation into a null pointer, so bug can name the size of T
// instead of an exception leaving the constructor. The returned pointer is the part's only owner.
template <class T, class... A>
std::unique_ptr<T> made(A&&... args) {
    T* part = new (std::nothrow) T(std::forward<A>(args)...);
    if (part == nullptr) {
        bug("Could not allocate memory for pointer!", "CREATE_PTR(%u)",
            static_cast<unsigned>(sizeof(T)));
    }
    return std::unique_ptr<T>(part);
}

// A writable array, because the list constructors take a char* that a string literal cannot bind
// to. Static storage matters as well: the lists do not own their path.
char no_path[] = "";

// Lets field hold a whole path, longer than it is wide; it keeps its width.
void hold_long_text(TEXT_FIELD& field) {
    // Read before change_width, so the width can be put back whatever that call leaves in it.
    const short shown_width = field.width;
    field.change_width(platform::PATH_CAPACITY);
    field.width = shown_width;
}

} // namespace

// Works in a fixed order: make the parts, widen the two fields, open the children in the window,
// then bind the handlers. The members keep ownership; the window is handed raw pointers only.
FILE_VGA::FILE_VGA(COLOR_TYPE colors) {
    ok_button = made<BUTTON_VGA>(64, 20, "Ok", nullptr, colors);
    cancel_button = made<BUTTON_VGA>(64, 20, "Cancel", nullptr, colors);
    filename_field = made<TEXT_FIELD_VGA>(16, nullptr, colors);
    file_list = made<FILELIST_VGA>(115, 123, "*.*", no_path, colors);
    path_list = made<PATHLIST_VGA>(115, 123, no_path, colors);
    drive_list = made<DRIVELIST_VGA>(13, 64, nullptr, 0, colors);
    filter_list = made<DRAGLIST_VGA>(21, 64, nullptr, 0, colors);
    window = made<WINDOW_VGA>(1, 1, 376, 220, "Load", colors);
    path_field = made<TEXT_FIELD_VGA>(24, nullptr, colors);
    // Covers all nine parts before any of them is dereferenced below.
    if (ok_button == nullptr || cancel_button == nullptr || filename_field == nullptr ||
        file_list == nullptr || path_list == nullptr || drive_list == nullptr ||
        filter_list == nullptr || window == nullptr || path_field == nullptr) {
        bug("Could not allocate memory for pointer!", "FILE_VGA()");
    }

    // The name field keeps a whole host name and scrolls; the path label
    // holds all it can show.
    hold_long_text(*filename_field);
    hold_long_text(*path_field);

    filename_id = window->open(24, 24, filename_field.get());
    path_list_id = window->open(16, 58, path_list.get());
    file_list_id = window->open(160, 58, file_list.get());
    filter_id = window->open(16, 190, filter_list.get());
    drive_list_id = window->open(224, 190, drive_list.get());
    ok_id = window->open(295, 36, ok_button.get());
    cancel_id = window->open(295, 72, cancel_button.get());
    window->open(24, 38, path_field.get());

    // Makes the field look like a label: text in the title colour, on the background of the colors
    // passed in, with input switched off.
    path_field->field_text_color = path_field->title_text_color;
    path_field->field_back_color = colors.back_color;
    path_field->display_type = 2;
    path_field->enabled = 0;

    // Read back from the window, so the size is written once, in the call that made it.
    // set_functions comes last, when every child and id it could need exists.
    x = window->x;
    y = window->y;
    width = window->width;
    height = window->height;
    set_functions();
}

namespace {
// Constant-initialised storage; the dialog itself is built later, by construct.
constinit module_object<FILE_VGA> filebox_object;
} // namespace

constinit FILE_VGA& filebox = filebox_object.object();

void start_guivga_filebox() {
    filebox_object.construct(def_colors);
}
