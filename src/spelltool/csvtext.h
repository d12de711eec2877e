// CSVTEXT: comma-separated text with a header row and RFC 4180 quoting; also separated by
// semicolons or tabs, as spreadsheets save it in much of Europe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace spelltool {

// One row of a CSV text: its cells and the line on which it starts (from 1).
struct CSV_ROW {
    std::vector<std::string> cells;
    std::vector<int> lines; // the line on which each kept cell starts
    int line = 0;
    std::size_t count = 0; // cells of the row, also those past the limit that were not kept
};

// How much of a text parse_csv keeps: at most `rows` rows (the text after them is not read)
// and at most `cells` cells of each row.
struct CSV_LIMITS {
    std::size_t rows = static_cast<std::size_t>(-1);
    std::size_t cells = static_cast<std::size_t>(-1);
};

// The separator of a CSV text, from its first line: whichever of ',', ';' and tab stands there
// most often outside quotes; ',' when none does.
char csv_separator(std::string_view text);

// Splits text into rows of cells parted by `separator`. Quoted cells keep separators, quotes
// ("" for one) and line breaks as they stand; rows end at LF or CRLF; blank lines are skipped.
// On malformed quoting returns false with `error` set and `error_line` the line of the fault;
// `rows` then holds the rows before it.
bool parse_csv(std::string_view text, std::vector<CSV_ROW>& rows, std::string& error,
               int& error_line, CSV_LIMITS limits = {}, char separator = ',');

// One cell as written: quoted when it holds a separator (a comma, a semicolon or a tab, as
// spreadsheets split on all three), a quote, CR or LF, or begins or ends in a space; quotes
// doubled inside.
std::string csv_cell(std::string_view value);

// A whole row: the cells joined by commas, ended by LF.
std::string csv_line(const std::vector<std::string>& cells);

} // namespace spelltool
