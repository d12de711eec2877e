/*
 * Writes spell records out as CSV or JSON, and holds the checks that come before reading such text
 * back. Both exporters walk the same column table and get their values from append_cell, so a
 * field reads alike in either format apart from quoting and marks. A partial record, when there is
 * one, follows the whole ones under its own field name. For the way in, detect_format guesses the
 * format, wrong_encoding reports text that is not UTF-8, and import_text hands over to the reader
 * of the chosen format.
 */
#include "spelltool/spelltext.h"

#include <algorithm>

#include "platform/cp437.h"
#include "spelltool/csvimport.h"
#include "spelltool/csvtext.h"
#include "spelltool/fieldtext.h"
#include "spelltool/jsonimport.h"

namespace spelltool {

const char* const partial_record_field = "partial_record";
const char* const too_many_message = "more than 200 records; a spell file holds at most 200";

namespace {

// One byte less than a record, as a full record's worth of bytes would be a record and not a
// remainder.
constexpr std::size_t partial_most = spell_record_size - 1;

// A UTF-8 text as a JSON string: quotes, backslashes and control characters escaped.
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            append_hex(out, b, 2);
        } else {
            out += c;
        }
    }
    out += '"';
}

// Appends one column's value as JSON: a number, or a quoted text.
void append_json(std::string& out, const COLUMN& column, const SPELLS_STD_RECORD& record,
                 int number) {
    if (!is_text(column, record)) {
        append_cell(out, column, record, number);
        return;
    }
    if (column.kind == KIND::name) {
        append_json_string(out, name_utf8(name_text(record)));
        return;
    }
    // Table names and hexadecimal digits need no escapes.
    out += '"';
    append_cell(out, column, record, number);
    out += '"';
}

// What is wrong with a text that is not UTF-8, as one fault that ends the reading: UTF-16 (by
// its byte order mark, or by the zero byte beside each ASCII character), or most likely
// Windows-1252, the spreadsheets' other choice; empty for UTF-8. line and column (from 1, in
// characters) are where the first character that is not UTF-8 stands.
std::string encoding_fault(std::string_view text, TEXT_FORMAT format, int& line, int& column) {
    line = 1;
    column = 1;
    const std::string save =
        format == TEXT_FORMAT::csv ? "save it as UTF-8 CSV" : "save it as UTF-8";
    const std::string_view start = text.substr(0, 2);
    bool utf16 = start == "\xFF\xFE" || start == "\xFE\xFF";
    std::size_t pairs = 0;
    std::size_t halves = 0; // pairs of bytes of which one is zero
    // Looks at no more than the first 512 bytes, in pairs; an odd last byte is left out. "id" in
    // UTF-16 is two pairs with one zero in each, so 2 * 2 > 2 and it counts as UTF-16. Exactly
    // half of the pairs is not enough.
    for (std::size_t i = 0; !utf16 && i + 1 < std::min<std::size_t>(text.size(), 512); i += 2) {
        ++pairs;
        halves += (text[i] == '\0') != (text[i + 1] == '\0') ? 1 : 0;
    }
    if (utf16 || (pairs > 0 && 2 * halves > pairs)) {
        return "the file is UTF-16; " + save;
    }
    std::string_view rest = text;
    char32_t character = 0;
    for (; !rest.empty(); ++column) {
        if (rest.front() == '\n') {
            ++line;
            // The loop's own step raises this to 1, the column of the first character after the
            // line break.
            column = 0;
        }
        if (!platform::utf8_take(rest, character)) {
            // A control character other than tab, carriage return or line feed, anywhere in the
            // text, speaks against a plain text in another encoding, so the Windows-1252 hint is
            // left out.
            const bool binary = std::any_of(text.begin(), text.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return b < 0x20 && c != '\t' && c != '\r' && c != '\n';
            });
            return binary ? "the file is not UTF-8 text; " + save
                          : "the file is not UTF-8 (it looks like Windows-1252); " + save;
        }
    }
    return {};
}

} // namespace

bool wrong_encoding(std::string_view text, TEXT_FORMAT format, ERRORS& errors) {
    FIELD_ERROR error;
    // The position is written straight into the fault, so it is set even when the text turns out
    // to be UTF-8; `error` is then dropped unused.
    std::string fault = encoding_fault(text, format, error.line, error.column);
    if (fault.empty()) {
        return false;
    }
    error.message = std::move(fault);
    errors.add(std::move(error));
    return true;
}

// The length is tested after decoding, so it counts bytes and not digits. When the text is too
// long, `bytes` already holds them, and callers must go by the return value.
bool parse_partial(const CELL& cell, std::string& bytes, std::string& error) {
    if (!parse_hex_bytes(cell, bytes, error)) {
        return false;
    }
    if (bytes.size() > partial_most) {
        error = "holds " + std::to_string(bytes.size()) +
                " bytes; a partial record is shorter than a record, at most 88";
        return false;
    }
    return true;
}

std::optional<TEXT_FORMAT> format_from_name(std::string_view name) {
    if (name == "json") {
        return TEXT_FORMAT::json;
    }
    if (name == "csv") {
        return TEXT_FORMAT::csv;
    }
    return std::nullopt;
}

// The view is a copy, so taking off the byte order mark here leaves the caller's text as it was.
// Empty or blank text counts as CSV.
TEXT_FORMAT detect_format(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '[' || text[first] == '{')) {
        return TEXT_FORMAT::json;
    }
    return TEXT_FORMAT::csv;
}

// With a tail, the header gains one column and each record's row an empty last cell, so that all
// rows keep the same number of cells.
std::string export_csv(const SPELLS_STD_RECORD* records, int count, std::string_view tail) {
    std::vector<std::string> header = csv_columns();
    if (!tail.empty()) {
        header.push_back(partial_record_field);
    }
    std::string text = csv_line(header);
    text.reserve(text.size() + static_cast<std::size_t>(count) * 256);
    std::string cell;
    for (int i = 0; i < count; ++i) {
        bool first = true;
        for (const COLUMN& column : columns()) {
            if (!first) {
                text += ',';
            }
            first = false;
            // Only the name goes through csv_cell, since it may hold a separator or a quote. The
            // other cells are written as they come and must stay free of both.
            if (column.kind == KIND::name) {
                cell.clear();
                append_cell(cell, column, records[i], i + 1);
                text += csv_cell(cell);
            } else if (is_hex(column)) {
                // Marked, so that a spreadsheet keeps the digits as a text.
                const std::size_t at = text.size();
                append_cell(text, column, records[i], i + 1);
                // An empty cell gets no mark, so that it stays empty.
                if (text.size() > at) {
                    text.insert(at, 1, hex_mark);
                }
            } else {
                append_cell(text, column, records[i], i + 1);
            }
        }
        text += tail.empty() ? "\n" : ",\n";
    }
    if (!tail.empty()) {
        // One comma for each ordinary column leaves those cells empty and puts the bytes in the
        // extra column: with 3 columns the row would be ",,,x" and the digits.
        text += std::string(columns().size(), ',') + hex_mark + hex_text(tail) + '\n';
    }
    return text;
}

std::string export_json(const SPELLS_STD_RECORD* records, int count, std::string_view tail) {
    const auto& all = columns();
    // The layout follows the order of the column table: plain fields, three effects, the fields
    // from name_tail on, three extra longs, then extra_byte. A column placed between the extra
    // longs and extra_byte would be missing from the JSON.
    static const int tail_first = column_by_name("name_tail")->position;
    static const int long_first = column_by_name("extra_long1")->position;
    static const int byte_last = column_by_name("extra_byte")->position;
    std::string text = "[";
    text.reserve(static_cast<std::size_t>(count) * 1024);
    const auto field = [&text](const COLUMN& column, const SPELLS_STD_RECORD& record, int number) {
        text += "    \"";
        text += column.name;
        text += "\": ";
        append_json(text, column, record, number);
    };
    for (int i = 0; i < count; ++i) {
        const SPELLS_STD_RECORD& record = records[i];
        const int number = i + 1;
        text += i == 0 ? "\n  {\n" : ",\n  {\n";
        for (int c = 0; c < effect_base(0); ++c) {
            field(all[static_cast<std::size_t>(c)], record, number);
            text += ",\n";
        }
        text += "    \"effects\": [\n";
        for (int e = 0; e < 3; ++e) {
            const int base = effect_base(e);
            const auto value = [&](int at) {
                append_json(text, all[static_cast<std::size_t>(base + at)], record, number);
            };
            const auto values = [&](const char* key, int at, int size) {
                text += ", \"";
                text += key;
                text += "\": [";
                for (int k = 0; k < size; ++k) {
                    if (k > 0) {
                        text += ", ";
                    }
                    value(at + k);
                }
                text += ']';
            };
            // Offset 0 in an effect's group is its name; the other offsets are counted from the
            // same base.
            text += "      {\"effect\": ";
            value(0);
            text += ", \"type\": ";
            value(effect_type_at);
            text += ", \"subtype\": ";
            value(effect_subtype_at);
            values("duration", effect_duration_at, 3);
            values("chance", effect_chance_at, 3);
            values("magnitude", effect_magnitude_at, 5);
            text += e < 2 ? "},\n" : "}\n";
        }
        text += "    ],\n";
        for (int c = tail_first; c < long_first; ++c) {
            field(all[static_cast<std::size_t>(c)], record, number);
            // The comma can follow each of these fields because extra_long comes after them.
            text += ",\n";
        }
        text += "    \"extra_long\": [";
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                text += ", ";
            }
            append_json(text, all[static_cast<std::size_t>(long_first + k)], record, number);
        }
        text += "],\n";
        field(all[static_cast<std::size_t>(byte_last)], record, number);
        text += "\n  }";
    }
    if (!tail.empty()) {
        text += count > 0 ? ",\n  {\"" : "\n  {\"";
        text += partial_record_field;
        text += "\": \"" + hex_text(tail) + "\"}";
    }
    // Without records or a tail nothing follows the opening bracket, and the text is "[]" on one
    // line.
    text += count > 0 || !tail.empty() ? "\n]\n" : "]\n";
    return text;
}

bool import_text(std::string_view text, TEXT_FORMAT format, IMPORTED& result) {
    return format == TEXT_FORMAT::json ? import_json(text, result) : import_csv(text, result);
}

} // namespace spelltool
