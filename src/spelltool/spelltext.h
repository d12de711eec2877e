// SPELLTEXT: spell records as JSON or CSV text, both ways, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spells/spells.h"

namespace spelltool {

enum class TEXT_FORMAT { json, csv };

// "json" or "csv" to the format; nullopt for anything else.
std::optional<TEXT_FORMAT> format_from_name(std::string_view name);
// JSON when the first character that is not white space (after a byte order mark) is '[' or
// '{', CSV otherwise.
TEXT_FORMAT detect_format(std::string_view text);

// Every field of records[0 .. count-1] as text; records is not owned and holds count records.
std::string export_json(const SPELLS_STD_RECORD* records, int count);
std::string export_csv(const SPELLS_STD_RECORD* records, int count);

// Reads records from text. On success fills `records` (at most max_spells) and returns true; on
// the first fault returns false with `error` naming the line or the record and the field, and
// leaves `records` empty.
bool import_json(std::string_view text, std::vector<SPELLS_STD_RECORD>& records,
                 std::string& error);
bool import_csv(std::string_view text, std::vector<SPELLS_STD_RECORD>& records, std::string& error);
bool import_text(std::string_view text, TEXT_FORMAT format, std::vector<SPELLS_STD_RECORD>& records,
                 std::string& error);

// Field-by-field changes from a to b ("cost 12 -> 15", "effect 2 Damage Health -> Damage
// Stamina"), in the order of the CSV columns; empty when all 89 bytes are the same.
std::vector<std::string> record_changes(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b);

// The CSV header row's column names, in export order.
const std::vector<std::string>& csv_columns();

// Names as the tools show them.
// The effect's name from the table, or null when its codes have none.
const char* effect_name(const SPELL_TYPE& effect);
// True for the empty slot (type and subtype bytes 255).
bool effect_empty(const SPELL_TYPE& effect);
// "Damage Health", or "Unknown (2/0)" with the codes as signed bytes.
std::string effect_label(const SPELL_TYPE& effect);
// "Fire" for codes 0..4, "Unknown (7)" otherwise; likewise for targets.
std::string element_label(int code);
std::string target_label(int code);
// The bytes of a name up to its terminator (at most 24 of them), shown one character per byte.
std::string name_text(const SPELLS_STD_RECORD& record);
// One character per byte: byte b is code point U+00bb, written as UTF-8.
std::string bytes_to_utf8(std::string_view bytes);
// The same for a terminal: control bytes (below 32, and 127 to 159) are shown as \xNN.
std::string bytes_to_display(std::string_view bytes);
// Characters in a UTF-8 text, for lining up columns.
std::size_t display_width(std::string_view text);

} // namespace spelltool
