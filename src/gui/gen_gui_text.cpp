// GEN_GUI: the single-line text field.
#include "gui/gen_gui_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "platform/clipboard.h"

namespace {

// change_text formats into a buffer of this size, so a formatted text ends after 1023 characters
// even where max_length would allow more.
constexpr std::size_t FORMAT_BUFFER = 1024;

// Ctrl letters as the keyboard gives them.
constexpr short CTRL_A = 1;
// Each value is the letter's place in the alphabet: C is the 3rd letter, V the 22nd and X the
// 24th.
constexpr short CTRL_C = 3;
constexpr short CTRL_V = 22;
constexpr short CTRL_X = 24;

// What a double click selects together: 0 spaces, 1 letters and digits (code
// page 437's letters from 128 up included), 2 any other sign.
int char_class(char c) {
    // A plain char may be signed, and a negative value passed to isalnum is undefined, so the byte
    // is made unsigned before it is compared or classified.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') {
        return 0;
    }
    if (byte >= 128 || std::isalnum(byte) != 0 || byte == '_') {
        return 1;
    }
    return 2;
}

// A new buffer of limit + 1 bytes holding source cut to limit - 1 characters.
char* field_buffer(unsigned short limit, const char* source) {
    // Only the characters are copied below and no terminator is written, so the code relies on
    // create_ptr handing out zeroed bytes. With limit 8 the block has 9 bytes and at most 7
    // characters are copied. A null source or a limit of 0 gives an empty text.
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

// Both pointers are nulled after the delete, so the destructor can run this again after an
// explicit call. The methods that read text test it for null for the same reason, and a later
// change_width or change_text gives the field a buffer again.
void TEXT_FIELD::destroy() {
    delete[] title;
    title = nullptr;
    delete[] text;
    text = nullptr;
}

// Sizes the field from the current font: with an "m" 8 pixels wide and a limit of 10, the width is
// 8 * 12 = 96. Text already in the field survives, cut to the new limit, because change_width
// copies it over.
void TEXT_FIELD::init(short new_max_length, const char* new_title, COLOR_TYPE colors) {
    change_width(static_cast<unsigned short>(new_max_length));
    width = static_cast<short>(text_width("m") * (new_max_length + 2));
    // Multiplying before dividing keeps the half: a text height of 9 gives 13, not 9.
    height = static_cast<short>(text_height("I") * 3 / 2);
    change_title(new_title);
    title_text_color = colors.text_color;
    field_text_color = colors.field_text_color;
    field_back_color = colors.field_back_color;
    shadow_color = colors.shadow_color;
    light_color = colors.light_color;
    sel_text_color = colors.hilite_color;
    sel_back_color = colors.bar_color;
}

// new_title must not be the field's own title, since that is freed before the copy is made.
void TEXT_FIELD::change_title(const char* new_title) {
    delete[] title;
    title = create_ptr(new_title);
}

// The text is formatted and copied before the old buffer is freed, so the old text may itself be
// one of the arguments. A null format empties the field. The edit position stays where it was
// unless the new text is shorter: position 5 with "abc" becomes 3. Any selection is dropped, and
// scroll_pos is put right by the next draw.
void TEXT_FIELD::change_text(const char* format, ...) {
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
    if (cursor_pos >= length) {
        cursor_pos = length;
    }
    collapse();
}

void TEXT_FIELD::change_width(unsigned short new_max_length) {
    max_length = new_max_length;
    // field_buffer reads the old text, so the old buffer may only be freed after this call. The
    // cut can leave cursor_pos past the end, hence the clamp that follows.
    char* replaced = field_buffer(max_length, text);
    delete[] text;
    text = replaced;
    const auto length = static_cast<unsigned short>(std::strlen(text));
    if (cursor_pos > length) {
        cursor_pos = length;
    }
    collapse();
    width = static_cast<short>(text_width("m") * (max_length + 2));
}

// With display_type 1 the frame is drawn up to two pixels outside the field's own rectangle, so
// neighbouring controls need that margin. Other display types draw only the title and the text.
short TEXT_FIELD::draw() {
    if (visible == 0) {
        return 0;
    }
    if (display_type == 1) {
        gui_hide_mouse();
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

// The text starts 2 pixels inside the left edge; the other 2 pixels leave space for the cursor bar
// behind the last character.
short TEXT_FIELD::text_room() const {
    return static_cast<short>(width - 4);
}

// Needs from <= to <= the text's length: the difference is unsigned and would wrap to a huge count
// otherwise.
short TEXT_FIELD::span_width(std::size_t from, std::size_t to) {
    const std::string part(text + from, to - from);
    return text_width(part.c_str());
}

// Starts from the old scroll position, or from just before the cursor if that is further left,
// then moves right until the cursor fits and back left while the tail still fits. With 8-pixel
// characters, width 44 and 10 characters, a cursor at 10 gives scroll_pos 5, as 5 * 8 fills the 40
// pixels of room. Moving the cursor to 3 then gives 2. A second call without changes returns
// false, which move_cursor depends on.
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
    // The text cursor is frozen before the mouse is hidden and released in the reverse order at
    // the end, so neither is painted into the picture while the field is redrawn.
    if (cursor != nullptr) {
        cursor->freeze();
    }
    gui_hide_mouse();
    // Must come before any painting: the text, the selection and the cursor are all placed
    // relative to scroll_pos.
    scroll_to_cursor();
    draw_bar(x, y, x + width - 1, y + height - 1, field_back_color, 0);
    if (text != nullptr) {
        // Only whole characters inside the field are drawn.
        print_text(x + 2, y + 2, static_cast<short>(width - 2), height, 0, 3, 0, field_text_color,
                   text + scroll_pos);
        // Goes over the text just printed, so it has to follow print_text.
        draw_selection();
    }
    if (has_focus != 0 && enabled != 0) {
        move_cursor();
    }
    if (cursor != nullptr) {
        cursor->unfreeze();
    }
    gui_show_mouse();
}

// This and draw_text call each other. The recursion ends because scroll_pos is already settled
// when draw_text calls back, so scroll_to_cursor returns false and the cursor is simply placed.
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

// Adds up character widths from the first one shown until the sum reaches the mouse. With 8-pixel
// characters, scroll_pos 3 and a click at x + 10, character 3 ends at 8 and character 4 at 16, so
// the position becomes 4. A click beyond the text puts it at the end.
short TEXT_FIELD::mouse_to_cursor(short mx, short) {
    if (text == nullptr) {
        return 0;
    }
    auto n = static_cast<unsigned short>(std::strlen(text));
    if (max_length < n) {
        n = static_cast<unsigned short>(max_length - 1);
    }
    unsigned short pos = n;
    int s = 0;
    for (unsigned short i = std::min(scroll_pos, n); i < n; ++i) {
        const char single[2] = {text[i], '\0'};
        s += text_width(single);
        if (x + s >= mx) {
            pos = i;
            break;
        }
    }
    // A click ends the selection.
    const bool had_selection = has_selection();
    cursor_pos = pos;
    collapse();
    // Only a dropped selection needs a full redraw, to wipe its highlight; otherwise moving the
    // cursor is enough.
    if (had_selection && visible != 0) {
        draw_text();
    } else {
        move_cursor();
    }
    return 1;
}

// cursor_pos is public, so sel_cursor remembers its value from when the selection was made. With
// sel_start 2 and both others 6, characters 2 to 5 are selected; if other code then sets
// cursor_pos to 4, the selection no longer counts. The length test rejects an anchor beyond the
// present text.
bool TEXT_FIELD::has_selection() const {
    return text != nullptr && sel_cursor == cursor_pos && sel_start != cursor_pos &&
           sel_start <= std::strlen(text);
}

// Call this after each change of text or cursor_pos that should leave nothing selected; a stale
// sel_cursor could match cursor_pos again later and revive an old selection.
void TEXT_FIELD::collapse() {
    sel_start = cursor_pos;
    sel_cursor = cursor_pos;
}

// The selection may run either way from its anchor, so the lower of the two ends comes first.
std::size_t TEXT_FIELD::sel_first() const {
    return std::min(sel_start, cursor_pos);
}

std::size_t TEXT_FIELD::sel_end() const {
    return std::max(sel_start, cursor_pos);
}

void TEXT_FIELD::select_all() {
    if (text == nullptr) {
        return;
    }
    sel_start = 0;
    cursor_pos = static_cast<unsigned short>(std::strlen(text));
    sel_cursor = cursor_pos;
}

void TEXT_FIELD::delete_selection() {
    if (!has_selection()) {
        return;
    }
    const std::size_t length = std::strlen(text);
    const std::size_t first = std::min(sel_first(), length);
    const std::size_t end = std::min(sel_end(), length);
    // The extra byte carries the terminator along. Deleting characters 1 to 3 of "abcdef" moves
    // the 3 bytes of "ef" and its terminator to index 1, leaving "aef".
    std::memmove(text + first, text + end, length - end + 1);
    cursor_pos = static_cast<unsigned short>(first);
    collapse();
}

void TEXT_FIELD::select_word() {
    if (text == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(text);
    if (length == 0) {
        return;
    }
    // With the cursor behind the last character, that last character decides what is selected.
    const std::size_t at = std::min<std::size_t>(cursor_pos, length - 1);
    const int kind = char_class(text[at]);
    std::size_t first = at;
    while (first > 0 && char_class(text[first - 1]) == kind) {
        --first;
    }
    // end is the index after the run, so in "save it" with the cursor at 1 the selection runs from
    // 0 to 4 and the cursor lands behind "save".
    std::size_t end = at + 1;
    while (end < length && char_class(text[end]) == kind) {
        ++end;
    }
    sel_start = static_cast<unsigned short>(first);
    cursor_pos = static_cast<unsigned short>(end);
    sel_cursor = cursor_pos;
}

// Repaints the visible part of the selection over the plain text. Characters scrolled off to the
// left are skipped, and the width limit matches the one draw_text gives to print_text. Without
// focus nothing is highlighted, even if a selection is still held.
void TEXT_FIELD::draw_selection() {
    if (text == nullptr || has_focus == 0 || enabled == 0 || !has_selection()) {
        return;
    }
    const std::size_t length = std::strlen(text);
    const std::size_t first = std::max<std::size_t>(sel_first(), scroll_pos);
    std::size_t end = std::min(sel_end(), length);
    // Only the characters the field shows whole.
    while (end > first && span_width(scroll_pos, end) > width - 2) {
        --end;
    }
    if (end <= first) {
        return;
    }
    const auto left = static_cast<short>(x + 2 + span_width(scroll_pos, first));
    const short room = span_width(first, end);
    draw_bar(left, y + 1, static_cast<short>(left + room - 1), static_cast<short>(y + height - 2),
             sel_back_color, 0);
    const std::string part(text + first, end - first);
    print_text(left, y + 2, room, height, 0, 3, 0, sel_text_color, part.c_str());
}

const char* TEXT_FIELD::note_name() const {
    return title != nullptr && title[0] != '\0' ? title : "The field";
}

// The caller must have checked that text is not null. A return of true means the key was taken,
// even if nothing changed, as with Ctrl+C and no selection; process_keys then looks no further.
bool TEXT_FIELD::clipboard_keys() {
    if (keyboard.key_code != 0) {
        return false;
    }
    switch (keyboard.key_char) {
        case CTRL_A:
            select_all();
            draw_text();
            return true;
        case CTRL_C:
        case CTRL_X: {
            if (!has_selection()) {
                return true;
            }
            const std::string part(text + sel_first(), sel_end() - sel_first());
            // The copy must succeed before Ctrl+X deletes anything, otherwise the cut text would
            // be lost.
            if (!platform::copy_to_clipboard(part)) {
                gui_show_note("The clipboard took nothing: the text stays as it was");
                return true;
            }
            if (keyboard.key_char == CTRL_X) {
                delete_selection();
                draw_text();
            }
            return true;
        }
        case CTRL_V: {
            std::size_t dropped = 0;
            std::string pasted = platform::clipboard_line(&dropped);
            // dropped is captured by value, so this has to be created after clipboard_line has
            // filled it in.
            const auto note_dropped = [dropped] {
                if (dropped == 1)
                    gui_show_note("1 pasted character is not in the game's code page 437 and was "
                                  "left out");
                else if (dropped != 0)
                    gui_show_note("%u pasted characters are not in the game's code page 437 and "
                                  "were left out",
                                  static_cast<unsigned>(dropped));
            };
            if (pasted.empty()) {
                // Nothing to paste leaves the text and its selection as they are.
                note_dropped();
                return true;
            }
            // Deleting first lets the paste use the space of the characters it replaces, and
            // length must be measured after it.
            delete_selection();
            const std::size_t length = std::strlen(text);
            // One place stays reserved: a limit of 10 with 6 characters leaves room for 3. The
            // comparison comes first because the unsigned subtraction would wrap on a full field.
            const std::size_t room = max_length > length + 1 ? max_length - length - 1 : 0;
            // Only one note is shown: a cut paste reports the cut and leaves out the count of
            // dropped characters.
            if (pasted.size() > room) {
                gui_show_note("%s holds at most %u characters: the paste was cut to %u",
                              note_name(), static_cast<unsigned>(max_length - 1),
                              static_cast<unsigned>(room));
                pasted.resize(room);
            } else {
                note_dropped();
            }
            const std::size_t at = std::min<std::size_t>(cursor_pos, length);
            // Opens a gap by shifting the tail with its terminator; memmove is needed as the two
            // ranges overlap. Pasting "cd" at 2 in "abef" moves 3 bytes from index 2 to 4.
            std::memmove(text + at + pasted.size(), text + at, length - at + 1);
            std::memcpy(text + at, pasted.data(), pasted.size());
            cursor_pos = static_cast<unsigned short>(at + pasted.size());
            collapse();
            draw_text();
            return true;
        }
        default:
            return false;
    }
}

short TEXT_FIELD::check() {
    if (enabled == 0 || visible == 0 || mouse == nullptr ||
        (mouse->event != 1 && mouse->result != MOUSE_DBLCLICK)) {
        return GUI_NONE;
    }
    const short ex = mouse->button_x;
    const short ey = mouse->button_y;
    // The area reaches 2 pixels further left than x, over the left side of the frame.
    if (ey < y || ey >= y + height || ex < x - 2 || ex >= x + width) {
        return GUI_NONE;
    }
    if (mouse->result == MOUSE_DBLCLICK) {
        // The second release of a double click selects the word clicked.
        if (has_focus != 0) {
            select_word();
            draw_text();
        }
        return GUI_NONE;
    }
    mouse_to_cursor(ex, ey);
    return has_focus == 0 ? GUI_FOCUS : GUI_NONE;
}

// The order matters: clipboard keys first, then typed characters, then editing and cursor keys,
// and Enter and Esc only when none of these applied. An edit or cursor move redraws at once and
// returns GUI_NONE, so callers get no event for it; only Enter yields GUI_EVENT.
short TEXT_FIELD::process_keys() {
    if (enabled == 0 || visible == 0) {
        return GUI_NONE;
    }
    // Keys the field took without a change of its own to tell come back as
    // GUI_FOCUS, which the window ignores: no caller takes them for unused.
    if (text != nullptr && clipboard_keys()) {
        return GUI_FOCUS;
    }
    // Letters beyond ASCII come as their code page 437 bytes and are kept as such.
    const short ch = keyboard.get_text_char();
    if (text != nullptr && ch != 0) {
        // A typed character replaces the selection.
        const bool replaced = has_selection();
        delete_selection();
        // With a limit of 10 the ninth character is still accepted and the tenth is refused with a
        // note.
        if (std::strlen(text) + 1 < max_length) {
            chradd(text, cursor_pos, static_cast<char>(ch));
            ++cursor_pos;
            collapse();
            draw_text();
            return GUI_NONE;
        }
        // The selection is already gone even though the character was refused, so the field must
        // be redrawn.
        if (replaced) {
            draw_text();
        }
        gui_show_note("%s holds at most %u characters", note_name(),
                      static_cast<unsigned>(max_length > 0 ? max_length - 1 : 0));
        return GUI_FOCUS;
    }
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const bool selected = has_selection();
    // The end that stays put while Shift is held. From position 3, Shift+Right twice keeps the
    // anchor at 3 and moves the cursor to 5, selecting characters 3 and 4.
    const unsigned short anchor = selected ? sel_start : cursor_pos;
    const bool shift = keyboard.get_shift_state() != 0;
    bool edited = true;
    bool moving = true; // Shift with a key that moves the edit position stretches the selection
    if (text != nullptr && keyboard.get_bs_state() != 0 && (selected || cursor_pos > 0)) {
        // Keeps Shift+Backspace from starting a selection out of the deletion.
        moving = false;
        if (selected) {
            delete_selection();
        } else {
            chrdel(text, cursor_pos - 1);
            --cursor_pos;
        }
    } else if (text != nullptr && keyboard.get_del_state() != 0) {
        moving = false;
        if (selected) {
            delete_selection();
        } else {
            chrdel(text, cursor_pos);
        }
    } else if (text != nullptr && keyboard.get_home_state() != 0 && (cursor_pos > 0 || selected)) {
        cursor_pos = 0;
    } else if (text != nullptr && keyboard.get_end_state() != 0) {
        cursor_pos = static_cast<unsigned short>(length);
    } else if (text != nullptr && keyboard.get_right_state() != 0 &&
               (cursor_pos < length || selected)) {
        // Without Shift, Right first steps to the end of the selection instead of moving one
        // character on; Left goes to its start in the same way.
        if (selected && !shift) {
            cursor_pos = static_cast<unsigned short>(sel_end());
        } else if (cursor_pos < length) {
            ++cursor_pos;
        }
    } else if (text != nullptr && keyboard.get_left_state() != 0 && (cursor_pos > 0 || selected)) {
        if (selected && !shift) {
            cursor_pos = static_cast<unsigned short>(sel_first());
        } else if (cursor_pos > 0) {
            --cursor_pos;
        }
    } else {
        edited = false;
    }
    // Each press comes once from the keyboard: its effect shows at once.
    if (edited) {
        // The anchor was taken before the cursor moved. If the move brings the cursor back to it,
        // both ends are equal and nothing is selected.
        if (shift && moving) {
            sel_start = anchor;
            sel_cursor = cursor_pos;
        } else {
            collapse();
        }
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

// A user handler replaces the default entirely, so it must call move_cursor itself if the cursor
// is to appear.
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

// A user handler also takes over dropping the selection and hiding the cursor.
short TEXT_FIELD::lost_focus() {
    if (user_lost_focus != nullptr) {
        return user_lost_focus(this);
    }
    // The selection goes with the focus.
    if (has_selection()) {
        collapse();
        draw_text();
    }
    // Hiding comes last, because the redraw above may show the cursor again while has_focus is
    // still set.
    if (cursor != nullptr) {
        cursor->hide();
    }
    return 1;
}
