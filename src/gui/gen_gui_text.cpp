// GEN_GUI: the single-line text field.
#include "gui/gen_gui_text.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"

namespace {

// Edits one line of text held in a heap buffer that is replaced whenever the text is set or its
// limit changes. Mouse and keys change cursor_pos, an index into the text; scroll_to_cursor
// derives scroll_pos from it, and draw_text paints from there. The blinking position is shown
// through a cursor object shared with other code, which is placed only while the field has focus
// and is enabled. Typing and editing redraw at once and report GUI_NONE; Enter reports GUI_EVENT
// and Esc gives the focus up.
constexpr std::size_t FORMAT_BUFFER = 1024;

// A new buffer of limit + 1 bytes holding source cut to limit - 1 characters.
char* field_buffer(unsigned short limit, const char* source) {
    // No terminator is written after the copy, so the strlen calls on the result depend on
    // create_ptr returning zeroed memory. A limit of 8 gives 9 bytes and keeps at most 7
    // characters.
    char* buffer = static_cast<char*>(create_ptr(static_cast<unsigned>(limit) + 1U));
    if (source != nullptr && limit > 0) {
        const std::size_t keep = std::min<std::size_t>(std::strlen(source), limit - 1U);
        std::memcpy(buffer, source, keep);
    }
    return buffer;
}

} // namespace

TEXT_FIELD::TEXT_FIELD() {
    width = 8;
    height = 1;
    type = GUI_TYPE_TEXT_FIELD;
    text = static_cast<char*>(create_ptr(8U));
}

TEXT_FIELD::~TEXT_FIELD() {
    destroy();
}

// Leaves text null, which the other methods check for. change_width, change_text and init make a
// new buffer, so the field can be used again afterwards.
void TEXT_FIELD::destroy() {
    delete[] title;
    title = nullptr;
    delete[] text;
    text = nullptr;
}

// Keeps the present text as far as the new limit allows and does not draw. With an "m" 8 pixels
// wide and a limit of 10 the width is 8 * 12 = 96; a text height of 8 gives a height of 12.
void TEXT_FIELD::init(short new_max_length, const char* new_title, COLOR_TYPE colors) {
    change_width(static_cast<unsigned short>(new_max_length));
    width = static_cast<short>(text_width("m") * (new_max_length + 2));
    height = static_cast<short>(text_height("I") * 3 / 2);
    change_title(new_title);
    title_text_color = colors.text_color;
    field_text_color = colors.field_text_color;
    field_back_color = colors.field_back_color;
    shadow_color = colors.shadow_color;
    light_color = colors.light_color;
}

// The old title is freed before the new one is read, so new_title must not point into the field's
// own title.
void TEXT_FIELD::change_title(const char* new_title) {
    delete[] title;
    title = create_ptr(new_title);
}

void TEXT_FIELD::change_text(const char* format, ...) {
    // Formatting goes to a separate buffer first, so the field's own text may be among the
    // arguments: it is freed only after it was read. The result is cut to 1023 characters here and
    // then to the field's limit. A null format empties the field.
    std::array<char, FORMAT_BUFFER> formatted{};
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(formatted.data(), formatted.size(), format, args);
        va_end(args);
    }
    char* replaced = field_buffer(max_length, formatted.data());
    delete[] text;
    text = replaced;
    const auto length = static_cast<unsigned short>(std::strlen(text));
    // The edit position must not stay beyond the end of a shorter text.
    if (cursor_pos >= length) {
        cursor_pos = length;
    }
}

void TEXT_FIELD::change_width(unsigned short new_max_length) {
    max_length = new_max_length;
    // Copies the old text before it is freed; a null text gives an empty buffer.
    char* replaced = field_buffer(max_length, text);
    delete[] text;
    text = replaced;
    const auto length = static_cast<unsigned short>(std::strlen(text));
    if (cursor_pos > length) {
        cursor_pos = length;
    }
    width = static_cast<short>(text_width("m") * (max_length + 2));
}

short TEXT_FIELD::draw() {
    if (visible == 0) {
        return 0;
    }
    if (display_type == 1) {
        gui_hide_mouse();
        // The frame lies one and two pixels outside the field, so draw_text can repaint the inside
        // without touching it.
        draw_box(x - 1, y - 1, x + width, y + height, 0, 1);
        draw_line(x - 2, y - 2, x - 2, y + height + 1, light_color);
        draw_line(x - 2, y + height + 1, x + width + 1, y + height + 1, light_color);
        draw_line(x - 2, y - 2, x + width + 1, y - 2, shadow_color);
        draw_line(x + width + 1, y - 2, x + width + 1, y + height, shadow_color);
        gui_show_mouse();
    }
    draw_title();
    draw_text();
    return 1;
}

void TEXT_FIELD::draw_title() {
    if (visible == 0 || title == nullptr) {
        return;
    }
    gui_hide_mouse();
    print_text(x - 3, y, 100, height, 5, 1, 0, title_text_color, title);
    gui_show_mouse();
}

short TEXT_FIELD::text_room() const {
    return static_cast<short>(width - 4);
}

short TEXT_FIELD::span_width(std::size_t from, std::size_t to) {
    const std::string part(text + from, to - from);
    return text_width(part.c_str());
}

// Works out the first visible character afresh from the old scroll_pos. With characters 8 pixels
// wide, a width of 40 and the cursor after the 6th and last one, the room is 36: starting at 0
// needs 48, at 1 needs 40, at 2 needs 32, so scroll_pos becomes 2. A second call with nothing
// changed returns false.
bool TEXT_FIELD::scroll_to_cursor() {
    const unsigned short before = scroll_pos;
    if (text == nullptr) {
        scroll_pos = 0;
        return before != 0;
    }
    const std::size_t length = std::strlen(text);
    const std::size_t pos = std::min<std::size_t>(cursor_pos, length);
    // The character before the edit position stays in view ...
    std::size_t first = pos == 0 ? 0 : std::min<std::size_t>({scroll_pos, length, pos - 1});
    // ... and so does the character after it, or the cursor bar at the end.
    auto shows_cursor = [&](std::size_t from) {
        return pos < length ? span_width(from, pos + 1) <= width - 2
                            : span_width(from, pos) <= text_room();
    };
    // Stops at pos at the latest, so a field narrower than one character still ends the loop.
    while (first < pos && !shows_cursor(first)) {
        ++first;
    }
    // No room is left empty at the right while the start is hidden.
    while (first > 0 && span_width(first - 1, length) <= text_room()) {
        --first;
    }
    scroll_pos = static_cast<unsigned short>(first);
    return scroll_pos != before;
}

void TEXT_FIELD::draw_text() {
    if (visible == 0) {
        return;
    }
    if (cursor != nullptr) {
        cursor->freeze();
    }
    gui_hide_mouse();
    // Must come before painting. It also settles the scroll position, so move_cursor below finds
    // nothing to scroll and does not call draw_text again; the two would otherwise keep calling
    // each other.
    scroll_to_cursor();
    draw_bar(x, y, x + width - 1, y + height - 1, field_back_color, 0);
    if (text != nullptr) {
        // Only whole characters inside the field are drawn.
        print_text(x + 2, y + 2, static_cast<short>(width - 2), height, 0, 3, 0, field_text_color,
                   text + scroll_pos);
    }
    if (has_focus != 0 && enabled != 0) {
        move_cursor();
    }
    if (cursor != nullptr) {
        cursor->unfreeze();
    }
    gui_show_mouse();
}

// Does nothing without focus, so cursor_pos can change in an unfocused field without showing the
// cursor there.
void TEXT_FIELD::move_cursor() {
    if (has_focus == 0 || enabled == 0 || text == nullptr || cursor == nullptr) {
        return;
    }
    if (scroll_to_cursor() && visible != 0) {
        draw_text(); // shows the text scrolled and places the cursor
        return;
    }
    const short w = span_width(scroll_pos, std::min<std::size_t>(cursor_pos, std::strlen(text)));
    cursor->goto_xy(static_cast<short>(x + w + 2), static_cast<short>(y + 1));
    cursor->show();
}

// Adds up character widths from scroll_pos until the sum reaches mx; the second coordinate is not
// used. With x 100, scroll_pos 2, 8-pixel characters and mx 110, character 2 ends at 108 and
// character 3 at 116, so cursor_pos becomes 3. A click right of the text goes to its end.
short TEXT_FIELD::mouse_to_cursor(short mx, short) {
    if (text == nullptr) {
        return 0;
    }
    auto n = static_cast<unsigned short>(std::strlen(text));
    if (max_length < n) {
        n = static_cast<unsigned short>(max_length - 1);
    }
    int s = 0;
    for (unsigned short i = std::min(scroll_pos, n); i < n; ++i) {
        const char single[2] = {text[i], '\0'};
        s += text_width(single);
        if (x + s >= mx) {
            cursor_pos = i;
            move_cursor();
            return 1;
        }
    }
    cursor_pos = n;
    move_cursor();
    return 1;
}

short TEXT_FIELD::check() {
    if (enabled == 0 || visible == 0 || mouse == nullptr || mouse->event != 1) {
        return GUI_NONE;
    }
    const short ex = mouse->button_x;
    const short ey = mouse->button_y;
    if (ey < y || ey >= y + height || ex < x - 2 || ex >= x + width) {
        return GUI_NONE;
    }
    // The position is set before focus is asked for, so got_focus can show the cursor where the
    // click was.
    mouse_to_cursor(ex, ey);
    return has_focus == 0 ? GUI_FOCUS : GUI_NONE;
}

short TEXT_FIELD::process_keys() {
    if (enabled == 0 || visible == 0) {
        return GUI_NONE;
    }
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    // Letters beyond ASCII come as their code page 437 bytes and are kept as such.
    const short ch = keyboard.get_text_char();
    // One place stays free for the terminator: with max_length 8 an eighth character is refused. A
    // refused character falls through to the key tests below.
    if (text != nullptr && ch != 0 && length + 1 < max_length) {
        chradd(text, cursor_pos, static_cast<char>(ch));
        ++cursor_pos;
        draw_text();
        return GUI_NONE;
    }
    bool edited = true;
    // The first matching key wins. Backspace and Left at the start, or Right at the end, count as
    // no edit and cause no redraw.
    if (text != nullptr && keyboard.get_bs_state() != 0 && cursor_pos > 0) {
        chrdel(text, cursor_pos - 1);
        --cursor_pos;
    } else if (text != nullptr && keyboard.get_del_state() != 0) {
        chrdel(text, cursor_pos);
    } else if (text != nullptr && keyboard.get_home_state() != 0 && cursor_pos > 0) {
        cursor_pos = 0;
    } else if (text != nullptr && keyboard.get_end_state() != 0) {
        cursor_pos = static_cast<unsigned short>(length);
    } else if (text != nullptr && keyboard.get_right_state() != 0 && cursor_pos < length) {
        ++cursor_pos;
    } else if (text != nullptr && keyboard.get_left_state() != 0 && cursor_pos > 0) {
        --cursor_pos;
    } else {
        edited = false;
    }
    // Each press comes once from the keyboard: its effect shows at once.
    if (edited) {
        draw_text();
        return GUI_NONE;
    }
    if (text != nullptr && keyboard.get_enter_state() != 0) {
        return GUI_EVENT;
    }
    if (keyboard.get_esc_state() != 0) {
        return GUI_RELEASE_FOCUS;
    }
    return GUI_NONE;
}

// A user_got_focus hook replaces the default entirely, so the cursor is placed only if the hook
// does so. In the default case has_focus must already be set, or move_cursor returns at once.
short TEXT_FIELD::got_focus() {
    if (enabled == 0) {
        return 0;
    }
    if (user_got_focus != nullptr) {
        return user_got_focus(this);
    }
    move_cursor();
    return 1;
}

// Here too a hook replaces the default, and hiding the cursor is then left to it.
short TEXT_FIELD::lost_focus() {
    if (user_lost_focus != nullptr) {
        return user_lost_focus(this);
    }
    if (cursor != nullptr) {
        cursor->hide();
    }
    return 1;
}
