#include "spelltool/spelltext.h"

#include <algorithm>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "spelltool/csvtext.h"
#include "spelltool/fieldtable.h"
#include "spelltool/labels.h"

namespace spelltool {

namespace {

using namespace std::literals;

std::string record_where(std::size_t number) {
    return "record " + std::to_string(number);
}

std::string too_many(const std::string& where) {
    return where + ": more than " + std::to_string(max_spells) +
           " records; a spell file holds at most " + std::to_string(max_spells);
}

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
        append_json_string(out, bytes_to_utf8(name_text(record)));
        return;
    }
    // Table names and hexadecimal digits need no escapes.
    out += '"';
    append_cell(out, column, record, number);
    out += '"';
}

// Reads the JSON text of records event by event, straight into rows, and builds each record
// when its object ends. A callback that returns false has set `error` and stops the parse.
class JSON_READER : public nlohmann::json_sax<nlohmann::json> {
public:
    // Fills records (not owned) and error (not owned) as the parse goes.
    JSON_READER(std::vector<SPELLS_STD_RECORD>& records, std::string& error)
        : records_(records), error_(error) {}

    bool null() override { return scalar(nullptr, nullptr); }
    bool boolean(bool) override { return scalar(nullptr, "boolean"); }
    bool number_integer(number_integer_t value) override {
        CELL cell;
        cell.sort = CELL::SORT::number;
        cell.number = value;
        return scalar(&cell, nullptr);
    }
    bool number_unsigned(number_unsigned_t value) override {
        CELL cell;
        cell.sort = CELL::SORT::number;
        cell.number =
            value > 0x7FFFFFFFFFFFFFFFull ? 0x7FFFFFFFFFFFFFFFll : static_cast<long long>(value);
        if (value > 0x7FFFFFFFFFFFFFFFull) {
            cell.text = std::to_string(value); // for messages
        }
        return scalar(&cell, nullptr);
    }
    bool number_float(number_float_t, const string_t& text) override {
        const std::string what = "the number " + text;
        return scalar(nullptr, what.c_str());
    }
    bool string(string_t& value) override {
        CELL cell;
        cell.sort = CELL::SORT::text;
        cell.text = std::move(value);
        return scalar(&cell, nullptr);
    }
    bool binary(binary_t&) override { return scalar(nullptr, "binary"); }
    bool key(string_t& value) override {
        key_ = std::move(value);
        return true;
    }

    bool start_object(std::size_t) override {
        switch (top()) {
            case AT::none:
                return fail("expected an array of spell records at the top level");
            case AT::records:
                if (!next_record()) {
                    return false;
                }
                stack_.push_back(AT::record);
                return true;
            case AT::effects:
                if (++effect_ >= 3) {
                    return fail(row_.where + ", field 'effects': expected an array of 3 effects");
                }
                stack_.push_back(AT::effect);
                return true;
            default:
                return not_scalar("an object");
        }
    }

    bool end_object() override {
        if (top() == AT::record) {
            SPELLS_STD_RECORD record;
            if (!build_record(row_, record, error_)) {
                return false;
            }
            records_.push_back(record);
        }
        stack_.pop_back();
        return true;
    }

    bool start_array(std::size_t) override {
        switch (top()) {
            case AT::none:
                stack_.push_back(AT::records);
                return true;
            case AT::records:
                return next_record() && fail(row_.where + ": expected an object with the fields "
                                                          "of a spell");
            case AT::effects:
                return fail(row_.where + ", field 'effects', effect " +
                            std::to_string(effect_ + 2) + ": expected an object");
            case AT::record:
                if (key_ == "effects"sv) {
                    effect_ = -1;
                    stack_.push_back(AT::effects);
                    return true;
                }
                if (key_ == "extra_long"sv) {
                    return start_values(key_, column_by_name("extra_long1")->position, 3);
                }
                return not_scalar("an array");
            case AT::effect: {
                const std::string field = "e" + std::to_string(effect_ + 1) + "_" + key_;
                const int base = effect_base(effect_);
                if (key_ == "duration"sv) {
                    return start_values(field, base + effect_duration_at, 3);
                }
                if (key_ == "chance"sv) {
                    return start_values(field, base + effect_chance_at, 3);
                }
                if (key_ == "magnitude"sv) {
                    return start_values(field, base + effect_magnitude_at, 5);
                }
                return not_scalar("an array");
            }
            case AT::values:
                return not_scalar("an array");
        }
        return false;
    }

    bool end_array() override {
        switch (top()) {
            case AT::values:
                if (count_ != size_) {
                    return wrong_size();
                }
                break;
            case AT::effects:
                if (effect_ != 2) {
                    return fail(row_.where + ", field 'effects': expected an array of 3 effects");
                }
                break;
            default:
                break;
        }
        stack_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& fault) override {
        const std::string what = fault.what();
        const auto at = what.find("parse error at ");
        error_ = at != std::string::npos ? what.substr(at + 15) : what;
        return false;
    }

private:
    enum class AT { none, records, record, effects, effect, values };

    AT top() const { return stack_.empty() ? AT::none : stack_.back(); }

    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    // Starts the next element of the array of records.
    bool next_record() {
        ++count_records_;
        if (count_records_ > static_cast<std::size_t>(max_spells)) {
            return fail(too_many(record_where(count_records_)));
        }
        row_.clear();
        row_.where = record_where(count_records_);
        return true;
    }

    bool start_values(const std::string& field, int position, int size) {
        field_ = field;
        position_ = position;
        size_ = size;
        count_ = 0;
        stack_.push_back(AT::values);
        return true;
    }

    bool wrong_size() {
        return fail(row_.where + ", field '" + field_ + "': expected an array of " +
                    std::to_string(size_) + " values");
    }

    // The column position the current scalar goes to, -1 after a failure.
    int target() {
        switch (top()) {
            case AT::values:
                if (count_ >= size_) {
                    wrong_size();
                    return -1;
                }
                return position_ + count_++;
            case AT::record: {
                if (key_ == "effects"sv) {
                    fail(row_.where + ", field 'effects': expected an array of 3 effects");
                    return -1;
                }
                if (key_ == "extra_long"sv) {
                    field_ = key_;
                    size_ = 3;
                    wrong_size();
                    return -1;
                }
                const COLUMN* column = column_by_name(key_);
                if (column == nullptr || column->kind == KIND::extra_long ||
                    column->kind == KIND::effect_name || column->kind == KIND::effect_type ||
                    column->kind == KIND::effect_subtype || column->kind == KIND::duration ||
                    column->kind == KIND::chance || column->kind == KIND::magnitude) {
                    fail(row_.where + ": unknown field '" + key_ + "'");
                    return -1;
                }
                return column->position;
            }
            case AT::effect: {
                const int base = effect_base(effect_);
                if (key_ == "effect"sv) {
                    return base;
                }
                if (key_ == "type"sv) {
                    return base + effect_type_at;
                }
                if (key_ == "subtype"sv) {
                    return base + effect_subtype_at;
                }
                if (key_ == "duration"sv || key_ == "chance"sv || key_ == "magnitude"sv) {
                    field_ = "e" + std::to_string(effect_ + 1) + "_" + key_;
                    size_ = key_ == "magnitude"sv ? 5 : 3;
                    wrong_size();
                    return -1;
                }
                fail(row_.where + ", effect " + std::to_string(effect_ + 1) + ": unknown field '" +
                     key_ + "'");
                return -1;
            }
            default:
                return -1;
        }
    }

    // A value that is not an array or object; cell null for null, or `bad` names a kind no
    // column takes.
    bool scalar(CELL* cell, const char* bad) {
        switch (top()) {
            case AT::none:
                return fail("expected an array of spell records at the top level");
            case AT::records:
                return next_record() && fail(row_.where + ": expected an object with the fields "
                                                          "of a spell");
            case AT::effects:
                return fail(row_.where + ", field 'effects', effect " +
                            std::to_string(effect_ + 2) + ": expected an object");
            default:
                break;
        }
        const int position = target();
        if (position < 0) {
            return false;
        }
        if (bad != nullptr) {
            return fail(row_.where + ", field '" +
                        columns()[static_cast<std::size_t>(position)].name +
                        "': expected a whole number or a text, not " + bad);
        }
        if (cell != nullptr) {
            row_.set(position, std::move(*cell));
        }
        return true;
    }

    bool not_scalar(const char* what) {
        const int position = target();
        if (position < 0) {
            return false;
        }
        return fail(row_.where + ", field '" + columns()[static_cast<std::size_t>(position)].name +
                    "': expected a whole number or a text, not " + what);
    }

    std::vector<SPELLS_STD_RECORD>& records_;
    std::string& error_;
    std::vector<AT> stack_;
    ROW row_;
    std::size_t count_records_ = 0;
    std::string key_;
    int effect_ = -1;   // effect being read, from 0
    std::string field_; // array being read, and where its values go
    int position_ = 0;
    int size_ = 0;
    int count_ = 0;
};

} // namespace

std::optional<TEXT_FORMAT> format_from_name(std::string_view name) {
    if (name == "json") {
        return TEXT_FORMAT::json;
    }
    if (name == "csv") {
        return TEXT_FORMAT::csv;
    }
    return std::nullopt;
}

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

std::string export_csv(const SPELLS_STD_RECORD* records, int count) {
    std::string text = csv_line(csv_columns());
    text.reserve(text.size() + static_cast<std::size_t>(count) * 256);
    std::string cell;
    for (int i = 0; i < count; ++i) {
        bool first = true;
        for (const COLUMN& column : columns()) {
            if (!first) {
                text += ',';
            }
            first = false;
            if (column.kind == KIND::name) {
                cell.clear();
                append_cell(cell, column, records[i], i + 1);
                text += csv_cell(cell);
            } else {
                append_cell(text, column, records[i], i + 1);
            }
        }
        text += '\n';
    }
    return text;
}

std::string export_json(const SPELLS_STD_RECORD* records, int count) {
    const auto& all = columns();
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
    text += count > 0 ? "\n]\n" : "]\n";
    return text;
}

bool import_json(std::string_view text, std::vector<SPELLS_STD_RECORD>& records,
                 std::string& error) {
    records.clear();
    std::vector<SPELLS_STD_RECORD> result;
    result.reserve(static_cast<std::size_t>(max_spells));
    JSON_READER reader(result, error);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) {
        return false;
    }
    records = std::move(result);
    return true;
}

bool import_csv(std::string_view text, std::vector<SPELLS_STD_RECORD>& records,
                std::string& error) {
    records.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // The header and one row more than a file holds, and of each row one cell more than there
    // are columns: what decides every error, whatever the length of the text.
    std::vector<CSV_ROW> rows;
    int error_line = 0;
    const CSV_LIMITS limits{static_cast<std::size_t>(max_spells) + 2, columns().size() + 1};
    if (!parse_csv(text, rows, error, error_line, limits)) {
        error = "line " + std::to_string(error_line) + ": " + error;
        return false;
    }
    if (rows.empty()) {
        error = "line 1: no header row";
        return false;
    }
    const CSV_ROW& header = rows.front();
    std::vector<std::string> names;
    std::vector<int> positions;
    for (const std::string& cell : header.cells) {
        const std::string name = trimmed(cell);
        if (column_by_name(name) == nullptr) {
            error = "line " + std::to_string(header.line) + ": unknown column '" + name + "'";
            return false;
        }
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            error = "line " + std::to_string(header.line) + ": column '" + name + "' appears twice";
            return false;
        }
        names.push_back(name);
        positions.push_back(column_by_name(name)->position);
    }
    for (const COLUMN& column : columns()) {
        if (!column.optional && std::find(names.begin(), names.end(), column.name) == names.end()) {
            error =
                "line " + std::to_string(header.line) + ": missing column '" + column.name + "'";
            return false;
        }
    }
    if (rows.size() - 1 > static_cast<std::size_t>(max_spells)) {
        error = too_many("line " + std::to_string(rows[max_spells + 1].line) + " (record " +
                         std::to_string(max_spells + 1) + ")");
        return false;
    }
    std::vector<SPELLS_STD_RECORD> result(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CSV_ROW& csv = rows[r];
        ROW row;
        row.where = "line " + std::to_string(csv.line) + " (record " + std::to_string(r) + ")";
        if (csv.count != names.size()) {
            error = row.where + ": " + std::to_string(csv.count) + " cells, but the header has " +
                    std::to_string(names.size()) + " columns";
            return false;
        }
        for (std::size_t c = 0; c < names.size(); ++c) {
            row.set(positions[c], CELL{csv.cells[c], CELL::SORT::any, 0});
        }
        if (!build_record(row, result[r - 1], error)) {
            return false;
        }
    }
    records = std::move(result);
    return true;
}

bool import_text(std::string_view text, TEXT_FORMAT format, std::vector<SPELLS_STD_RECORD>& records,
                 std::string& error) {
    return format == TEXT_FORMAT::json ? import_json(text, records, error)
                                       : import_csv(text, records, error);
}

} // namespace spelltool
