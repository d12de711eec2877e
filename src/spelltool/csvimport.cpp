/*
 * Splits CSV text into rows and turns each data row into a spell record. The separator is picked
 * first, then parse_csv splits the text, then the header is matched against the column table, and
 * from there each row is copied into a ROW that build_record checks and converts. The steps share
 * one error list inside the result, and the closing lambda decides the outcome from it: a single
 * fault empties both the records and the partial record, so a caller gets a complete import or
 * none.
 */
#include "spelltool/csvimport.h"

#include <algorithm>

#include "spelltool/csvtext.h"
#include "spelltool/fieldtext.h"

namespace spelltool {

namespace {

// A column name of a header as the columns are named: small letters.
std::string header_name(std::string_view cell) {
    // Folds A to Z by hand, without the locale; other bytes pass unchanged. " Cost " gives "cost".
    std::string name = trimmed(cell);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return name;
}

} // namespace

bool import_csv(std::string_view text, IMPORTED& result) {
    result = IMPORTED{};
    ERRORS& errors = result.errors;
    // A UTF-8 byte order mark would otherwise stand in the first header cell and spoil that
    // column's name.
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
    // A header without a fault has at most 59 cells, the 58 of the table and partial_record, so a
    // 60th kept cell is sure to bring a fault.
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
    // A quoting fault is added last, behind the faults of the rows that were read before it.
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
    // Either the text is blank or the quoting broke in the first row; in the second case finish()
    // reports that fault alone.
    if (rows.empty()) {
        if (quoted_well) {
            add(1, 0, 0, "", "no header row");
        }
        return finish();
    }

    // The header: every cell a column, each once, and every column that is needed.
    const CSV_ROW& header = rows.front();
    // Marks partial_record, which has no position in the table. Unknown columns get the same mark,
    // but their fault ends the import before positions is used.
    constexpr int partial_position = -1;
    std::vector<int> positions;
    std::vector<std::string> names;
    for (std::size_t c = 0; c < header.cells.size(); ++c) {
        const std::string name = header_name(header.cells[c]);
        const int line = header.lines[c];
        const int column = static_cast<int>(c) + 1;
        const COLUMN* found = column_by_name(name);
        // names holds the cells to the left. For cost,cost,cost the second is reported; at the
        // third, the search behind the first hit finds the second, and nothing more is added.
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
        // Faulty names are stored too, so that index c means the same cell in names, positions and
        // the rows.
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
    // Without the column this is npos, which is below no cell count, so the partial record branch
    // is then skipped for each row.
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
        // Tested before the number goes up: such a row, like the partial record, takes no record
        // number.
        if (std::all_of(csv.cells.begin(), csv.cells.end(),
                        [](const std::string& cell) { return trimmed(cell).empty(); })) {
            add(csv.line, 0, 0, "", "a row of separators only, no cell filled; delete the row");
            continue;
        }
        if (++number > max_spells) {
            add(csv.line, 0, number, "", too_many_message);
            break;
        }
        // count includes cells past the limit. Once it equals the header's size, csv.cells[c]
        // exists for each c used below.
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
            // CSV does not tell numbers from texts, so the sort is left open and the field's
            // reader decides.
            if (positions[c] != partial_position) {
                row.set(positions[c], CELL{csv.cells[c], CELL::SORT::any, 0, csv.lines[c],
                                           static_cast<int>(c) + 1});
            }
        }
        SPELLS_STD_RECORD record;
        // build_record stands first so that each row's faults are collected; after a fault no
        // record is stored, as finish() would drop it.
        if (build_record(row, record, errors) && errors.empty()) {
            result.records.push_back(record);
        }
    }
    return finish();
}

} // namespace spelltool
