/*
 * Turns polled console input into a character or a key code. check takes one waiting key through
 * key_hit and get_key and leaves key_char or key_code set, never both; the key state methods and
 * get_text_char then answer from those fields until the next check. get_press_state instead takes
 * a key straight from the console, and the shift, ctrl and alt methods read the flags as they are
 * at the moment of the call.
 */
#include "devices/keyboard.h"

#include "foundation/fileutil.h"
#include "foundation/genutil.h"
#include "platform/conkbd.h"

namespace {

// This machine has no keyboard interrupt: install and destroy only swap this
// vector, which nothing calls.
void bios_keyboard_isr(...) {}
keyboard_isr keyboard_vector = bios_keyboard_isr;

// Shift-flag bits of the keyboard services.
constexpr unsigned RIGHT_SHIFT = 1, LEFT_SHIFT = 2, CTRL = 4, ALT = 8;
constexpr unsigned LEFT_CTRL = 256, LEFT_ALT = 512, RIGHT_CTRL = 1024, RIGHT_ALT = 2048;

unsigned shift_flags() {
    return platform::shift_flags();
}

short is(bool value) {
    return value ? 1 : 0;
}

} // namespace

constinit KEYBOARD_TYPE keyboard;

short KEYBOARD_TYPE::install(keyboard_isr handler) {
    if (handler == nullptr)
        return 0;
    write_log_entry("Replacing Keyboard Interrupt");
    // Saved on the first install only, so that after several installs destroy still goes back to
    // the routine that was there at the start.
    if (old_isr == nullptr)
        old_isr = keyboard_vector;
    keyboard_vector = handler;
    new_isr = handler;
    installed = 1;
    return 1;
}

KEYBOARD_TYPE::~KEYBOARD_TYPE() {
    // Named with its class because any derived part is already gone when this destructor runs.
    KEYBOARD_TYPE::destroy();
}

void KEYBOARD_TYPE::destroy() {
    key_char = 0;
    key_code = 0;
    refused_char = 0;
    // A second destroy, such as the destructor's after an explicit call, clears the key fields
    // again but leaves the vector alone.
    if (installed == 1 && old_isr != nullptr) {
        installed = 0;
        write_log_entry("Replacing Keyboard Interrupt with Original Routine");
        keyboard_vector = old_isr;
    }
}

void KEYBOARD_TYPE::check() {
    const short hit = key_hit();
    // Taken before the early return below, since a refused character gives no key and would
    // otherwise be missed. It lasts for one check.
    refused_char = platform::take_refused_char();
    if (!hit) {
        key_char = 0;
        key_code = 0;
        return;
    }
    get_key();
    // A non-zero byte is a character. Backspace, tab, enter and escape become key codes with
    // key_char cleared, so they do not count as text: enter (13) ends as key_code 28, which
    // get_enter_state tests. Other characters keep key_char and get key_code 0.
    if (key_char != 0) {
        switch (key_char) {
            case 8:
                key_code = 14;
                break;
            case 9:
                key_code = 15;
                break;
            case 13:
                key_code = 28;
                break;
            case 27:
                key_code = 1;
                break;
            default:
                key_code = 0;
                return;
        }
        key_char = 0;
        return;
    }
    // After a zero byte the second read gives the scan code. get_key leaves that in key_char too,
    // so it is cleared next; otherwise the up arrow, scan code 72, would read as the letter H.
    const short scan = get_key();
    key_char = 0;
    switch (scan) {
        // Home, page up, end, page down, insert and delete get 128 added, so 71 becomes 199. The
        // arrows (72, 75, 77, 80) pass through the default case unchanged.
        case 71:
            key_code = 199;
            break;
        case 73:
            key_code = 201;
            break;
        case 74:
            key_char = 43;
            key_code = 0;
            break;
        case 76:
            key_char = 53;
            key_code = 0;
            break;
        case 79:
            key_code = 207;
            break;
        case 81:
            key_code = 209;
            break;
        case 82:
            key_code = 210;
            break;
        case 83:
            key_code = 211;
            break;
        default:
            key_code = scan;
            break;
    }
}

short KEYBOARD_TYPE::get_key() {
    // The mask keeps key_char between 0 and 255, so the upper half of the code page does not turn
    // negative.
    key_char = static_cast<short>(platform::getch() & 0xFF);
    return key_char;
}

short KEYBOARD_TYPE::key_hit() {
    return is(platform::kbhit() != 0);
}

short KEYBOARD_TYPE::get_del_state() const {
    return is(key_code == 211 || key_code == 83);
}
short KEYBOARD_TYPE::get_bs_state() const {
    return is(key_code == 14);
}
short KEYBOARD_TYPE::get_bksp_state() const {
    return is(key_code == 14);
}
short KEYBOARD_TYPE::get_enter_state() const {
    return is(key_code == 28 || key_code == 156);
}
short KEYBOARD_TYPE::get_up_state() const {
    return is(key_code == 72);
}
short KEYBOARD_TYPE::get_down_state() const {
    return is(key_code == 80);
}
short KEYBOARD_TYPE::get_left_state() const {
    return is(key_code == 75);
}
short KEYBOARD_TYPE::get_right_state() const {
    return is(key_code == 77);
}
short KEYBOARD_TYPE::get_home_state() const {
    return is(key_code == 71 || key_code == 199);
}
short KEYBOARD_TYPE::get_end_state() const {
    return is(key_code == 79 || key_code == 207);
}
short KEYBOARD_TYPE::get_pgup_state() const {
    return is(key_code == 73 || key_code == 201);
}
short KEYBOARD_TYPE::get_pgdn_state() const {
    return is(key_code == 81 || key_code == 209);
}
short KEYBOARD_TYPE::get_esc_state() const {
    return is(key_code == 1);
}
short KEYBOARD_TYPE::get_ctrlhome_state() const {
    return is(key_code == 119);
}
short KEYBOARD_TYPE::get_ctrlend_state() const {
    return is(key_code == 117);
}

short KEYBOARD_TYPE::get_press_state(const short key) {
    if (!key_hit())
        return 0;
    // The key is used up even when it does not match, and key_char and key_code stay as the last
    // check left them. Scan codes and characters share one range here: 72 matches both the up
    // arrow and a typed H.
    const short ch = static_cast<short>(platform::getch() & 0xFF);
    if (ch != 0)
        return is(key == ch);
    const short scan = static_cast<short>(platform::getch() & 0xFF);
    return is(key == scan || key == ch);
}

short KEYBOARD_TYPE::get_alt_state() const {
    return is((shift_flags() & (ALT | LEFT_ALT | RIGHT_ALT)) != 0);
}
short KEYBOARD_TYPE::get_alt_key(const short code) const {
    // key_code dates from the last check but the flags are read now, so the answer holds only if
    // asked soon after the check.
    return is(code == key_code && get_alt_state());
}
short KEYBOARD_TYPE::get_ctrl_state() const {
    return is((shift_flags() & (CTRL | LEFT_CTRL | RIGHT_CTRL)) != 0);
}
short KEYBOARD_TYPE::get_ctrl_key(const short code) const {
    return is(code == key_code && get_ctrl_state());
}
short KEYBOARD_TYPE::get_shift_state() const {
    return is((shift_flags() & (RIGHT_SHIFT | LEFT_SHIFT)) != 0);
}
short KEYBOARD_TYPE::get_shift_key(const short code) const {
    return is(code == key_code && get_shift_state());
}

short KEYBOARD_TYPE::get_text_char() const {
    return key_char >= 32 && key_char <= 255 && key_char != 127 ? key_char : short{0};
}

void start_keyboard() {
    static bool started = false;
    if (started)
        return;
    started = true;
    registry.add_program("KEYBOARD", "0.2b", "Vornick", "20 May 1998");
}
