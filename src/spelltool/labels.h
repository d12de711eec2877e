// LABELS: names of effects, elements, targets and spells as the tools show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spells/spells.h"

namespace spelltool {

constexpr int name_text_max = 24; // name bytes before the 25th

// "Unknown": an effect, element or target code that has no name.
extern const char* const unknown_label;

// The effect's name from the table, or null when its codes have none.
const char* effect_name(const SPELL_TYPE& effect);
// True for the empty slot (type and subtype bytes 255).
bool effect_empty(const SPELL_TYPE& effect);
// "Damage Health", or "Unknown (2/0)" with the codes as signed bytes.
std::string effect_label(const SPELL_TYPE& effect);
// The table row whose name this is, without regard to case; null when none is.
const SPELL_LIST_TYPE* effect_by_name(std::string_view name);
// The name of an element or target code (names holds five), or "Unknown (7)" outside 0..4.
std::string code_label(int code, const char* const* names);
std::string element_label(int code);
std::string target_label(int code);

// The bytes of a name up to its terminator (at most 24 of them).
std::string name_text(const SPELLS_STD_RECORD& record);
// One character per byte: byte b is code point U+00bb, written as UTF-8.
std::string bytes_to_utf8(std::string_view bytes);
// The same for a terminal: control bytes (below 32, and 127 to 159) are shown as \xNN.
std::string bytes_to_display(std::string_view bytes);
// The name between single quotes, as bytes_to_display shows it.
std::string quoted_name(const SPELLS_STD_RECORD& record);
// Characters in a UTF-8 text, for lining up columns.
std::size_t display_width(std::string_view text);
// The text followed by spaces up to `width` characters.
std::string padded(std::string text, std::size_t width);

// Equal without regard to the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b);
// The text without the spaces and tabs around it.
std::string trimmed(std::string_view text);
// value in `digits` upper-case hexadecimal digits.
std::string hex_value(std::uint32_t value, int digits);
// Bytes as two hexadecimal digits each, separated by spaces.
std::string hex_bytes(const unsigned char* bytes, std::size_t size);

} // namespace spelltool
