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

} // namespace spelltool
