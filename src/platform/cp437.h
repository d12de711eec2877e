// Code page 437, the character set of the screen font: each byte's Unicode
// character, and UTF-8 in and out.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The Unicode character of a byte: 0x01-0x1F and 0x7F are the code page's
// graphic characters (0x01 is U+263A), 0xFF is U+00A0, 0 stays U+0000.
char32_t cp437_to_unicode(unsigned char byte);
// The byte of a character, or -1 when code page 437 has none. Exactly the
// inverse of cp437_to_unicode: raw control characters (U+0001-U+001F) have none.
int unicode_to_cp437(char32_t character);

// The small letter of a byte that is a capital Latin letter (A-Z and the
// accented capitals the code page holds, such as 0x8E for 0x84), else the byte:
// for comparing texts without regard to case.
unsigned char cp437_lower(unsigned char byte);

// Takes the first character off a UTF-8 text; false (text unchanged) when it
// does not start with a whole, shortest-form character.
bool utf8_take(std::string_view& text, char32_t& character);
// Appends a character as UTF-8; expects a Unicode scalar value.
void utf8_append(std::string& out, char32_t character);

// Bytes as UTF-8 text, each through cp437_to_unicode.
std::string cp437_to_utf8(std::string_view bytes);
// UTF-8 text as bytes; false at the first character that is not valid UTF-8
// or has no byte, with its offset in the text in *bad_at when given.
bool utf8_to_cp437(std::string_view text, std::string& bytes, std::size_t* bad_at = nullptr);

} // namespace platform
