// GUIVGA: the question box on the VGA screen, and the toolkit's global one.
#include "gui/guivga_question.h"

#include <memory>
#include <new>

#include "foundation/genutil.h"
#include "gui/guivga_button.h"
#include "gui/guivga_label.h"
#include "gui/guivga_message.h"
#include "gui/guivga_window.h"

QUESTION_VGA::QUESTION_VGA(COLOR_TYPE colors) {
    // Fills every slot, because the loop that opens the buttons dereferences them all. Captions
    // start empty.
    for (std::unique_ptr<BUTTON_TYPE>& button : buttons) {
        button = box_part(new (std::nothrow) BUTTON_VGA(48, 18, "", nullptr, colors),
                          "QUESTION_VGA() - *buttons");
    }
    window = box_part(new (std::nothrow) WINDOW_VGA(1, 1, 40, 7, "", colors),
                      "QUESTION_VGA() - *window");
    label = box_part(new (std::nothrow) LABEL_VGA("", colors), "QUESTION_VGA() - *label");
    // Placed again by every open.
    for (short i = 0; i < QUESTION_BUTTONS; ++i) {
        // Buttons start 16 apart: i = 0 gives 12, i = 1 gives 28. The cast is needed because the
        // sum is an int. button_ids[i] stays paired with buttons[i].
        button_ids[i] = window->open(static_cast<short>(12 + 16 * i), 5, buttons[i].get());
    }
    window->open(10, 2, label.get());
}

namespace {
constinit module_object<QUESTION_VGA> questionbox_object;
} // namespace

constinit QUESTION_VGA& questionbox = questionbox_object.object();

// Must run after def_colors is set and before anything uses questionbox.
void start_guivga_questionbox() {
    questionbox_object.construct(def_colors);
}
