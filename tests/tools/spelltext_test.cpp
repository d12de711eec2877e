/*
 * Checks that spell records survive the trip to JSON or CSV text and back, that faulty text is
 * refused with an exact message, and that record differences and labels read as expected. Round
 * trips are compared as encoded bytes, so a byte after the end of a name counts as much as a
 * visible field. The error cases mostly start from one exported record, damage it as a JSON
 * document or as CSV text, and pass the result to import_text. Tests that import, export or
 * compare records call start_spelltool first.
 */
#include "spelltool/spelltext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "spelltool/labels.h"
#include "spelltool/spelldiff.h"
#include "tool_fixture.h"

namespace {

using namespace tool_test;
using spelltool::TEXT_FORMAT;
using json = nlohmann::ordered_json;

std::string export_as(TEXT_FORMAT format, const std::vector<SPELLS_STD_RECORD>& records) {
    // For an empty vector data() may be null, so with a count of 0 the exporters must not read
    // through the pointer.
    const int count = static_cast<int>(records.size());
    return format == TEXT_FORMAT::json ? spelltool::export_json(records.data(), count)
                                       : spelltool::export_csv(records.data(), count);
}

} // namespace

namespace spelltool {
// GoogleTest finds PrintTo by argument-dependent lookup, which is why it stands in spelltool and
// not in the unnamed namespace. Failure messages then show the format by name.
void PrintTo(TEXT_FORMAT format, std::ostream* os) {
    *os << (format == TEXT_FORMAT::json ? "json" : "csv");
}
} // namespace spelltool

namespace {

class SpelltoolRoundTrip : public ::testing::TestWithParam<TEXT_FORMAT> {
protected:
    void SetUp() override { spelltool::start_spelltool(); }
};

TEST_P(SpelltoolRoundTrip, RandomRecordBytesComeBackByteForByte) {
    // The zero count covers a text without records, and 200 is the largest count an import
    // accepts.
    for (const std::size_t count : {0u, 1u, 7u, 200u}) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            // Mixing the count into the seed gives each pairing its own value, because the counts
            // stay below 977: seed 2 with 7 records uses 2 * 977 + 7 = 1961.
            const Bytes bytes = random_records(count, seed * 977 + static_cast<unsigned>(count));
            const std::string text = export_as(GetParam(), decode(bytes));
            // Detection has to recognise exported text as well as hand-written text, even when it
            // holds no records.
            EXPECT_EQ(spelltool::detect_format(text), GetParam());
            std::vector<SPELLS_STD_RECORD> records;
            std::string error;
            ASSERT_TRUE(spelltool::import_text(text, GetParam(), records, error))
                << "seed " << seed << ", " << count << " records: " << error;
            ASSERT_EQ(records.size(), count);
            EXPECT_EQ(encode(records), bytes) << "seed " << seed << ", " << count << " records";
        }
    }
}

TEST_P(SpelltoolRoundTrip, NameEdgesComeBack) {
    // Empty name with bytes after it; 24 characters; all 25 bytes used; a high byte.
    std::vector<SPELLS_STD_RECORD> records = {
        spell("", 0, 0, 0), spell("", 1, 1, 1), spell("ABCDEFGHIJKLMNOPQRSTUVWX", 2, 2, 2),
        spell("ABCDEFGHIJKLMNOPQRSTUVWX", 3, 3, 3), spell("Caf\xE9, \"quoted\"\x01", 4, 4, -32768)};
    // Both bytes lie behind the terminator of an empty name. They are no part of the visible name,
    // so the text has to carry them separately or the byte comparison fails.
    records[0].name[1] = 0x41;
    records[0].name[23] = 0x7F;
    // Index 24 is the last name byte. Filled right after 24 characters, it leaves no zero byte in
    // the whole field, so a reader that waits for a terminator would run past the end.
    records[3].name[24] = 'Y';
    records[4].name[24] = static_cast<char>(0xFF);
    const Bytes bytes = encode(records);
    std::vector<SPELLS_STD_RECORD> back;
    std::string error;
    ASSERT_TRUE(spelltool::import_text(export_as(GetParam(), records), GetParam(), back, error))
        << error;
    EXPECT_EQ(encode(back), bytes);
}

INSTANTIATE_TEST_SUITE_P(Text, SpelltoolRoundTrip,
                         ::testing::Values(TEXT_FORMAT::json, TEXT_FORMAT::csv),
                         [](const ::testing::TestParamInfo<TEXT_FORMAT>& param) {
                             // GoogleTest accepts only letters, digits and underscores in this
                             // suffix. It ends the test name, as in
                             // Text/SpelltoolRoundTrip.NameEdgesComeBack/json.
                             return param.param == TEXT_FORMAT::json ? "json" : "csv";
                         });

TEST(SpelltoolSample, JsonSourceImportsToTheCommittedFile) {
    spelltool::start_spelltool();
    const Bytes text = read_all(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.json");
    const Bytes committed = read_all(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std");
    ASSERT_FALSE(text.empty());
    // The file must hold exactly twelve records, with no room for a header or trailing bytes.
    ASSERT_EQ(committed.size(), 12u * spell_record_size);
    std::vector<SPELLS_STD_RECORD> records;
    std::string error;
    ASSERT_TRUE(spelltool::import_json(text, records, error)) << error;
    EXPECT_EQ(encode(records), committed);
    // The source stays in the export format, so exporting the file gives it back.
    EXPECT_EQ(spelltool::export_json(records.data(), static_cast<int>(records.size())), text);
}

// One record exported as JSON, as a document the cases below change.
json base_document() {
    // The expected messages further down depend on these values, above all the name, the cost 9
    // and the effect codes 4 and 0, which stand for Damage Health.
    const std::vector<SPELLS_STD_RECORD> records = {
        spell("Ember Dart", 0, 2, 9, effect(4, 0, {1, 2, 3}, {4, 5, 6}, {2, 6, 1, 2, 1}))};
    return json::parse(spelltool::export_json(records.data(), 1));
}

// Exports the same record as base_document, so both formats can expect the same names and values
// in their messages. Among the numbers given here, 9 occurs only as the cost, and the run
// 2,6,1,2,1 only as the magnitudes, which lets replace_cell pick a cell by its text.
std::string base_csv() {
    const std::vector<SPELLS_STD_RECORD> records = {
        spell("Ember Dart", 0, 2, 9, effect(4, 0, {1, 2, 3}, {4, 5, 6}, {2, 6, 1, 2, 1}))};
    return spelltool::export_csv(records.data(), 1);
}

// Removes one column, by name, from a CSV text whose cells hold no commas.
std::string without_column(const std::string& text, const std::string& column) {
    // Works in three passes: split the text into rows of cells, look up the column in the header
    // row, then write the rows back without that cell.
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        // The text must end in a newline. Then a line end is always found, and after the last row
        // start equals text.size() and ends the loop.
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        std::vector<std::string> cells;
        std::size_t from = 0;
        while (true) {
            const std::size_t comma = line.find(',', from);
            // For the last cell comma is npos, and the huge length npos - from makes substr take
            // the rest of the line. In "a,b" the first pass takes "a" and sets from to 2; the
            // second takes "b" and leaves the loop.
            cells.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
        rows.push_back(cells);
        start = end + 1;
    }
    std::size_t drop = 0;
    // The column must be in the header, because finding it is the only thing that stops this
    // search.
    while (rows[0][drop] != column) {
        ++drop;
    }
    std::string out;
    for (auto& row : rows) {
        // The same index goes from the header and the data rows. Their cell counts still agree, so
        // the import can only complain about the missing name and not about a short row.
        row.erase(row.begin() + static_cast<long>(drop));
        for (std::size_t i = 0; i < row.size(); ++i) {
            out += (i ? "," : "") + row[i];
        }
        out += "\n";
    }
    return out;
}

std::string replace_cell(std::string text, const std::string& from, const std::string& to) {
    // Only the first match changes, and the search starts in the header. The text must contain the
    // wanted part: EXPECT_NE reports a miss without stopping, and replace at npos throws
    // std::out_of_range.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// One faulty input with the whole message it must produce. The text is a function so that it is
// built when its case runs, which keeps only one of the large inputs in memory at a time.
struct BadInput {
    const char* label;
    std::function<std::string()> text;
    std::string error;
};

// Each call edits a fresh document, so no case sees the change made by another.
std::string json_with(const std::function<void(json&)>& change) {
    json document = base_document();
    change(document);
    return document.dump(2);
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// The exporter also serves for counts above the import limit of 200, which is how the over-long
// inputs are made.
std::string many_records(TEXT_FORMAT format, std::size_t count) {
    std::vector<SPELLS_STD_RECORD> records(count, spell("Ember Dart", 0, 2, 9));
    return export_as(format, records);
}

const std::vector<BadInput>& bad_inputs() {
    static const std::vector<BadInput> cases = {
        {"malformed json", [] { return std::string("[\n  {\"name\": \"Ember Dart\",\n]"); },
         "line 3, column 1: syntax error while parsing object key - unexpected ']'; expected "
         "string literal"},
        {"json not an array", [] { return std::string("{\"name\": \"x\"}"); },
         "expected an array of spell records at the top level"},
        {"csv missing column", [] { return without_column(base_csv(), "cost"); },
         "line 1: missing column 'cost'"},
        {"csv unknown column", [] { return replace_cell(base_csv(), "icon,", "icons,"); },
         "line 1: unknown column 'icons'"},
        {"csv short row", [] { return replace_cell(base_csv(), ",9,", ","); },
         "line 2 (record 1): 57 cells, but the header has 58 columns"},
        {"csv open quote", [] { return replace_cell(base_csv(), "Ember Dart", "\"Ember"); },
         "line 2: quoted cell is not closed"},
        {"unknown effect name",
         [] { return json_with([](json& d) { d[0]["effects"][0]["effect"] = "Fireball"; }); },
         "record 1 'Ember Dart', field 'e1_effect': unknown effect name \"Fireball\""},
        {"unknown effect name csv",
         [] { return replace_cell(base_csv(), "Damage Health", "Fireball"); },
         "line 2 (record 1) 'Ember Dart', field 'e1_effect': unknown effect name \"Fireball\""},
        {"effect name against its codes",
         [] { return json_with([](json& d) { d[0]["effects"][0]["effect"] = "Damage Stamina"; }); },
         "record 1 'Ember Dart', field 'e1_effect': \"Damage Stamina\" has the type 4 and the "
         "subtype 1, not 4 and 0"},
        {"unknown without codes",
         [] {
             // The whole slot is replaced, not just the effect name. The exported type and subtype
             // would otherwise remain and give "Unknown" the codes it needs.
             return json_with([](json& d) {
                 d[0]["effects"][1] = {{"effect", "Unknown"},
                                       {"duration", {0, 0, 0}},
                                       {"chance", {0, 0, 0}},
                                       {"magnitude", {0, 0, 0, 0, 0}}};
             });
         },
         "record 1 'Ember Dart', field 'e2_effect': \"Unknown\" needs the type and the subtype"},
        {"type without subtype",
         [] { return json_with([](json& d) { d[0]["effects"][2].erase("subtype"); }); },
         "record 1 'Ember Dart', field 'e3_subtype': missing; give both the type and the "
         "subtype, or neither"},
        {"duration out of range",
         [] { return json_with([](json& d) { d[0]["effects"][0]["duration"][0] = 300; }); },
         "record 1 'Ember Dart', field 'e1_duration1': 300 is out of range for a byte (0..255)"},
        {"magnitude below zero csv",
         [] { return replace_cell(base_csv(), ",2,6,1,2,1,", ",2,6,-1,2,1,"); },
         "line 2 (record 1) 'Ember Dart', field 'e1_magnitude3': -1 is out of range for a byte "
         "(0..255)"},
        {"cost out of range", [] { return json_with([](json& d) { d[0]["cost"] = 70000; }); },
         "record 1 'Ember Dart', field 'cost': 70000 is out of range for a 16-bit value "
         "(-32768..32767)"},
        {"icon out of range", [] { return json_with([](json& d) { d[0]["icon"] = -129; }); },
         "record 1 'Ember Dart', field 'icon': -129 is out of range for a byte (-128..127, or "
         "0..255)"},
        {"extra word too wide",
         [] { return json_with([](json& d) { d[0]["extra_word2"] = "12345"; }); },
         "record 1 'Ember Dart', field 'extra_word2': \"12345\" has more than 4 hexadecimal "
         "digits"},
        {"extra long not hex",
         [] { return json_with([](json& d) { d[0]["extra_long"][1] = "00G0"; }); },
         "record 1 'Ember Dart', field 'extra_long2': \"00G0\" is not hexadecimal"},
        {"cost as text", [] { return json_with([](json& d) { d[0]["cost"] = "9"; }); },
         "record 1 'Ember Dart', field 'cost': expected a number, not the text \"9\""},
        {"cost not whole", [] { return replace_cell(base_csv(), ",9,", ",9.5,"); },
         "line 2 (record 1) 'Ember Dart', field 'cost': \"9.5\" is not a whole number"},
        {"unknown element", [] { return json_with([](json& d) { d[0]["element"] = "Wind"; }); },
         "record 1 'Ember Dart', field 'element': unknown element \"Wind\" (one of Fire, Cold, "
         "Poison, Shock, Magic, or a code 0..255)"},
        {"target code out of range",
         [] { return json_with([](json& d) { d[0]["target"] = 256; }); },
         "record 1 'Ember Dart', field 'target': 256 is out of range for a byte (0..255)"},
        {"name too long",
         [] { return json_with([](json& d) { d[0]["name"] = "ABCDEFGHIJKLMNOPQRSTUVWXY"; }); },
         "record 1, field 'name': is 25 characters long; at most 24 fit"},
        {"name outside one byte",
         [] { return json_with([](json& d) { d[0]["name"] = "Fire \xC4\x80"; }); },
         "record 1, field 'name': holds the character U+0100; only U+0000..U+00FF can be "
         "stored"},
        {"name tail too long",
         [] {
             return json_with([](json& d) {
                 d[0]["name"] = "ABCDEFGHIJKLMNOPQRSTUV"; // 22 characters leave room for 1 byte
                 // The name fills bytes 0 to 21 and its terminator byte 22. Byte 24 has a field of
                 // its own, name_byte25, so only byte 23 is left for the tail, while 0102 stands
                 // for two bytes.
                 d[0]["name_tail"] = "0102";
             });
         },
         "record 1 'ABCDEFGHIJKLMNOPQRSTUV', field 'name_tail': holds 2 bytes; after a name of "
         "22 characters only 1 fit"},
        {"missing field", [] { return json_with([](json& d) { d[0].erase("index"); }); },
         "record 1 'Ember Dart', field 'index': missing"},
        {"unknown field", [] { return json_with([](json& d) { d[0]["colour"] = 3; }); },
         "record 1: unknown field 'colour'"},
        {"two effects", [] { return json_with([](json& d) { d[0]["effects"].erase(2); }); },
         "record 1, field 'effects': expected an array of 3 effects"},
        {"short duration array",
         [] { return json_with([](json& d) {
                  d[0]["effects"][1]["duration"] = {1, 2};
              }); },
         "record 1, field 'e2_duration': expected an array of 3 values"},
        {"201 records json", [] { return many_records(TEXT_FORMAT::json, 201); },
         "record 201: more than 200 records; a spell file holds at most 200"},
        {"201 records csv", [] { return many_records(TEXT_FORMAT::csv, 201); },
         "line 202 (record 201): more than 200 records; a spell file holds at most 200"},
        // The read stops at the 201st record: a fault further on is never reached.
        {"csv read stops at record 201",
         [] { return many_records(TEXT_FORMAT::csv, 300) + "\"never closed\n"; },
         "line 202 (record 201): more than 200 records; a spell file holds at most 200"},
        {"csv row of many cells",
         [] { return base_csv().insert(base_csv().size() - 1, repeated(",7", 100000)); },
         "line 2 (record 1): 100058 cells, but the header has 58 columns"},
        {"csv header of many columns",
         [] { return base_csv().insert(base_csv().find('\n'), repeated(",cost", 100000)); },
         "line 1: column 'cost' appears twice"},
    };
    return cases;
}

TEST(SpelltoolImportErrors, NameTheLineOrRecordAndTheField) {
    spelltool::start_spelltool();
    for (const BadInput& c : bad_inputs()) {
        const std::string text = c.text();
        // Starts with one record so that the check for an empty vector shows that a failed import
        // clears its output, and does not merely leave it untouched.
        std::vector<SPELLS_STD_RECORD> records(1);
        std::string error;
        // The format is detected from the damaged text, so the damage must not hide it. The lone
        // JSON object, for example, has to be taken as JSON to get the message about the top-level
        // array.
        EXPECT_FALSE(spelltool::import_text(text, spelltool::detect_format(text), records, error))
            << c.label;
        EXPECT_EQ(error, c.error) << c.label;
        EXPECT_TRUE(records.empty()) << c.label;
    }
}

// Holds the accepted side of the limit; the cases with 201 records hold the refused side.
TEST(SpelltoolImport, TwoHundredRecordsAreAccepted) {
    spelltool::start_spelltool();
    for (const TEXT_FORMAT format : {TEXT_FORMAT::json, TEXT_FORMAT::csv}) {
        std::vector<SPELLS_STD_RECORD> records;
        std::string error;
        EXPECT_TRUE(spelltool::import_text(many_records(format, 200), format, records, error))
            << error;
        EXPECT_EQ(records.size(), 200u);
    }
}

TEST(SpelltoolImport, EffectsByNameByCodesOrBoth) {
    spelltool::start_spelltool();
    // Puts the given effect into slot 0 of a fresh document, imports it and returns that slot as
    // read back.
    const auto first_effect = [](const json& effect) {
        json document = base_document();
        document[0]["effects"][0] = effect;
        std::vector<SPELLS_STD_RECORD> records;
        std::string error;
        EXPECT_TRUE(spelltool::import_json(document.dump(), records, error)) << error;
        // EXPECT_TRUE does not stop on a failed import, so an empty result must not be indexed.
        // The default slot lets the remaining cases run.
        return records.empty() ? SPELL_TYPE() : records[0].effects[0];
    };
    // These arrays are the same in all cases and are merged in below, so the cases differ only in
    // how they identify the effect.
    const json params = {
        {"duration", {0, 0, 0}}, {"chance", {0, 0, 0}}, {"magnitude", {0, 0, 0, 0, 0}}};
    struct Case {
        json fields;
        int type;
        int subtype;
    };
    // A name alone supplies both codes, whatever its letter case, and codes alone need no name.
    // "Unknown" is accepted when the codes come with it. Codes are read back as signed bytes, so
    // 255 and -1 are the same value: 15 with 255 returns as 15 and -1, which agrees with the name
    // Light.
    const Case cases[] = {
        {{{"effect", "Drain Agility"}}, 7, 3},
        {{{"effect", "drain agility"}}, 7, 3},
        {{{"effect", "Paralysis"}}, 0, -1},
        {{{"effect", "<nothing>"}}, -1, -1},
        {{{"type", 7}, {"subtype", 3}}, 7, 3},
        {{{"effect", "Unknown"}, {"type", 2}, {"subtype", 0}}, 2, 0},
        {{{"effect", "Light"}, {"type", 15}, {"subtype", 255}}, 15, -1},
        {{{"type", 255}, {"subtype", -1}}, -1, -1},
    };
    for (const Case& c : cases) {
        json effect = c.fields;
        effect.update(params);
        const SPELL_TYPE slot = first_effect(effect);
        EXPECT_EQ(slot.type, c.type) << effect.dump();
        EXPECT_EQ(slot.subtype, c.subtype) << effect.dump();
    }
}

TEST(SpelltoolImport, ElementsTargetsAndOptionalFields) {
    spelltool::start_spelltool();
    json document = base_document();
    document[0]["element"] = "poison";
    document[0]["target"] = 200;
    document[0]["name"] = "F\xC3\xA8u"; // U+00E8 is the byte E8
    // A record may leave these fields out. The index is not in the list, because its absence is an
    // error. Erasing a key the document does not have does nothing.
    for (const char* optional : {"record", "name_tail", "name_byte25", "extra_word1", "extra_word2",
                                 "extra_word3", "extra_long", "extra_byte"}) {
        document[0].erase(optional);
    }
    // Set again after the erasure to show that a 0x prefix and lower-case digits are accepted.
    document[0]["extra_word3"] = "0xbeef";
    std::vector<SPELLS_STD_RECORD> records;
    std::string error;
    ASSERT_TRUE(spelltool::import_json(document.dump(), records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    const SPELLS_STD_RECORD& record = records[0];
    EXPECT_EQ(record.element, 2);
    EXPECT_EQ(record.target, 200);
    // Three name bytes and 22 zeros make up the full 25, so this also proves that the omitted
    // name_tail and name_byte25 come out as zeros.
    EXPECT_EQ(Bytes(record.name, 25), Bytes("F\xE8u", 3) + Bytes(22, '\0'));
    EXPECT_EQ(record.extra_word3, 0xBEEF);
    EXPECT_EQ(record.extra_word1, 0);
    EXPECT_EQ(record.extra_long[2], 0u);
    EXPECT_EQ(record.extra_byte, 0);
}

// The field a byte of the record belongs to, as record_changes names it.
std::string field_at(int offset, std::size_t name_length) {
    const auto effect = [](int e) { return "effect " + std::to_string(e + 1); };
    // Two bytes for each of the three effects: offset 3 gives 3 / 2 = 1, which is "effect 2".
    if (offset < 6) {
        return effect(offset / 2);
    }
    if (offset == 6) {
        return "element";
    }
    if (offset == 7) {
        return "target";
    }
    if (offset < 10) {
        return "cost";
    }
    if (offset < 14) {
        return offset < 12 ? "extra_word1" : "extra_word2";
    }
    // Each group holds its values effect by effect, three times width bytes in all. The groups
    // touch: 14 + 9 = 23, 23 + 9 = 32, and 32 + 15 = 47 is where the name begins.
    const struct {
        int start;
        int width;
        const char* name;
    } groups[] = {{14, 3, "duration"}, {23, 3, "chance"}, {32, 5, "magnitude"}};
    for (const auto& group : groups) {
        if (offset >= group.start && offset < group.start + 3 * group.width) {
            // The quotient picks the effect and the remainder the value within it. Offset 40 in
            // the magnitudes gives 40 - 32 = 8, then 8 / 5 = 1 and 8 % 5 = 3, so "effect 2
            // magnitude4".
            const int e = (offset - group.start) / group.width;
            const int slot = (offset - group.start) % group.width;
            return effect(e) + " " + group.name + std::to_string(slot + 1);
        }
    }
    if (offset < 72) {
        const auto at = static_cast<std::size_t>(offset - 47);
        // The terminator at name_length counts as part of the name, since a change there makes the
        // name longer. For a name of nine characters, bytes 0 to 9 are "name", 10 to 23
        // "name_tail" and 24 "name_byte25".
        return at <= name_length ? "name" : at < 24 ? "name_tail" : "name_byte25";
    }
    if (offset < 74) {
        return offset == 72 ? "icon" : "index";
    }
    if (offset < 76) {
        return "extra_word3";
    }
    if (offset < 88) {
        // Three values of four bytes each start at 76: offset 83 gives 7 / 4 + 1 = 2, so
        // "extra_long2".
        return "extra_long" + std::to_string((offset - 76) / 4 + 1);
    }
    return "extra_byte";
}

TEST(SpelltoolChanges, OneChangedByteNamesExactlyItsField) {
    spelltool::start_spelltool();
    const SPELLS_STD_RECORD base =
        spell("Fire Dart", 0, 2, 12, effect(4, 0, {1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10, 11}),
              effect(4, 1), empty_effect());
    const Bytes bytes = encode({base});
    for (int offset = 0; offset < spell_record_size; ++offset) {
        Bytes edited = bytes;
        // Flipping a bit always alters the byte, so exactly one change has to be reported. At the
        // name's terminator the 0 becomes 1 and the name grows by a character, which must still
        // count as one change.
        edited[static_cast<std::size_t>(offset)] ^= 0x01;
        const auto changes = spelltool::record_changes(base, decode(edited)[0]);
        ASSERT_EQ(changes.size(), 1u) << "offset " << offset;
        // 9 is the length of "Fire Dart" and must follow the name in base.
        const std::string field = field_at(offset, 9);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The added space keeps "name" from matching "name_tail".
        EXPECT_EQ(changes[0].rfind(field + " ", 0), 0u)
            << "offset " << offset << ": " << changes[0];
        EXPECT_NE(changes[0].find(" -> "), std::string::npos) << changes[0];
    }
    EXPECT_TRUE(spelltool::record_changes(base, base).empty());
}

TEST(SpelltoolChanges, ShowNamesAndValues) {
    spelltool::start_spelltool();
    const SPELLS_STD_RECORD a = spell("Fire Dart", 0, 2, 12, effect(4, 0), effect(4, 0));
    struct Case {
        std::function<void(SPELLS_STD_RECORD&)> edit;
        std::vector<std::string> changes;
    };
    // In the last case, byte 12 is set behind a name of nine characters. The terminator is byte 9
    // and the tail starts at byte 10, so it reads 00, 00, 41; the zeros after the last set byte
    // are not shown.
    const Case cases[] = {
        {[](SPELLS_STD_RECORD& r) {
             r.cost = 15;
             r.effects[1] = effect(4, 1);
         },
         {"cost 12 -> 15", "effect 2 Damage Health -> Damage Stamina"}},
        {[](SPELLS_STD_RECORD& r) { std::memcpy(r.name, "Fire Bolt", 9); },
         {"name 'Fire Dart' -> 'Fire Bolt'"}},
        {[](SPELLS_STD_RECORD& r) {
             r.element = 4;
             r.target = 9;
         },
         {"element Fire -> Magic", "target Target: Range -> Unknown (9)"}},
        {[](SPELLS_STD_RECORD& r) { r.effects[2] = effect(2, 0); },
         {"effect 3 <nothing> -> Unknown (2/0)"}},
        {[](SPELLS_STD_RECORD& r) { r.effects[0].magnitude[4] = 200; },
         {"effect 1 magnitude5 0 -> 200"}},
        {[](SPELLS_STD_RECORD& r) { r.extra_long[1] = 0xDEADBEEF; },
         {"extra_long2 00000000 -> DEADBEEF"}},
        {[](SPELLS_STD_RECORD& r) { r.name[12] = 0x41; }, {"name_tail (none) -> 000041"}},
    };
    for (const Case& c : cases) {
        SPELLS_STD_RECORD b = a;
        c.edit(b);
        // The lists are compared in order, so the cost has to come before the effects and the
        // element before the target.
        EXPECT_EQ(spelltool::record_changes(a, b), c.changes);
    }
}

TEST(SpelltoolLabels, EffectsElementsAndDisplayNames) {
    EXPECT_EQ(spelltool::effect_label(effect(7, 3)), "Drain Agility");
    EXPECT_EQ(spelltool::effect_label(effect(2, 0)), "Unknown (2/0)");
    EXPECT_EQ(spelltool::effect_label(effect(-1, -1)), "<nothing>");
    EXPECT_TRUE(spelltool::effect_empty(effect(-1, -1)));
    // A type of -1 is not enough for an empty slot; the subtype must be -1 too.
    EXPECT_FALSE(spelltool::effect_empty(effect(-1, 0)));
    EXPECT_EQ(spelltool::element_label(3), "Shock");
    EXPECT_EQ(spelltool::element_label(200), "Unknown (200)");
    EXPECT_EQ(spelltool::target_label(4), "Area: Range");
    // The control bytes 1B and 9B become visible escapes, so a terminal does not act on them. The
    // printable byte E9 is turned into its UTF-8 form, C3 A9.
    EXPECT_EQ(spelltool::bytes_to_display("A\x1B[2J\x9B\xE9"), "A\\x1B[2J\\x9B\xC3\xA9");
    // Width counts characters, not bytes: these four UTF-8 bytes take three columns.
    EXPECT_EQ(spelltool::display_width("F\xC3\xA8u"), 3u);
    EXPECT_EQ(spelltool::name_text(spell("ABCDEFGHIJKLMNOPQRSTUVWX", 0, 0, 0)).size(), 24u);
}

TEST(SpelltoolFormats, DetectedByContent) {
    // White space, and a byte order mark in the next check, must not hide the bracket or brace
    // that marks JSON.
    EXPECT_EQ(spelltool::detect_format("  \n[ ]"), TEXT_FORMAT::json);
    EXPECT_EQ(spelltool::detect_format("\xEF\xBB\xBF{}"), TEXT_FORMAT::json);
    EXPECT_EQ(spelltool::detect_format("record,name\n"), TEXT_FORMAT::csv);
    // Empty text has nothing that marks it as JSON, so it falls to CSV.
    EXPECT_EQ(spelltool::detect_format(""), TEXT_FORMAT::csv);
    EXPECT_EQ(spelltool::format_from_name("csv"), TEXT_FORMAT::csv);
    EXPECT_FALSE(spelltool::format_from_name("xml").has_value());
}

} // namespace
