/*
 * Turns key presses into the character and scan code pairs of a BIOS keyboard and hands them out
 * through a DOS-style getch. A back end describes a press as a KeyStroke, bios_pair translates it,
 * and key_feed puts the pair in a ring queue. On the other side kbhit and getch poll the back end,
 * then read that queue. A key without a character takes two getch calls, and the scan code owed in
 * between is shared state that the count of waiting keys includes. Helpers at the end go the other
 * way and build a KeyStroke from a character or a key name.
 */
#include "platform/conkbd.h"

#include "platform/backend.h"
#include "platform/cp437.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Ring buffer: head is the oldest pair and count the number held, so the next free slot is (head +
// count) % key_queue_capacity. With head 13 and count 4 the pairs sit in slots 13, 14, 0 and 1,
// and the next goes to slot 2.
std::array<KeyPair, key_queue_capacity> queue{};
int head = 0;
int count = 0;
// Uses -1 for nothing owed, since 0 to 255 can all be stored scan codes.
int pending_scan = -1; // scan code that the next getch returns
std::uint16_t flags = 0;
char32_t refused = 0; // typed and refused, not yet taken

// Main block of a US keyboard: scan code, unshifted and shifted character.
struct MainKey {
    std::uint8_t scan;
    char plain;
    char shifted;
};

constexpr std::array<MainKey, 48> main_keys = {{
    {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'},  {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'},  {26, '[', '{'}, {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'}, {32, 'd', 'D'},  {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'},  {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'},  {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'}, {53, '/', '?'},  {57, ' ', ' '},
}};

// Searches by the unshifted character only: '1' is found, '!' and 'A' are not. Callers with a
// shifted character go through stroke_of_char first.
const MainKey* find_main(char base) {
    for (const auto& k : main_keys)
        if (k.plain == base)
            return &k;
    return nullptr;
}

bool shifted(std::uint16_t f) {
    return (f & (kf_left_shift | kf_right_shift)) != 0;
}
bool ctrl(std::uint16_t f) {
    return (f & (kf_ctrl | kf_left_ctrl | kf_right_ctrl)) != 0;
}
bool alt(std::uint16_t f) {
    return (f & (kf_alt | kf_left_alt | kf_right_alt)) != 0;
}

// Scan codes of the navigation keys, and their Ctrl and Alt forms (0: none).
struct NavKey {
    PcKey key;
    std::uint8_t scan, ctrl_scan, alt_scan;
};

constexpr std::array<NavKey, 10> nav_keys = {{
    {PcKey::home, 71, 119, 151},
    {PcKey::up, 72, 141, 152},
    {PcKey::page_up, 73, 132, 153},
    {PcKey::left, 75, 115, 155},
    {PcKey::right, 77, 116, 157},
    {PcKey::end, 79, 117, 159},
    {PcKey::down, 80, 145, 160},
    {PcKey::page_down, 81, 118, 161},
    {PcKey::insert, 82, 146, 162},
    {PcKey::del, 83, 147, 163},
}};

// Keypad: the digit key, its scan code and the navigation key it is without Num Lock.
struct PadKey {
    // The centre key, kp5, has PcKey::none as nav because it moves nowhere; pad_pair handles that
    // case itself.
    PcKey key;
    char digit;
    std::uint8_t scan;
    PcKey nav;
};

constexpr std::array<PadKey, 11> pad_keys = {{
    {PcKey::kp7, '7', 71, PcKey::home},
    {PcKey::kp8, '8', 72, PcKey::up},
    {PcKey::kp9, '9', 73, PcKey::page_up},
    {PcKey::kp4, '4', 75, PcKey::left},
    {PcKey::kp5, '5', 76, PcKey::none},
    {PcKey::kp6, '6', 77, PcKey::right},
    {PcKey::kp1, '1', 79, PcKey::end},
    {PcKey::kp2, '2', 80, PcKey::down},
    {PcKey::kp3, '3', 81, PcKey::page_down},
    {PcKey::kp0, '0', 82, PcKey::insert},
    {PcKey::kp_period, '.', 83, PcKey::del},
}};

// Looks the key up among the navigation keys and leaves pair untouched when it is not one. Alt
// wins over Ctrl, and Shift changes nothing here.
bool nav_pair(PcKey key, std::uint16_t f, KeyPair& pair) {
    for (const auto& n : nav_keys) {
        if (n.key != key)
            continue;
        const std::uint8_t scan = alt(f) ? n.alt_scan : ctrl(f) ? n.ctrl_scan : n.scan;
        pair = {0, scan};
        return true;
    }
    return false;
}

// Function keys: plain, Shift, Ctrl and Alt scan codes.
std::uint8_t function_scan(int n, std::uint16_t f) {
    // F1 to F10 have consecutive codes within each modifier's block, so Ctrl+F3 is 94 + 3 - 1 =
    // 96. Alt is tested first, then Ctrl, then Shift.
    if (n <= 10) {
        const int base = alt(f) ? 104 : ctrl(f) ? 94 : shifted(f) ? 84 : 59;
        return static_cast<std::uint8_t>(base + n - 1);
    }
    // F11 and F12 lie outside those blocks, two codes to each modifier: Alt+F12 is 139 + 12 - 11 =
    // 140.
    const int base = alt(f) ? 139 : ctrl(f) ? 137 : shifted(f) ? 135 : 133;
    return static_cast<std::uint8_t>(base + n - 11);
}

// Translates a key of the main block, given by its unshifted character. Alt is settled before
// Ctrl, so a press with both gives the Alt pair, and false means the combination yields no key.
bool main_pair(char base, std::uint16_t f, KeyPair& pair) {
    const MainKey* k = find_main(base);
    if (k == nullptr)
        return false;
    const bool letter = base >= 'a' && base <= 'z';
    if (alt(f)) {
        // Space keeps its character under Alt. The letters and the listed punctuation give
        // character 0 with their usual scan code, while the digit row moves to a range of its own.
        if (base == ' ')
            pair = {' ', 57};
        else if (letter || base == '`' || base == '\\' || base == ',' || base == '.' ||
                 base == '/' || base == ';' || base == '\'' || base == '[' || base == ']')
            pair = {0, k->scan};
        else if (k->scan >= 2 && k->scan <= 13)
            pair = {0, static_cast<std::uint8_t>(k->scan + 118)}; // Alt+1 .. Alt+= are 120-131
        else
            return false;
        return true;
    }
    if (ctrl(f)) {
        // Letters become control characters by their place in the alphabet: Ctrl+C is 'c' - 'a' +
        // 1 = 3 with scan code 46. Of the other keys only those listed give a pair; Ctrl+2 has
        // character 0, so getch delivers it in two parts.
        if (letter)
            pair = {static_cast<std::uint8_t>(base - 'a' + 1), k->scan};
        else if (base == '[')
            pair = {27, k->scan};
        else if (base == '\\')
            pair = {28, k->scan};
        else if (base == ']')
            pair = {29, k->scan};
        else if (base == '6')
            pair = {30, k->scan};
        else if (base == '-')
            pair = {31, k->scan};
        else if (base == '2')
            pair = {0, 3};
        else if (base == ' ')
            pair = {' ', 57};
        else
            return false;
        return true;
    }
    // Caps Lock reverses Shift for letters only. With both active the A key gives 'a', while the 1
    // key still gives '!'.
    bool upper = shifted(f);
    if (letter && (f & kf_caps_lock) != 0)
        upper = !upper;
    pair = {static_cast<std::uint8_t>(upper ? k->shifted : k->plain), k->scan};
    return true;
}

bool pad_pair(PcKey key, std::uint16_t f, KeyPair& pair) {
    for (const auto& p : pad_keys) {
        if (p.key != key)
            continue;
        // Shift reverses Num Lock: digits come from exactly one of the two being active. Ctrl or
        // Alt always selects the navigation meaning.
        const bool digits = ((f & kf_num_lock) != 0) != shifted(f);
        if (digits && !ctrl(f) && !alt(f)) {
            pair = {static_cast<std::uint8_t>(p.digit), p.scan};
            return true;
        }
        if (p.nav == PcKey::none) {
            pair = {0, static_cast<std::uint8_t>(ctrl(f) ? 143 : 76)};
            return true;
        }
        // Passes the same flags on, so Ctrl+KP7 becomes Ctrl+Home, scan code 119.
        return nav_pair(p.nav, f, pair);
    }
    return false;
}

} // namespace

int kbhit() {
    // The poll comes first so that a key the back end feeds during it is already counted.
    poll(Query::key_hit);
    return keys_waiting() > 0 ? 1 : 0;
}

int getch() {
    // An owed scan code goes out before anything else, without a poll, so the two halves of a key
    // stay adjacent.
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    // Loops because a poll may return without having queued a key. With no back end and an empty
    // queue it gives up with 0 instead of looping for ever.
    while (count == 0) {
        poll(Query::get_key);
        if (backend() == nullptr && count == 0)
            return 0; // no console to wait on
    }
    note_activity();
    const KeyPair pair = queue[static_cast<std::size_t>(head)];
    head = (head + 1) % key_queue_capacity;
    --count;
    // Character 0 announces a second part: F1, stored as {0, 59}, reads as 0 and then 59 on the
    // next call.
    if (pair.ch == 0)
        pending_scan = pair.scan;
    return pair.ch;
}

std::uint16_t shift_flags() {
    // Returns the word last given to set_shift_flags; it does not poll.
    return flags;
}

bool key_feed(KeyPair pair) {
    // A full queue drops the new key and keeps the older ones. An owed scan code takes no slot.
    if (count == key_queue_capacity)
        return false;
    queue[static_cast<std::size_t>((head + count) % key_queue_capacity)] = pair;
    ++count;
    return true;
}

void set_shift_flags(std::uint16_t f) {
    flags = f;
}

int keys_waiting() {
    // Can reach key_queue_capacity + 1, when the queue is refilled while a scan code is still
    // owed.
    return count + (pending_scan >= 0 ? 1 : 0);
}

void key_queue_clear() {
    // Old pairs may stay in the array, as count 0 puts them out of reach. The shift flags are
    // kept, since they describe keys held and not keys typed.
    head = 0;
    count = 0;
    pending_scan = -1;
    refused = 0;
}

int typed_byte(char32_t character) {
    const int byte = unicode_to_cp437(character);
    // The lower bound drops both the -1 of an unknown character and the graphic characters below
    // 32: U+263A has byte 1 and gives -1, while U+00E9 gives 130.
    return byte >= 32 && byte != 127 ? byte : -1;
}

void key_refuse(char32_t character) {
    refused = character;
}

char32_t take_refused_char() {
    const char32_t taken = refused;
    refused = 0;
    // Only a character really taken counts as activity; an empty call leaves no trace.
    if (taken != 0)
        note_activity();
    return taken;
}

// Translates one press by kind of key, with Alt ahead of Ctrl and Ctrl ahead of Shift. Read pair
// only after a true result, because some branches fill it before they decide.
bool bios_pair(const KeyStroke& s, KeyPair& pair) {
    const std::uint16_t f = s.flags;
    switch (s.key) {
        case PcKey::none:
            return false;
        case PcKey::character:
            return main_pair(s.base, f, pair);
        case PcKey::enter:
        case PcKey::kp_enter:
            pair =
                alt(f) ? KeyPair{0, 28} : KeyPair{static_cast<std::uint8_t>(ctrl(f) ? 10 : 13), 28};
            return true;
        case PcKey::backspace:
            pair =
                alt(f) ? KeyPair{0, 14} : KeyPair{static_cast<std::uint8_t>(ctrl(f) ? 127 : 8), 14};
            return true;
        case PcKey::tab:
            if (alt(f))
                pair = {0, 165};
            else if (ctrl(f))
                pair = {0, 148};
            else
                pair = shifted(f) ? KeyPair{0, 15} : KeyPair{9, 15};
            return true;
        case PcKey::escape:
            pair = alt(f) ? KeyPair{0, 1} : KeyPair{27, 1};
            return true;
        case PcKey::f1:
        case PcKey::f2:
        case PcKey::f3:
        case PcKey::f4:
        case PcKey::f5:
        case PcKey::f6:
        case PcKey::f7:
        case PcKey::f8:
        case PcKey::f9:
        case PcKey::f10:
        case PcKey::f11:
        case PcKey::f12: {
            // Relies on f1 to f12 being consecutive in PcKey; an enumerator put between them would
            // shift the scan codes.
            const int n = static_cast<int>(s.key) - static_cast<int>(PcKey::f1) + 1;
            pair = {0, function_scan(n, f)};
            return true;
        }
        case PcKey::kp_plus:
            pair = {'+', 78};
            // The keypad operators ignore Shift and Num Lock, and give no key with Ctrl or Alt.
            return !ctrl(f) && !alt(f);
        case PcKey::kp_minus:
            pair = {'-', 74};
            return !ctrl(f) && !alt(f);
        case PcKey::kp_multiply:
            pair = {'*', 55};
            return !ctrl(f) && !alt(f);
        case PcKey::kp_divide:
            pair = {'/', 53};
            return !ctrl(f) && !alt(f);
        default:
            break;
    }
    // The two tables have no PcKey in common, so a keypad key falls through to pad_pair, where Num
    // Lock is weighed.
    if (nav_pair(s.key, f, pair))
        return true;
    return pad_pair(s.key, f, pair);
}

std::uint8_t scan_of_char(char base) {
    const MainKey* k = find_main(base);
    // No entry of main_keys has scan code 0, so 0 can stand for not found.
    return k == nullptr ? 0 : k->scan;
}

bool stroke_of_char(char c, KeyStroke& stroke) {
    for (const auto& k : main_keys) {
        if (k.plain == c || k.shifted == c) {
            stroke.key = PcKey::character;
            stroke.base = k.plain;
            // Records left Shift when only the shifted side matches: '!' becomes base '1' with
            // Shift. Space is the same on both sides and needs none.
            stroke.flags = k.plain == c ? 0 : kf_left_shift;
            return true;
        }
    }
    return false;
}

// Strips modifiers from the front, then reads the rest as a single character or a named key,
// without regard to case for words. The stroke is written only on success.
bool key_from_name(std::string_view name, KeyStroke& stroke) {
    std::uint16_t f = 0;
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    for (;;) {
        // A plus sign at the very end is the key itself, not a separator: "Ctrl++" strips "Ctrl"
        // and leaves "+", which is Shift with the '=' key.
        const auto plus = name.find('+');
        if (plus == std::string_view::npos || plus + 1 == name.size())
            break;
        const std::string mod = lower(name.substr(0, plus));
        if (mod == "shift")
            f |= kf_left_shift;
        else if (mod == "ctrl")
            f |= kf_ctrl | kf_left_ctrl;
        else if (mod == "alt")
            f |= kf_alt | kf_left_alt;
        else if (mod == "num")
            f |= kf_num_lock;
        else if (mod == "caps")
            f |= kf_caps_lock;
        else
            return false;
        name.remove_prefix(plus + 1);
    }
    if (name.size() == 1) {
        KeyStroke s;
        if (!stroke_of_char(name[0], s))
            return false;
        // A letter named with a modifier is the key itself: "Alt+Y" is Alt with the Y key.
        if (f != 0 && name[0] >= 'A' && name[0] <= 'Z')
            s.flags = 0;
        // Other characters keep the Shift they need, so "Ctrl+!" carries both Ctrl and left Shift,
        // and so does a capital named alone.
        stroke = {PcKey::character, s.base, static_cast<std::uint16_t>(s.flags | f)};
        return true;
    }
    struct Named {
        const char* name;
        PcKey key;
    };
    // Entries must be in lower case, because the name is lowered before the comparison.
    static constexpr Named names[] = {
        {"enter", PcKey::enter},
        {"return", PcKey::enter},
        {"backspace", PcKey::backspace},
        {"bs", PcKey::backspace},
        {"tab", PcKey::tab},
        {"esc", PcKey::escape},
        {"escape", PcKey::escape},
        {"up", PcKey::up},
        {"down", PcKey::down},
        {"left", PcKey::left},
        {"right", PcKey::right},
        {"home", PcKey::home},
        {"end", PcKey::end},
        {"pgup", PcKey::page_up},
        {"pageup", PcKey::page_up},
        {"pgdn", PcKey::page_down},
        {"pagedown", PcKey::page_down},
        {"ins", PcKey::insert},
        {"insert", PcKey::insert},
        {"del", PcKey::del},
        {"delete", PcKey::del},
        {"f1", PcKey::f1},
        {"f2", PcKey::f2},
        {"f3", PcKey::f3},
        {"f4", PcKey::f4},
        {"f5", PcKey::f5},
        {"f6", PcKey::f6},
        {"f7", PcKey::f7},
        {"f8", PcKey::f8},
        {"f9", PcKey::f9},
        {"f10", PcKey::f10},
        {"f11", PcKey::f11},
        {"f12", PcKey::f12},
        {"kp0", PcKey::kp0},
        {"kp1", PcKey::kp1},
        {"kp2", PcKey::kp2},
        {"kp3", PcKey::kp3},
        {"kp4", PcKey::kp4},
        {"kp5", PcKey::kp5},
        {"kp6", PcKey::kp6},
        {"kp7", PcKey::kp7},
        {"kp8", PcKey::kp8},
        {"kp9", PcKey::kp9},
        {"kp.", PcKey::kp_period},
        {"kpperiod", PcKey::kp_period},
        {"kpplus", PcKey::kp_plus},
        {"kpminus", PcKey::kp_minus},
        {"kpmultiply", PcKey::kp_multiply},
        {"kpdivide", PcKey::kp_divide},
        {"kpenter", PcKey::kp_enter},
    };
    const std::string key = lower(name);
    if (key == "space") {
        stroke = {PcKey::character, ' ', f};
        return true;
    }
    for (const auto& n : names) {
        if (key == n.name) {
            stroke = {n.key, 0, f};
            return true;
        }
    }
    return false;
}

} // namespace platform
