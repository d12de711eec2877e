// GEN_GUI: the modal message, prompt and input boxes.
#include "gui/gen_gui_message.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"

namespace modal_box {

OPENING::OPENING(const char* format, va_list args) {
    caller.take();
    // Set first, so a null format still leaves a terminated empty string to measure and show.
    message[0] = '\0';
    if (format != nullptr) {
        std::vsnprintf(message, sizeof message, format, args);
    }
}

// The order matters: texts are measured first, the size is clamped to the screen, the position is
// worked out from the clamped size, and the parts are placed last, from the window's own position.
// With get_maxx() at 640 and a width of 200, an ox of -1 becomes 220, while an ox of 500 would end
// at 700 and so becomes 0: a box that does not fit goes to the edge at 0 and is not shifted just
// far enough.
PLACE OPENING::lay_out(BASE_GUI& box, WINDOW_TYPE& window, LABEL_TYPE& label, short ox, short oy,
                       const char* title, const SIZING& sizing, BUTTON_TYPE* const* row,
                       short count, short step) {
    label.change_text("%s", message);
    short w = std::max({box.text_width(message), box.text_width(title), sizing.min_width});
    w = static_cast<short>(w + box.text_width(sizing.margin));
    if (w > box.get_maxx()) {
        w = box.get_maxx();
    }
    short h = static_cast<short>(box.text_height(message) + sizing.parts_height +
                                 box.text_height(sizing.extra));
    if (h > box.get_maxy()) {
        h = box.get_maxy();
    }
    if (ox < 0) {
        ox = static_cast<short>((box.get_maxx() - w) / 2);
    }
    if (oy < 0) {
        oy = static_cast<short>((box.get_maxy() - h) / 2);
    }
    if (ox < 0 || ox + w > box.get_maxx()) {
        ox = 0;
    }
    if (oy < 0 || oy + h > box.get_maxy()) {
        oy = 0;
    }
    // The saved screen belongs to the window's previous size and place, so it is dropped before
    // either changes.
    delete_ptr(window.back);
    window.back = nullptr;
    window.width = w;
    window.height = h;
    window.move(ox, oy);
    window.change_title(title);
    // Read back from the window after the move, so the buttons and the label follow where the
    // window really is.
    const PLACE place{window.x, window.y, window.width, window.height};

    // Two buttons 48 wide with a step of 96 make a row of 144; in a window 200 wide the first
    // starts 28 pixels in and the second 124. The height of row[0] sets the line for the whole
    // row.
    const short bx = static_cast<short>(place.x + (place.width - row_width(row, count, step)) / 2);
    const short by =
        static_cast<short>(place.y + place.height - row[0]->height - box.text_height("\n"));
    for (short i = 0; i < count; ++i) {
        row[i]->move(static_cast<short>(bx + i * step), by);
    }
    label.move(static_cast<short>(place.x + box.text_width("www")),
               static_cast<short>(place.y + box.text_height("\n\n\n")));
    return place;
}

// The screen comes back first, because the caller's cursor belongs on the restored picture.
void OPENING::close(WINDOW_TYPE& window) const {
    window.put_back();
    caller.give_back();
}

// Only the last button's width counts, as the steps cover the ones before it: three buttons 48
// wide with a step of 64 give 2 * 64 + 48 = 176. A count of 0 would read before the array.
short row_width(BUTTON_TYPE* const* buttons, short count, short step) {
    return static_cast<short>((count - 1) * step + buttons[count - 1]->width);
}

// Both devices are polled before the event loop, so the window and the caller's own key tests
// after it work on the same fresh input. The mouse may be absent.
GUI_RETURN pass(WINDOW_TYPE& window) {
    if (mouse != nullptr) {
        mouse->check();
    }
    keyboard.check();
    return window.event_loop();
}

// The ids start out as -1, so the id >= 0 test keeps a part without an id from matching a result
// that carries -1.
bool answered_by(const GUI_RETURN& r, short id) {
    return id >= 0 && r.id == id && (r.event == GUI_CLICK || r.event == GUI_EVENT);
}

void drop_closing_key() {
    keyboard.key_char = 0;
    keyboard.key_code = 0;
}

void swallow_input() {
    keyboard.check();
    if (mouse != nullptr) {
        mouse->check();
    }
}

} // namespace modal_box

// ---------------------------------------------------------------- message box

MESSAGE_TYPE::~MESSAGE_TYPE() {
    window.reset(); // first: it links the parts
}

void MESSAGE_TYPE::open(short ox, short oy, const char* new_title, const char* format, ...) {
    if (window == nullptr || label == nullptr || ok_button == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    // The constructor formats the text into its own array, so args can be ended right after it and
    // is not used again.
    modal_box::OPENING opening(format, args);
    va_end(args);
    BUTTON_TYPE* const row[] = {ok_button.get()};
    opening.lay_out(*this, *window, *label, ox, oy, new_title,
                    {ok_button->width, "wwwwwwww", ok_button->height, "\n\n\n\n\n\n\n"}, row, 1, 0);
    window->draw();
    window->change_focus(ok_id);
    for (;;) {
        const GUI_RETURN r = modal_box::pass(*window);
        // Esc and Enter are read from the keyboard state, so they close the box whichever part has
        // the focus.
        if (modal_box::answered_by(r, ok_id) || keyboard.get_esc_state() != 0 ||
            keyboard.get_enter_state() != 0) {
            break;
        }
    }
    opening.close(*window);
    modal_box::drop_closing_key();
}

// ----------------------------------------------------------------- prompt box

PROMPT_TYPE::~PROMPT_TYPE() {
    window.reset(); // first: it links the parts
}

// A missing part gives 0, which the caller cannot tell from "No". Unlike the message box, this
// loop has no Esc or Enter test of its own.
short PROMPT_TYPE::open(short ox, short oy, const short, const char* new_title, const char* format,
                        ...) {
    if (window == nullptr || label == nullptr || yes_button == nullptr || no_button == nullptr) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    modal_box::OPENING opening(format, args);
    va_end(args);
    BUTTON_TYPE* const row[] = {yes_button.get(), no_button.get()};
    // Twice the button's width leaves a gap of one button between "Yes" and "No".
    const short step = static_cast<short>(2 * yes_button->width);
    opening.lay_out(
        *this, *window, *label, ox, oy, new_title,
        {modal_box::row_width(row, 2, step), "wwwwwwwwww", yes_button->height, "\n\n\n\n\n\n\n"},
        row, 2, step);
    window->draw();
    window->change_focus(yes_id);
    short answer = 0;
    for (;;) {
        const GUI_RETURN r = modal_box::pass(*window);
        if (modal_box::answered_by(r, yes_id)) {
            answer = 1;
            break;
        }
        if (modal_box::answered_by(r, no_id)) {
            answer = 0;
            break;
        }
        // Lets "Y" and "N" answer too. The lower-case letter is written back to the keyboard,
        // after the window has already handled the key.
        keyboard.key_char = static_cast<short>(std::tolower(keyboard.key_char));
        if (keyboard.key_char == 'y') {
            answer = 1;
            break;
        }
        if (keyboard.key_char == 'n') {
            answer = 0;
            break;
        }
    }
    opening.close(*window);
    modal_box::drop_closing_key();
    return answer;
}

// ------------------------------------------------------------------ input box

INPUT_TYPE::~INPUT_TYPE() {
    window.reset(); // first: it links the parts
}

// Returns 0 both for a cancel and for a missing part; buffer is written only after an accepted
// answer.
short INPUT_TYPE::open(short ox, short oy, const unsigned max_length, char* buffer,
                       const char* new_title, const char* format, ...) {
    if (window == nullptr || label == nullptr || ok_button == nullptr || cancel_button == nullptr ||
        field == nullptr) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    modal_box::OPENING opening(format, args);
    va_end(args);
    // Set up anew at each opening, because max_length may differ between calls; this comes before
    // the layout, which needs the field's size.
    field->init(static_cast<short>(max_length), nullptr, def_colors);
    field->change_text("%s", buffer != nullptr ? buffer : "");
    BUTTON_TYPE* const row[] = {ok_button.get(), cancel_button.get()};
    const short step = static_cast<short>(2 * ok_button->width);
    const modal_box::PLACE place =
        opening.lay_out(*this, *window, *label, ox, oy, new_title,
                        {std::max(field->width, modal_box::row_width(row, 2, step)), "wwwwwwwwww",
                         static_cast<short>(ok_button->height + field->height), "\n\n\n\n\n\n\n\n"},
                        row, 2, step);
    // Has to follow lay_out, which settles both the window's place and the label's y.
    field->move(static_cast<short>(place.x + (place.width - field->width) / 2),
                static_cast<short>(label->y + text_height("\n")));
    window->draw();
    window->change_focus(field_id);
    short answer = 0;
    for (;;) {
        const GUI_RETURN r = modal_box::pass(*window);
        // An event from the field accepts the text just as "Ok" does. Letters are not tested as
        // answers here, since they belong to the text being typed.
        if (modal_box::answered_by(r, ok_id) || modal_box::answered_by(r, field_id)) {
            answer = 1;
            break;
        }
        if (modal_box::answered_by(r, cancel_id)) {
            answer = 0;
            break;
        }
    }
    // Hides the field's cursor before the screen under the box comes back.
    window->change_focus(-1);
    opening.close(*window);
    if (answer == 1 && buffer != nullptr && field->text != nullptr) {
        // strncpy adds no terminator when the text fills max_length, so the next line writes one:
        // with max_length 8, up to 8 characters are copied and buffer[8] ends them. A shorter text
        // is padded with zeros, so all max_length + 1 bytes are written.
        std::strncpy(buffer, field->text, max_length);
        buffer[max_length] = '\0';
    }
    modal_box::swallow_input();
    return answer;
}
