// GUIVGA: the message, prompt and input boxes on the VGA screen, and the
// toolkit's global boxes.
#include "gui/guivga_message.h"

#include <memory>
#include <new>

#include "foundation/genutil.h"
#include "gui/guivga_button.h"
#include "gui/guivga_label.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"

// The parts are made first, since open needs both a live window and a finished child. The button's
// id is kept in ok_id, while the id of the label is dropped.
MESSAGE_VGA::MESSAGE_VGA(COLOR_TYPE colors) {
    // Plain new would throw and bypass the null check in box_part; the nothrow form lets the
    // failure be reported with the name of the part.
    ok_button = box_part(new (std::nothrow) BUTTON_VGA(48, 18, "Ok", nullptr, colors),
                         "MESSAGE_VGA() - *ok_button");
    window = box_part(new (std::nothrow) WINDOW_VGA(1, 1, 140, 70, "", colors),
                      "MESSAGE_VGA() - *window");
    label = box_part(new (std::nothrow) LABEL_VGA("", colors), "MESSAGE_VGA() - *label");
    ok_id = window->open(20, 34, ok_button.get());
    window->open(10, 22, label.get());
}

// Same scheme as MESSAGE_VGA with two buttons. Neither has a click handler; their ids are kept
// separately in yes_id and no_id.
PROMPT_VGA::PROMPT_VGA(COLOR_TYPE colors) {
    yes_button = box_part(new (std::nothrow) BUTTON_VGA(48, 18, "Yes", nullptr, colors),
                          "PROMPT_VGA() - *yes_button");
    no_button = box_part(new (std::nothrow) BUTTON_VGA(48, 18, "No", nullptr, colors),
                         "PROMPT_VGA() - *no_button");
    window =
        box_part(new (std::nothrow) WINDOW_VGA(1, 1, 40, 7, "", colors), "PROMPT_VGA() - *window");
    label = box_part(new (std::nothrow) LABEL_VGA("", colors), "PROMPT_VGA() - *label");
    yes_id = window->open(12, 5, yes_button.get());
    no_id = window->open(28, 5, no_button.get());
    window->open(10, 2, label.get());
}

// Adds a text field to the two-button scheme and keeps its id too, so three of the four children
// can be addressed later.
INPUT_VGA::INPUT_VGA(COLOR_TYPE colors) {
    ok_button = box_part(new (std::nothrow) BUTTON_VGA(64, 18, "Ok", nullptr, colors),
                         "INPUT_VGA() - *ok_button");
    cancel_button = box_part(new (std::nothrow) BUTTON_VGA(64, 18, "Cancel", nullptr, colors),
                             "INPUT_VGA() - *cancel_button");
    window =
        box_part(new (std::nothrow) WINDOW_VGA(1, 1, 40, 9, "", colors), "INPUT_VGA() - *window");
    label = box_part(new (std::nothrow) LABEL_VGA("", colors), "INPUT_VGA() - *label");
    // The null title means the field has none; the box's label is a separate child.
    field =
        box_part(new (std::nothrow) TEXT_FIELD_VGA(15, nullptr, colors), "INPUT_VGA() - *field");
    ok_id = window->open(6, 6, ok_button.get());
    cancel_id = window->open(16, 6, cancel_button.get());
    field_id = window->open(28, 4, field.get());
    window->open(10, 2, label.get());
}

namespace {
// Four separate objects: msgbox and errorbox share a class but no parts, so setting up one leaves
// the other untouched.
constinit module_object<MESSAGE_VGA> msgbox_object;
constinit module_object<MESSAGE_VGA> errorbox_object;
constinit module_object<PROMPT_VGA> promptbox_object;
constinit module_object<INPUT_VGA> inputbox_object;
} // namespace

// Bound at compile time to storage that holds no box yet. Other modules may therefore refer to
// these names during their own start-up, but must not use the boxes before start_guivga_boxes.
constinit MESSAGE_VGA& msgbox = msgbox_object.object();
constinit MESSAGE_VGA& errorbox = errorbox_object.object();
constinit PROMPT_VGA& promptbox = promptbox_object.object();
constinit INPUT_VGA& inputbox = inputbox_object.object();

// The colour sets are read here rather than at static initialisation, so def_colors and err_colors
// must be filled in before this call.
void start_guivga_boxes() {
    msgbox_object.construct(def_colors);
    errorbox_object.construct(err_colors);
    promptbox_object.construct(def_colors);
    inputbox_object.construct(def_colors);
}
