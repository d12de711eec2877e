/*
 * Checks the foundation's text helpers against tables of inputs and expected results. The helpers
 * that edit a text in place share one parameterized test; the others loop over case tables local
 * to their test or are called directly. The global err_code is state shared by these calls, so
 * tests that check it store a known value first, which separates a code that was set from one left
 * untouched. Blocks returned by gen_print belong to the test and are released with delete[].
 */
#include "foundation/genstrin.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "foundation/generr.h"

namespace {

// One edit of a text: the buffer starts as before, edit changes it in place, and both the
// resulting text and the value left in err_code are compared.
struct EditCase {
    const char* name;
    const char* before;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*edit)(char*);
    const char* after;
    unsigned short code;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no members: it exists to carry an EditCase as the test parameter.
class GenstrinEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(GenstrinEditTest, EditsInPlace) {
    const EditCase& c = GetParam();
    // Larger than the case texts, because chradd and chrcat lengthen the text where it stands.
    char text[64] = {};
    std::strcpy(text, c.before);
    // 77 is a marker. A case expecting 0 proves that the helper cleared the code, while one
    // expecting 77 (strlwr, strupr) proves that it left the code alone.
    err_code = 77;
    c.edit(text);
    EXPECT_STREQ(text, c.after);
    EXPECT_EQ(err_code, c.code);
}

// Positions run from 0 to the length for chradd, where the length itself appends, but stop one
// short of it for chrdel; outside that range the text is unchanged and the code is 9. Removing the
// last character of an empty text is no error. For strprop a word starts at the text's start or
// after a space, not after a tab, so "a\tb c" becomes "A\tb C". The case names become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenstrinEditTest,
    ::testing::Values(
        EditCase{"add_front", "bc", [](char* s) { chradd(s, 0, 'a'); }, "abc", 0},
        EditCase{"add_middle", "ac", [](char* s) { chradd(s, 1, 'b'); }, "abc", 0},
        EditCase{"add_at_length_appends", "ab", [](char* s) { chradd(s, 2, 'c'); }, "abc", 0},
        EditCase{"add_past_length", "ab", [](char* s) { chradd(s, 3, 'c'); }, "ab", 9},
        EditCase{"add_negative", "ab", [](char* s) { chradd(s, -1, 'c'); }, "ab", 9},
        EditCase{"add_to_empty", "", [](char* s) { chradd(s, 0, 'x'); }, "x", 0},
        EditCase{"cat", "ab", [](char* s) { chrcat(s, 'c'); }, "abc", 0},
        EditCase{"cat_empty", "", [](char* s) { chrcat(s, 'c'); }, "c", 0},
        EditCase{"del_first", "abc", [](char* s) { chrdel(s, 0); }, "bc", 0},
        EditCase{"del_last_index", "abc", [](char* s) { chrdel(s, 2); }, "ab", 0},
        EditCase{"del_at_length", "abc", [](char* s) { chrdel(s, 3); }, "abc", 9},
        EditCase{"del_negative", "abc", [](char* s) { chrdel(s, -1); }, "abc", 9},
        EditCase{"del_in_empty", "", [](char* s) { chrdel(s, 0); }, "", 9},
        EditCase{"dellast", "abc", [](char* s) { chrdellast(s); }, "ab", 0},
        EditCase{"dellast_empty", "", [](char* s) { chrdellast(s); }, "", 0},
        EditCase{"rstrip", "ab \t ", [](char* s) { rstrip(s); }, "ab", 0},
        EditCase{"rstrip_blanks_only", " \t ", [](char* s) { rstrip(s); }, "", 0},
        EditCase{"rstrip_keeps_inner", " a b", [](char* s) { rstrip(s); }, " a b", 0},
        EditCase{"prop_words", "the  old tower", [](char* s) { strprop(s); }, "The  Old Tower", 0},
        EditCase{"prop_no_lowering", "hELLO", [](char* s) { strprop(s); }, "HELLO", 0},
        EditCase{"prop_tab_no_word", "a\tb c", [](char* s) { strprop(s); }, "A\tb C", 0},
        EditCase{"lwr", "AbC-Z9\xC4", [](char* s) { strlwr(s); }, "abc-z9\xC4", 77},
        EditCase{"upr", "aBc-z9\xE4", [](char* s) { strupr(s); }, "ABC-Z9\xE4", 77}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Helpers without a result return true from their lambda, so for them the code 8 is the whole
// check. The code is reset before each call, otherwise an 8 from the previous case would hide a
// missing one.
TEST(GenstrinTest, NullTextsSetCode8) {
    struct Case {
        const char* name;
        bool (*call)(); // true when the result is the null/neutral one
    };
    const Case cases[] = {
        {"chradd",
         [] {
             chradd(nullptr, 0, 'a');
             return true;
         }},
        {"chrcat",
         [] {
             chrcat(nullptr, 'a');
             return true;
         }},
        {"chrdel",
         [] {
             chrdel(nullptr, 0);
             return true;
         }},
        {"chrdellast",
         [] {
             chrdellast(nullptr);
             return true;
         }},
        {"lstrip", [] { return lstrip(nullptr) == nullptr; }},
        {"rstrip", [] { return rstrip(nullptr) == nullptr; }},
        {"strprop", [] { return strprop(nullptr) == nullptr; }},
        {"print_number", [] { return print_number(5, nullptr) == nullptr; }},
        {"uitoa", [] { return uitoa(5, nullptr) == -1; }},
        {"chr_rpunc", [] { return chr_rpunc(nullptr) == -1; }},
        {"strstr_b", [] { return strstr_b(nullptr, "a", 1, 1, 0) == -1; }},
        {"strstr_bi", [] { return strstr_bi("a", nullptr, 1, 1, 0) == -1; }},
        {"strnicmp", [] { return strnicmp(nullptr, "a", 1) == 0; }},
        {"strcpy_b",
         [] {
             char d[2];
             return strcpy_b(d, nullptr, 1) == nullptr;
         }},
    };
    for (const Case& c : cases) {
        err_code = 0;
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_EQ(err_code, 8) << c.name;
    }
    // Kept out of the table because it demands code 8; here just the null result is checked.
    EXPECT_EQ(strlwr(nullptr), nullptr);
    EXPECT_EQ(strupr(nullptr), nullptr);
}

// The result points into the caller's text, here 3 characters in, so it can't stand in for the
// original pointer when a block is freed. A text of blanks alone yields its terminator, not null.
TEST(GenstrinTest, LstripPointsPastBlanks) {
    char text[] = " \t abc ";
    EXPECT_EQ(lstrip(text), text + 3);
    EXPECT_STREQ(text, " \t abc "); // the text itself is untouched
    char blanks[] = "  \t";
    EXPECT_EQ(lstrip(blanks), blanks + 3);
    EXPECT_EQ(*lstrip(blanks), '\0');
}

// A carriage return is kept by default and dropped only when the caller lists it: "\r x\r" with "
// \t\r" leaves "x" at offset 2.
TEST(GenstrinTest, TrimDropsBlanksAtBothEndsOnly) {
    struct Case {
        const char* text;
        const char* blanks; // null: the default, space and tab
        const char* kept;
        std::size_t start;
    };
    const Case cases[] = {
        {" \t a \t b \t ", nullptr, "a \t b", 3},
        {"abc", nullptr, "abc", 0},
        {"\r x\r", nullptr, "\r x\r", 0},
        {"\r x\r", " \t\r", "x", 2},
        {" \t ", nullptr, "", 0},
        {"", nullptr, "", 0},
    };
    for (const Case& c : cases) {
        const std::string_view text = c.text;
        const std::string_view kept = c.blanks != nullptr ? trim(text, c.blanks) : trim(text);
        EXPECT_EQ(kept, c.kept) << '"' << c.text << '"';
        // Comparing addresses shows that the view refers to the original text, and that a text of
        // blanks alone gives an empty view at its start, not at its end.
        EXPECT_EQ(kept.data(), text.data() + c.start) << '"' << c.text << '"';
    }
}

// The buffer is filled with 'x' first, so the fifth byte still being 'x' after a copy of 4 proves
// that no terminator was added. The zero inside the source must not end the copy. Lengths of 0 and
// -3 copy nothing and still return dest.
TEST(GenstrinTest, StrcpyBCopiesExactBytesWithoutTerminator) {
    char dest[8];
    std::memset(dest, 'x', sizeof dest);
    const char source[] = {'a', '\0', 'b', 'c'};
    EXPECT_EQ(strcpy_b(dest, source, 4), dest);
    EXPECT_EQ(std::string(dest, 5), std::string("a\0bcx", 5));
    EXPECT_EQ(strcpy_b(dest, "zz", 0), dest);
    EXPECT_EQ(strcpy_b(dest, "zz", -3), dest);
    EXPECT_EQ(dest[0], 'a');
}

// m_len is the length of the first line alone. In w_len a line after the first counts one more
// than its characters: "ab\ncdef" gives the larger of 2 and 4 + 1, so 5. w_hgt is the number of
// newlines plus one, so an empty text has height 1 while a null one has 0.
TEST(GenstrinTest, MeasuresMultiLineTexts) {
    struct Case {
        const char* text;
        int m_len, w_len, w_hgt;
    };
    const Case cases[] = {
        {"abc\nde", 3, 3, 2}, {"ab\ncdef", 2, 5, 2}, {"ab\ncd", 2, 3, 2}, {"", 0, 0, 1},
        {"abc\n", 3, 3, 2},   {"\n\n", 0, 1, 3},     {"x", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m_strlen(c.text), c.m_len);
        EXPECT_EQ(w_strlen(c.text), c.w_len);
        EXPECT_EQ(w_strhgt(c.text), c.w_hgt);
    }
    EXPECT_EQ(m_strlen(nullptr), 0);
    EXPECT_EQ(w_strlen(nullptr), 0);
    EXPECT_EQ(w_strhgt(nullptr), 0);
}

// Space, hyphen, slash and backslash count as breaks; full stop and comma don't. A hit leaves
// err_code alone and a miss sets it to 0, so a caller can tell the -1 of a miss from the -1 of a
// null text, which comes with code 8.
TEST(GenstrinTest, ChrRpuncFindsLastBreakCharacter) {
    struct Case {
        const char* text;
        int index;
    };
    for (const Case& c : {Case{"one two-three", 7}, Case{"a/b\\c", 3}, Case{"abc ", 3},
                          Case{"a.b,c", -1}, Case{"", -1}}) {
        err_code = 55;
        EXPECT_EQ(chr_rpunc(c.text), c.index) << c.text;
        EXPECT_EQ(err_code, c.index < 0 ? 0 : 55) << c.text;
    }
}

TEST(GenstrinTest, PrintNumberGroupsThousands) {
    struct Case {
        unsigned long value;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{65535, "65,535"},
          Case{999999, "999,999"}, Case{1000000, "1,000,000"}, Case{1002003, "1,002,003"},
          Case{1000000000, "1,000,000,000"}, Case{4294967295UL, "4,294,967,295"}}) {
        // Exactly enough for the longest 32-bit value: 10 digits, 3 commas and the terminator.
        char buffer[14];
        EXPECT_EQ(print_number(c.value, buffer), buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

// At most 14 bytes may be written, so the '#' at index 14 must survive.
TEST(GenstrinTest, PrintNumberNeverOverrunsItsBuffer) {
    char buffer[20];
    std::memset(buffer, '#', sizeof buffer);
#if ULONG_MAX > 0xFFFFFFFFUL
    // In full this would be 15 digits and 4 commas, 19 characters; the text must be cut to 13. The
    // buffer of 20 could hold even the full text, so an overrun would fail the check below without
    // damaging the stack.
    print_number(123456789012345UL, buffer);
    EXPECT_EQ(std::strlen(buffer), 13u);
#else
    // unsigned long has 32 bits here: its largest value is the longest text.
    print_number(ULONG_MAX, buffer);
    EXPECT_STREQ(buffer, "4,294,967,295");
#endif
    EXPECT_EQ(buffer[14], '#');
}

TEST(GenstrinTest, UitoaWritesDigits) {
    struct Case {
        unsigned short value;
        const char* text;
        int digits;
    };
    for (const Case& c : {Case{0, "0", 1}, Case{7, "7", 1}, Case{10050, "10050", 5},
                          Case{65535, "65535", 5}, Case{100, "100", 3}}) {
        // Five digits and the terminator, enough for 65535.
        char buffer[6];
        EXPECT_EQ(uitoa(c.value, buffer), c.digits);
        EXPECT_STREQ(buffer, c.text);
    }
}

// Both searches go by the given lengths, so zero bytes are ordinary data. The result counts from
// the start of the data even when the search begins later: from offset 2 the match is reported as
// 4. In "aaab" the try at 0 fails on its third character, and the match at 1 is found only if the
// search steps back. A start past the end must give -1, although the unsigned difference of length
// and start would wrap.
TEST(GenstrinTest, ByteSearches) {
    const char data[] = {'x', 'a', '\0', 'b', 'a', '\0', 'b'};
    const char pattern[] = {'a', '\0', 'b'};
    struct Case {
        const char* name;
        long (*search)(const char*, const char*, unsigned, unsigned, unsigned);
        const char* data;
        unsigned data_length;
        const char* pattern;
        unsigned pattern_length;
        unsigned start;
        long found;
    };
    const Case cases[] = {
        {"straddles_zero", strstr_b, data, 7, pattern, 3, 0, 1},
        {"from_start_offset", strstr_b, data, 7, pattern, 3, 2, 4},
        {"restart_after_partial", strstr_b, "aaab", 4, "aab", 3, 0, 1},
        {"not_found", strstr_b, "abcd", 4, "ce", 2, 0, -1},
        {"limited_length", strstr_b, "abcd", 3, "cd", 2, 0, -1},
        {"empty_pattern", strstr_b, "abcd", 4, "", 0, 0, -1},
        {"pattern_longer", strstr_b, "ab", 2, "abc", 3, 0, -1},
        {"start_past_end", strstr_b, "abab", 4, "ab", 2, 9, -1},
        {"case_sensitive", strstr_b, "xABc", 4, "ab", 2, 0, -1},
        {"case_folded", strstr_bi, "xABc", 4, "ab", 2, 0, 1},
        {"folded_restart", strstr_bi, "AaAB", 4, "aab", 3, 0, 1},
    };
    for (const Case& c : cases) {
        // The searches take both pointers before the lengths, unlike the field order of Case.
        EXPECT_EQ(c.search(c.data, c.pattern, c.data_length, c.pattern_length, c.start), c.found)
            << c.name;
    }
}

// The result is the difference of the first unequal characters after folding case. A text that
// ends early sorts first, a shared terminator ends the comparison before the limit, and a limit of
// 0 makes any two texts equal.
TEST(GenstrinTest, StrnicmpComparesWithoutCase) {
    EXPECT_EQ(strnicmp("TrUe", "TRUE", 4), 0);
    EXPECT_LT(strnicmp("TR", "TRUE", 4), 0);
    EXPECT_GT(strnicmp("TRUE", "TR", 4), 0);
    EXPECT_EQ(strnicmp("TRUEX", "true", 4), 0); // prefix test
    EXPECT_EQ(strnicmp("ab", "ab", 10), 0);
    EXPECT_EQ(strnicmp("abc", "abd", 2), 0);
    EXPECT_EQ(strnicmp("abc", "ABD", 3), 'C' - 'D');
    EXPECT_EQ(strnicmp("x", "y", 0), 0);
}

// gen_print takes a va_list, so this wrapper builds one from ordinary arguments. The result is
// held in a variable because va_end must run before the return. The caller owns the block.
MORVANE_PRINTF(1, 2) char* print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = gen_print(format, args);
    va_end(args);
    return text;
}

TEST(GenstrinTest, GenPrintFormatsIntoOwnedBlock) {
    err_code = 0;
    EXPECT_EQ(print(nullptr), nullptr);
    EXPECT_EQ(err_code, 8);

    char* text = print("%s has %d spells", "file", 12);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "file has 12 spells");
    delete[] text;

    const std::string wide(2000, 'w');
    // A result that is too long is cut to 1024 characters and still returned, not refused with
    // null.
    text = print("%s", wide.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 1024u);
    delete[] text;
}

TEST(GenstrinTest, Globals) {
    EXPECT_EQ(max_string_length, 101);
    EXPECT_STREQ(months[0], "January");
    EXPECT_STREQ(months[11], "December");
    // The abbreviations differ in length: June, July and Sept have four letters, so code that lays
    // them out can't assume three.
    const char* abbreviations[12] = {"Jan",  "Feb", "Mar",  "Apr", "May", "June",
                                     "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(month_abr[i], abbreviations[i]);
    }
}

} // namespace
