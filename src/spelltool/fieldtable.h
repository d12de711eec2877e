// FIELDTABLE: every field of a spell record as a named column (the columns of the CSV export),
// and a record built back from the texts of its columns, with every fault named by line,
// column, record and field. The text of a column's value is made in fieldtext.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spells/spells.h"

namespace spelltool {

enum class KIND {
    record,
    name,
    element,
    target,
    cost,
    icon,
    index,
    effect_name,
    effect_type,
    effect_subtype,
    duration,
    chance,
    magnitude,
    name_tail,
    name_byte25,
    extra_word1,
    extra_word2,
    extra_word3,
    extra_long,
    extra_byte,
};

// One field of a record as a flat, named column; `effect` and `slot` count from 0.
struct COLUMN {
    std::string name;
    KIND kind;
    int effect = 0;
    int slot = 0;
    bool optional = false;
    int position = 0; // index in columns()
};

// The columns in the order of the CSV export.
const std::vector<COLUMN>& columns();
// The fields a record is merged and matched by, each a whole: the name with all its 25 bytes,
// an effect's type and subtype together (its name column), and every other column.
const std::vector<const COLUMN*>& merged_columns();
// The column of this name, or null.
const COLUMN* column_by_name(std::string_view name);
// The column names, in export order.
const std::vector<std::string>& csv_columns();
// The column name closest to `name` (fewest letters to add, drop or change; the first of
// equals in export order), for "did you mean" hints. `extra` (static text, or null) is one more
// name that counts.
std::string nearest_column(std::string_view name, const char* extra = nullptr);

// Position of the first column of effect e (its name); the others of the effect follow at
// these distances.
int effect_base(int e);
constexpr int effect_type_at = 1;
constexpr int effect_subtype_at = 2;
constexpr int effect_duration_at = 3;
constexpr int effect_chance_at = 6;
constexpr int effect_magnitude_at = 9;

// Whether a column holds bytes in hexadecimal (name_tail, name_byte25, the uninterpreted values).
bool is_hex(const COLUMN& column);
// The mark a hexadecimal cell may begin with, "x" (as the CSV export writes it, so that
// spreadsheets keep "0012" and "1E10" as texts) or "0x", taken off the front of text.
constexpr char hex_mark = 'x';
void drop_hex_mark(std::string_view& text);
// Whether the field of this column holds the same in a and b: the name's text for `name`,
// type and subtype for an effect's name; `record` is always the same.
bool same_field(const COLUMN& column, const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b);

// The values a number column takes as exported (icons, indexes, types and subtypes as signed
// bytes, cost as signed 16 bits, the other bytes from 0), and its value in a record; nullopt
// for columns that hold names, hexadecimal or the record's number.
struct NUMBER_RANGE {
    long long low;
    long long high;
    const char* text; // "a byte (0..255)"
};
std::optional<NUMBER_RANGE> number_range(const COLUMN& column);
long long field_number(const COLUMN& column, const SPELLS_STD_RECORD& record);

// A value read from a text: CSV cells are `any`, JSON values say whether they were numbers.
// line and column (from 1; 0 when not known) are where it stands.
struct CELL {
    enum class SORT { any, number, text };
    std::string text; // the cell, or a JSON text
    SORT sort = SORT::any;
    long long number = 0; // a JSON number
    int line = 0;
    int column = 0;
};

// A value as a message shows it: "the text \"9\"" and "the number 12" from JSON, a CSV cell in
// quotes.
std::string shown_value(const CELL& cell);
// What a column takes, as messages say it: "a whole number", "a name or a whole number" (element
// and target), "a text", or "a text of hexadecimal digits, like \"0000\"". Every fault of a JSON
// value's type reads "expected <this>, not <the value>".
std::string expected_value(const COLUMN& column);

// A whole number from a cell: optional '+' or '-' and digits (JSON numbers as they are),
// within low..high; false with `error` set ("\"9.5\" is not a whole number"). range names the
// range for messages.
bool parse_integer(const CELL& cell, long long low, long long high, const char* range,
                   long long& value, std::string& error);

// Hexadecimal bytes in file order, two digits each, spaces between bytes allowed, after an
// optional "x" or "0x"; false with `error` set.
bool parse_hex_bytes(const CELL& cell, std::string& bytes, std::string& error);

// One fault of a text, as precise as it is known: line and column (0 when not known; letter
// when the column is a spreadsheet column, shown as "column 9 (I)"), record (from 1, 0 for none),
// the record's name as written (when named), the field, and what is wrong.
struct FIELD_ERROR {
    int line = 0;
    int column = 0;
    bool letter = false;
    int record = 0;
    bool named = false;
    std::string name;
    std::string field;
    std::string message;
};
// "line 4, column 9 (I), record 3 'Adder's Kiss', field 'e2_effect': unknown effect name ..."
std::string error_text(const FIELD_ERROR& error);
// "I" for 9, "AA" for 27.
std::string column_letters(int column);

// The faults of one text: all are counted, the first `kept` are kept.
class ERRORS {
public:
    static constexpr std::size_t kept = 50;

    void add(FIELD_ERROR error);
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::vector<FIELD_ERROR>& list() const { return list_; }

private:
    std::vector<FIELD_ERROR> list_;
    std::size_t count_ = 0;
};

// Cells of one record by column position, and where it stands in the text.
struct ROW {
    std::vector<CELL> cells = std::vector<CELL>(columns().size());
    std::vector<char> present = std::vector<char>(columns().size(), 0);
    // For columns that come as one JSON array ("effects", "e2_duration"): its key, so that a
    // missing array is one fault; empty for the others.
    std::vector<std::string> group = std::vector<std::string>(columns().size());
    int record = 0; // from 1
    int line = 0;   // where the record starts
    int column = 0;
    bool letters = false; // columns are spreadsheet columns

    void set(int position, CELL cell) {
        cells[static_cast<std::size_t>(position)] = std::move(cell);
        present[static_cast<std::size_t>(position)] = 1;
    }
    void drop(int position) { present[static_cast<std::size_t>(position)] = 0; }
    // Empties the row for the next record, keeping its storage.
    void clear() {
        std::fill(present.begin(), present.end(), 0);
        for (std::string& key : group) {
            key.clear();
        }
    }
};

// The cells of a record as export writes them; the record is number `number` from 1.
void fill_row(ROW& row, const SPELLS_STD_RECORD& record, int number);
// Builds one record from its cells; false with every fault of the row added to `errors`.
bool build_record(const ROW& row, SPELLS_STD_RECORD& record, ERRORS& errors);

} // namespace spelltool
