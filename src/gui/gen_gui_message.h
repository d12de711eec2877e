// GEN_GUI: the modal message, prompt and input boxes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>

#include "gui/gen_gui.h"
#include "gui/gen_gui_button.h"
#include "gui/gen_gui_label.h"
#include "gui/gen_gui_text.h"
#include "gui/gen_gui_window.h"

// A text with an "Ok" button. Owns its window, label and button (the _VGA
// class creates them); never pushed into a window itself. Each box's window
// goes before its parts, as it links them.
class MESSAGE_TYPE : public BASE_GUI {
public:
    std::unique_ptr<WINDOW_TYPE> window;
    std::unique_ptr<LABEL_TYPE> label;
    std::unique_ptr<BUTTON_TYPE> ok_button;
    short ok_id = -1;

    MESSAGE_TYPE() = default;
    ~MESSAGE_TYPE() override;
    // Shows the formatted text (taken literally once formatted, at most 255
    // characters) and waits for "Ok", Esc or Enter; restores the screen.
    // Negative x or y centres the box.
    virtual void open(short ox, short oy, const char* new_title, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
};

// A question answered "Yes" (1) or "No" (0). Owns its parts.
class PROMPT_TYPE : public BASE_GUI {
public:
    std::unique_ptr<WINDOW_TYPE> window;
    std::unique_ptr<LABEL_TYPE> label;
    std::unique_ptr<BUTTON_TYPE> yes_button;
    std::unique_ptr<BUTTON_TYPE> no_button;
    short yes_id = -1;
    short no_id = -1;

    PROMPT_TYPE() = default;
    ~PROMPT_TYPE() override;
    // The third argument has no effect; "y" or "n" typed also answers.
    virtual short open(short ox, short oy, const short unused, const char* new_title,
                       const char* format, ...) __attribute__((format(printf, 6, 7)));
};

// One line of text with "Ok" (1) and "Cancel" (0). Owns its parts.
class INPUT_TYPE : public BASE_GUI {
public:
    std::unique_ptr<WINDOW_TYPE> window;
    std::unique_ptr<LABEL_TYPE> label;
    std::unique_ptr<BUTTON_TYPE> ok_button;
    std::unique_ptr<BUTTON_TYPE> cancel_button;
    std::unique_ptr<TEXT_FIELD> field;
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

// How a box sizes its window around the message and the title.
struct SIZING {
    short min_width;    // narrowest the contents may be
    const char* margin; // its width is added to the width
    short parts_height; // height of the parts below the message
    const char* extra;  // its height is added to the height
};

// One opening of a box, from hiding the caller's text cursor to giving it back.
class OPENING {
public:
    char message[MESSAGE_SIZE]; // the formatted text

    // Hides the caller's cursor and formats the message; a null format gives
    // the empty text.
    OPENING(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    OPENING(const OPENING&) = delete;
    OPENING& operator=(const OPENING&) = delete;

    // Gives label the message literally; sizes window, centres it for a
    // negative ox or oy, keeps it on screen and moves it there with a fresh
    // saved background; lays out the count buttons of row (none null) step
    // pixels apart, centred on the buttons' line, and the label. box measures
    // the texts. Returns the window's place.
    PLACE lay_out(BASE_GUI& box, WINDOW_TYPE& window, LABEL_TYPE& label, short ox, short oy,
                  const char* title, const SIZING& sizing, BUTTON_TYPE* const* row, short count,
                  short step);
    // Restores the screen under window and gives the caller's cursor back.
    void close(WINDOW_TYPE& window) const;

private:
    CALLER_CURSOR caller;
};

// Width of count buttons (count >= 1, none null), each step pixels right of the one before.
short row_width(BUTTON_TYPE* const* buttons, short count, short step);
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
