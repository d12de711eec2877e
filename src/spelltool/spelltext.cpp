#include "spelltool/spelltext.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/cp437.h"
#include "spelltool/csvtext.h"
#include "spelltool/labels.h"

namespace spelltool {

const char* const partial_record_field = "partial_record";

namespace {

using namespace std::literals;

constexpr const char* too_many_message = "more than 200 records; a spell file holds at most 200";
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
            column = 0;
        }
        if (!platform::utf8_take(rest, character)) {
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

// Adds the encoding fault of a text, if it has one; true when it has.
bool wrong_encoding(std::string_view text, TEXT_FORMAT format, ERRORS& errors) {
    FIELD_ERROR error;
    std::string fault = encoding_fault(text, format, error.line, error.column);
    if (fault.empty()) {
        return false;
    }
    error.message = std::move(fault);
    errors.add(std::move(error));
    return true;
}

// A column name of a header as the columns are named: small letters.
std::string header_name(std::string_view cell) {
    std::string name = trimmed(cell);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return name;
}

// The bytes of a partial record from its cell: hexadecimal, at most 88 bytes.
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

// Where each key and value of a JSON text starts. The reader asks at each key, scalar and
// opening bracket, in the order the parser reports them, which is the order of the text.
class JSON_POSITION {
public:
    explicit JSON_POSITION(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
    }

    // The line and column (from 1, in characters) of the next key or value; moves past it.
    void next(int& line, int& column) {
        while (pos_ < text_.size() &&
               std::string_view(" \t\r\n,:}]").find(text_[pos_]) != std::string_view::npos) {
            step();
        }
        line = line_;
        column = column_;
        if (pos_ >= text_.size()) {
            return;
        }
        const char first = text_[pos_];
        step();
        if (first == '{' || first == '[') {
            return;
        }
        if (first == '"') {
            while (pos_ < text_.size() && text_[pos_] != '"') {
                if (text_[pos_] == '\\') {
                    step();
                }
                step();
            }
            step();
            return;
        }
        while (pos_ < text_.size() &&
               std::string_view(" \t\r\n,:{}[]\"").find(text_[pos_]) == std::string_view::npos) {
            step();
        }
    }

private:
    void step() {
        if (pos_ >= text_.size()) {
            return;
        }
        const char c = text_[pos_++];
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

// Reads the JSON text of records event by event, straight into rows, and builds each record
// when its object ends. Faults are noted and the reading goes on past them; only a fault of the
// syntax, a top level that is no array, and the 201st record stop it.
class JSON_READER : public nlohmann::json_sax<nlohmann::json> {
public:
    // Reads `text` (not owned, the text being parsed) into result (not owned).
    JSON_READER(std::string_view text, IMPORTED& result) : position_(text), result_(result) {}

    bool null() override { return scalar(nullptr, nullptr); }
    bool boolean(bool value) override { return scalar(nullptr, value ? "true" : "false"); }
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
        const std::string what = "the number " + shown_text(text);
        return scalar(nullptr, what.c_str());
    }
    bool string(string_t& value) override {
        CELL cell;
        cell.sort = CELL::SORT::text;
        cell.text = std::move(value);
        return scalar(&cell, nullptr);
    }
    bool binary(binary_t&) override { return scalar(nullptr, "binary data"); }

    bool key(string_t& value) override {
        int line = 0;
        int column = 0;
        position_.next(line, column);
        if (skip_ > 0) {
            return true;
        }
        key_ = std::move(value);
        key_line_ = line;
        key_column_ = column;
        FRAME& frame = stack_.back();
        const std::string field = top() == AT::effect ? effect_field(key_) : key_;
        if (std::find(frame.keys.begin(), frame.keys.end(), key_) != frame.keys.end()) {
            fail(line, column, shown_text(field), "appears twice in the object");
            ignore_value_ = true;
            return true;
        }
        frame.keys.push_back(key_);
        if (top() != AT::record) {
            return true;
        }
        const bool partial = key_ == partial_record_field;
        if (kind_ == OBJECT::unknown) {
            if (partial) {
                kind_ = OBJECT::partial;
                return true;
            }
            kind_ = OBJECT::record;
            return count_record(row_.line, row_.column);
        }
        if (kind_ == OBJECT::partial && !partial) {
            fail(line, column, shown_text(key_),
                 "the partial record stands alone: its object holds only partial_record");
            ignore_value_ = true;
        } else if (kind_ == OBJECT::record && partial) {
            fail(line, column, key_,
                 "the partial record stands in an object of its own, after the records");
            ignore_value_ = true;
        }
        return true;
    }

    bool start_object(std::size_t) override {
        int line = 0;
        int column = 0;
        if (passed_over(line, column)) {
            return true;
        }
        switch (top()) {
            case AT::none:
                fail(line, column, "", "expected an array of spell records at the top level");
                return false;
            case AT::records:
                stack_.push_back({AT::record, {}});
                row_.clear();
                row_.record = records_ + 1;
                row_.line = line;
                row_.column = column;
                kind_ = OBJECT::unknown;
                broken_ = false;
                effect_ = -1;
                return true;
            case AT::effects:
                if (++effect_ >= 3) {
                    if (effect_ == 3) {
                        fail(effects_line_, effects_column_, "effects",
                             "expected an array of 3 effects");
                    }
                    broken_ = true;
                    skip_ = 1;
                    return true;
                }
                stack_.push_back({AT::effect, {}});
                return true;
            default:
                not_scalar(line, column, "an object");
                return true;
        }
    }

    bool end_object() override {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        const bool record = top() == AT::record;
        if (record && kind_ == OBJECT::record) {
            missing_array("effects", effect_base(0), effect_base(3) - effect_base(0));
        } else if (top() == AT::effect) {
            const int base = effect_base(effect_);
            missing_array("duration", base + effect_duration_at, 3);
            missing_array("chance", base + effect_chance_at, 3);
            missing_array("magnitude", base + effect_magnitude_at, 5);
        }
        stack_.pop_back();
        return !record || end_record();
    }

    bool start_array(std::size_t) override {
        int line = 0;
        int column = 0;
        if (passed_over(line, column)) {
            return true;
        }
        switch (top()) {
            case AT::none:
                stack_.push_back({AT::records, {}});
                return true;
            case AT::records:
                if (!count_record(line, column)) {
                    return false;
                }
                fail(line, column, "", "expected an object with the fields of a spell", records_);
                skip_ = 1;
                return true;
            case AT::effects:
                ++effect_;
                fail(line, column, "effects",
                     "effect " + std::to_string(effect_ + 1) + ": expected an object");
                broken_ = true;
                skip_ = 1;
                return true;
            case AT::record:
                if (key_ == "effects"sv) {
                    effect_ = -1;
                    effects_line_ = line;
                    effects_column_ = column;
                    stack_.push_back({AT::effects, {}});
                    return true;
                }
                if (key_ == "extra_long"sv) {
                    start_values(key_, column_by_name("extra_long1")->position, 3, line, column);
                    return true;
                }
                not_scalar(line, column, "an array");
                return true;
            case AT::effect: {
                const int base = effect_base(effect_);
                if (key_ == "duration"sv) {
                    start_values(effect_field(key_), base + effect_duration_at, 3, line, column);
                } else if (key_ == "chance"sv) {
                    start_values(effect_field(key_), base + effect_chance_at, 3, line, column);
                } else if (key_ == "magnitude"sv) {
                    start_values(effect_field(key_), base + effect_magnitude_at, 5, line, column);
                } else {
                    not_scalar(line, column, "an array");
                }
                return true;
            }
            case AT::values:
                not_scalar(line, column, "an array");
                return true;
        }
        return false;
    }

    bool end_array() override {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        switch (top()) {
            case AT::values:
                if (count_ < size_) {
                    wrong_size();
                }
                break;
            case AT::effects:
                if (effect_ < 2) {
                    fail(effects_line_, effects_column_, "effects",
                         "expected an array of 3 effects");
                    broken_ = true;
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
        std::string what = fault.what();
        FIELD_ERROR error;
        const auto at = what.find(" at line ");
        if (at != std::string::npos && std::sscanf(what.c_str() + at, " at line %d, column %d",
                                                   &error.line, &error.column) == 2) {
            const auto colon = what.find(": ", at);
            what = colon != std::string::npos ? what.substr(colon + 2) : what;
        } else {
            // A number too large names no line; it is the value after the last one reported.
            position_.next(error.line, error.column);
            const auto close = what.find("] ");
            what = what.rfind("[json.exception.", 0) == 0 && close != std::string::npos
                       ? what.substr(close + 2)
                       : what;
        }
        // The parser quotes what it read last; that is the user's text.
        const auto last = what.find("; last read: '");
        if (last != std::string::npos && what.back() == '\'') {
            const std::size_t from = last + 14;
            what =
                what.substr(0, from) + shown_text(what.substr(from, what.size() - 1 - from)) + "'";
        }
        error.message = shown_text(what, 200);
        result_.errors.add(std::move(error));
        return false;
    }

private:
    enum class AT { none, records, record, effects, effect, values };
    // What an object of the array of records turns out to be, by its first key.
    enum class OBJECT { unknown, record, partial };

    struct FRAME {
        AT at;
        std::vector<std::string> keys; // of an object, so far
    };

    AT top() const { return stack_.empty() ? AT::none : stack_.back().at; }

    // Where an array or object begins; true when it is passed over, as a whole.
    bool passed_over(int& line, int& column) {
        position_.next(line, column);
        if (skip_ > 0 || ignore_value_) {
            ignore_value_ = false;
            ++skip_;
            return true;
        }
        return false;
    }

    std::string effect_field(const std::string& key) const {
        return "e" + std::to_string(effect_ + 1) + "_" + key;
    }

    // Notes a fault; inside a record it names the record (number `record`, or the current one).
    void fail(int line, int column, const std::string& field, const std::string& message,
              int record = 0) {
        static const auto name_at = static_cast<std::size_t>(column_by_name("name")->position);
        FIELD_ERROR error;
        error.line = line;
        error.column = column;
        error.field = field;
        error.message = message;
        const bool in_record = !stack_.empty() && stack_.size() > 1 && kind_ != OBJECT::partial;
        if (record > 0) {
            error.record = record;
        } else if (in_record) {
            error.record = row_.record;
            if (row_.present[name_at] != 0 && row_.cells[name_at].sort == CELL::SORT::text) {
                error.named = true;
                error.name = shown_text(row_.cells[name_at].text);
            }
        }
        result_.errors.add(std::move(error));
    }

    // Counts one more record; false (stop) past max_spells.
    bool count_record(int line, int column) {
        row_.record = ++records_;
        if (records_ > max_spells) {
            FIELD_ERROR error;
            error.line = line;
            error.column = column;
            error.record = records_;
            error.message = too_many_message;
            result_.errors.add(std::move(error));
            return false;
        }
        return true;
    }

    bool end_record() {
        if (kind_ == OBJECT::partial) {
            return true;
        }
        if (kind_ == OBJECT::unknown && !count_record(row_.line, row_.column)) {
            return false;
        }
        if (broken_) {
            return true;
        }
        SPELLS_STD_RECORD record;
        if (build_record(row_, record, result_.errors) && result_.errors.empty()) {
            result_.records.push_back(record);
        }
        return true;
    }

    // A key of the object ending that holds an array of `size` columns from `position`, when
    // the object lacks it: the columns go as one, so that it is one fault naming the key.
    void missing_array(const char* key, int position, int size) {
        const auto& keys = stack_.back().keys;
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            return;
        }
        const std::string field = top() == AT::effect ? effect_field(key) : std::string(key);
        for (int at = position; at < position + size; ++at) {
            row_.group[static_cast<std::size_t>(at)] = field;
        }
    }

    void start_values(const std::string& field, int position, int size, int line, int column) {
        field_ = field;
        position_at_ = position;
        size_ = size;
        count_ = 0;
        values_line_ = line;
        values_column_ = column;
        stack_.push_back({AT::values, {}});
    }

    void wrong_size() {
        fail(values_line_, values_column_, field_,
             "expected an array of " + std::to_string(size_) + " values");
        broken_ = true;
    }

    // A container where a single value belongs: noted, and skipped.
    void not_scalar(int line, int column, const char* what) {
        const int at = target(line, column);
        if (at >= 0) {
            const COLUMN& target_column = columns()[static_cast<std::size_t>(at)];
            fail(line, column, target_column.name,
                 "expected " + expected_value(target_column) + ", not " + what);
            broken_ = true;
        }
        skip_ = 1;
    }

    // The column position the current value goes to; -1 when it goes nowhere (noted).
    int target(int line, int column) {
        switch (top()) {
            case AT::values:
                if (count_ >= size_) {
                    if (count_++ == size_) {
                        wrong_size();
                    }
                    return -1;
                }
                return position_at_ + count_++;
            case AT::record: {
                if (key_ == "effects"sv) {
                    fail(key_line_, key_column_, "effects", "expected an array of 3 effects");
                    broken_ = true;
                    return -1;
                }
                if (key_ == "extra_long"sv) {
                    field_ = key_;
                    size_ = 3;
                    values_line_ = line;
                    values_column_ = column;
                    wrong_size();
                    return -1;
                }
                const COLUMN* found = column_by_name(key_);
                if (found == nullptr || found->kind == KIND::extra_long ||
                    found->kind == KIND::effect_name || found->kind == KIND::effect_type ||
                    found->kind == KIND::effect_subtype || found->kind == KIND::duration ||
                    found->kind == KIND::chance || found->kind == KIND::magnitude) {
                    fail(key_line_, key_column_, "", "unknown field '" + shown_text(key_) + "'");
                    return -1;
                }
                return found->position;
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
                    field_ = effect_field(key_);
                    size_ = key_ == "magnitude"sv ? 5 : 3;
                    values_line_ = line;
                    values_column_ = column;
                    wrong_size();
                    return -1;
                }
                fail(key_line_, key_column_, "",
                     "effect " + std::to_string(effect_ + 1) + ": unknown field '" +
                         shown_text(key_) + "'");
                return -1;
            }
            default:
                return -1;
        }
    }

    // A value that is not an array or object; cell null for null, or `bad` names a kind no
    // column takes.
    bool scalar(CELL* cell, const char* bad) {
        int line = 0;
        int column = 0;
        position_.next(line, column);
        if (skip_ > 0 || ignore_value_) {
            ignore_value_ = false;
            return true;
        }
        switch (top()) {
            case AT::none:
                fail(line, column, "", "expected an array of spell records at the top level");
                return false;
            case AT::records:
                if (!count_record(line, column)) {
                    return false;
                }
                fail(line, column, "", "expected an object with the fields of a spell", records_);
                return true;
            case AT::effects:
                ++effect_;
                fail(line, column, "effects",
                     "effect " + std::to_string(effect_ + 1) + ": expected an object");
                broken_ = true;
                return true;
            default:
                break;
        }
        if (top() == AT::record && kind_ == OBJECT::partial) {
            std::string message;
            if (cell == nullptr || !parse_partial(*cell, result_.tail, message)) {
                fail(line, column, partial_record_field,
                     cell == nullptr ? "expected a text of hexadecimal bytes, like \"00FF\", not " +
                                           std::string(bad != nullptr ? bad : "null")
                                     : message);
            } else if (partial_seen_) {
                fail(line, column, partial_record_field, "a second partial record");
            }
            partial_seen_ = true;
            return true;
        }
        const int at = target(line, column);
        if (at < 0) {
            return true;
        }
        if (bad != nullptr) {
            const COLUMN& target_column = columns()[static_cast<std::size_t>(at)];
            fail(line, column, target_column.name,
                 "expected " + expected_value(target_column) + ", not " + bad);
            broken_ = true;
            return true;
        }
        if (cell != nullptr) {
            cell->line = line;
            cell->column = column;
            row_.set(at, std::move(*cell));
        }
        return true;
    }

    JSON_POSITION position_;
    IMPORTED& result_;
    std::vector<FRAME> stack_;
    ROW row_;
    OBJECT kind_ = OBJECT::unknown;
    bool broken_ = false;       // the record has a fault of its shape: it is not built
    bool ignore_value_ = false; // the next value (a second one of a key) is passed over
    bool partial_seen_ = false;
    int skip_ = 0;    // depth inside a value that is passed over
    int records_ = 0; // records begun
    std::string key_;
    int key_line_ = 0;
    int key_column_ = 0;
    int effect_ = -1; // effect being read, from 0
    int effects_line_ = 0;
    int effects_column_ = 0;
    std::string field_; // array being read, and where its values go
    int position_at_ = 0;
    int size_ = 0;
    int count_ = 0;
    int values_line_ = 0;
    int values_column_ = 0;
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
            if (column.kind == KIND::name) {
                cell.clear();
                append_cell(cell, column, records[i], i + 1);
                text += csv_cell(cell);
            } else if (is_hex(column)) {
                // Marked, so that a spreadsheet keeps the digits as a text.
                const std::size_t at = text.size();
                append_cell(text, column, records[i], i + 1);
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
        text += std::string(columns().size(), ',') + hex_mark + hex_text(tail) + '\n';
    }
    return text;
}

std::string export_json(const SPELLS_STD_RECORD* records, int count, std::string_view tail) {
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
    if (!tail.empty()) {
        text += count > 0 ? ",\n  {\"" : "\n  {\"";
        text += partial_record_field;
        text += "\": \"" + hex_text(tail) + "\"}";
    }
    text += count > 0 || !tail.empty() ? "\n]\n" : "]\n";
    return text;
}

bool import_json(std::string_view text, IMPORTED& result) {
    result = IMPORTED{};
    if (wrong_encoding(text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text,
                       TEXT_FORMAT::json, result.errors)) {
        return false;
    }
    result.records.reserve(static_cast<std::size_t>(max_spells));
    JSON_READER reader(text, result);
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    if (!result.errors.empty()) {
        result.records.clear();
        result.tail.clear();
        return false;
    }
    return true;
}

bool import_csv(std::string_view text, IMPORTED& result) {
    result = IMPORTED{};
    ERRORS& errors = result.errors;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    if (wrong_encoding(text, TEXT_FORMAT::csv, errors)) {
        return false;
    }
    const char separator = csv_separator(text);
    // The header, one row more than a file holds and the partial record, and of each row two
    // cells more than there are columns: what decides every error, whatever the length of the
    // text.
    std::vector<CSV_ROW> rows;
    std::string quoting;
    int quoting_line = 0;
    const CSV_LIMITS limits{static_cast<std::size_t>(max_spells) + 3, columns().size() + 2};
    const bool quoted_well = parse_csv(text, rows, quoting, quoting_line, limits, separator);
    const auto add = [&errors](int line, int column, int record, std::string field,
                               std::string message) {
        FIELD_ERROR error;
        error.line = line;
        error.column = column;
        error.letter = column > 0;
        error.record = record;
        error.field = std::move(field);
        error.message = std::move(message);
        errors.add(std::move(error));
    };
    const auto finish = [&]() {
        if (!quoted_well) {
            add(quoting_line, 0, 0, "", quoting);
        }
        if (!errors.empty()) {
            result.records.clear();
            result.tail.clear();
            return false;
        }
        return true;
    };
    if (rows.empty()) {
        if (quoted_well) {
            add(1, 0, 0, "", "no header row");
        }
        return finish();
    }

    // The header: every cell a column, each once, and every column that is needed.
    const CSV_ROW& header = rows.front();
    constexpr int partial_position = -1;
    std::vector<int> positions;
    std::vector<std::string> names;
    for (std::size_t c = 0; c < header.cells.size(); ++c) {
        const std::string name = header_name(header.cells[c]);
        const int line = header.lines[c];
        const int column = static_cast<int>(c) + 1;
        const COLUMN* found = column_by_name(name);
        const auto earlier = std::find(names.begin(), names.end(), name);
        if (earlier != names.end()) {
            // Each name once, however often it stands there again.
            if (std::find(earlier + 1, names.end(), name) == names.end()) {
                add(line, column, 0, "", "column '" + shown_text(name) + "' appears twice");
            }
        } else if (name.empty()) {
            add(line, column, 0, "", "a column without a name");
        } else if (found == nullptr && name != partial_record_field) {
            add(line, column, 0, "",
                "unknown column " + shown_text(trimmed(header.cells[c])) + ": did you mean " +
                    nearest_column(name, partial_record_field) + "?");
        }
        names.push_back(name);
        positions.push_back(found != nullptr ? found->position : partial_position);
    }
    for (const COLUMN& column : columns()) {
        if (!column.optional && std::find(names.begin(), names.end(), column.name) == names.end()) {
            add(header.line, 0, 0, "", "missing column '" + column.name + "'");
        }
    }
    if (!errors.empty()) {
        return finish();
    }
    const auto partial_name = std::find(names.begin(), names.end(), partial_record_field);
    const std::size_t partial_at = partial_name != names.end()
                                       ? static_cast<std::size_t>(partial_name - names.begin())
                                       : std::string::npos;

    result.records.reserve(std::min(rows.size(), static_cast<std::size_t>(max_spells)));
    ROW row;
    row.letters = true;
    int number = 0;
    bool partial_seen = false;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CSV_ROW& csv = rows[r];
        if (partial_at < csv.cells.size() && !trimmed(csv.cells[partial_at]).empty()) {
            // The partial record: a row of its own with nothing else in it.
            const int column = static_cast<int>(partial_at) + 1;
            std::string message;
            const auto other = std::find_if(csv.cells.begin(), csv.cells.end(), [&](auto& cell) {
                return &cell != &csv.cells[partial_at] && !trimmed(cell).empty();
            });
            if (other != csv.cells.end()) {
                const auto at = static_cast<std::size_t>(other - csv.cells.begin());
                add(csv.lines[at], static_cast<int>(at) + 1, 0, partial_record_field,
                    "the partial record stands alone: its row holds only partial_record");
            } else if (partial_seen) {
                add(csv.lines[partial_at], column, 0, partial_record_field,
                    "a second partial record");
            } else if (!parse_partial(CELL{csv.cells[partial_at]}, result.tail, message)) {
                add(csv.lines[partial_at], column, 0, partial_record_field, message);
            }
            partial_seen = true;
            continue;
        }
        if (std::all_of(csv.cells.begin(), csv.cells.end(),
                        [](const std::string& cell) { return trimmed(cell).empty(); })) {
            add(csv.line, 0, 0, "", "a row of separators only, no cell filled; delete the row");
            continue;
        }
        if (++number > max_spells) {
            add(csv.line, 0, number, "", too_many_message);
            break;
        }
        if (csv.count != names.size()) {
            add(csv.line, 0, number, "",
                std::to_string(csv.count) + " cells, but the header has " +
                    std::to_string(names.size()) + " columns");
            continue;
        }
        row.clear();
        row.record = number;
        row.line = csv.line;
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (positions[c] != partial_position) {
                row.set(positions[c], CELL{csv.cells[c], CELL::SORT::any, 0, csv.lines[c],
                                           static_cast<int>(c) + 1});
            }
        }
        SPELLS_STD_RECORD record;
        if (build_record(row, record, errors) && errors.empty()) {
            result.records.push_back(record);
        }
    }
    return finish();
}

bool import_text(std::string_view text, TEXT_FORMAT format, IMPORTED& result) {
    return format == TEXT_FORMAT::json ? import_json(text, result) : import_csv(text, result);
}

} // namespace spelltool
