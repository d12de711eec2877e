/*
 * Reads edits and conditions such as "cost*=1.1", then applies them to a copy of a spell file.
 * Both parsers share one routine, which tests a '=' value by building a trial record with it, so
 * the value meets the same build_record that later makes the edit. apply_set picks records by
 * their state before the edit and carries a working record through the assignments. Each step
 * turns that record into a row of cells, replaces one and builds it again. The parsers must have
 * accepted every condition and assignment first, because column pointers and number ranges are
 * then used without another check.
 */
#include "spelltool/spellset.h"

#include <cstdlib>

#include "spelltool/fieldtext.h"
#include "spelltool/spelldiff.h"

namespace spelltool {

namespace {

// These two limits keep a scaled factor below 10^12. multiplied forms value times that number in a
// long long, so raising either limit narrows the values whose product still fits.
constexpr int most_decimals = 6;
constexpr long long most_factor = 1000000; // |X| below this
constexpr long long most_step = 1000000;   // |N| at most this

// Capitals, spaces and operators end a field name. "Cost=5" therefore has an empty name and gets
// the message about the expected shape, not the one naming the nearest field.
bool field_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The row of a record with VALUE in the column of the assignment, and what depends on it left
// out: the bytes after a new name, the codes of an effect set by name, the name of one set by
// its codes.
void put_value(ROW& row, const COLUMN& column, const std::string& value) {
    row.set(column.position, CELL{value});
    const int base = effect_base(column.effect);
    switch (column.kind) {
        case KIND::name:
            row.drop(column_by_name("name_tail")->position);
            break;
        case KIND::effect_name:
            row.drop(base + effect_type_at);
            row.drop(base + effect_subtype_at);
            break;
        case KIND::effect_type:
        case KIND::effect_subtype:
            row.drop(base);
            break;
        default:
            break;
    }
}

// The record with VALUE in the column; false with the faults in `errors`.
bool with_value(const SPELLS_STD_RECORD& record, int number, const COLUMN& column,
                const std::string& value, SPELLS_STD_RECORD& result, ERRORS& errors) {
    ROW row;
    fill_row(row, record, number);
    put_value(row, column, value);
    return build_record(row, result, errors);
}

// X as a whole number of millionths or less: digits, one '.', at most six decimals.
bool parse_factor(std::string_view text, long long& number, int& decimals) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    number = 0;
    decimals = -1;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // A second point ends here too, since it is no digit, and so does a seventh decimal.
        if (c < '0' || c > '9' || decimals >= most_decimals) {
            return false;
        }
        number = number * 10 + (c - '0');
        decimals += decimals >= 0 ? 1 : 0;
        digits = true;
        // Tested at each digit, so that a long run of digits cannot overflow. The limit on the
        // whole part has to wait until the scale is known.
        if (number >= most_factor * 1000000) {
            return false;
        }
    }
    decimals = decimals < 0 ? 0 : decimals;
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    // 12345678 passes the loop but is refused here, as 12345678 / 1 is too large; 12.345678 has
    // the same digits and divides down to 12.
    if (!digits || number / scale >= most_factor) {
        return false;
    }
    number = negative ? -number : number;
    return true;
}

// value * number / 10^decimals, to the nearest whole number, halves away from zero.
long long multiplied(long long value, long long number, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    const long long product = value * number;
    long long quotient = product / scale;
    const long long rest = product % scale;
    // Division truncates toward zero and the rest takes the product's sign, so its size is
    // compared and the correction follows that sign.
    if (2 * std::llabs(rest) >= scale) {
        quotient += product < 0 ? -1 : 1;
    }
    return quotient;
}

// A neutral record to try a value on: an empty name, so that any name bytes fit.
const SPELLS_STD_RECORD& trial_record() {
    static const SPELLS_STD_RECORD record = [] {
        SPELLS_STD_RECORD blank{};
        for (SPELL_TYPE& effect : blank.effects) {
            effect.type = -1;
            effect.subtype = -1;
        }
        return blank;
    }();
    return record;
}

// `condition` allows only '=' and opens the `record` column. The assignment is reset first, so
// after a failure it holds no more than what was read before the fault.
bool parse(std::string_view text, ASSIGNMENT& assignment, bool condition, std::string& error) {
    assignment = ASSIGNMENT{};
    assignment.text = std::string(text);
    std::size_t end = 0;
    while (end < text.size() && field_letter(text[end])) {
        ++end;
    }
    const std::string name(text.substr(0, end));
    std::string_view rest = text.substr(end);
    const char* shape =
        condition ? "expected FIELD=VALUE" : "expected FIELD=VALUE, FIELD+=N, FIELD-=N or FIELD*=X";
    if (name.empty() || rest.empty()) {
        error = shape;
        return false;
    }
    assignment.column = column_by_name(name);
    if (assignment.column == nullptr) {
        error =
            "unknown field " + shown_text(name) + ": did you mean " + nearest_column(name) + "?";
        return false;
    }
    const COLUMN& column = *assignment.column;
    if (rest.front() == '=') {
        // "cost-=5" leaves "-=5" after the name and matches here; "cost-5" has no '=' in second
        // place and falls to the shape message.
        rest.remove_prefix(1);
    } else if (!condition && rest.size() >= 2 && rest[1] == '=' &&
               (rest[0] == '+' || rest[0] == '-' || rest[0] == '*')) {
        assignment.operation = rest[0];
        rest.remove_prefix(2);
    } else {
        error = shape;
        return false;
    }
    assignment.value = std::string(rest);
    if (column.kind == KIND::record) {
        if (!condition) {
            error = "record is the record's number in the file; it cannot be set, only asked "
                    "for with --where";
            return false;
        }
        long long number = 0;
        if (!parse_integer(CELL{assignment.value}, 1, max_spells, "a record number (1..200)",
                           number, error)) {
            return false;
        }
        assignment.number = number;
        return true;
    }
    if (assignment.operation == '=') {
        // The built record is thrown away and only the verdict counts. The text is kept and built
        // again for each record, because a value that fits the blank record may still clash with a
        // real one.
        SPELLS_STD_RECORD tried;
        ERRORS errors;
        if (!with_value(trial_record(), 1, column, assignment.value, tried, errors)) {
            error = errors.list().front().message;
            return false;
        }
        return true;
    }
    // apply_set dereferences number_range without a test and depends on this refusal.
    if (!number_range(column)) {
        error = column.name + " is no number: it takes only " + column.name + "=VALUE";
        return false;
    }
    if (assignment.operation == '*') {
        if (!parse_factor(assignment.value, assignment.number, assignment.decimals)) {
            error = "\"" + shown_text(assignment.value) +
                    "\" is not a number to multiply by, like 1.1 (at most 6 decimals)";
            return false;
        }
        return true;
    }
    // The step may carry its own sign: "cost+=-5" is accepted and lowers the cost by 5.
    return parse_integer(CELL{assignment.value}, -most_step, most_step,
                         "a step (-1000000..1000000)", assignment.number, error);
}

// Whether the record holds the value of the condition.
bool holds(const CONDITION& condition, const SPELLS_STD_RECORD& record, int number) {
    const COLUMN& column = *condition.column;
    if (column.kind == KIND::record) {
        return number == condition.number;
    }
    SPELLS_STD_RECORD asked;
    ERRORS ignored;
    if (!with_value(record, number, column, condition.value, asked, ignored)) {
        return false; // a value the record cannot hold, as a name_tail too long for its name
    }
    if (column.kind == KIND::name) {
        return folded_name(name_text(record)) == folded_name(name_text(asked));
    }
    return same_field(column, record, asked);
}

} // namespace

bool parse_assignment(std::string_view text, ASSIGNMENT& assignment, std::string& error) {
    return parse(text, assignment, false, error);
}

bool parse_condition(std::string_view text, CONDITION& condition, std::string& error) {
    return parse(text, condition, true, error);
}

SET_RESULT apply_set(const SPELL_FILE& file, const std::vector<CONDITION>& conditions,
                     const std::vector<ASSIGNMENT>& assignments) {
    SET_RESULT result;
    result.file = file;
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const SPELLS_STD_RECORD& original = file.records[i];
        bool chosen = true;
        for (const CONDITION& condition : conditions) {
            // Once one condition fails, holds is not called again for this record. With no
            // conditions the record is chosen.
            chosen = chosen && holds(condition, original, number);
        }
        if (!chosen) {
            continue;
        }
        // Each assignment sees the result of the one before: from cost 12, +=1 then *=2 gives 26,
        // while *=2 then +=1 gives 25.
        SPELLS_STD_RECORD record = original;
        bool refused = false;
        for (const ASSIGNMENT& assignment : assignments) {
            const COLUMN& column = *assignment.column;
            std::string value = assignment.value;
            if (assignment.operation != '=') {
                const long long before = field_number(column, record);
                const long long after =
                    assignment.operation == '+' ? before + assignment.number
                    : assignment.operation == '-'
                        ? before - assignment.number
                        : multiplied(before, assignment.number, assignment.decimals);
                const NUMBER_RANGE range = *number_range(column);
                // Tested before the value becomes a cell, so that the message can show the whole
                // calculation and not just its result.
                if (after < range.low || after > range.high) {
                    const std::string step = assignment.operation == '*'
                                                 ? trimmed(assignment.value)
                                                 : std::to_string(assignment.number);
                    FIELD_ERROR error;
                    error.record = number;
                    error.named = true;
                    error.name = name_utf8(name_text(original));
                    error.field = column.name;
                    error.message = std::to_string(before) + " " + assignment.operation + " " +
                                    step + " = " + std::to_string(after) + " is out of range for " +
                                    range.text;
                    result.errors.add(std::move(error));
                    refused = true;
                    // Ends the work on this record only; later records are still tried, so one run
                    // reports the faults of them all.
                    break;
                }
                value = std::to_string(after);
            }
            SPELLS_STD_RECORD next;
            ERRORS errors;
            if (!with_value(record, number, column, value, next, errors)) {
                for (FIELD_ERROR error : errors.list()) {
                    // The name comes from the original, since an earlier assignment may have
                    // renamed the working record and the user knows the old name.
                    error.name = name_utf8(name_text(original));
                    error.named = true;
                    result.errors.add(std::move(error));
                }
                refused = true;
                break;
            }
            record = next;
        }
        // Steps that cancel out, such as +=1 then -=1, count as no change. A refused record keeps
        // the value copied from `file`.
        if (refused || same_record(record, original)) {
            continue;
        }
        std::string line = "record " + std::to_string(number) + " " + quoted_name(original) + ": ";
        const std::vector<std::string> changes = record_changes(original, record);
        for (std::size_t c = 0; c < changes.size(); ++c) {
            line += (c ? "; " : "") + changes[c];
        }
        result.changes.push_back(line);
        result.file.records[i] = record;
    }
    return result;
}

} // namespace spelltool
