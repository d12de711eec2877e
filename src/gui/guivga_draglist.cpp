// GUIVGA: the drop-down list drawn on the VGA screen.
#include "gui/guivga_draglist.h"

#include <new>

#include "gui/guivga_button.h"
#include "gui/guivga_list.h"
#include "gui/guivga_text.h"

namespace {
// Builds a drop-down list from three VGA children, passing each through checked so a failed
// allocation is reported before init runs with the caller's values.
template <class T>
T* checked(T* child) {
    if (child == nullptr) {
        bug("Could not allocate memory for pointer!", "::DRAGLIST_VGA()");
    }
    return child;
}
} // namespace

DRAGLIST_VGA::DRAGLIST_VGA(short w, short h, const char* new_title, boolean text_enabled,
                           COLOR_TYPE colors) {
    text_field = checked(new (std::nothrow) TEXT_FIELD_VGA(40, nullptr, def_colors));
    // The cast makes checked deduce LIST_TYPE, a virtual base of LIST_VGA; a null result stays
    // null through it.
    list = checked(static_cast<LIST_TYPE*>(new (std::nothrow) LIST_VGA(12, 8, def_colors)));
    button = checked(new (std::nothrow) BUTTON_VGA(14, 14, nullptr, nullptr, def_colors));
    init(w, h, new_title, text_enabled, colors);
}
