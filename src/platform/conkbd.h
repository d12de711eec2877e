#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Shift-flag word: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4 Scroll Lock,
// 5 Num Lock, 6 Caps Lock, 7 Insert; 256 left Ctrl, 512 left Alt, 1024 right Ctrl, 2048 right Alt.
inline constexpr std::uint16_t kf_right_shift = 1;
inline constexpr std::uint16_t kf_left_shift = 2;
inline constexpr std::uint16_t kf_ctrl = 4;
inline constexpr std::uint16_t kf_alt = 8;
inline constexpr std::uint16_t kf_scroll_lock = 16;
inline constexpr std::uint16_t kf_num_lock = 32;
inline constexpr std::uint16_t kf_caps_lock = 64;
inline constexpr std::uint16_t kf_insert = 128;
inline constexpr std::uint16_t kf_left_ctrl = 256;
inline constexpr std::uint16_t kf_left_alt = 512;
inline constexpr std::uint16_t kf_right_ctrl = 1024;
inline constexpr std::uint16_t kf_right_alt = 2048;

// Keys of the type-ahead queue that a full queue refuses.
inline constexpr int key_queue_capacity = 15;

// One key as the BIOS stores it: character (0 for none) and scan code.
struct KeyPair {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    bool operator==(const KeyPair&) const = default;
};

// Console input. Both queries poll the back end.
// 1 when a key waits, else 0.
int kbhit();
// Takes a key, waiting for one; a key without a character reads 0, then its scan code.
int getch();
// The shift-flag word.
std::uint16_t shift_flags();

// Back-end side: queue a key (false when the queue is full) and set the shift flags.
bool key_feed(KeyPair pair);
void set_shift_flags(std::uint16_t flags);
// Keys waiting (a pending scan code of a split key counts).
int keys_waiting();
// Empties the queue and forgets a refused character.
void key_queue_clear();

// The console's byte for a typed character: its code page 437 byte from 32 up
// (127 excepted: it is Ctrl+Backspace's code), or -1 for a character the
// console cannot hold (not in the code page, or a control character).
int typed_byte(char32_t character);
// Back-end side: a typed character that gave no key because the console
// cannot hold it; the last one is kept until it is taken.
void key_refuse(char32_t character);
// The character refused since the last call, 0 when none; clears it.
char32_t take_refused_char();

// Keys of a PC keyboard by what they are, so both back ends translate alike.
enum class PcKey : std::uint8_t {
    none,
    character, // a key of the main block, given by its unshifted US character
    enter,
    backspace,
    tab,
    escape,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    kp0,
    kp1,
    kp2,
    kp3,
    kp4,
    kp5,
    kp6,
    kp7,
    kp8,
    kp9,
    kp_period,
    kp_plus,
    kp_minus,
    kp_multiply,
    kp_divide,
    kp_enter,
};

// A key press: the key, its unshifted US character for PcKey::character, and the
// shift-flag word at the moment of the press.
struct KeyStroke {
    PcKey key = PcKey::none;
    char base = 0;
    std::uint16_t flags = 0;
};

// The BIOS pair of a key press on a US keyboard; false for a key that gives none
// (a lone modifier, Ctrl or Alt with a key the BIOS ignores).
bool bios_pair(const KeyStroke& stroke, KeyPair& pair);
// Scan code of a main-block key by its unshifted US character; 0 for none.
std::uint8_t scan_of_char(char base);
// The unshifted key and the shift for a printable character; false for others.
bool stroke_of_char(char c, KeyStroke& stroke);
// Parses a key name: "a", "Enter", "Shift+Tab", "Ctrl+Home", "Alt+Y", "F11", "KP7",
// "Num+KP7" (Num Lock on), "Space", "Esc", "PgUp", ...; false for an unknown name.
bool key_from_name(std::string_view name, KeyStroke& stroke);

} // namespace platform
