// KEYBOARD: the polled keyboard handler.
#pragma once

#include "foundation/generr.h"

// Keyboard interrupt routine as install() takes it; never owned.
using keyboard_isr = void (*)(...);

class KEYBOARD_TYPE {
public:
    short key_char = 0;             // character of the last key taken, 0 for none
    short key_code = 0;             // key code of the last key taken, 0 for a plain character
    boolean installed = 0;          // 1 while a caller's routine is installed
    keyboard_isr old_isr = nullptr; // routine in place before the first install; not owned
    keyboard_isr new_isr = nullptr; // routine given to the last install; not owned
    // A character typed since the last check that the console cannot hold (not
    // in code page 437): it gave no key. 0 when none.
    char32_t refused_char = 0;

    constexpr KEYBOARD_TYPE() = default;

    // Makes handler the keyboard routine; 0 for a null handler.
    virtual short install(keyboard_isr handler);
    virtual ~KEYBOARD_TYPE();
    // Clears the key and gives back the routine saved by install.
    virtual void destroy();
    // Takes at most one waiting key into key_char and key_code, and the
    // character refused since the last check into refused_char.
    virtual void check();
    // Reads one key without echo, waiting for one; 0 announces a scan code.
    virtual short get_key();
    virtual short key_hit();
    virtual short get_del_state() const;
    virtual short get_bs_state() const;
    virtual short get_bksp_state() const;
    virtual short get_enter_state() const;
    virtual short get_up_state() const;
    virtual short get_down_state() const;
    virtual short get_left_state() const;
    virtual short get_right_state() const;
    virtual short get_home_state() const;
    virtual short get_end_state() const;
    virtual short get_pgup_state() const;
    virtual short get_pgdn_state() const;
    virtual short get_esc_state() const;
    virtual short get_ctrlhome_state() const;
    virtual short get_ctrlend_state() const;
    // Takes a waiting key and compares key with its scan code and character.
    virtual short get_press_state(const short key);
    virtual short get_alt_state() const;
    virtual short get_alt_key(const short code) const;
    virtual short get_ctrl_state() const;
    virtual short get_ctrl_key(const short code) const;
    virtual short get_shift_state() const;
    virtual short get_shift_key(const short code) const;

    // key_char when it is a character a text takes (code page 437 from 32 up,
    // 127 excepted), else 0.
    short get_text_char() const;
};

// The one keyboard object, polled once per pass of every loop.
extern KEYBOARD_TYPE keyboard;

// Constructs keyboard and registers the module.
void start_keyboard();
