// GEN_GUI: the list box.
#include "gui/gen_gui_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "platform/cp437.h"
#include "platform/timertick.h"

// Shows the entries of a linked list as rows in a box with a scroll bar. check and process_keys
// turn mouse and keys into move_abs, which changes the selection, or scroll_rows, which changes
// only the view; both keep top_row and the bar in step and redraw. Entries are found by walking
// the list, which moves the list's one cursor, so loops that step with next must not look up other
// entries in between. Adding needs both a list and a bar, and init must set the row height before
// rows can be laid out. The list may be borrowed from another box, in which case it is not deleted
// here.
LIST_TYPE::LIST_TYPE() : list(new (std::nothrow) DBLLIST) {
    if (list == nullptr) {
        bug(error_handler.get_error(4), "LIST_TYPE() - DBLLIST *list (%ld)",
            static_cast<long>(err_code));
    }
    x = 1;
    y = 1;
    width = 8;
    height = 3;
    type = GUI_TYPE_LIST;
}

LIST_TYPE::~LIST_TYPE() {
    destroy();
    delete bar;
    bar = nullptr;
}

// The 1 is the outline: with y = 10 and rows 10 high, py = 25 gives (25 - 10 - 1) / 10 = row 1.
// The row counts from the top of the view, and row_height must not be 0.
short LIST_TYPE::row_at(short py) const {
    return static_cast<short>((py - y - 1) / row_height);
}

// A hidden bar takes no room, so the rows and the clickable area then reach the right edge.
short LIST_TYPE::bar_width() const {
    return bar != nullptr && bar->visible != 0 ? bar->width : 0;
}

short LIST_TYPE::entry_at(short px, short py) {
    if (row_height <= 0 || px < x || px > x + width - 1 - bar_width() || py <= y ||
        py >= y + height - 1) {
        return -1;
    }
    const short row = row_at(py);
    const auto index = static_cast<short>(row + top_row);
    // Space below the last full row and rows past the last entry belong to no entry and give -1.
    return row < visible_rows && index < count() ? index : short{-1};
}

// Leaves the list's cursor on the entry returned; draw_list continues from there and
// get_dual_value reads the entry's size there. An index past the end gives null.
char* LIST_TYPE::entry_text(short index) {
    if (list == nullptr || index < 0) {
        return nullptr;
    }
    char* text = static_cast<char*>(list->goto_head());
    for (short i = 0; i < index && text != nullptr; ++i) {
        text = static_cast<char*>(list->next());
    }
    return text;
}

void LIST_TYPE::after_add() {
    // top_row is -1 after destroy; the first entry added then starts the view and the selection at
    // row 0.
    if (top_row < 0) {
        top_row = 0;
        selected = 0;
        bar->value = 0;
    }
    // The bar counts in entry indexes, so its highest value is the last index and not the number
    // of entries.
    bar->max = static_cast<short>(count() - 1);
}

void LIST_TYPE::add_tail(const char* text) {
    if (text == nullptr || bar == nullptr || list == nullptr) {
        return;
    }
    // The terminator is stored too, as the entries are read back as C strings.
    list->add_tail(text, static_cast<unsigned>(std::strlen(text) + 1));
    after_add();
}

void LIST_TYPE::add_head(const char* text) {
    if (text == nullptr || bar == nullptr || list == nullptr) {
        return;
    }
    list->add_head(text, static_cast<unsigned>(std::strlen(text) + 1));
    after_add();
}

// Walks to the first entry whose text is not below the new one, then inserts
// there (or at the end).
void LIST_TYPE::add_sorted(const void* data, unsigned size) {
    const char* text = static_cast<const char*>(data);
    const char* entry = static_cast<const char*>(list->goto_head());
    // An equal entry also stops the walk, so a new text goes in front of those equal to it.
    // Entries with a value compare correctly as well, since strcmp ends at the text's terminator.
    while (entry != nullptr && std::strcmp(entry, text) < 0) {
        entry = static_cast<const char*>(list->next());
    }
    list->add_current(data, size);
    after_add();
}

void LIST_TYPE::add_sort(const char* text) {
    if (text == nullptr || bar == nullptr || list == nullptr) {
        return;
    }
    add_sorted(text, static_cast<unsigned>(std::strlen(text) + 1));
}

namespace {
// Text, its terminator and the value in 4 bytes, least significant first.
std::vector<unsigned char> dual_entry(const char* text, long value) {
    const std::size_t length = std::strlen(text);
    // Five extra bytes hold the terminator and the value; the zero fill already supplies the
    // terminator.
    std::vector<unsigned char> block(length + 5, 0);
    std::memcpy(block.data(), text, length);
    // The value is cut to 32 bits whatever the size of long. 258, for example, is stored as the
    // bytes 2, 1, 0, 0.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    for (std::size_t i = 0; i < 4; ++i) {
        block[length + 1 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    return block;
}
} // namespace

void LIST_TYPE::add_dual_tail(const char* text, const long value) {
    if (text == nullptr || bar == nullptr || list == nullptr) {
        return;
    }
    const auto block = dual_entry(text, value);
    list->add_tail(block.data(), static_cast<unsigned>(block.size()));
    after_add();
}

void LIST_TYPE::add_dual_sort(const char* text, const long value) {
    if (text == nullptr || bar == nullptr || list == nullptr) {
        return;
    }
    const auto block = dual_entry(text, value);
    add_sorted(block.data(), static_cast<unsigned>(block.size()));
}

void LIST_TYPE::add_long_tail(const char* data, const short size) {
    if (data == nullptr || bar == nullptr || list == nullptr || size < 0) {
        return;
    }
    // One byte more than size is copied, so data must have size + 1 readable bytes.
    list->add_tail(data, static_cast<unsigned>(size) + 1);
    after_add();
}

void LIST_TYPE::change_height(const short new_height) {
    // With a height of 42 and rows of 10 this gives (42 - 2) / 10 = 4 visible rows, and a bar step
    // of 3 that keeps one row in sight from page to page.
    height = new_height;
    // The rows lie inside the one-pixel outline.
    visible_rows = row_height != 0 ? static_cast<short>((new_height - 2) / row_height) : 2;
    if (bar != nullptr) {
        bar->height = new_height;
        bar->step = static_cast<short>(visible_rows - 1);
    }
}

// Leaves selected and top_row alone, so a caller that refills the box must set them itself. A
// borrowed list is emptied for its owner too.
void LIST_TYPE::clear_list() {
    if (list != nullptr) {
        list->delete_list();
    }
    if (bar != nullptr) {
        bar->min = 0;
        bar->max = 0;
        bar->value = 0;
    }
}

void LIST_TYPE::copy_list(DBLLIST* other) {
    if (other == nullptr) {
        err_code = 8;
        return;
    }
    // The box's own list is deleted first, so other must not be that same list. From here on the
    // list is only borrowed and must outlive its use here.
    destroy_list();
    list = other;
    shared_list = 1;
    if (bar != nullptr) {
        bar->max = static_cast<short>(count() - 1);
        bar->value = 0;
        bar->min = 0;
    }
}

void LIST_TYPE::copy_list(LIST_TYPE* other) {
    copy_list(other != nullptr ? other->list : nullptr);
}

// -1 means there is no list, 0 an empty one; callers that need entries test for values of 0 or
// less.
short LIST_TYPE::count() {
    return list != nullptr ? list->count() : -1;
}

short LIST_TYPE::delete_select() {
    return 0;
}

char* LIST_TYPE::get_head() {
    return list != nullptr ? static_cast<char*>(list->goto_head()) : nullptr;
}
char* LIST_TYPE::get_tail() {
    return list != nullptr ? static_cast<char*>(list->goto_tail()) : nullptr;
}
char* LIST_TYPE::get_current() {
    return list != nullptr ? static_cast<char*>(list->get_current()) : nullptr;
}
char* LIST_TYPE::next() {
    return list != nullptr ? static_cast<char*>(list->next()) : nullptr;
}
char* LIST_TYPE::prev() {
    return list != nullptr ? static_cast<char*>(list->prev()) : nullptr;
}

char* LIST_TYPE::get_name() {
    if (list == nullptr || selected < 0) {
        return nullptr;
    }
    return entry_text(selected);
}

// get_name leaves the cursor on the selected entry, so list->current describes the same entry as
// text.
long LIST_TYPE::get_dual_value() {
    const char* text = get_name();
    if (text == nullptr || list->current == nullptr) {
        return 0;
    }
    // Only an entry with four bytes after its text carries a value.
    const std::size_t value_at = std::strlen(text) + 1;
    if (list->current->size < value_at + 4) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text + value_at);
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) {
        // Reads from the highest byte down, the reverse of dual_entry; four bytes of 255 come back
        // as -1 through the signed cast.
        bits = (bits << 8) | bytes[i];
    }
    return static_cast<std::int32_t>(bits);
}

void LIST_TYPE::destroy_list() {
    if (shared_list != 0) {
        // A borrowed list belongs to someone else, so only the pointer is dropped.
        shared_list = 0;
        list = nullptr;
        return;
    }
    delete list;
    list = nullptr;
}

void LIST_TYPE::destroy() {
    destroy_list();
    selected = -1;
    top_row = -1;
}

void LIST_TYPE::init(const short new_width, const short new_height, const COLOR_TYPE colors) {
    width = new_width;
    item_color = colors.field_text_color;
    item_back_color = colors.field_back_color;
    sel_color = colors.hilite_color;
    sel_back_color = colors.bar_color;
    sel_color_unfocused = colors.focus_text_color;
    sel_back_color_unfocused = colors.shadow_color;
    box_color = colors.field_text_color;
    top_right_color = colors.frame_color;
    bottom_left_color = colors.hilite_color;
    if (bar != nullptr) {
        // The bar gets the old height here; change_height at the end gives it the new one.
        bar->init(14, height, bar->max, colors);
        bar->move(static_cast<short>(x + width - 14 - 1), static_cast<short>(y + 1));
    }
    // Must precede change_height, which divides by row_height to find the number of visible rows.
    row_height = static_cast<short>(text_height("I") + 2);
    change_height(new_height);
}

short LIST_TYPE::move(short new_x, short new_y) {
    if (BASE_GUI::move(new_x, new_y) == 0) {
        return 0;
    }
    if (bar != nullptr) {
        bar->move(static_cast<short>(x + width - bar->width), y);
    }
    return 1;
}

// Selects an entry, clamping the index to the list, and returns 1 only when the selection changed.
// A target inside the view repaints two rows; one outside scrolls and repaints all of them.
short LIST_TYPE::move_abs(const short wanted) {
    if (list == nullptr || bar == nullptr) {
        return 0;
    }
    short index = wanted;
    const short n = count();
    if (index < 0) {
        index = 0;
    }
    if (index >= n) {
        index = static_cast<short>(n - 1);
    }
    if (index == selected) {
        return 0;
    }
    const short d = static_cast<short>(index - top_row);
    if (d < 0) {
        top_row = index;
    } else if (d >= visible_rows) {
        // A target below the view lands in its middle: index 20 with 4 visible rows gives top_row
        // 18. One above the view becomes the top row instead.
        top_row = static_cast<short>(index - visible_rows / 2);
        if (top_row < 0) {
            top_row = 0;
        }
    } else {
        gui_hide_mouse();
        const short old = selected;
        // The old text must be fetched before selected changes, as get_name looks at selected.
        // Drawing comes after the change, so that draw_item paints the old row in normal colours.
        const char* old_text = get_name();
        selected = index;
        draw_item(old, old_text);
        draw_item(selected, get_name());
        gui_show_mouse();
        bar->change_absvalue(selected);
        return 1;
    }
    selected = index;
    // The value is set without drawing, since draw_list ends by updating the bar's button.
    bar->value = index;
    draw_list();
    return 1;
}

short LIST_TYPE::move_rel(const short d) {
    return move_abs(static_cast<short>(selected + d));
}

short LIST_TYPE::take_wheel() {
    if (mouse == nullptr || mouse->wheel == 0 || mouse->cur_x < x || mouse->cur_x >= x + width ||
        mouse->cur_y < y || mouse->cur_y >= y + height) {
        return 0;
    }
    // Clamped in int so that the cast to short below cannot change the sign or the distance.
    const int rows = std::clamp(mouse->wheel * WHEEL_ROWS, -32767, 32767);
    // The wheel movement is used up here, even when the list cannot scroll, so that it is not
    // applied a second time.
    mouse->wheel = 0;
    scroll_rows(static_cast<short>(rows));
    return 1;
}

// Moves the view and leaves the selection where it is, possibly out of sight. Returns 1 only when
// the view moved.
short LIST_TYPE::scroll_rows(const short rows) {
    const short n = count();
    if (list == nullptr || bar == nullptr || n <= 0 || rows == 0) {
        return 0;
    }
    // With 10 entries and 4 visible rows the last full page starts at 6; a list that fits has 0.
    const int last_top = std::max(0, n - visible_rows);
    int top = top_row + rows;
    // A view already past the last full page may only go back up.
    top = rows > 0 ? std::min(top, std::max<int>(last_top, top_row)) : std::max(top, 0);
    if (top == top_row) {
        return 0;
    }
    top_row = static_cast<short>(top);
    // The thumb stands for the view: at the top with the first page, at the
    // bottom with the last.
    const int at = std::min(top, last_top);
    // Maps the view onto the bar's range of entry indexes: for 10 entries, last_top 6 and top 3
    // this is 3 * 9 / 6 = 4.
    bar->value = static_cast<short>(last_top > 0 ? at * (n - 1) / last_top : 0);
    draw_list();
    return 1;
}

short LIST_TYPE::select_typed(const unsigned char ch) {
    const short n = count();
    if (list == nullptr || n <= 0) {
        return 0;
    }
    const long now = platform::clock();
    // A clock that has gone backwards, as a tick count does when it starts again, also begins a
    // new prefix.
    if (now - typed_time > TYPED_TICKS || now < typed_time) {
        typed.clear();
    }
    typed_time = now;
    typed += static_cast<char>(platform::cp437_lower(ch));
    // The same letter again steps on from the selected entry; a longer prefix
    // may still fit the selected entry itself.
    const bool repeated = typed.find_first_not_of(typed.front()) == std::string::npos;
    const std::string_view prefix =
        repeated ? std::string_view(typed).substr(0, 1) : std::string_view(typed);
    // After "a" or "aa" the search starts behind the selection and looks for "a"; after "ab" it
    // starts at the selection, which may match already.
    const short first = static_cast<short>(selected < 0 ? 0 : repeated ? selected + 1 : selected);
    std::vector<const char*> texts;
    texts.reserve(static_cast<std::size_t>(n));
    for (const char* text = get_head(); text != nullptr; text = next()) {
        texts.push_back(text);
    }
    auto starts_with_prefix = [&prefix](const char* text) {
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == 0 || platform::cp437_lower(c) != static_cast<unsigned char>(prefix[i])) {
                return false;
            }
        }
        return true;
    };
    const std::size_t total = texts.size();
    for (std::size_t k = 0; k < total; ++k) {
        // The modulo wraps the search round: with 5 entries and first = 4 the order is 4, 0, 1, 2,
        // 3. It also turns a start just past the last entry into 0.
        const std::size_t i = (static_cast<std::size_t>(first) + k) % total;
        if (starts_with_prefix(texts[i])) {
            return move_abs(static_cast<short>(i));
        }
    }
    return 0;
}

// Tries the wheel, then the bar, then the rows; the first that applies decides the result. Without
// focus neither the bar nor a click changes the selection, they only ask for focus.
short LIST_TYPE::check() {
    if (enabled == 0 || visible == 0 || bar == nullptr || mouse == nullptr) {
        return GUI_NONE;
    }
    // The wheel over the box is its own, whether it can scroll or not.
    if (take_wheel() != 0) {
        return GUI_MOUSE_MOVE;
    }
    if (bar->visible != 0 && bar->check() != GUI_NONE) {
        if (has_focus != 0) {
            return move_abs(bar->value) != 0 ? GUI_CHANGE : GUI_NONE;
        }
        // The bar has already taken the new value, so it is set back to match the unchanged
        // selection.
        bar->value = selected < 0 ? 0 : selected;
        return GUI_FOCUS;
    }
    const short bx = mouse->button_x;
    const short by = mouse->button_y;
    // The position of the press is tested, not that of the pointer, so a drag begun in the rows
    // goes on when the pointer leaves the box.
    if (bx < x || bx > x + width - 1 - bar_width() || by < y || by > y + height - 1) {
        return GUI_NONE;
    }
    const short result = mouse->result;
    if (result == MOUSE_NONE) {
        return mouse->move_x != 0 || mouse->move_y != 0 ? GUI_MOUSE_MOVE : GUI_NONE;
    }
    if (result == MOUSE_CLICK || mouse->event == 1) {
        if (has_focus == 0) {
            return GUI_FOCUS;
        }
        // Below the last shown row (the rest of the box), the last shown row.
        short row = row_at(by);
        if (row >= visible_rows) {
            row = static_cast<short>(visible_rows - 1);
        }
        return move_abs(static_cast<short>(row + top_row)) != 0 ? GUI_CHANGE : GUI_CLICK;
    }
    if (result == MOUSE_DBLCLICK) {
        return GUI_DBLCLICK;
    }
    if (result == MOUSE_MOVE) {
        // Only a drag takes the focus back; a pointer merely passing by, long
        // after the last press here, does not.
        if (mouse->buttons == 0) {
            return GUI_NONE;
        }
        // The pointer may be above or below the box here; the row then lies outside the view and
        // move_abs scrolls to it, stopping at the ends of the list.
        return move_abs(static_cast<short>(row_at(mouse->cur_y) + top_row)) != 0 ? GUI_CHANGE
                                                                                 : GUI_FOCUS;
    }
    return GUI_FOCUS;
}

// Movement keys come before typed letters. A key that cannot move the selection any further fails
// its test, and the later tests still run.
short LIST_TYPE::process_keys() {
    const short n = count();
    auto moved = [](short changed) { return changed != 0 ? GUI_CHANGE : GUI_NONE; };
    if (keyboard.get_up_state() != 0 && selected > 0) {
        return moved(move_rel(-1));
    }
    if (keyboard.get_down_state() != 0 && selected < n - 1) {
        return moved(move_rel(1));
    }
    if (keyboard.get_home_state() != 0 && selected > 0) {
        return moved(move_abs(0));
    }
    if (keyboard.get_end_state() != 0 && selected < n - 1) {
        return moved(move_abs(static_cast<short>(n - 1)));
    }
    if (keyboard.get_pgup_state() != 0 && selected > 0) {
        // A page is one row less than the view: with 5 visible rows the selection moves by 4.
        return moved(move_rel(static_cast<short>(1 - visible_rows)));
    }
    if (keyboard.get_pgdn_state() != 0 && selected < n - 1) {
        return moved(move_rel(static_cast<short>(visible_rows - 1)));
    }
    if (keyboard.get_enter_state() != 0 && selected >= 0) {
        // Enter reports the same result as a double click, so derived lists handle both in one
        // place.
        return GUI_DBLCLICK;
    }
    const short ch = keyboard.get_text_char();
    if (ch != 0) {
        return moved(select_typed(static_cast<unsigned char>(ch)));
    }
    return GUI_NONE;
}

short LIST_TYPE::draw() {
    if (visible == 0) {
        return 0;
    }
    const short x2 = static_cast<short>(x + width - 1);
    const short y2 = static_cast<short>(y + height - 1);
    gui_hide_mouse();
    draw_bar(x, y, x2, y2, item_back_color, 0);
    draw_box(x, y, x2, y2, box_color, 1);
    // The two-coloured edge lies one pixel outside the box, so the control paints beyond its own
    // x, y, width and height.
    const short ox = static_cast<short>(x - 1);
    const short oy = static_cast<short>(y - 1);
    const short ox2 = static_cast<short>(x + width);
    const short oy2 = static_cast<short>(y + height);
    draw_line(ox, oy, ox2, oy, top_right_color);
    draw_line(ox2, oy, ox2, oy2, top_right_color);
    draw_line(ox, oy, ox, oy2, bottom_left_color);
    draw_line(ox, oy2, ox2, oy2, bottom_left_color);
    gui_show_mouse();
    if (bar != nullptr) {
        bar->draw();
    }
    draw_list();
    return 1;
}

void LIST_TYPE::draw_list() {
    if (visible == 0) {
        return;
    }
    gui_hide_mouse();
    // Clears the whole row area first, as rows below the last entry are not drawn and would keep
    // their old contents.
    draw_bar(static_cast<short>(x + 1), static_cast<short>(y + 1),
             static_cast<short>(x + width - bar_width() - 1), static_cast<short>(y + height - 2),
             item_back_color, 0);
    // Walks to the first visible entry once and then steps with next, which relies on draw_item
    // not moving the list's cursor. A top_row of -1 gives null and draws no rows.
    const char* text = entry_text(top_row);
    for (short i = top_row; text != nullptr && i < top_row + visible_rows; ++i) {
        draw_item(i, text);
        text = static_cast<const char*>(list->next());
    }
    gui_show_mouse();
    if (bar != nullptr) {
        bar->update_button();
    }
}

void LIST_TYPE::draw_item(const short index, const char* text) {
    // Callers may pass a row that is out of view, such as a selection left behind by the wheel; it
    // is skipped.
    if (index < top_row || index >= top_row + visible_rows) {
        return;
    }
    // With y = 10, rows 10 high and top_row 5, index 7 is drawn at 10 + 2 * 10 + 1 = 31.
    const short ry = static_cast<short>(y + (index - top_row) * row_height + 1);
    const short tw = static_cast<short>(width - 1 - bar_width());
    short fore = item_color;
    short back_colour = item_back_color;
    if (index == selected) {
        fore = has_focus != 0 ? sel_color : sel_color_unfocused;
        back_colour = has_focus != 0 ? sel_back_color : sel_back_color_unfocused;
    }
    draw_bar(static_cast<short>(x + 1), ry, static_cast<short>(x + tw),
             static_cast<short>(ry + row_height - 1), back_colour, 0);
    if (text != nullptr) {
        print_text(static_cast<short>(x + 2), ry, tw, row_height, 0, 1, 0, fore, text);
    }
}

// Only the selected row has colours that depend on the focus, so only it is repainted. has_focus
// must already hold its new value, as draw_item picks the colours by it.
short LIST_TYPE::got_focus() {
    if (selected >= 0) {
        gui_hide_mouse();
        draw_item(selected, get_name());
        gui_show_mouse();
    }
    return 1;
}

short LIST_TYPE::lost_focus() {
    return got_focus();
}
