// GEN_GUI: the modal message, prompt and input boxes.
#pragma once

#include <cstdarg>
#include <cstddef>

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

// Steps every modal box shares: the message, prompt, input and question boxes
// size, place and run themselves through them.
namespace modal_box {

// Bytes of a formatted message, its terminator included.
constexpr std::size_t MESSAGE_SIZE = 256;

struct PLACE {
    short x;
    short y;
    short width;
    short height;
};

// Formats into message (MESSAGE_SIZE bytes); a null format gives the empty text.
void format_message(char* message, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));
// Sizes window to the message and the title (at least min_width, plus the
// width of margin; parts_height plus the height of extra), centres it for a
// negative ox or oy, keeps it on screen, and moves it there with a fresh
// saved background. box measures the texts.
PLACE place_window(BASE_GUI& box, WINDOW_TYPE& window, short ox, short oy, const char* title,
                   const char* message, short min_width, const char* margin, short parts_height,
                   const char* extra);
void place_label(BASE_GUI& box, LABEL_TYPE& label, const PLACE& place);
// Width of count buttons (count >= 1, none null), each step pixels right of the one before.
short row_width(BUTTON_TYPE* const* buttons, short count, short step);
// Puts that row centred in the window, on the buttons' line near its bottom.
void place_row(BASE_GUI& box, BUTTON_TYPE* const* buttons, short count, short step,
               const PLACE& place);
// One pass of a modal loop: the box is the only poller while it runs.
GUI_RETURN pass(WINDOW_TYPE& window);
// Whether r is a click on, or the event of, the part with this id.
bool answered_by(const GUI_RETURN& r, short id);
// The closing Enter or Esc must not reach the caller's focused control; a key
// typed after it stays waiting.
void drop_closing_key();
// Takes the closing key or click away from the caller's window.
void swallow_input();

} // namespace modal_box
