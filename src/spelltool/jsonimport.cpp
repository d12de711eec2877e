/*
 * Turns a JSON array of spell records into rows and then into binary records, noting each fault
 * with its place in the text. import_json checks the encoding and hands the text to the parser,
 * which calls the reader once for every key, value and bracket. The reader keeps a stack of the
 * open containers. A key chooses where the next value goes, the value lands in a cell of the
 * current row, and the closing brace builds the record. In step with this a second scan of the
 * same text finds lines and columns, so each key, scalar and opening bracket must advance it
 * exactly once.
 */
#include "spelltool/jsonimport.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "spelltool/fieldtext.h"

namespace spelltool {

namespace {

using namespace std::literals;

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
        // Closing brackets are skipped along with separators because the reader does not ask for a
        // position when a container ends. In [{"a":7}] successive calls give columns 1, 2, 3 and
        // 7.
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
        // Only the bracket itself is consumed, as the contents are reported by events of their
        // own.
        if (first == '{' || first == '[') {
            return;
        }
        if (first == '"') {
            while (pos_ < text_.size() && text_[pos_] != '"') {
                // The extra step takes the backslash, so that an escaped quote is not mistaken for
                // the end of the string.
                if (text_[pos_] == '\\') {
                    step();
                }
                step();
            }
            step();
            return;
        }
        // A number, true, false or null runs up to the next separator, bracket or quote. Its first
        // character has already been consumed.
        while (pos_ < text_.size() &&
               std::string_view(" \t\r\n,:{}[]\"").find(text_[pos_]) == std::string_view::npos) {
            step();
        }
    }

private:
    // Continuation bytes of UTF-8 do not advance the column, so a two-byte letter counts once. At
    // the end of the text this does nothing, which lets next() step without testing first.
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

    // Null passes neither a cell nor a kind. scalar() tells it from the other refused values by
    // that.
    bool null() override { return scalar(nullptr, nullptr); }
    bool boolean(bool value) override { return scalar(nullptr, value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override {
        CELL cell;
        cell.sort = CELL::SORT::number;
        cell.number = value;
        return scalar(&cell, nullptr);
    }
    // The parser reports integers without a minus sign here. One above the signed range is held at
    // the maximum: 9223372036854775808 becomes 9223372036854775807 in number, while text keeps the
    // digits as they were.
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
    // Integers that fit no 64-bit type also arrive here, not just fractions and exponents. The
    // message quotes the number as written, not the rounded double.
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
        // The position moves on even inside a skipped value. Returning before this call would
        // shift the place of every later fault.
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
            // The first value of the key stands. The flag lasts for one value: a scalar clears it,
            // and a container turns it into a skip depth in passed_over().
            ignore_value_ = true;
            return true;
        }
        // The list serves twice: for finding repeated keys, and in missing_array() for finding
        // absent ones when the object ends.
        frame.keys.push_back(key_);
        if (top() != AT::record) {
            return true;
        }
        const bool partial = key_ == partial_record_field;
        // The first key settles what the object is. A partial record is not counted, so it takes
        // no record number and does not use up the limit; an ordinary record is counted here, at
        // the place of its opening brace.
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
        // This must come first, as it both advances the position and keeps nested containers of a
        // skipped value off the stack.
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
                // effect_ counts from 0, so index 3 is a fourth effect. The message is given at
                // that index alone: an array of five objects gets one fault, and both extra
                // objects are skipped whole.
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
        // Skipped containers never pushed a frame, so their end only lowers the depth. Popping
        // here would remove the frame of the enclosing container.
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        const bool record = top() == AT::record;
        if (record && kind_ == OBJECT::record) {
            // effect_base(3) is one past the columns of the third effect, so the range covers all
            // three effects. These checks read the keys of the top frame and mark groups in the
            // row, so they must run before the pop and before end_record() builds from the row.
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
                // Counting comes before the fault, so that an element of the wrong kind has its
                // own number in the message and later records keep their place in the array.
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
                // Both flags of the layout are reset per array: effect_ starts at -1 because each
                // element increments it before use, and the position is kept for faults found only
                // at the end.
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
                // Only a shortage is left to report here; a surplus was noted when the first value
                // too many arrived.
                if (count_ < size_) {
                    wrong_size();
                }
                break;
            case AT::effects:
                // effect_ is the index of the last element seen, so below 2 means fewer than three
                // elements; an empty array leaves it at -1.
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

    // The place is taken out of the parser's message into the line and column of the error, and
    // the wording after it is kept. Returning false ends the parse, and the error added here makes
    // import_json fail.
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
            // 14 is the length of the marker searched for, so this is the first quoted character.
            // The closing quote is left out of what shown_text() may shorten and is put back
            // afterwards.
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
        // Once a skip has begun, every nested opening bracket adds one and every closing one takes
        // one off, so reading resumes after the matching bracket at depth 0.
        if (skip_ > 0 || ignore_value_) {
            ignore_value_ = false;
            ++skip_;
            return true;
        }
        return false;
    }

    std::string effect_field(const std::string& key) const {
        // With effect_ at 1 and the key "chance" this gives "e2_chance".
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
        // A stack of one frame means only the outer array is open, so the fault belongs to no
        // current record. Faults on array elements that are not objects pass their number
        // explicitly for this reason.
        const bool in_record = !stack_.empty() && stack_.size() > 1 && kind_ != OBJECT::partial;
        if (record > 0) {
            error.record = record;
        } else if (in_record) {
            error.record = row_.record;
            // The name is known only once its key has been read, so a fault earlier in the same
            // object carries just the record number. A name that was given as a number is not
            // shown either.
            if (row_.present[name_at] != 0 && row_.cells[name_at].sort == CELL::SORT::text) {
                error.named = true;
                error.name = shown_text(row_.cells[name_at].text);
            }
        }
        result_.errors.add(std::move(error));
    }

    // Counts one more record; false (stop) past max_spells.
    bool count_record(int line, int column) {
        // The count rises before the test, so the error carries the number of the record that went
        // over the limit.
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
        // An object without keys never reached the counting in key(), so it is counted as a record
        // here.
        if (kind_ == OBJECT::unknown && !count_record(row_.line, row_.column)) {
            return false;
        }
        // A record with a fault of shape has cells missing for that reason alone; building it
        // would add further faults for the same mistake.
        if (broken_) {
            return true;
        }
        SPELLS_STD_RECORD record;
        // build_record() runs even after earlier faults, so that this record's own are collected
        // too. Its result is stored only while the whole text has none.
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
        // Each column of the array gets the same group name. For a missing "duration" in the first
        // effect, three columns are marked "e1_duration".
        for (int at = position; at < position + size; ++at) {
            row_.group[static_cast<std::size_t>(at)] = field;
        }
    }

    // The place of the opening bracket is kept because a wrong count is noticed only later, at a
    // surplus value or at the closing bracket.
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
        // target() is called even though nothing is stored: it names the column for the message,
        // and inside an array it uses up the slot, so the values after this one still go to their
        // own columns.
        const int at = target(line, column);
        if (at >= 0) {
            const COLUMN& target_column = columns()[static_cast<std::size_t>(at)];
            fail(line, column, target_column.name,
                 "expected " + expected_value(target_column) + ", not " + what);
            broken_ = true;
        }
        // The opening bracket has already been consumed and no frame was pushed, so the depth
        // starts at 1 and the matching end brings it back to 0.
        skip_ = 1;
    }

    // The column position the current value goes to; -1 when it goes nowhere (noted).
    int target(int line, int column) {
        switch (top()) {
            case AT::values:
                if (count_ >= size_) {
                    // The increment takes count_ past size_, so the test holds once. With size 3
                    // and five values, the fourth sees 3 and reports, while the fifth sees 4 and
                    // stays silent.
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
                    // The array fields are borrowed here only to word the message of wrong_size();
                    // no array is open.
                    field_ = key_;
                    size_ = 3;
                    values_line_ = line;
                    values_column_ = column;
                    wrong_size();
                    return -1;
                }
                const COLUMN* found = column_by_name(key_);
                // These columns exist by name but are written nested in JSON, so a flat key such
                // as "extra_long1" is refused like an unknown one. The record is not marked
                // broken, so its other fields are still checked.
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
        // The place is fetched before any early return, which keeps the scan level with the
        // parser.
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
            // Set even when the value could not be parsed, so another partial record is reported
            // in either case.
            partial_seen_ = true;
            return true;
        }
        const int at = target(line, column);
        if (at < 0) {
            return true;
        }
        // This test waits until target() has run, because the message needs the column and the
        // slot must be used up.
        if (bad != nullptr) {
            const COLUMN& target_column = columns()[static_cast<std::size_t>(at)];
            fail(line, column, target_column.name,
                 "expected " + expected_value(target_column) + ", not " + bad);
            broken_ = true;
            return true;
        }
        // For null the cell stays unset, though the key counts as present and in an array its slot
        // is taken.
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
    // Reset at the opening brace of each record and filled cell by cell until its end.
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

// The result is all or nothing: after a fault only the errors remain, with records and tail
// emptied.
bool import_json(std::string_view text, IMPORTED& result) {
    result = IMPORTED{};
    if (wrong_encoding(text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text,
                       TEXT_FORMAT::json, result.errors)) {
        return false;
    }
    result.records.reserve(static_cast<std::size_t>(max_spells));
    // The reader gets the full text, mark included, because its position scan and the parser each
    // skip the mark themselves.
    JSON_READER reader(text, result);
    // The parser's return value is not needed: a handler that stops the parse adds an error first,
    // so the list of errors decides.
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    if (!result.errors.empty()) {
        result.records.clear();
        result.tail.clear();
        return false;
    }
    return true;
}

} // namespace spelltool
