/*
 * Checks bulk edits of spell files: conditions pick records, assignments change their fields, and
 * the outcome is a list of changes or of errors. The helper set parses both kinds of text and
 * applies them to the same three spells, so the expected lines can be worked out by hand. One
 * table covers edits that succeed, and two further tests cover refusals: text turned down while it
 * is parsed, and values that turn out not to fit only once they meet a record.
 */
#include "spelltool/spellset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spelltool/fieldtext.h"
#include "spelltool_fixture.h"

namespace {

using namespace tool_test;

// Three spells: Ember (Fire, cost 15), Frost (Cold, cost 5), Storm (Fire, cost 2).
spelltool::SPELL_FILE three_spells() {
    spelltool::SPELL_FILE file;
    file.records = {spell("Ember", 0, 2, 15, effect(4, 0, {1, 2, 3}, {4, 5, 6}, {0, 1, 2, 3, 4})),
                    spell("Frost", 1, 0, 5, effect(8, 1)), spell("Storm", 0, 2, 2)};
    // 'Ember' and its ending zero fill places 0 to 5, so the tail runs from place 6 and reads as
    // 0000000041.
    file.records[0].name[10] = 0x41; // a byte after the name
    file.records[0].name[24] = 0x42; // and the 25th
    // The highest value of a signed byte, so adding 1 has to be refused.
    file.records[0].index = 127;
    return file;
}

// Parses the texts and applies them to a fresh set of spells, so calls do not affect each other.
// An empty where list selects all three records.
spelltool::SET_RESULT set(const std::vector<std::string>& where,
                          const std::vector<std::string>& assignments) {
    std::vector<spelltool::CONDITION> conditions(where.size());
    std::vector<spelltool::ASSIGNMENT> edits(assignments.size());
    std::string error;
    for (std::size_t i = 0; i < where.size(); ++i) {
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this function has to return one.
        EXPECT_TRUE(spelltool::parse_condition(where[i], conditions[i], error)) << error;
    }
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        EXPECT_TRUE(spelltool::parse_assignment(assignments[i], edits[i], error)) << error;
    }
    return spelltool::apply_set(three_spells(), conditions, edits);
}

struct SetCase {
    const char* label;
    // A record must meet all of these; they are parsed by parse_condition, in the form
    // FIELD=VALUE.
    std::vector<std::string> where;
    std::vector<std::string> assignments;
    // One line for each record that really changes; a record that already holds the value has
    // none.
    std::vector<std::string> changes;
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.label;
}

class SpelltoolSet : public ::testing::TestWithParam<SetCase> {
protected:
    void SetUp() override { spelltool::start_spelltool(); }
};

TEST_P(SpelltoolSet, ChangesWhatItIsAskedTo) {
    const SetCase& c = GetParam();
    const spelltool::SET_RESULT result = set(c.where, c.assignments);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(result.errors.empty()) << spelltool::error_text(result.errors.list().front());
    EXPECT_EQ(result.changes, c.changes);
}

// Times 1.1, 15 gives 16.5 and becomes 17, 5 gives 5.5 and becomes 6, and 2 gives 2.2 and stays 2,
// so Storm has no line. Times -0.5, 15 gives -7.5 and becomes -8. Assignments run in the order
// given, each on the result of the one before: 15 - 3 - 1 makes a single change to 11. A new name
// clears the tail but leaves the 25th byte, so no change to that byte is listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpelltoolSet,
    ::testing::Values(
        SetCase{"a number for every record",
                {},
                {"cost=7"},
                {"record 1 'Ember': cost 15 -> 7", "record 2 'Frost': cost 5 -> 7",
                 "record 3 'Storm': cost 2 -> 7"}},
        SetCase{"add",
                {},
                {"cost+=3"},
                {"record 1 'Ember': cost 15 -> 18", "record 2 'Frost': cost 5 -> 8",
                 "record 3 'Storm': cost 2 -> 5"}},
        SetCase{"take away, one after the other",
                {"record=1"},
                {"cost-=3", "e1_duration2-=2", "cost-=1"},
                {"record 1 'Ember': cost 15 -> 11; effect 1 duration2 2 -> 0"}},
        SetCase{"multiply, rounded to the nearest, halves away from zero",
                {},
                {"cost*=1.1"},
                {"record 1 'Ember': cost 15 -> 17", "record 2 'Frost': cost 5 -> 6"}},
        SetCase{"multiply by less than nothing",
                {},
                {"cost*=-0.5"},
                {"record 1 'Ember': cost 15 -> -8", "record 2 'Frost': cost 5 -> -3",
                 "record 3 'Storm': cost 2 -> -1"}},
        SetCase{"every Fire spell costs 10% more",
                {"element=Fire"},
                {"cost*=1.1"},
                {"record 1 'Ember': cost 15 -> 17"}},
        SetCase{"every condition must hold",
                {"element=fire", "target=Target: Range", "cost=2"},
                {"icon=9"},
                {"record 3 'Storm': icon 0 -> 9"}},
        SetCase{"a name without regard to case, and the record's number",
                {"name=FROST"},
                {"element=Magic"},
                {"record 2 'Frost': element Cold -> Magic"}},
        SetCase{"the record's number",
                {"record=3"},
                {"target=4"},
                {"record 3 'Storm': target Target: Range -> Area: Range"}},
        SetCase{"an effect by name sets its codes",
                {"e1_effect=Resist Cold"},
                {"e1_effect=Drain Strength"},
                {"record 2 'Frost': effect 1 Resist Cold -> Drain Strength"}},
        SetCase{"an effect by its codes",
                {"record=1"},
                {"e1_subtype=1"},
                {"record 1 'Ember': effect 1 Damage Health -> Damage Stamina"}},
        SetCase{"a new name clears the bytes after it and keeps the 25th",
                {"record=1"},
                {"name=Ember Dart"},
                {"record 1 'Ember': name 'Ember' -> 'Ember Dart'; name_tail 0000000041 -> "
                 "(none)"}},
        SetCase{"names in code page 437",
                {"record=2"},
                {"name=Fr\xC3\xB6st"},
                {"record 2 'Frost': name 'Frost' -> 'Fr\xC3\xB6st'"}},
        SetCase{"hexadecimal fields",
                {"record=2"},
                {"extra_word1=beef", "extra_long3=0x1"},
                {"record 2 'Frost': extra_word1 0000 -> BEEF; extra_long3 00000000 -> "
                 "00000001"}},
        SetCase{"no record holds the condition", {"element=Shock"}, {"cost=1"}, {}},
        SetCase{"a value a record has already", {"record=2"}, {"cost=5"}, {}}),
    CASE_NAME());

TEST(SpelltoolSetRefusals, ValuesAFieldDoesNotTake) {
    spelltool::start_spelltool();
    struct Case {
        std::string text;
        // Picks the parser: the same text can be fine for one and wrong for the other, as
        // 'record=2' is as an assignment.
        bool condition;
        std::string error;
    };
    // No record is involved here, so a range error can concern only the written value: 70000 does
    // not fit a 16-bit cost whatever the file holds. After the operator the rest is taken as the
    // number, which is why '+-9' is quoted whole.
    const Case cases[] = {
        {"element=Frost", false,
         "unknown element \"Frost\" (one of Fire, Cold, Poison, Shock, Magic, or a code 0..255)"},
        {"costs=3", false, "unknown field costs: did you mean cost?"},
        {"cost/=2", false, "expected FIELD=VALUE, FIELD+=N, FIELD-=N or FIELD*=X"},
        {"cost", false, "expected FIELD=VALUE, FIELD+=N, FIELD-=N or FIELD*=X"},
        {"cost+=1", true, "expected FIELD=VALUE"},
        {"name+=1", false, "name is no number: it takes only name=VALUE"},
        {"extra_byte*=2", false, "extra_byte is no number: it takes only extra_byte=VALUE"},
        {"record=2", false,
         "record is the record's number in the file; it cannot be set, only asked for with "
         "--where"},
        {"record=0", true, "0 is out of range for a record number (1..200)"},
        {"cost+=+-9", false, "\"+-9\" is not a whole number"},
        {"cost*=1,1", false,
         "\"1,1\" is not a number to multiply by, like 1.1 (at most 6 "
         "decimals)"},
        {"cost*=0.1234567", false,
         "\"0.1234567\" is not a number to multiply by, like 1.1 (at "
         "most 6 decimals)"},
        {"cost=70000", false, "70000 is out of range for a 16-bit value (-32768..32767)"},
        {"index=200", false, "200 is out of range for a signed byte (-128..127)"},
        {"e1_effect=Fireball", false, "unknown effect name \"Fireball\""},
        {"name=ABCDEFGHIJKLMNOPQRSTUVWXY", false, "is 25 characters long; at most 24 fit"},
    };
    for (const Case& c : cases) {
        // One object serves both parsers, since parse_condition accepts an ASSIGNMENT too.
        spelltool::ASSIGNMENT parsed;
        std::string error;
        const bool read = c.condition ? spelltool::parse_condition(c.text, parsed, error)
                                      : spelltool::parse_assignment(c.text, parsed, error);
        EXPECT_FALSE(read) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SpelltoolSetRefusals, AResultOutOfRangeNamesTheRecord) {
    spelltool::start_spelltool();
    struct Case {
        std::vector<std::string> assignments;
        std::vector<std::string> errors;
    };
    // Only Ember fails at times 3000: 15 gives 45000, above 32767, while 5 and 2 give 15000 and
    // 6000. The magnitude case fails in all three records and must list each, not just the first.
    // A name of 22 characters and its zero take 23 of the 24 places before the 25th byte, which
    // leaves room for one byte of tail, not two.
    const Case cases[] = {
        {{"cost*=3000"},
         {"record 1 'Ember', field 'cost': 15 * 3000 = 45000 is out of range for a 16-bit value "
          "(-32768..32767)"}},
        {{"index+=1"},
         {"record 1 'Ember', field 'index': 127 + 1 = 128 is out of range for a signed byte "
          "(-128..127)"}},
        {{"cost-=1", "e1_magnitude1-=1"},
         {"record 1 'Ember', field 'e1_magnitude1': 0 - 1 = -1 is out of range for a byte "
          "(0..255)",
          "record 2 'Frost', field 'e1_magnitude1': 0 - 1 = -1 is out of range for a byte "
          "(0..255)",
          "record 3 'Storm', field 'e1_magnitude1': 0 - 1 = -1 is out of range for a byte "
          "(0..255)"}},
        {{"name=Emberglow Cascade Fire", "name_tail=0102"},
         {"record 1 'Ember', field 'name_tail': holds 2 bytes; after a name of 22 characters "
          "only 1 fit"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> where;
        // Limited to record 1, because without a condition the long name would go to all three
        // spells while the expected list holds Ember alone.
        if (c.assignments.back() == "name_tail=0102") {
            where = {"record=1"};
        }
        const spelltool::SET_RESULT result = set(where, c.assignments);
        std::vector<std::string> errors;
        for (const spelltool::FIELD_ERROR& error : result.errors.list()) {
            errors.push_back(spelltool::error_text(error));
        }
        // Compared as a whole list, so a missing, extra or misplaced error fails; the first
        // assignment tells which case it was.
        EXPECT_EQ(errors, c.errors) << c.assignments[0];
    }
}

} // namespace
