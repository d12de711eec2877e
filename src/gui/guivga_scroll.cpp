// GUIVGA: the scroll bar drawn on the VGA screen.
#include "gui/guivga_scroll.h"

#include <new>

#include "gui/guivga_button.h"

namespace {

// Builds a vertical scroll bar from three buttons, two arrows and a thumb, made by make_button
// before init sets the bar up.
constexpr short ARROW_HEIGHT = 14;

BUTTON_TYPE* make_button(short button_width, const char* caption, COLOR_TYPE colors) {
    auto* made =
        new (std::nothrow) BUTTON_VGA(button_width, ARROW_HEIGHT, caption, nullptr, colors);
    if (made == nullptr) {
        bug("Could not allocate memory for pointer!", "VSCROLL_VGA() - *button (%d)",
            static_cast<int>(sizeof(BUTTON_VGA)));
    }
    return made;
}

} // namespace

VSCROLL_VGA::VSCROLL_VGA(short new_width, short new_height, short new_max, COLOR_TYPE colors) {
    // Codes 24 and 25 are the up and down arrows of code page 437. Local arrays suffice because
    // the button copies its caption.
    const char down_caption[2] = {static_cast<char>(25), '\0'};
    const char up_caption[2] = {static_cast<char>(24), '\0'};
    down_arrow = make_button(new_width, down_caption, colors);
    up_arrow = make_button(new_width, up_caption, colors);
    button = make_button(new_width, nullptr, colors);
    init(new_width, new_height, new_max, colors);
    // Replaces the bevel of 3 that the BUTTON_VGA constructor set.
    down_arrow->bevel = 2;
    up_arrow->bevel = 2;
    button->bevel = 2;
    button->move(x, find_y(min));
}
