// GEN_GUI: the drop-down list.
#include "gui/gen_gui_draglist.h"

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"

// Joins a text field, a toggle button and a pop-up list into one control. check() and
// process_keys() pass input to whichever part should have it, and the dropped flag decides whether
// the list takes part. Opening saves the selection and the screen under the list before the list
// is drawn; closing puts the pixels back. From there cancel_list() restores the old selection,
// while choose_entry() copies the selected name into the field. The field's has_focus flag decides
// whether keys go to the field or to the open list.
DRAGLIST_TYPE::DRAGLIST_TYPE() {
    x = 0;
    y = 0;
    type = GUI_TYPE_DRAGLIST;
}

DRAGLIST_TYPE::~DRAGLIST_TYPE() {
    destroy();
}

// Deletes the three parts and the saved image, and nulls each pointer so that the destructor can
// run after an explicit call without freeing twice. The saved pixels are dropped, not put back on
// screen.
void DRAGLIST_TYPE::destroy() {
    delete_ptr(back_image);
    back_image = nullptr;
    delete text_field;
    text_field = nullptr;
    delete list;
    list = nullptr;
    delete button;
    button = nullptr;
    dropped = 0;
}

void DRAGLIST_TYPE::init(const short w, const short h, const char* new_title,
                         const boolean text_enabled, const COLOR_TYPE colors) {
    change_title(new_title);
    if (text_field != nullptr) {
        // The field is set up before the button and the layout, because both take their measures
        // from its size.
        text_field->init(w, new_title, colors);
        text_field->enabled = text_enabled;
    }
    const short button_width = button != nullptr ? button->width : 0;
    if (list != nullptr) {
        // Turns w into pixels: w + 2 widths of the letter "w" plus button_width. With w = 10, an
        // 8-pixel letter and a button_width of 14 that is 12 * 8 + 14 = 110.
        list->init(static_cast<short>((w + 2) * text_width("w") + button_width), h, colors);
    }
    if (button != nullptr) {
        const short field_height = text_field != nullptr ? text_field->height : 0;
        // Two pixels taller than the field, since move() places the button one pixel above it: a
        // field on rows 100 to 119 gets a button on rows 99 to 120. No click handler is given
        // because check() acts on the button's result itself.
        button->init(14, static_cast<short>(field_height + 2), "\x19", nullptr, def_colors);
        button->change_togtext("%c", 24);
        button->bevel = 2;
    }
    // Moving to the present position lays out the parts from the sizes just set, so this comes
    // last. A user_move hook that refuses also stops this layout.
    move(x, y);
}

void DRAGLIST_TYPE::change_width(const short w) {
    if (text_field == nullptr) {
        return;
    }
    text_field->change_width(static_cast<unsigned short>(w));
    if (list != nullptr) {
        // Uses the field's width after its change. Positions are not touched here; the button
        // takes its place at the field's right edge in the next move().
        list->width =
            static_cast<short>(text_field->width + (button != nullptr ? button->width : 0));
    }
}

void DRAGLIST_TYPE::change_height(const short h) {
    if (list != nullptr) {
        list->change_height(h);
    }
}

void DRAGLIST_TYPE::change_title(const char* new_title) {
    if (text_field != nullptr) {
        text_field->change_title(new_title);
    }
}

void DRAGLIST_TYPE::change_text(const char* new_text) {
    if (text_field != nullptr) {
        // The text goes through "%s" so that a percent sign in an entry is shown and not read as a
        // format. Null empties the field.
        text_field->change_text("%s", new_text != nullptr ? new_text : "");
    }
}

void DRAGLIST_TYPE::enable_text(const boolean on) {
    if (text_field != nullptr) {
        text_field->enabled = on;
    }
}

void DRAGLIST_TYPE::add_tail(const char* text) {
    if (list != nullptr) {
        list->add_tail(text);
    }
}
void DRAGLIST_TYPE::add_head(const char* text) {
    if (list != nullptr) {
        list->add_head(text);
    }
}
void DRAGLIST_TYPE::add_sort(const char* text) {
    if (list != nullptr) {
        list->add_sort(text);
    }
}
void DRAGLIST_TYPE::add_dual_tail(const char* text, const long value) {
    if (list != nullptr) {
        list->add_dual_tail(text, value);
    }
}
void DRAGLIST_TYPE::add_long_tail(const char* data, const short size) {
    if (list != nullptr) {
        list->add_long_tail(data, size);
    }
}
void DRAGLIST_TYPE::add_dual_sort(const char* text, const long value) {
    if (list != nullptr) {
        list->add_dual_sort(text, value);
    }
}
void DRAGLIST_TYPE::clear_list() {
    if (list != nullptr) {
        list->clear_list();
    }
}
void DRAGLIST_TYPE::copy_list(DBLLIST* other) {
    if (list != nullptr && other != nullptr) {
        list->copy_list(other);
    }
}
void DRAGLIST_TYPE::copy_list(LIST_TYPE* other) {
    if (other != nullptr) {
        copy_list(other->list);
    }
}
// The overloads unwrap their argument step by step down to the DBLLIST, and a null on the way
// leaves this list as it was.
void DRAGLIST_TYPE::copy_list(DRAGLIST_TYPE* other) {
    if (other != nullptr && other->list != nullptr) {
        copy_list(other->list->list);
    }
}
short DRAGLIST_TYPE::count() {
    // -1 means there is no list, which a caller can tell apart from an empty one.
    return list != nullptr ? list->count() : -1;
}
char* DRAGLIST_TYPE::get_head() {
    return list != nullptr ? list->get_head() : nullptr;
}
char* DRAGLIST_TYPE::get_tail() {
    return list != nullptr ? list->get_tail() : nullptr;
}
char* DRAGLIST_TYPE::next() {
    return list != nullptr ? list->next() : nullptr;
}
char* DRAGLIST_TYPE::prev() {
    return list != nullptr ? list->prev() : nullptr;
}
char* DRAGLIST_TYPE::get_name() {
    return list != nullptr ? list->get_name() : nullptr;
}
long DRAGLIST_TYPE::get_value() {
    return list != nullptr ? list->get_dual_value() : 0;
}
char* DRAGLIST_TYPE::get_text() {
    // Hands out the field's own buffer, not a copy, so the pointer must not be kept past
    // destroy().
    return text_field != nullptr ? text_field->text : nullptr;
}

void DRAGLIST_TYPE::change_selected(const short index) {
    if (list == nullptr) {
        return;
    }
    // Sets the selection directly and keeps the scroll bar in step. The index is not checked, the
    // field keeps its text and nothing is redrawn.
    list->selected = index;
    if (list->bar != nullptr) {
        list->bar->value = index;
    }
}

void DRAGLIST_TYPE::change_start(const short index) {
    if (list != nullptr) {
        list->top_row = index;
    }
}

short DRAGLIST_TYPE::move_abs(const short index) {
    return list != nullptr ? list->move_abs(index) : 0;
}

short DRAGLIST_TYPE::move_rel(const short d) {
    // Turns the step into an absolute index: with entry 3 selected, d = -2 asks move_abs() for
    // entry 1.
    return list != nullptr ? list->move_abs(static_cast<short>(list->selected + d)) : 0;
}

// Saves the screen under the list, so it must run before the list is drawn. The area includes a
// margin: a list at 50, 40 of 100 by 60 is saved from 49, 39 to 151, 100. replace_back() must use
// the same corners.
void DRAGLIST_TYPE::capture_back() {
    if (list == nullptr) {
        return;
    }
    const short x1 = static_cast<short>(list->x - 1);
    const short y1 = static_cast<short>(list->y - 1);
    const short x2 = static_cast<short>(list->x + list->width + 1);
    const short y2 = static_cast<short>(list->y + list->height);
    const unsigned long size = image_size(x1, y1, x2, y2);
    delete_ptr(back_image);
    back_image = nullptr;
    // The buffer takes a 16-bit size: an image of 64 KB or more is not saved.
    if (size == 0 || size >= 0xFFFF) {
        return;
    }
    // The pointer is hidden first, or it would be saved as part of the background and painted back
    // later.
    gui_hide_mouse();
    // The limit above keeps size + 1 within 16 bits: at most 65534 + 1 = 65535.
    back_image = static_cast<unsigned char*>(create_ptr(static_cast<unsigned>(size + 1)));
    get_image(x1, y1, x2, y2, back_image);
    gui_show_mouse();
}

// Paints the saved pixels at the list's present position, so the list must not have moved or
// changed size since the capture. Without an image it does nothing. The image is kept until the
// next capture or destroy().
void DRAGLIST_TYPE::replace_back() {
    if (back_image == nullptr || visible == 0 || list == nullptr) {
        return;
    }
    gui_hide_mouse();
    put_image(static_cast<short>(list->x - 1), static_cast<short>(list->y - 1),
              static_cast<short>(list->x + list->width + 1),
              static_cast<short>(list->y + list->height), back_image);
    gui_show_mouse();
}

short DRAGLIST_TYPE::draw() {
    if (visible == 0) {
        return 0;
    }
    if (text_field != nullptr) {
        text_field->draw();
    }
    if (button != nullptr) {
        button->draw();
    }
    if (dropped != 0 && list != nullptr) {
        list->draw();
    }
    if (button != nullptr && text_field != nullptr) {
        const short bx = button->x;
        const short by = button->y;
        const short bw = button->width;
        const short bh = button->height;
        gui_hide_mouse();
        // Frames the button on top, right and bottom, one pixel outside it; the left side is where
        // the field adjoins. The colours come from the field, so that both share one frame.
        draw_line(static_cast<short>(bx - 1), static_cast<short>(by - 1),
                  static_cast<short>(bx + bw), static_cast<short>(by - 1),
                  text_field->shadow_color);
        draw_line(static_cast<short>(bx + bw), static_cast<short>(by - 1),
                  static_cast<short>(bx + bw), static_cast<short>(by + bh),
                  text_field->shadow_color);
        draw_line(static_cast<short>(bx - 1), static_cast<short>(by + bh),
                  static_cast<short>(bx + bw), static_cast<short>(by + bh),
                  text_field->light_color);
        gui_show_mouse();
    }
    return 1;
}

short DRAGLIST_TYPE::move(short new_x, short new_y) {
    // The base applies the hook and the negative-keeps-old rule, so the parts below are placed
    // from x and y and not from the arguments.
    if (BASE_GUI::move(new_x, new_y) == 0) {
        return 0;
    }
    // The old background must go back while the list still has its old position, since
    // replace_back() reads the position from the list.
    if (dropped != 0) {
        replace_back();
    }
    const short field_width = text_field != nullptr ? text_field->width : 0;
    const short field_height = text_field != nullptr ? text_field->height : 0;
    if (text_field != nullptr) {
        text_field->move(x, y);
    }
    if (list != nullptr) {
        // With the control at 100, 50 and a field of 120 by 20, the list lands at 102, 74 and the
        // button at 220, 49.
        list->move(static_cast<short>(x + 2), static_cast<short>(y + field_height + 4));
    }
    if (button != nullptr) {
        button->move(static_cast<short>(x + field_width), static_cast<short>(y - 1));
    }
    if (dropped != 0) {
        // Saves what lies under the new position. The list is not painted here, so an open one
        // shows again at the next draw().
        capture_back();
    }
    return 1;
}

void DRAGLIST_TYPE::focus_field() {
    // A disabled field is passed over, so callers can ask for focus without testing it.
    if (text_field != nullptr && text_field->enabled != 0) {
        text_field->has_focus = 1;
        text_field->got_focus();
    }
}

void DRAGLIST_TYPE::unfocus_field() {
    // Acts only on a field that has the focus, so its lost_focus() is not run a second time.
    if (text_field != nullptr && text_field->has_focus != 0) {
        text_field->has_focus = 0;
        text_field->lost_focus();
    }
}

void DRAGLIST_TYPE::open_list() {
    dropped = 1;
    row_pressed = 0;
    if (list != nullptr) {
        // Remembered for cancel_list(), because browsing the open list changes both values.
        open_selected = list->selected;
        open_top = list->top_row;
    }
    if (button != nullptr) {
        button->toggled = 1;
        button->draw();
    }
    // Must come before the list is drawn, or the list itself would be saved as its background.
    capture_back();
    if (list != nullptr) {
        // Focused before its first frame, so the selection shows in the focused colours.
        list->has_focus = 1;
        list->draw();
        list->got_focus();
    }
}

void DRAGLIST_TYPE::close_list() {
    replace_back();
    dropped = 0;
    // Closed by the release that ends a drag of its thumb, the bar never sees
    // that release: the drag ends here, or the thumb would follow the pointer
    // once the list opens again.
    if (list != nullptr && list->bar != nullptr && list->bar->button != nullptr) {
        list->bar->button->pressed = 0;
        list->bar->button->hover = 0;
    }
    if (button != nullptr) {
        button->toggled = 0;
        button->draw();
    }
}

// Closes without choosing: selection and scroll position return to what they were at opening, and
// the field's text is left alone.
void DRAGLIST_TYPE::cancel_list() {
    close_list();
    row_pressed = 0;
    if (list != nullptr) {
        list->selected = open_selected;
        list->top_row = open_top;
        if (list->bar != nullptr) {
            // With nothing selected at opening the index is negative; the bar then goes to 0 while
            // the list keeps the negative value.
            list->bar->value = open_selected < 0 ? short{0} : open_selected;
        }
    }
}

// Takes whatever entry is selected now, so a caller that wants another row must move the selection
// first. The name goes into the field, which then gets the focus if it is enabled; without a name
// the field is emptied.
short DRAGLIST_TYPE::choose_entry() {
    close_list();
    row_pressed = 0;
    change_text(list != nullptr ? list->get_name() : nullptr);
    focus_field();
    if (text_field != nullptr) {
        text_field->draw();
    }
    return GUI_EVENT;
}

short DRAGLIST_TYPE::check() {
    if (enabled == 0 || visible == 0 || mouse == nullptr) {
        return GUI_NONE;
    }
    // The open list takes the wheel wherever the pointer is, as it takes every
    // key: over the list it scrolls, elsewhere nothing moves under it.
    if (dropped != 0 && list != nullptr && mouse->wheel != 0) {
        list->take_wheel();
        // Cleared so that the same wheel step is not used again.
        mouse->wheel = 0;
        return GUI_MOUSE_MOVE;
    }
    if (text_field != nullptr) {
        const short r = text_field->check();
        // The field is asked first, and what it reports ends the pass. If it lacked the focus it
        // takes it from the open list, which stays on screen.
        if (r != GUI_NONE) {
            if (text_field->has_focus != 0) {
                return r;
            }
            if (dropped != 0 && list != nullptr) {
                list->lost_focus();
            }
            focus_field();
            return r;
        }
    }
    if (button != nullptr) {
        const short r = button->check();
        if (r == GUI_CLICK) {
            unfocus_field();
            // The same button opens and closes: a click while the list is open counts as a cancel,
            // not a choice.
            if (dropped != 0) {
                cancel_list();
                focus_field();
                return GUI_CHANGE;
            }
            open_list();
            has_focus = 1;
            return GUI_FOCUS;
        }
        if (r != GUI_NONE) {
            return r;
        }
    }
    if (list == nullptr) {
        return GUI_NONE;
    }
    if (dropped != 0 && (mouse->event == 1 || mouse->event == 2)) {
        // The inside area starts one pixel above the field, so the gap between field and list
        // belongs to it. With the field at y = 50 and the list at y = 74, a press at y = 72 within
        // the list's width does not close it.
        const short top = static_cast<short>(text_field != nullptr ? text_field->y - 1 : list->y);
        const short mx = mouse->cur_x;
        const short my = mouse->cur_y;
        if (mx < list->x || mx > list->x + list->width || my < top || my > list->y + list->height) {
            cancel_list();
            return GUI_CHANGE;
        }
    }
    if (dropped == 0) {
        return GUI_NONE;
    }
    const short r = list->check();
    if (r == GUI_DBLCLICK) {
        return choose_entry();
    }
    // A click on a row chooses it once its release lands on a row too; a
    // release elsewhere in the list (on the bar) chooses nothing.
    const short row = list->entry_at(mouse->button_x, mouse->button_y);
    if (mouse->event == 1) {
        row_pressed = row >= 0 ? 1 : 0;
    } else if (mouse->event == 2) {
        // Both press and release must hit a row, but the release decides which: pressing on row 3
        // and letting go on row 5 chooses row 5.
        const boolean confirmed = row_pressed != 0 && row >= 0;
        row_pressed = 0;
        if (confirmed != 0) {
            // Comes first because choose_entry() copies the name of the selected row.
            list->move_abs(row);
            return choose_entry();
        }
    }
    if (r != GUI_NONE) {
        // Using the list takes the focus from the field, which also sends the following keys to
        // the list.
        if (text_field != nullptr && text_field->has_focus != 0) {
            unfocus_field();
            list->got_focus();
        }
    }
    return r;
}

short DRAGLIST_TYPE::process_keys() {
    if (list == nullptr || text_field == nullptr) {
        return GUI_NONE;
    }
    // Tested before the parts see the key, so Esc closes the list even while the field has the
    // focus.
    if (dropped != 0 && keyboard.get_esc_state() != 0) {
        cancel_list();
        // The Esc is the list's: a dialog around it does not see it and stays open.
        keyboard.key_char = 0;
        keyboard.key_code = 0;
        return GUI_CHANGE;
    }
    short r = GUI_NONE;
    // An open list gets the keys unless the field has the focus; the field gets them otherwise,
    // except for Enter on a closed control, which opens the list.
    if (dropped != 0 && text_field->has_focus == 0) {
        r = list->process_keys();
        if (r == GUI_DBLCLICK) {
            return choose_entry();
        }
    } else if (dropped == 0 && keyboard.get_enter_state() != 0) {
        // The field must give up the focus before the list opens, or the test above would keep
        // sending keys to the field.
        unfocus_field();
        open_list();
        return GUI_NONE;
    } else {
        r = text_field->process_keys();
    }
    // While the list is open its keys are its own: one it had no use for is
    // reported as GUI_FOCUS, which the window ignores, so that no caller acts
    // on it as an unused key.
    if (r == GUI_NONE && dropped != 0 && (keyboard.key_char != 0 || keyboard.key_code != 0)) {
        return GUI_FOCUS;
    }
    return r;
}

short DRAGLIST_TYPE::got_focus() {
    // A refusal by the hook returns before anything has changed.
    if (user_got_focus != nullptr && user_got_focus(this) == 0) {
        return 0;
    }
    // With the list open the field is not focused, so the keys stay with the list.
    if (dropped == 0) {
        focus_field();
    }
    draw();
    return 1;
}

short DRAGLIST_TYPE::lost_focus() {
    if (user_lost_focus != nullptr && user_lost_focus(this) == 0) {
        return 0;
    }
    unfocus_field();
    if (dropped != 0) {
        // Leaving the control counts as a cancel: the selection made while browsing is undone. The
        // draw() after it shows the closed state.
        cancel_list();
    }
    draw();
    return 1;
}
