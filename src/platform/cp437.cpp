/*
 * Converts between code page 437 bytes, Unicode characters and UTF-8 text. One table gives the
 * character of each byte, and a sorted copy made at compile time serves the way back by binary
 * search. The text functions are built on the single-character ones: UTF-8 is decoded or encoded
 * one character at a time, and each passes through these tables. Nothing here keeps state between
 * calls.
 */
#include "platform/cp437.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Byte to character, in the order of the font's glyphs.
constexpr std::array<char16_t, 256> unicode_of = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters 0x80 and up, sorted, with their bytes: the reverse lookup.
struct REVERSE_ENTRY {
    char16_t character;
    unsigned char byte;
};

// Pairs all 256 bytes with their characters in byte order, then sorts by character so that
// unicode_to_cp437 can halve its range.
constexpr std::array<REVERSE_ENTRY, 256> make_reverse() {
    std::array<REVERSE_ENTRY, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = {unicode_of[static_cast<std::size_t>(b)],
                                              static_cast<unsigned char>(b)};
    // Insertion sort: constexpr and only 256 entries.
    for (std::size_t i = 1; i < table.size(); ++i)
        for (std::size_t j = i; j > 0 && table[j].character < table[j - 1].character; --j) {
            const REVERSE_ENTRY held = table[j];
            table[j] = table[j - 1];
            table[j - 1] = held;
        }
    return table;
}

constexpr std::array<REVERSE_ENTRY, 256> reverse = make_reverse();

// Equal characters would be neighbours after the sort, so comparing each entry with the one before
// finds any duplicate. The assertion below turns one into a build error, as the reverse lookup
// could return only one of the two bytes.
constexpr bool one_byte_each() {
    for (std::size_t i = 1; i < reverse.size(); ++i)
        if (reverse[i].character == reverse[i - 1].character)
            return false;
    return true;
}
static_assert(one_byte_each(), "every character stands for one byte only");

} // namespace

char32_t cp437_to_unicode(const unsigned char byte) {
    return unicode_of[byte];
}

int unicode_to_cp437(const char32_t character) {
    // The table holds 16-bit characters, so nothing above U+FFFF can be in it.
    if (character > 0xFFFF)
        return -1;
    std::size_t low = 0;
    std::size_t high = reverse.size();
    // Finds the first entry not below the character: entries before low are smaller, and those
    // from high on are not.
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (reverse[mid].character < character)
            low = mid + 1;
        else
            high = mid;
    }
    // For a character beyond the largest entry low ends at 256, so the bound is tested before the
    // entry is read.
    if (low < reverse.size() && reverse[low].character == character)
        return reverse[low].byte;
    return -1;
}

unsigned char cp437_lower(const unsigned char byte) {
    // Works by way of Unicode, because the code page does not keep its accented pairs at a fixed
    // distance: 0x8E is U+00C4, adding 0x20 gives U+00E4, and that is byte 0x84. U+00D7 is left
    // out as it is the multiplication sign, and Greek capitals stay as they are.
    const char32_t character = unicode_of[byte];
    // Capitals are 0x20 below their small letters, in ASCII and in Latin-1 alike.
    const bool capital = (character >= U'A' && character <= U'Z') ||
                         (character >= 0xC0 && character <= 0xDE && character != 0xD7);
    if (!capital)
        return byte;
    const int small = unicode_to_cp437(character + 0x20);
    return small >= 0 ? static_cast<unsigned char>(small) : byte;
}

// Decodes into value and commits only at the end, so a refusal changes neither text nor character.
bool utf8_take(std::string_view& text, char32_t& character) {
    if (text.empty())
        return false;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes. The pair C0 80 decodes to 0, below the 0x80
    // of a two-byte form, and is refused as overlong.
    char32_t least = 0;
    if (lead < 0x80) {
        character = lead;
        text.remove_prefix(1);
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        // A lead byte of 0x80 to 0xBF is the middle of a character, and 0xF8 or more starts none.
        return false;
    }
    if (text.size() < length)
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const auto follow = static_cast<unsigned char>(text[i]);
        if ((follow & 0xC0) != 0x80)
            return false;
        // Each following byte adds six bits: E2 98 BA runs 0x2, 0x98, 0x263A.
        value = (value << 6) | (follow & 0x3F);
    }
    // Surrogates, U+D800 to U+DFFF, are halves of UTF-16 pairs and not characters.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    character = value;
    text.remove_prefix(length);
    return true;
}

// Picks the shortest form for the value and writes the lead byte first, then six bits a byte. It
// makes no range check of its own.
void utf8_append(std::string& out, const char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::string cp437_to_utf8(const std::string_view bytes) {
    std::string out;
    // A lower bound: every byte becomes at least one byte of UTF-8, and the string grows for the
    // rest.
    out.reserve(bytes.size());
    for (const char c : bytes)
        utf8_append(out, cp437_to_unicode(static_cast<unsigned char>(c)));
    return out;
}

bool utf8_to_cp437(std::string_view text, std::string& bytes, std::size_t* bad_at) {
    const std::size_t whole = text.size();
    // Emptied before text is read, so text must not be a view of bytes. After a failure bytes
    // holds what was converted up to the bad character.
    bytes.clear();
    while (!text.empty()) {
        char32_t character = 0;
        // Taken before utf8_take shortens the text, so it is the offset where this character
        // starts.
        const std::size_t at = whole - text.size();
        const int byte = utf8_take(text, character) ? unicode_to_cp437(character) : -1;
        // Tests for a negative value and not for 0, since U+0000 has the valid byte 0.
        if (byte < 0) {
            if (bad_at != nullptr)
                *bad_at = at;
            return false;
        }
        bytes += static_cast<char>(byte);
    }
    return true;
}

} // namespace platform
