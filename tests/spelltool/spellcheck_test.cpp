/*
 * Checks the findings spelltool reports for the bytes of a spell file. Each case edits two clean
 * records, encodes them and compares the complete list of finding texts, so an extra finding fails
 * as surely as a missing one. Cases about the file as a whole follow the table: a partial record,
 * too many records and no bytes at all.
 */
#include "spelltool/spellcheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spelltool_fixture.h"

namespace {

using namespace tool_test;

std::vector<std::string> findings_of(const Bytes& bytes) {
    std::vector<std::string> texts;
    for (const spelltool::FINDING& finding : spelltool::check_bytes(
             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        texts.push_back(spelltool::finding_text(finding));
    }
    return texts;
}

// Two clean records, Mote (index 1) and Wisp (index 2), after the case's edit.
Bytes two_after(const std::function<void(std::vector<SPELLS_STD_RECORD>&)>& edit) {
    std::vector<SPELLS_STD_RECORD> records = {spell("Mote", 4, 0, 1, effect(15, -1)),
                                              spell("Wisp", 1, 2, 12)};
    // The indexes must differ, or the clean case would report a shared one. They are set before
    // the edit, so a case can still overwrite them.
    records[0].index = 1;
    records[1].index = 2;
    edit(records);
    return encode(records);
}

TEST(SpelltoolCheck, EachFindingNamesRecordNameAndField) {
    spelltool::start_spelltool();
    struct Case {
        const char* label;
        std::function<void(std::vector<SPELLS_STD_RECORD>&)> edit;
        std::vector<std::string> findings;
    };
    // Characters in a name are counted from 1, so name[2] is character 3. The glyphs are spelled
    // as UTF-8 bytes, and the literal is split before the "e" because "e" is a hex digit and would
    // be taken into the escape.
    const Case cases[] = {
        {"clean", [](auto&) {}, {}},
        {"an effect not in the table",
         [](auto& r) { r[1].effects[1] = effect(2, 0); },
         {"record 2 'Wisp', field 'e2_effect': type 2, subtype 0 has no name in the effect "
          "table"}},
        {"a subtype not in the table",
         [](auto& r) { r[0].effects[2] = effect(7, 8); },
         {"record 1 'Mote', field 'e3_effect': type 7, subtype 8 has no name in the effect "
          "table"}},
        {"element and target outside 0..4",
         [](auto& r) {
             // 5 is the first value past the range. The target is read without sign, so it is
             // reported as 200 and not as -56.
             r[0].element = 5;
             r[0].target = 200;
         },
         {"record 1 'Mote', field 'element': element 5 is outside 0..4",
          "record 1 'Mote', field 'target': target 200 is outside 0..4"}},
        {"two records with one index",
         [](auto& r) { r[1].index = 1; },
         {"record 2 'Wisp', field 'index': index 1 is also the index of record 1 'Mote'"}},
        {"an empty name",
         [](auto& r) { std::memset(r[1].name, 0, sizeof r[1].name); },
         {"record 2 '', field 'name': the name is empty"}},
        {"a cost of 0",
         [](auto& r) { r[0].cost = 0; },
         {"record 1 'Mote', field 'cost': a cost of 0; a spell costs 1 or more"}},
        {"a cost below 0",
         [](auto& r) { r[1].cost = -5; },
         {"record 2 'Wisp', field 'cost': a cost of -5; a spell costs 1 or more"}},
        {"a control character in the name",
         [](auto& r) { r[0].name[2] = 0x1B; },
         {"record 1 'Mo\xE2\x86\x90"
          "e', field 'name': the name holds a control character, "
          "0x1B (shown as \xE2\x86\x90) at character 3"}},
        {"control characters in the name",
         [](auto& r) {
             // Two characters in one name make a single finding, which gives their number and the
             // place of the first.
             r[1].name[0] = 0x7F;
             r[1].name[3] = 0x01;
         },
         {"record 2 '\xE2\x8C\x82is\xE2\x98\xBA', field 'name': the name holds 2 control "
          "characters, the first 0x7F (shown as \xE2\x8C\x82) at character 1"}},
        // 24 characters fit, as import and set take them; the 25th byte is name_byte25.
        {"a name of 24 characters and a 25th byte",
         [](auto& r) { std::memcpy(r[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXY", 25); },
         {}},
        {"a name of 24 characters",
         [](auto& r) { std::memcpy(r[1].name, "ABCDEFGHIJKLMNOPQRSTUVWX", 25); },
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findings_of(two_after(c.edit)), c.findings) << c.label;
    }
    EXPECT_EQ(findings_of(two_after([](auto&) {}) + "abcde"),
              std::vector<std::string>{"not a whole number of records: a partial record of 5 "
                                       "bytes after record 2, which the game ignores"});
    std::vector<SPELLS_STD_RECORD> many;
    for (int i = 0; i < 201; ++i) {
        many.push_back(spell("Mote", 4, 0, 1));
        // Indexes run from -100 to 100, distinct and within a signed char, so the number of
        // records is the one thing left to report.
        many.back().index = static_cast<signed char>(i - 100);
    }
    EXPECT_EQ(findings_of(encode(many)),
              std::vector<std::string>{"201 records, more than the 200 the editor loads"});
    // Exactly 200 records are accepted, and so is an empty file.
    many.pop_back();
    EXPECT_TRUE(findings_of(encode(many)).empty());
    EXPECT_TRUE(findings_of({}).empty());
}

} // namespace
