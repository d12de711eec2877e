// GEN_GUI: the modal question box with up to three buttons.
#pragma once

#include <memory>

#include "gui/gen_gui.h"
#include "gui/gen_gui_button.h"
#include "gui/gen_gui_label.h"
#include "gui/gen_gui_window.h"

constexpr short QUESTION_BUTTONS = 3;

// A question answered by one of up to three buttons, such as "Save",
// "Don't Save" and "Cancel". Owns its window, label and buttons (the _VGA
// class creates them; the window goes before them, as it links them); never
// pushed into a window itself.
class QUESTION_TYPE : public BASE_GUI {
public:
    std::unique_ptr<WINDOW_TYPE> window;
    std::unique_ptr<LABEL_TYPE> label;
    std::unique_ptr<BUTTON_TYPE> buttons[QUESTION_BUTTONS]; // left to right
    short button_ids[QUESTION_BUTTONS] = {-1, -1, -1};

    QUESTION_TYPE() = default;
    ~QUESTION_TYPE() override;
    // Shows the formatted text (taken literally once formatted, at most 255
    // characters) over buttons captioned first, second and third; a null
    // caption leaves its button out. The focus starts on the first button
    // shown. Returns 0, 1 or 2 for the button clicked or chosen by Enter; Esc
    // chooses the last button shown. -1, without showing anything, when no
    // caption is given. Negative x or y centres the box.
    virtual short open(short ox, short oy, const char* new_title, const char* first,
                       const char* second, const char* third, const char* format, ...)
        __attribute__((format(printf, 8, 9)));
};
