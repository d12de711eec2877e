// SPELLTEXT: spell records as JSON or CSV text, both ways, byte for byte: names in code page
// 437, the other bytes as numbers and hexadecimal, and the bytes of a partial record after the
// last whole one. The texts are read by jsonimport and csvimport.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spells/spells.h"
#include "spelltool/fieldtable.h"

namespace spelltool {

enum class TEXT_FORMAT { json, csv };

// The JSON key and the CSV column of the partial record: its bytes in hexadecimal.
extern const char* const partial_record_field;

// "json" or "csv" to the format; nullopt for anything else.
std::optional<TEXT_FORMAT> format_from_name(std::string_view name);
// JSON when the first character that is not white space (after a byte order mark) is '[' or
// '{', CSV otherwise.
TEXT_FORMAT detect_format(std::string_view text);

// Every field of records[0 .. count-1] as text (records is not owned and holds count records),
// and after them the partial record when `tail` holds its bytes.
std::string export_json(const SPELLS_STD_RECORD* records, int count, std::string_view tail = {});
std::string export_csv(const SPELLS_STD_RECORD* records, int count, std::string_view tail = {});

// What an import read: at most max_spells records, the partial record's bytes, and every fault
// of the text (records and tail are empty when there is one).
struct IMPORTED {
    std::vector<SPELLS_STD_RECORD> records;
    std::string tail;
    ERRORS errors;
};

// Reads the records of a text into `result` with import_json or import_csv; true when the text
// has no fault.
bool import_text(std::string_view text, TEXT_FORMAT format, IMPORTED& result);

// Shared by both imports. The fault of the 201st record:
extern const char* const too_many_message;
// Adds the fault of a text (its byte order mark taken off) that is not UTF-8, one fault that
// ends the reading: UTF-16 (by its byte order mark, or by the zero byte beside each ASCII
// character), or most likely Windows-1252, the spreadsheets' other choice; true when it has one.
// The fault stands where the first character that is not UTF-8 does.
bool wrong_encoding(std::string_view text, TEXT_FORMAT format, ERRORS& errors);
// The bytes of a partial record from its cell: hexadecimal, at most 88 bytes; false with
// `error` set.
bool parse_partial(const CELL& cell, std::string& bytes, std::string& error);

} // namespace spelltool
