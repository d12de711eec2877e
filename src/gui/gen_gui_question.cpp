// GEN_GUI: the modal question box with up to three buttons.
#include "gui/gen_gui_question.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>

#include "devices/keyboard.h"
#include "gui/gen_gui_message.h"

namespace {
// Narrowest button, as the prompt box's.
constexpr short MIN_BUTTON_WIDTH = 48;
} // namespace

QUESTION_TYPE::~QUESTION_TYPE() {
    window.reset(); // first: it links the parts
}

short QUESTION_TYPE::open(short ox, short oy, const char* new_title, const char* first,
                          const char* second, const char* third, const char* format, ...) {
    if (window == nullptr || label == nullptr ||
        std::any_of(std::begin(buttons), std::end(buttons),
                    [](const auto& b) { return b == nullptr; })) {
        return -1;
    }
    const char* const captions[QUESTION_BUTTONS] = {first, second, third};
    // The buttons shown, left to right, and the answer each gives.
    BUTTON_TYPE* row[QUESTION_BUTTONS] = {};
    short answers[QUESTION_BUTTONS] = {};
    short shown = 0;
    // Every button is as wide as the longest caption needs.
    short button_width = MIN_BUTTON_WIDTH;
    for (short i = 0; i < QUESTION_BUTTONS; ++i) {
        buttons[i]->visible = captions[i] != nullptr ? 1 : 0;
        if (captions[i] == nullptr) {
            continue;
        }
        buttons[i]->change_text("%s", captions[i]);
        button_width =
            std::max(button_width, static_cast<short>(text_width(captions[i]) + text_width("ww")));
        row[shown] = buttons[i].get();
        answers[shown] = i;
        ++shown;
    }
    if (shown == 0) {
        return -1;
    }
    for (short i = 0; i < shown; ++i) {
        row[i]->resize(button_width, -1);
    }
    va_list args;
    va_start(args, format);
    modal_box::OPENING opening(format, args);
    va_end(args);
    const short step = static_cast<short>(button_width + text_width("ww"));
    opening.lay_out(
        *this, *window, *label, ox, oy, new_title,
        {modal_box::row_width(row, shown, step), "wwwwwwwwww", row[0]->height, "\n\n\n\n\n\n\n"},
        row, shown, step);
    window->draw();
    window->change_focus(button_ids[answers[0]]);
    short answer = -1;
    while (answer < 0) {
        const GUI_RETURN r = modal_box::pass(*window);
        // Esc first: a click let go of as the window closes is no choice.
        if (keyboard.get_esc_state() != 0) {
            answer = answers[shown - 1];
            break;
        }
        for (short i = 0; i < shown; ++i) {
            if (modal_box::answered_by(r, button_ids[answers[i]])) {
                answer = answers[i];
            }
        }
    }
    opening.close(*window);
    modal_box::drop_closing_key();
    return answer;
}
