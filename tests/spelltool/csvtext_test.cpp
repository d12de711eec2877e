/*
 * Checks the CSV reader and writer that spelltool uses. Tables of texts go through parse_csv,
 * which fills rows on success or an error and its line on failure; each row carries its cells, the
 * line it starts on and its count of cells. The last test joins both directions: what csv_line
 * writes, parse_csv must read back unchanged.
 */
#include "spelltool/csvtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using spelltool::CSV_ROW;
using Cells = std::vector<std::vector<std::string>>;

struct ParseCase {
    const char* label;
    std::string text;
    Cells cells;
    // The line each row starts on, counted from 1 in the text, so breaks inside quotes and blank
    // lines count as well.
    std::vector<int> lines;
};

// GoogleTest finds this by the argument's type and prints the label in place of the raw bytes of
// the case.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

class SpelltoolCsvParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SpelltoolCsvParse, SplitsRowsAndCells) {
    const ParseCase& c = GetParam();
    std::vector<CSV_ROW> rows;
    std::string error;
    int line = 0;
    ASSERT_TRUE(spelltool::parse_csv(c.text, rows, error, line)) << error;
    Cells cells;
    std::vector<int> lines;
    for (const CSV_ROW& row : rows) {
        cells.push_back(row.cells);
        lines.push_back(row.line);
    }
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Csv, SpelltoolCsvParse,
    ::testing::Values(
        ParseCase{"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        ParseCase{"no final line break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        ParseCase{"crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        ParseCase{"empty cells", ",\n,x,\n", {{"", ""}, {"", "x", ""}}, {1, 2}},
        ParseCase{
            "quoted comma and quote", "\"a,b\",\"say \"\"hi\"\"\"\n", {{"a,b", "say \"hi\""}}, {1}},
        ParseCase{"line breaks inside quotes are kept",
                  "\"one\ntwo\",\"x\r\ny\"\nnext\n",
                  {{"one\ntwo", "x\r\ny"}, {"next"}},
                  {1, 4}},
        ParseCase{"blank lines skipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}, {1, 4}},
        ParseCase{"empty quoted cell", "\"\",x\n", {{"", "x"}}, {1}},
        ParseCase{"spaces kept", " a , b \n", {{" a ", " b "}}, {1}}),
    [](const ::testing::TestParamInfo<ParseCase>& param) {
        // GoogleTest takes only letters, digits and underscores in these names, and they must
        // differ: "no final line break" becomes no_final_line_break. The cast keeps isalnum from
        // getting a negative char.
        std::string name = param.param.label;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

struct BadCase {
    std::string text;
    int line;
    const char* error;
};

TEST(SpelltoolCsvErrors, NameTheLineAndTheFault) {
    const BadCase cases[] = {
        {"a,b\n\"open,c\n", 2, "quoted cell is not closed"},
        {"a\nb\"c\n", 2, "quote inside an unquoted cell"},
        {"a\n\"x\ny\"z\n", 3, "text after the closing quote of a cell"},
    };
    for (const BadCase& c : cases) {
        std::vector<CSV_ROW> rows;
        std::string error;
        int line = 0;
        EXPECT_FALSE(spelltool::parse_csv(c.text, rows, error, line)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

TEST(SpelltoolCsvLimits, KeepAtMostTheRowsAndCellsAsked) {
    std::vector<CSV_ROW> rows;
    std::string error;
    int line = 0;
    // The text after the last row kept is not read: its open quote is no error.
    const std::string text = "a,b,c,d\n\n1,2\n3\n\"open\n";
    // The limits are rows, then cells per row. count still tells how many cells the row had, so
    // the first row keeps "a" and "b" but counts 4.
    ASSERT_TRUE(spelltool::parse_csv(text, rows, error, line, {3, 2})) << error;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rows[0].count, 4u);
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows[1].count, 2u);
    EXPECT_EQ(rows[2].line, 4);
    EXPECT_EQ(rows[2].count, 1u);
    EXPECT_FALSE(spelltool::parse_csv(text, rows, error, line, {4, 2}));
    EXPECT_EQ(line, 5);
    ASSERT_TRUE(spelltool::parse_csv("x\n", rows, error, line, {0, 0}));
    EXPECT_TRUE(rows.empty());
}

TEST(SpelltoolCsvCell, QuotesOnlyWhereNeededAndReadsBack) {
    EXPECT_EQ(spelltool::csv_cell("Fire Dart"), "Fire Dart");
    EXPECT_EQ(spelltool::csv_cell("a,b"), "\"a,b\"");
    EXPECT_EQ(spelltool::csv_cell("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(spelltool::csv_cell(" lead"), "\" lead\"");
    // Spreadsheets split on ';' and tabs too.
    EXPECT_EQ(spelltool::csv_cell("Ash;Bone"), "\"Ash;Bone\"");
    EXPECT_EQ(spelltool::csv_cell("a\tb"), "\"a\tb\"");

    // Cells that break a careless writer: a lone quote, a lone carriage return, outer spaces, and
    // an empty cell at the front.
    const std::vector<std::string> cells = {"",      "a,b",   "\"",   "x\ny", "r\rs",
                                            " pad ", "plain", "\r\n", "a;b",  "c\td"};
    std::vector<CSV_ROW> rows;
    std::string error;
    int line = 0;
    // The "end" row shows that the breaks inside the first row's cells did not split it or swallow
    // what follows.
    const std::string text = spelltool::csv_line(cells) + spelltool::csv_line({"end"});
    ASSERT_TRUE(spelltool::parse_csv(text, rows, error, line)) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells, cells);
    EXPECT_EQ(rows[1].cells, std::vector<std::string>{"end"});
}

} // namespace
