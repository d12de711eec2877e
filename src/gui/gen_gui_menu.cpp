// GEN_GUI: one pull-down menu of a menu bar.
#include "gui/gen_gui_menu.h"

#include <cstring>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "gui/gen_gui_window.h"
#include "platform/backend.h"

// Keeps a menu's items, paints its title and drop-down panel, and turns polled mouse and key input
// into highlight moves and handler calls. Gaining the focus saves the screen under the panel and
// then paints it; losing the focus puts that screen back. Mouse and keyboard both end in choose,
// or in lost_focus followed by give_focus_back, so a menu closes the same way from either. The
// open flag, the highlighted index and the panel rectangle are shared by all these steps. init
// must run before items are added, because each item grows the panel by the row height set there.
MENU_ITEM::~MENU_ITEM() {
    destroy();
}

// init calls this too, so an item can be set up again without leaking its old text. The handler
// and colours stay as they are.
void MENU_ITEM::destroy() {
    delete[] text;
    text = nullptr;
}

void MENU_ITEM::init(const char* new_text, GUI_HANDLER h, COLOR_TYPE colors) {
    // The old text is freed before the copy is made, so new_text must not point into it.
    destroy();
    text = create_ptr(new_text);
    handler = h;
    text_color = colors.text_color;
    focus_text_color = colors.focus_text_color;
}

// The view points into text and ends only with it: it has no terminator at the tab and is valid
// until destroy or init. "Load\tCtrl+O" gives the 4 characters "Load".
std::string_view MENU_ITEM::label() const {
    if (text == nullptr) {
        return {};
    }
    const char* tab = std::strchr(text, '\t');
    return tab != nullptr ? std::string_view(text, static_cast<std::size_t>(tab - text))
                          : std::string_view(text);
}

// Points into text as well. A text that ends with its tab gives an empty string, not null.
const char* MENU_ITEM::shortcut() const {
    const char* tab = text != nullptr ? std::strchr(text, '\t') : nullptr;
    return tab != nullptr ? tab + 1 : nullptr;
}

namespace {
// Only the first character counts. An item with a null text is not a separator, so it can be
// highlighted.
bool is_separator(const MENU_ITEM& item) {
    return item.text != nullptr && item.text[0] == '-';
}
} // namespace

MENU_TYPE::MENU_TYPE() {
    width = 10;
    height = 1;
    type = GUI_TYPE_MENU;
}

MENU_TYPE::~MENU_TYPE() {
    destroy();
}

// Leaves the item texts allocated; each goes when its slot is initialised again or the menu object
// ends. The screen is not restored here, so an open panel has to be closed by lost_focus first.
void MENU_TYPE::destroy() {
    delete[] title;
    title = nullptr;
    delete_ptr(back);
    back = nullptr;
    back_size = 0;
    count = 0;
    open = 0;
}

void MENU_TYPE::init(const char* new_title, short w, short h, COLOR_TYPE colors) {
    change_title(new_title);
    // change_title has just measured the title, so these tests look at its size; w and h replace
    // the measured values when those are positive.
    if (width > 0) {
        width = w;
    }
    if (height > 0) {
        height = h;
    }
    title_color = colors.field_text_color;
    title_back_color = colors.light_color;
    bar_text_color = colors.bar_text_color;
    bar_color = colors.bar_color;
    back_color = colors.back_color;
    hilite_back_color = colors.bar_color;
    border_color = colors.border_color;
    light_color = colors.light_color;
    shadow_color = colors.shadow_color;
    panel_x = x;
    // Worked out again because h may have replaced the height that change_title used. x and y must
    // be set by now; a later move shifts the panel along with the title.
    panel_y = static_cast<short>(y + height);
    item_height = static_cast<short>(text_height("I") + 2);
}

void MENU_TYPE::change_title(const char* new_title) {
    delete[] title;
    title = create_ptr(new_title);
    width = text_width(title);
    height = text_height(title);
    // The panel opens at the title's lower left corner.
    panel_y = static_cast<short>(y + height);
}

// Fills the next free slot and enlarges the panel for it. Items added while the panel is open
// would change the rectangle that put_back relies on.
short MENU_TYPE::add_menu(const char* new_text, GUI_HANDLER h, COLOR_TYPE colors) {
    if (count >= MENU_MAX_ITEMS) {
        return 0;
    }
    items[count].init(new_text, h, colors);
    ++count;
    panel_height = static_cast<short>(panel_height + item_height);
    // Four blanks around the text; a shortcut also keeps two from the label.
    const MENU_ITEM& item = items[count - 1];
    // For "Load\tCtrl+O" the label has 4 characters and the shortcut 6; with 2 blanks between and
    // 4 around that is 16, or 128 pixels in a font 8 wide.
    short wanted = static_cast<short>(text_width(new_text) + text_width("    "));
    if (const char* keys = item.shortcut(); keys != nullptr) {
        // text_width needs a terminated string, and the label's view runs on into the tab.
        const std::string label(item.label());
        wanted = static_cast<short>(text_width(label.c_str()) + text_width("  ") +
                                    text_width(keys) + text_width("    "));
    }
    if (wanted > panel_width) {
        panel_width = wanted;
    }
    return 1;
}

// start itself is tested first, so callers pass the neighbour of the highlighted item. With 5
// items and a separator at 2, going down from 1 starts at 2 and gives 3; going down from 4 starts
// at 5, finds nothing and wraps to 0. An empty menu gives -1.
short MENU_TYPE::find_select(short start, short dir) {
    auto selectable = [this](short i) { return !is_separator(items[i]); };
    if (dir > 0) {
        for (short i = start < 0 ? 0 : start; i < count; ++i) {
            if (selectable(i)) {
                return i;
            }
        }
        for (short i = 0; i < start && i < count; ++i) {
            if (selectable(i)) {
                return i;
            }
        }
        return -1;
    }
    for (short i = start >= count ? static_cast<short>(count - 1) : start; i >= 0; --i) {
        if (selectable(i)) {
            return i;
        }
    }
    // The test against 0 matters when nothing is highlighted: going up then passes start -2, and i
    // > start alone would let index -1 be read.
    for (short i = static_cast<short>(count - 1); i > start && i >= 0; --i) {
        if (selectable(i)) {
            return i;
        }
    }
    return -1;
}

// With panel_y 20 and rows 10 high, row 2 begins at 20 + 3 + 20 = 43.
short MENU_TYPE::row_y(short i) const {
    return static_cast<short>(panel_y + 3 + i * item_height);
}

short MENU_TYPE::row_at(short py) const {
    // Undoes row_y: with the same numbers, py 47 gives 24 / 10 = 2. Division rounds toward zero,
    // so the 3 pixels above the first row also give 0. Separators are returned like other rows.
    const short i = static_cast<short>((py - panel_y - 3) / item_height);
    return i >= 0 && i < count ? i : static_cast<short>(-1);
}

// While the panel is closed only the index changes. While it is open just the old and the new row
// are repainted, and selected is updated last because the old row is still found through it.
short MENU_TYPE::move_select(short i) {
    if (i >= count || i == selected) {
        return 0;
    }
    if (i < -1) {
        i = -1;
    }
    if (open != 0) {
        const short ix = static_cast<short>(panel_x + 2);
        const short iw = static_cast<short>(panel_width - 4);
        gui_hide_mouse();
        if (selected >= 0) {
            draw_item(ix, row_y(selected), iw, item_height, 0, selected);
        }
        if (i >= 0) {
            draw_item(ix, row_y(i), iw, item_height, 1, i);
        }
        gui_show_mouse();
    }
    selected = i;
    return 1;
}

void MENU_TYPE::draw_item(short ix, short iy, short iw, short ih, boolean hilite, short i) {
    if (i < 0 || i >= MENU_MAX_ITEMS) {
        return;
    }
    const MENU_ITEM& item = items[i];
    // Returns before the row is filled, so a separator looks the same whether highlighted or not.
    // Its two lines meet: a row at 43 that is 10 high has them at 48 and 49.
    if (is_separator(item)) {
        const short ym = static_cast<short>(iy + ih / 2);
        draw_line(ix, ym, static_cast<short>(ix + iw - 1), ym, shadow_color);
        draw_line(ix, static_cast<short>(ym + 1), static_cast<short>(ix + iw - 1),
                  static_cast<short>(ym + 1), light_color);
        return;
    }
    // Fills the whole row, which also wipes out an earlier highlight and text.
    draw_bar(ix, iy, static_cast<short>(ix + iw - 1), static_cast<short>(iy + ih - 1),
             hilite != 0 ? hilite_back_color : back_color, 0);
    if (item.text != nullptr) {
        const short colour = hilite != 0 ? item.focus_text_color : item.text_color;
        const std::string_view label = item.label();
        // The precision stops the output at the tab, since the label is not terminated there.
        print(ix, iy, iw, ih, 0, 1, 0, colour, " %.*s ", static_cast<int>(label.size()),
              label.data());
        // The shortcut ends one blank before the row's right edge.
        if (const char* keys = item.shortcut(); keys != nullptr) {
            print(ix, iy, static_cast<short>(iw - text_width(" ")), ih, 2, 1, 0, colour, "%s",
                  keys);
        }
    }
}

// Paints the title in any state but the panel only while open is set. The screen under the panel
// must have been saved before that.
short MENU_TYPE::draw() {
    if (visible == 0) {
        return 0;
    }
    gui_hide_mouse();
    const bool focused = has_focus != 0;
    draw_bar(x, y, static_cast<short>(x + width - 1), static_cast<short>(y + height - 1),
             focused ? bar_color : title_back_color, 0);
    if (title != nullptr) {
        print_text(x, y, width, height, 1, 1, 0, focused ? bar_text_color : title_color, title);
    }
    if (open != 0) {
        const short px = panel_x;
        const short py = panel_y;
        const short px2 = static_cast<short>(panel_x + panel_width - 1);
        const short py2 = static_cast<short>(panel_y + panel_height - 1);
        draw_bar(px, py, px2, py2, back_color, 0);
        draw_box(px, py, px2, py2, border_color, 1);
        const short ix = static_cast<short>(px + 1);
        const short iy = static_cast<short>(py + 1);
        const short ix2 = static_cast<short>(px + panel_width - 2);
        const short iy2 = static_cast<short>(py + panel_height - 2);
        draw_line(ix, iy, ix, iy2, shadow_color);
        draw_line(ix, iy2, ix2, iy2, shadow_color);
        draw_line(ix, iy, ix2, iy, light_color);
        // Ends one pixel above the bottom line, so the lower right corner keeps the shadow colour.
        draw_line(ix2, iy, ix2, static_cast<short>(py + panel_height - 3), light_color);
        for (short i = 0; i < count; ++i) {
            draw_item(static_cast<short>(px + 2), row_y(i), static_cast<short>(panel_width - 4),
                      item_height, i == selected ? 1 : 0, i);
        }
    }
    gui_show_mouse();
    return 1;
}

// Must run before the panel is painted, or the panel would be saved as its own background. A
// buffer that is large enough is used again at the next opening.
void MENU_TYPE::get_back() {
    const short px2 = static_cast<short>(panel_x + panel_width - 1);
    const short py2 = static_cast<short>(panel_y + panel_height - 1);
    const unsigned long size = image_size(panel_x, panel_y, px2, py2);
    // Items added since the buffer was made need a larger one.
    if (back != nullptr && back_size < size + 1) {
        delete_ptr(back);
        back = nullptr;
        back_size = 0;
    }
    if (back == nullptr) {
        // An area of size 0, or of 65535 and more, is not saved; back stays null and put_back then
        // does nothing.
        if (size == 0 || size >= 0xFFFF) {
            return;
        }
        back_size = size + 1;
        back = static_cast<unsigned char*>(create_ptr(static_cast<unsigned>(back_size)));
    }
    gui_hide_mouse();
    get_image(panel_x, panel_y, px2, py2, back);
    gui_show_mouse();
}

// The panel must have the same place and size as in get_back, because the rectangle is computed
// afresh here.
void MENU_TYPE::put_back() {
    if (back == nullptr) {
        return;
    }
    gui_hide_mouse();
    put_image(panel_x, panel_y, static_cast<short>(panel_x + panel_width - 1),
              static_cast<short>(panel_y + panel_height - 1), back);
    gui_show_mouse();
}

short MENU_TYPE::move(short new_x, short new_y) {
    // The offsets use the old x and y, so the panel has to be shifted before those are
    // overwritten.
    panel_x = static_cast<short>(panel_x + new_x - x);
    panel_y = static_cast<short>(panel_y + new_y - y);
    x = new_x;
    y = new_y;
    return 1;
}

short MENU_TYPE::resize(short new_width, short new_height) {
    if (new_width != -1) {
        width = new_width;
    }
    if (new_height != -1) {
        height = new_height;
        panel_y = static_cast<short>(y + new_height);
    }
    return 1;
}

// The order counts: the earlier focus is noted first, open is set so that draw includes the panel,
// and the background is saved before draw covers it. A second call while open leaves return_focus
// alone.
short MENU_TYPE::got_focus() {
    has_focus = 1;
    if (open == 0) {
        return_focus = focus_before();
        open = 1;
        get_back();
        draw();
    }
    return 1;
}

// open is cleared before draw, which would otherwise paint the panel again over the restored
// screen. On a closed menu this does nothing, so a repeated call is harmless.
short MENU_TYPE::lost_focus() {
    if (open != 0) {
        has_focus = 0;
        open = 0;
        put_back();
        draw();
    }
    return 1;
}

// With no highlight or a null handler this just closes the menu. The handler must not delete the
// menu, whose members are still used afterwards.
void MENU_TYPE::choose() {
    lost_focus();
    if (selected >= 0 && selected < count && items[selected].handler != nullptr) {
        // The closed panel is on the screen before the command runs: a save
        // may take a while, and a box it opens is drawn over the form.
        platform::flush_screen();
        items[selected].handler(this);
    }
    give_focus_back();
}

// Suppose control 3 has the focus and menu 7 opens: 3 is noted. If menu 8 opens while focus_id is
// still 7, it takes over 3 from menu 7 rather than noting 7.
short MENU_TYPE::focus_before() const {
    const auto* window = dynamic_cast<const WINDOW_TYPE*>(parent);
    if (window == nullptr) {
        return -1;
    }
    if (window->focus_id == id) {
        return return_focus;
    }
    for (const BASE_GUI* control = window->head; control != nullptr; control = control->next) {
        if (control->id == window->focus_id) {
            // Passed on from another menu: back to where that one took it from.
            const auto* menu = dynamic_cast<const MENU_TYPE*>(control);
            return menu != nullptr ? menu->return_focus : control->id;
        }
    }
    return -1;
}

void MENU_TYPE::give_focus_back() {
    auto* window = dynamic_cast<WINDOW_TYPE*>(parent);
    // A handler that moved the focus itself keeps its choice.
    if (window == nullptr || window->focus_id != id) {
        return;
    }
    short back_to = -1;
    for (const BASE_GUI* control = window->head; control != nullptr; control = control->next) {
        // The handler may have removed, disabled or hidden the earlier control; the focus then
        // goes to -1.
        if (control->id == return_focus && control != this && control->enabled != 0 &&
            control->visible != 0) {
            back_to = return_focus;
        }
    }
    window->change_focus(back_to);
}

// The title is tested first, then the panel, and last a press elsewhere, which closes the menu
// without calling a handler.
short MENU_TYPE::check() {
    if (enabled == 0 || visible == 0 || mouse == nullptr) {
        return GUI_NONE;
    }
    const short mx = mouse->cur_x;
    const short my = mouse->cur_y;
    const bool on_title = mx >= x && mx < x + width && my >= y && my < y + height;
    if (on_title && (mouse->result == MOUSE_CLICK || mouse->event == 1)) {
        if (open != 0) {
            return GUI_NONE;
        }
        // Closed by Enter, the menu still holds its window's focus, so the
        // window's focus change would not open it again.
        const auto* window = dynamic_cast<const WINDOW_TYPE*>(parent);
        if (window != nullptr && window->focus_id == id) {
            got_focus();
        }
        return GUI_FOCUS;
    }
    if (open == 0) {
        return GUI_NONE;
    }
    const bool on_panel =
        mx >= panel_x && mx < panel_x + panel_width && my >= panel_y && my < panel_y + panel_height;
    if (on_panel) {
        if ((mouse->buttons & 1) != 0) {
            // While the button is held the highlight follows the pointer; below the last row it
            // becomes -1 and disappears.
            const short i = row_at(my);
            if (i == selected) {
                return GUI_MOUSE_MOVE;
            }
            move_select(i);
            return GUI_CHANGE;
        }
        if (mouse->event_button == 0 && (mouse->result == MOUSE_CLICK || mouse->event == 2)) {
            // A tap brings press and release in one poll, with no held button
            // seen between them: the row under the pointer is the choice.
            move_select(row_at(my));
            choose();
            return GUI_RELEASE_FOCUS;
        }
        return GUI_NONE;
    }
    if (mouse->event == 1) {
        lost_focus();
        give_focus_back();
        return GUI_RELEASE_FOCUS;
    }
    return GUI_NONE;
}

// Acts on the first matching key in the order tested. A move that ends on the same item, as with a
// single selectable one, reports GUI_NONE.
short MENU_TYPE::process_keys() {
    if (enabled == 0 || visible == 0 || open == 0) {
        return GUI_NONE;
    }
    auto moved = [](short changed) { return changed != 0 ? GUI_CHANGE : GUI_NONE; };
    if (keyboard.get_down_state() != 0) {
        return moved(move_select(find_select(static_cast<short>(selected + 1), 1)));
    }
    // With nothing highlighted the start is -2, which wraps to the last selectable item.
    if (keyboard.get_up_state() != 0) {
        return moved(move_select(find_select(static_cast<short>(selected - 1), -1)));
    }
    if (keyboard.get_home_state() != 0) {
        return moved(move_select(find_select(0, 1)));
    }
    if (keyboard.get_end_state() != 0) {
        return moved(move_select(find_select(static_cast<short>(count - 1), -1)));
    }
    if (keyboard.get_enter_state() != 0 && selected != -1) {
        choose();
        return GUI_EVENT;
    }
    // The highlight is kept, so the next opening shows it on the same item.
    if (keyboard.get_esc_state() != 0) {
        lost_focus();
        give_focus_back();
        return GUI_RELEASE_FOCUS;
    }
    return GUI_NONE;
}
