// FIELDTABLE: every field of a spell record as a named column (the columns of the CSV export),
// its value as text, and a record built back from the texts of its columns.
#pragma once

#include <cstdint>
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
// The column of this name, or null.
const COLUMN* column_by_name(std::string_view name);
// The column names, in export order.
const std::vector<std::string>& csv_columns();

// Position of the first column of effect e (its name); the others of the effect follow at
// these distances.
int effect_base(int e);
constexpr int effect_type_at = 1;
constexpr int effect_subtype_at = 2;
constexpr int effect_duration_at = 3;
constexpr int effect_chance_at = 6;
constexpr int effect_magnitude_at = 9;

// Appends the text of one column for export; the record is number `number` from 1.
void append_cell(std::string& out, const COLUMN& column, const SPELLS_STD_RECORD& record,
                 int number);
std::string cell_text(const COLUMN& column, const SPELLS_STD_RECORD& record, int number);
// Whether a column's value is a text (quoted in JSON) rather than a number.
bool is_text(const COLUMN& column, const SPELLS_STD_RECORD& record);
void append_number(std::string& out, long long value);
void append_hex(std::string& out, std::uint32_t value, int digits);

// A value read from a text: CSV cells are `any`, JSON values say whether they were numbers.
struct CELL {
    enum class SORT { any, number, text };
    std::string text; // the cell, or a JSON text
    SORT sort = SORT::any;
    long long number = 0; // a JSON number
};

// Cells of one record by column position, and where it stands in the text.
struct ROW {
    std::vector<CELL> cells = std::vector<CELL>(columns().size());
    std::vector<char> present = std::vector<char>(columns().size(), 0);
    std::string where; // "record 3" or "line 4 (record 3)"

    void set(int position, CELL cell) {
        cells[static_cast<std::size_t>(position)] = std::move(cell);
        present[static_cast<std::size_t>(position)] = 1;
    }
    // Empties the row for the next record, keeping its storage.
    void clear() { std::fill(present.begin(), present.end(), 0); }
};

// Builds one record from its cells; false with `error` set on the first fault.
bool build_record(const ROW& row, SPELLS_STD_RECORD& record, std::string& error);

} // namespace spelltool
