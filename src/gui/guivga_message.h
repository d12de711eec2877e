// GUIVGA: the message, prompt and input boxes on the VGA screen, and the
// toolkit's global boxes.
#pragma once

#include <memory>

#include "display/vga_disp.h"
#include "foundation/generr.h"
#include "gui/gen_gui_message.h"

// A part a box's constructor made, to be owned by the box; the fatal report
// naming where when it could not be made.
template <class T>
std::unique_ptr<T> box_part(T* part, const char* where) {
    if (part == nullptr) {
        bug("Could not allocate memory for pointer!", "%s", where);
    }
    return std::unique_ptr<T>(part);
}

class MESSAGE_VGA : public MESSAGE_TYPE, public VGA_DISPLAY_TYPE {
public:
    explicit MESSAGE_VGA(COLOR_TYPE colors);
};

class PROMPT_VGA : public PROMPT_TYPE, public VGA_DISPLAY_TYPE {
public:
    explicit PROMPT_VGA(COLOR_TYPE colors);
};

class INPUT_VGA : public INPUT_TYPE, public VGA_DISPLAY_TYPE {
public:
    explicit INPUT_VGA(COLOR_TYPE colors);
};

// The global boxes, built by start_guivga_boxes(); using them before is an error.
extern MESSAGE_VGA& msgbox;   // def_colors
extern MESSAGE_VGA& errorbox; // err_colors
extern PROMPT_VGA& promptbox; // def_colors
extern INPUT_VGA& inputbox;   // def_colors

// Builds the four boxes (once) and arranges their destruction at exit.
void start_guivga_boxes();
