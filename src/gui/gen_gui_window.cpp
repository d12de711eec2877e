// GEN_GUI: the window, its chain of controls, focus and the event loop.
#include "gui/gen_gui_window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "gui/gen_gui_draglist.h"
#include "gui/gen_gui_menu.h"
#include "platform/conkbd.h"

namespace {

// Compared with keyboard.key_code, so this is the scan code of Tab, not its character code 9.
constexpr short TAB_KEY = 15;

void freeze_cursor() {
    if (cursor != nullptr) {
        cursor->freeze();
    }
}

// Tab order, the menu bar and key dispatch skip a control that is disabled or hidden; the pointer
// pass in event_loop does not ask this and leaves the matter to the control's own check().
bool usable(const BASE_GUI* control) {
    return control->enabled != 0 && control->visible != 0;
}

// The control as a menu, null when it is none. The type code goes first: it
// is asked for every control in every pass, and a cast costs far more.
MENU_TYPE* as_menu(BASE_GUI* control) {
    return control != nullptr && control->type == GUI_TYPE_MENU ? dynamic_cast<MENU_TYPE*>(control)
                                                                : nullptr;
}

// A menu with its panel open, or a drop-down with its list open.
bool popup_open(const BASE_GUI* control) {
    if (control->type == GUI_TYPE_MENU) {
        const auto* menu = dynamic_cast<const MENU_TYPE*>(control);
        return menu != nullptr && menu->open != 0;
    }
    if (control->type != GUI_TYPE_DRAGLIST) {
        return false;
    }
    const auto* drop = dynamic_cast<const DRAGLIST_TYPE*>(control);
    return drop != nullptr && drop->dropped != 0;
}

// The letter of an Alt+letter key, which comes as no character and the
// letter's scan code; 0 for any other key.
char alt_letter() {
    // The upper bound keeps key_code inside the 256-entry table below.
    if (keyboard.key_char != 0 || keyboard.key_code <= 0 || keyboard.key_code > 255) {
        return 0;
    }
    // The letter of each scan code, looked up once.
    static const std::array<char, 256> letters = [] {
        // Zero-filled, so a scan code that belongs to no letter reads as 0, the same answer as for
        // a key that is not Alt+letter.
        std::array<char, 256> table{};
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            table[platform::scan_of_char(letter)] = letter;
        }
        return table;
    }();
    return letters[static_cast<std::size_t>(keyboard.key_code)];
}

// The first letter of a menu's title, in lower case; 0 for none.
char title_letter(const MENU_TYPE& menu) {
    if (menu.title == nullptr) {
        return 0;
    }
    const char* c = menu.title;
    // A title made of blanks ends at its terminator, which yields 0 and so matches no letter.
    while (*c == ' ') {
        ++c;
    }
    // The detour through unsigned char is needed because std::tolower is undefined for negative
    // values, which a plain char above 127 may be.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

// The usable menus of a chain, left to right.
std::vector<MENU_TYPE*> menu_bar(BASE_GUI* head) {
    std::vector<MENU_TYPE*> menus;
    for (BASE_GUI* control = head; control != nullptr; control = control->next) {
        if (MENU_TYPE* menu = as_menu(control); menu != nullptr && usable(menu)) {
            menus.push_back(menu);
        }
    }
    // The chain runs from newest to oldest, which says nothing about screen position, so the order
    // comes from x. Equal x falls back on the id to keep the order the same on each call.
    std::sort(menus.begin(), menus.end(), [](const MENU_TYPE* a, const MENU_TYPE* b) {
        return a->x != b->x ? a->x < b->x : a->id < b->id;
    });
    return menus;
}

} // namespace

WINDOW_TYPE::WINDOW_TYPE() {
    width = 10;
    height = 10;
    type = GUI_TYPE_WINDOW;
}

WINDOW_TYPE::~WINDOW_TYPE() {
    destroy();
    delete[] title;
    title = nullptr;
}

void WINDOW_TYPE::destroy() {
    delete_ptr(back);
    back = nullptr;
    for (BASE_GUI* control = head; control != nullptr;) {
        // The successor is read before the links are cleared, otherwise the walk would end at the
        // first control.
        BASE_GUI* following = control->next;
        control->next = nullptr;
        control->prev = nullptr;
        control = following;
    }
    head = nullptr;
    tail = nullptr;
    next_id = 0;
    count = 0;
}

void WINDOW_TYPE::init(short new_x, short new_y, short new_width, short new_height,
                       const char* new_title, COLOR_TYPE colors) {
    x = new_x;
    y = new_y;
    width = new_width;
    height = new_height;
    change_title(new_title);
    back_color = colors.back_color;
    shadow_color = colors.shadow_color;
    light_color = colors.light_color;
    border_color = colors.border_color;
    bar_text_color = colors.bar_text_color;
    bar_color = colors.bar_color;
}

// The old title is freed before the copy is made, so new_title must not point into the window's
// own title.
void WINDOW_TYPE::change_title(const char* new_title) {
    delete[] title;
    title = create_ptr(new_title);
}

// Ids count up from 0 while links go in at the head, so ids fall along next: three pushes give 2,
// 1, 0 from head to tail. tab_walk relies on this order. The control must not already be in a
// chain, since both its links are overwritten.
short WINDOW_TYPE::push(BASE_GUI* control) {
    control->prev = nullptr;
    control->next = head;
    if (head != nullptr) {
        head->prev = control;
    } else {
        tail = control;
    }
    head = control;
    control->id = next_id;
    control->parent = this;
    ++next_id;
    ++count;
    return control->id;
}

short WINDOW_TYPE::open(short ox, short oy, BASE_GUI* control) {
    control->move(static_cast<short>(x + ox), static_cast<short>(y + oy));
    return push(control);
}

short WINDOW_TYPE::draw() {
    if (visible == 0) {
        return 0;
    }
    // Must come before the first painting, or the window itself would be saved as its background.
    // A background already held is kept, so later redraws do not replace it.
    if (back == nullptr && save_back != 0) {
        get_back();
    }
    draw_window();
    for (BASE_GUI* control = head; control != nullptr; control = control->next) {
        control->draw();
    }
    return 1;
}

void WINDOW_TYPE::draw_window() {
    if (visible == 0) {
        return;
    }
    // Corners are inclusive: x = 10 and width = 100 give x2 = 109.
    const short x2 = static_cast<short>(x + width - 1);
    const short y2 = static_cast<short>(y + height - 1);
    // The freeze outlasts this method; put_back ends it once the screen under the window has been
    // restored.
    freeze_cursor();
    gui_hide_mouse();
    draw_bar(x, y, x2, y2, back_color, 0);
    const short edge = border != 0 ? 1 : 0;
    if (border != 0) {
        draw_box(x, y, x2, y2, border_color, 1);
    }
    if (bevel > 0) {
        // Starting at edge keeps the bevel off the border. With bevel = 2, a bordered window gets
        // rings 1 and 2, a borderless one rings 0, 1 and 2.
        for (short i = edge; i <= bevel; ++i) {
            draw_line(x + i, y + i, x + i, y2 - i, shadow_color);
            draw_line(x + i, y2 - i, x2 - i, y2 - i, shadow_color);
            draw_line(x2 - i, y + i, x2 - i, y2 - i, light_color);
            draw_line(x + i, y + i, x2 - i, y + i, light_color);
        }
    }
    if (title_bar != 0) {
        // Inset of the title bar from the window's corner: bevel 2, border 1 and the gap of 3 give
        // 6. With a text height of 8 the bar then runs from y + 6 to y + 17.
        const short m = static_cast<short>(bevel + edge + 3);
        const short th = text_height("I");
        const short tx = static_cast<short>(x + m);
        const short ty = static_cast<short>(y + m);
        const short tx2 = static_cast<short>(x2 - m);
        const short ty2 = static_cast<short>(y + bevel + edge + th + 6);
        draw_bar(tx, ty, tx2, ty2, bar_color, 0);
        // Light and shadow are swapped against the window's bevel, so the bar looks sunken where
        // the window looks raised.
        draw_line(tx - 1, ty - 1, tx - 1, ty2 + 1, light_color);
        draw_line(tx - 1, ty2 + 1, tx2 + 1, ty2 + 1, light_color);
        draw_line(tx - 1, ty - 1, tx2 + 1, ty - 1, shadow_color);
        draw_line(tx2 + 1, ty - 1, tx2 + 1, ty2 + 1, shadow_color);
        if (title != nullptr) {
            print_text(tx + 1, ty + 1, tx2 - tx, ty2 - ty, 1, 1, 0, bar_text_color, title);
        }
    }
    gui_show_mouse();
}

// With maxx = 639, a width of 200 asked for at 500 would end past the screen, so fx becomes 440.
// The comparison with the present place uses the clamped values, so pushing a window further
// against a screen edge returns 0 and move repaints nothing.
short WINDOW_TYPE::fits(short& fx, short& fy, short fwidth, short fheight) {
    const short maxx = get_maxx();
    const short maxy = get_maxy();
    if (fx < 0) {
        fx = 0;
    } else if (maxx + 1 < fx + fwidth) {
        fx = static_cast<short>(maxx + 1 - fwidth);
    }
    if (fy < 0) {
        fy = 0;
    } else if (maxy + 1 < fy + fheight) {
        fy = static_cast<short>(maxy + 1 - fheight);
    }
    if (fx == x && fy == y && fwidth == width && fheight == height) {
        return 0;
    }
    return 1;
}

short WINDOW_TYPE::move(short new_x, short new_y) {
    if (fits(new_x, new_y, width, height) == 0) {
        return 0;
    }
    // Taken after clamping, so the controls shift exactly as far as the window. From x = 400, a
    // request for 500 clamped to 440 gives dx = 40.
    const short dx = static_cast<short>(new_x - x);
    const short dy = static_cast<short>(new_y - y);
    // A window too large to save what lies under it is drawn afresh at the new place.
    const bool swapping = save_back != 0 && visible != 0 && (back != nullptr || can_save_back());
    // With a background held, this first swap restores the screen at the old place and leaves the
    // window's picture in back. It must run before x and y change, because the picture calls work
    // at the window's current position.
    if (swapping) {
        swap_back();
    }
    for (BASE_GUI* control = head; control != nullptr; control = control->next) {
        control->move(static_cast<short>(control->x + dx), static_cast<short>(control->y + dy));
    }
    x = new_x;
    y = new_y;
    if (swapping) {
        // At the new place the second swap saves what lies there and paints the window's picture
        // over it, so the controls need not be redrawn.
        swap_back();
    } else if (visible != 0) {
        draw_window();
        draw();
    }
    return 1;
}

short WINDOW_TYPE::moverel(short dx, short dy) {
    return move(static_cast<short>(x + dx), static_cast<short>(y + dy));
}

// The block is allocated with a 16-bit count: 64 KB or more saves nothing.
bool WINDOW_TYPE::can_save_back() {
    const unsigned long size =
        image_size(x, y, static_cast<short>(x + width - 1), static_cast<short>(y + height - 1));
    // Strictly below 0xFFFF because save_picture allocates size + 1: the largest size, 65534, asks
    // for 65535 bytes, which still fits 16 bits.
    return size > 0 && size < 0xFFFFUL;
}

void WINDOW_TYPE::get_back() {
    // The saved picture never holds the text cursor's bar.
    freeze_cursor();
    save_picture();
}

// Replaces any picture held. back stays null when the size is 0 or too large, so callers must test
// it. The mouse is hidden meanwhile to keep the pointer out of the picture.
void WINDOW_TYPE::save_picture() {
    const short x2 = static_cast<short>(x + width - 1);
    const short y2 = static_cast<short>(y + height - 1);
    const unsigned long size = image_size(x, y, x2, y2);
    delete_ptr(back);
    back = nullptr;
    gui_hide_mouse();
    if (size > 0 && size < 0xFFFFUL) {
        back = static_cast<unsigned char*>(create_ptr(static_cast<unsigned>(size + 1)));
        get_image(x, y, x2, y2, back);
    }
    gui_show_mouse();
}

// Needs a non-null back; put_back and swap_back both make sure of that first.
void WINDOW_TYPE::paint_back() {
    gui_hide_mouse();
    put_image(x, y, static_cast<short>(x + width - 1), static_cast<short>(y + height - 1), back);
    gui_show_mouse();
}

void WINDOW_TYPE::put_back() {
    if (back == nullptr) {
        return;
    }
    paint_back();
    // The screen under the window is back: the freeze its drawing began ends.
    if (cursor != nullptr) {
        cursor->unfreeze();
    }
}

// Exchanges the screen area with the saved picture. With nothing saved it merely fills back and
// leaves the screen alone.
void WINDOW_TYPE::swap_back() {
    if (back == nullptr) {
        get_back();
        return;
    }
    unsigned char* old_back = back;
    // Detached first, since save_picture frees whatever back holds and the old picture is still to
    // be painted.
    back = nullptr;
    save_picture();
    unsigned char* new_back = back;
    back = old_back;
    paint_back();
    back = new_back;
    delete_ptr(old_back);
}

// No point counts as border here, so check() starts no drag unless a derived class overrides this.
short WINDOW_TYPE::is_onborder(short, short) {
    return 0;
}

short WINDOW_TYPE::check() {
    if (border == 0 || mouse == nullptr) {
        return 0;
    }
    // Event 1 starts the drag, and moveloop ends it on event 2 of the same button. The 2 returned
    // makes event_loop report an event of the window itself.
    if (mouse->event == 1 && is_onborder(mouse->button_x, mouse->button_y) != 0) {
        change_focus(-1);
        moveloop();
        return 2;
    }
    return 0;
}

// Blocks until the button is released, polling the mouse itself because event_loop does not run
// meanwhile. Each step goes through moverel, so the window stays clamped to the screen.
short WINDOW_TYPE::moveloop() {
    if (movable == 0 || mouse == nullptr) {
        return 0;
    }
    const short pressed_button = mouse->event_button;
    change_focus(-1);
    for (;;) {
        mouse->check();
        if (mouse->move_x != 0 || mouse->move_y != 0) {
            moverel(mouse->move_x, mouse->move_y);
        }
        if (mouse->event == 2 && mouse->event_button == pressed_button) {
            break;
        }
    }
    return 1;
}

// Ids start at 0, so a focus_id of -1 finds nothing and callers may pass it unchecked.
BASE_GUI* WINDOW_TYPE::find_id(short wanted) const {
    for (BASE_GUI* control = head; control != nullptr; control = control->next) {
        if (control->id == wanted) {
            return control;
        }
    }
    return nullptr;
}

// Either side can refuse by returning 0. If the old control refuses to lose the focus, nothing
// changes; if the new one refuses to take it, the old one has already let go and the focus ends at
// -1.
void WINDOW_TYPE::change_focus(short new_id) {
    if (new_id == focus_id) {
        return;
    }
    if (focus_id >= 0) {
        if (BASE_GUI* old = find_id(focus_id); old != nullptr) {
            // Cleared before lost_focus() runs, so the control sees itself unfocused there, and
            // set again if it refuses.
            old->has_focus = 0;
            if (old->lost_focus() == 0) {
                old->has_focus = 1;
                return;
            }
        }
    }
    if (new_id < 0) {
        focus_id = new_id;
        return;
    }
    BASE_GUI* gaining = find_id(new_id);
    if (gaining == nullptr) {
        focus_id = new_id;
        return;
    }
    gaining->has_focus = 1;
    if (gaining->got_focus() != 0) {
        focus_id = new_id;
    } else {
        gaining->has_focus = 0;
        focus_id = -1;
    }
}

// Runs got_focus() again on the control that already holds the focus, which change_focus would not
// do because it returns at once for an unchanged id.
short WINDOW_TYPE::update_focus() {
    if (focus_id < 0) {
        return 0;
    }
    BASE_GUI* focused = find_id(focus_id);
    if (focused == nullptr) {
        return 0;
    }
    focused->has_focus = 1;
    return focused->got_focus();
}

// Tab walks towards higher ids (along prev), Shift+Tab towards lower (along next).
short WINDOW_TYPE::tab_walk(bool forward) const {
    auto step = [forward](BASE_GUI* control) { return forward ? control->prev : control->next; };
    BASE_GUI* focused = focus_id >= 0 ? find_id(focus_id) : nullptr;
    BASE_GUI* walk = nullptr;
    if (focus_id < 0) {
        // With no focus, both directions begin at the newest control.
        walk = head;
    } else if (focused != nullptr) {
        walk = step(focused);
    }
    while (walk != nullptr && !usable(walk)) {
        walk = step(walk);
    }
    if (walk != nullptr) {
        return walk->id;
    }
    // Wraps round to the other end. With ids 0, 1 and 2 and the focus on 2, Tab finds nothing
    // along prev and restarts at the tail, id 0. Coming back to the focused control means no other
    // is usable, and the -1 then drops the focus.
    walk = forward ? tail : head;
    while (walk != nullptr && walk != focused && !usable(walk)) {
        walk = step(walk);
    }
    if (walk == nullptr || walk == focused) {
        return -1;
    }
    return walk->id;
}

MENU_TYPE* WINDOW_TYPE::menu_keys() {
    const char letter = alt_letter();
    const bool left = keyboard.get_left_state() != 0;
    const bool right = keyboard.get_right_state() != 0;
    if (letter == 0 && !left && !right) {
        return nullptr;
    }
    MENU_TYPE* focused = as_menu(find_id(focus_id));
    // Left and Right belong to the focused control unless it is an open menu.
    if (letter == 0 && (focused == nullptr || focused->open == 0)) {
        return nullptr;
    }
    const std::vector<MENU_TYPE*> menus = menu_bar(head);
    const auto count_of = static_cast<std::ptrdiff_t>(menus.size());
    const auto found = std::find(menus.begin(), menus.end(), focused);
    // The bar's open menu, null for none.
    MENU_TYPE* current = found != menus.end() && (*found)->open != 0 ? *found : nullptr;
    // Meaningful only when current is set; otherwise found may be the end of the list.
    const std::ptrdiff_t at = found - menus.begin();
    MENU_TYPE* target = nullptr;
    if (letter != 0) {
        // From the open menu on, so that menus sharing a letter take turns.
        const std::ptrdiff_t start = current != nullptr ? at : -1;
        // With three menus and the one at 1 open, the order tried is 2, 0, 1; with none open it is
        // 0, 1, 2. An empty bar skips the loop, so the remainder is never taken by zero.
        for (std::ptrdiff_t step = 1; step <= count_of && target == nullptr; ++step) {
            MENU_TYPE* menu = menus[static_cast<std::size_t>((start + step) % count_of)];
            if (title_letter(*menu) == letter) {
                target = menu;
            }
        }
    } else if (current != nullptr) {
        // Left adds count_of - 1 instead of subtracting 1, which keeps the sum from going
        // negative: from 0 of three menus, (0 + 2) % 3 gives 2. Right wins if both keys are down.
        const std::ptrdiff_t to = (at + (right ? 1 : count_of - 1)) % count_of;
        target = menus[static_cast<std::size_t>(to)];
    }
    // A lone open menu leads back to itself; null then leaves the key to the focused control.
    if (target == nullptr || target == current) {
        return nullptr;
    }
    target->selected = target->find_select(0, 1);
    if (focus_id == target->id) {
        // Closed by Enter, a menu may still hold the focus.
        target->got_focus();
    } else {
        change_focus(target->id);
    }
    // Taking the focus need not open the panel, so the key counts as used up only if the menu is
    // really open.
    return target->open != 0 ? target : nullptr;
}

// A code without a handler slot, or a slot left null, is ignored here; event_loop still reports
// the code to its caller.
void WINDOW_TYPE::fire(BASE_GUI* control, short code) const {
    GUI_HANDLER handler = nullptr;
    switch (code) {
        case GUI_EVENT:
            handler = control->user_event;
            break;
        case GUI_MOUSE_UP:
            handler = control->user_mouse_up;
            break;
        case GUI_MOUSE_DOWN:
            handler = control->user_mouse_down;
            break;
        case GUI_CHANGE:
            handler = control->user_change;
            break;
        case GUI_DBLCLICK:
            handler = control->user_dblclick;
            break;
        case GUI_CLICK:
            handler = control->user_click;
            break;
        case GUI_MOUSE_ENTER:
            handler = control->user_mouse_enter;
            break;
        case GUI_MOUSE_LEAVE:
            handler = control->user_mouse_leave;
            break;
        case GUI_MOUSE_MOVE:
            handler = control->user_mouse_move;
            break;
        default:
            break;
    }
    if (handler != nullptr) {
        handler(control);
    }
}

// Order matters: the pointer is handled first, then Tab, then the focus change, so that keys reach
// the control focused by this same pass. The window's own check() comes last and only if no
// control reported anything.
GUI_RETURN WINDOW_TYPE::event_loop() {
    GUI_RETURN r;
    r.id = -1;
    r.focus = focus_id;
    r.type = 0;
    r.event = 0;
    // Collects the focus wanted by the pointer or Tab; it is applied once, by change_focus below.
    short n = focus_id;

    // While a pop-up is open, the pointer belongs to it alone.
    BASE_GUI* popup = head;
    while (popup != nullptr && !popup_open(popup)) {
        popup = popup->next;
    }
    for (BASE_GUI* control = popup != nullptr ? popup : head; control != nullptr;
         control = popup != nullptr ? nullptr : control->next) {
        const short code = control->check();
        if (code == GUI_NONE) {
            continue;
        }
        r.id = control->id;
        r.type = control->type;
        r.event = code;
        if (code == GUI_FOCUS) {
            n = control->id;
        } else if (code == GUI_RELEASE_FOCUS) {
            // Unless the control has already passed the focus on.
            n = focus_id == control->id ? static_cast<short>(-1) : focus_id;
        } else {
            fire(control, code);
        }
        // The first control to report ends the pointer pass, so where controls overlap the newest
        // is asked first and wins.
        break;
    }

    if (keyboard.key_code == TAB_KEY) {
        // Replaces any focus the pointer chose in this pass.
        n = tab_walk(keyboard.get_shift_key(TAB_KEY) == 0);
        if (count == 0 || n >= count) {
            n = -1;
        }
    }
    change_focus(n);

    // A key that opened a menu is used up.
    const MENU_TYPE* opened = menu_keys();
    if (opened != nullptr) {
        r.id = opened->id;
        r.type = opened->type;
        r.event = GUI_FOCUS;
    }
    for (BASE_GUI* control = opened != nullptr ? nullptr : head; control != nullptr;
         control = control->next) {
        if (control->id != focus_id || !usable(control)) {
            continue;
        }
        // A result from the keys overwrites the one the pointer left in r, so the caller gets one
        // event for each pass.
        const short code = control->process_keys();
        if (code != GUI_NONE) {
            if (code == GUI_RELEASE_FOCUS) {
                // The control may have passed the focus on while handling the key; that newer
                // focus must not be cleared.
                if (focus_id == control->id) {
                    change_focus(-1);
                }
            } else if (code != GUI_FOCUS) {
                fire(control, code);
            }
            r.id = control->id;
            r.type = control->type;
            r.event = code;
        }
        break;
    }

    if (r.event == 0 && check() != 0) {
        r.id = -1;
        r.focus = -1;
        r.type = GUI_TYPE_WINDOW;
        r.event = 1;
        return r;
    }
    // Read again because the steps above may have moved the focus since r was filled.
    r.focus = focus_id;
    return r;
}

void CALLER_CURSOR::take() {
    shown = 0;
    if (cursor == nullptr) {
        return;
    }
    // Position and visibility must be read before hide() below, or give_back would find the cursor
    // recorded as hidden.
    x = cursor->x;
    y = cursor->y;
    shown = cursor->shown;
    cursor->unfreeze();
    cursor->hide();
}

void CALLER_CURSOR::give_back() const {
    if (cursor == nullptr) {
        return;
    }
    // Undoes the freeze that drawing the box began. A cursor that was hidden when take() ran stays
    // hidden; otherwise it is placed before it is shown, so it does not appear at the box's last
    // position.
    cursor->unfreeze();
    if (shown != 0) {
        cursor->goto_xy(x, y);
        cursor->show();
    }
}
