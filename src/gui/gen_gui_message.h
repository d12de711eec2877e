// GEN_GUI: the modal message, prompt and input boxes.
#pragma once

#include "gui/gen_gui.h"
#include "gui/gen_gui_button.h"
#include "gui/gen_gui_label.h"
#include "gui/gen_gui_text.h"
#include "gui/gen_gui_window.h"

// A text with an "Ok" button. Owns its window, label and button (the _VGA
// class creates them); never pushed into a window itself.
class MESSAGE_TYPE : public BASE_GUI {
public:
    WINDOW_TYPE* window = nullptr;    // owned
    LABEL_TYPE* label = nullptr;      // owned
    BUTTON_TYPE* ok_button = nullptr; // owned
    short ok_id = -1;

    MESSAGE_TYPE() = default;
    ~MESSAGE_TYPE() override;
    // Shows the formatted text (taken literally once formatted, at most 255
    // characters) and waits for "Ok", Esc or Enter; restores the screen.
    // Negative x or y centres the box.
    virtual void open(short ox, short oy, const char* new_title, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    void destroy();
};

// A question answered "Yes" (1) or "No" (0). Owns its parts.
class PROMPT_TYPE : public BASE_GUI {
public:
    WINDOW_TYPE* window = nullptr;     // owned
    LABEL_TYPE* label = nullptr;       // owned
    BUTTON_TYPE* yes_button = nullptr; // owned
    BUTTON_TYPE* no_button = nullptr;  // owned
    short yes_id = -1;
    short no_id = -1;

    PROMPT_TYPE() = default;
    ~PROMPT_TYPE() override;
    // The third argument has no effect; "y" or "n" typed also answers.
    virtual short open(short ox, short oy, const short unused, const char* new_title,
                       const char* format, ...) __attribute__((format(printf, 6, 7)));

    void destroy();
};

// One line of text with "Ok" (1) and "Cancel" (0). Owns its parts.
class INPUT_TYPE : public BASE_GUI {
public:
    WINDOW_TYPE* window = nullptr;        // owned
    LABEL_TYPE* label = nullptr;          // owned
    BUTTON_TYPE* ok_button = nullptr;     // owned
    BUTTON_TYPE* cancel_button = nullptr; // owned
    TEXT_FIELD* field = nullptr;          // owned
    short ok_id = -1;
    short cancel_id = -1;
    short field_id = -1;

    INPUT_TYPE() = default;
    ~INPUT_TYPE() override;
    // buffer (max_length + 1 bytes, not owned) is shown and, when accepted,
    // receives the edited text; a cancel leaves it unchanged.
    virtual short open(short ox, short oy, const unsigned max_length, char* buffer,
                       const char* new_title, const char* format, ...)
        __attribute__((format(printf, 7, 8)));

    void destroy();
};
