// FIELDTEXT: a field of a spell record as text: the names of effects, elements, targets and
// spells as the tools show them, and the cell of every column as export writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spells/spells.h"
#include "spelltool/fieldtable.h"

namespace spelltool {

constexpr int name_text_max = 24;                                  // name bytes before the 25th
constexpr std::size_t name_size = sizeof(SPELLS_STD_RECORD::name); // all 25 of them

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
// Name bytes as the characters of code page 437, the game's and the screen font's, in UTF-8:
// every byte but 0 has a character of its own that no terminal takes for a control.
std::string name_utf8(std::string_view bytes);
// The name between single quotes, in code page 437.
std::string quoted_name(const SPELLS_STD_RECORD& record);
// Name bytes with letters made small, also the accented letters of code page 437, for matching
// names without regard to case.
std::string folded_name(std::string_view bytes);
// A text from a user's file, fit for a message: control characters as \x1b (or \u0085),
// bytes that are not UTF-8 as \xNN, and cut to `most` characters with "..." after.
std::string shown_text(std::string_view text, std::size_t most = 60);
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
// Bytes as two upper-case hexadecimal digits each, back to back.
std::string hex_text(std::string_view bytes);
// Bytes as two hexadecimal digits each, separated by spaces.
std::string hex_bytes(const unsigned char* bytes, std::size_t size);

// Appends value in decimal, or in `digits` upper-case hexadecimal digits.
void append_number(std::string& out, long long value);
void append_hex(std::string& out, std::uint32_t value, int digits);

// Appends the text of one column for export; the record is number `number` from 1.
void append_cell(std::string& out, const COLUMN& column, const SPELLS_STD_RECORD& record,
                 int number);
std::string cell_text(const COLUMN& column, const SPELLS_STD_RECORD& record, int number);
// Whether a column's value is a text (quoted in JSON) rather than a number.
bool is_text(const COLUMN& column, const SPELLS_STD_RECORD& record);

} // namespace spelltool
