/*
 * Reads and writes CSV text with plain scans over the bytes. csv_separator looks at the first line
 * and its result is meant for parse_csv, which walks the text once with a position and a line
 * counter that move together. The writing half, csv_line on top of csv_cell, puts commas between
 * cells and quotes them so that parse_csv gives back the same values.
 */
#include "spelltool/csvtext.h"

namespace spelltool {

char csv_separator(std::string_view text) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    std::size_t tabs = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            // A doubled quote flips this twice and so changes nothing; a line break inside quotes
            // does not end the count.
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '\n') {
            break;
        } else {
            commas += c == ',';
            semicolons += c == ';';
            tabs += c == '\t';
        }
    }
    // A comma wins any tie it is part of, and a semicolon wins over a tab: 2 commas and 2
    // semicolons give ','.
    if (semicolons > commas && semicolons >= tabs) {
        return ';';
    }
    return tabs > commas && tabs > semicolons ? '\t' : ',';
}

bool parse_csv(std::string_view text, std::vector<CSV_ROW>& rows, std::string& error,
               int& error_line, CSV_LIMITS limits, char separator) {
    rows.clear();
    int line = 1;
    std::size_t pos = 0;
    const std::size_t size = text.size();

    while (pos < size && rows.size() < limits.rows) {
        // Blank lines separate nothing: skip them.
        if (text[pos] == '\n') {
            ++pos;
            ++line;
            continue;
        }
        if (text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n') {
            pos += 2;
            ++line;
            continue;
        }

        CSV_ROW row;
        row.line = line;
        bool row_done = false;
        // Runs once more after a separator at the end of the text, so "a," gives two cells, the
        // second one empty.
        while (!row_done) {
            std::string cell;
            // Taken before the cell is read, since a quoted cell may run over several lines.
            const int cell_line = line;
            if (pos < size && text[pos] == '"') {
                const int quote_line = line;
                ++pos;
                bool closed = false;
                while (pos < size) {
                    const char c = text[pos];
                    if (c == '"') {
                        if (pos + 1 < size && text[pos + 1] == '"') {
                            cell += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    if (c == '\n') {
                        ++line;
                    }
                    cell += c;
                    ++pos;
                }
                if (!closed) {
                    error = "quoted cell is not closed";
                    error_line = quote_line;
                    return false;
                }
                // A closing quote must be followed by a separator, a line end or the end of the
                // text. A CR without LF is not a line end.
                if (pos < size && text[pos] != separator && text[pos] != '\n' &&
                    !(text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n')) {
                    error = "text after the closing quote of a cell";
                    error_line = line;
                    return false;
                }
            } else {
                while (pos < size && text[pos] != separator && text[pos] != '\n' &&
                       !(text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n')) {
                    if (text[pos] == '"') {
                        error = "quote inside an unquoted cell";
                        error_line = line;
                        return false;
                    }
                    cell += text[pos];
                    ++pos;
                }
            }
            // The count goes on past the limit, while cells and lines grow together and keep the
            // same length.
            if (++row.count <= limits.cells) {
                row.cells.push_back(std::move(cell));
                row.lines.push_back(cell_line);
            }

            if (pos >= size) {
                row_done = true;
            } else if (text[pos] == separator) {
                ++pos;
            } else {
                // Cell reading stops at a CR only when LF follows, so a CR here means two
                // characters.
                pos += text[pos] == '\r' ? 2 : 1;
                ++line;
                row_done = true;
            }
        }
        rows.push_back(std::move(row));
    }
    return true;
}

std::string csv_cell(std::string_view value) {
    // The value 5" becomes "5""" in the text: one quote to open, the inner one doubled, one to
    // close.
    const bool quote = value.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quote) {
        return std::string(value);
    }
    std::string cell = "\"";
    for (const char c : value) {
        if (c == '"') {
            cell += '"';
        }
        cell += c;
    }
    cell += '"';
    return cell;
}

// A row of one empty cell is written as a bare LF, which parse_csv skips as a blank line.
std::string csv_line(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += csv_cell(cells[i]);
    }
    line += '\n';
    return line;
}

} // namespace spelltool
