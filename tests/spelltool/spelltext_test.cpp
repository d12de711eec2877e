/*
 * Takes spell records through JSON and CSV text and back, and checks both the bytes that return
 * and the exact wording of each refusal. The round trip runs encoded bytes through decode, export,
 * import and encode, and compares the two ends. The error tests start from one exported record,
 * damage its document or its text in one place, and compare the list of faults in IMPORTED with
 * the expected texts. Tests that export or import call start_spelltool first. The last tests call
 * the label, text and format helpers directly with small inputs.
 */
#include "spelltool/spelltext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "spelltool/csvimport.h"
#include "spelltool/csvtext.h"
#include "spelltool/fieldtext.h"
#include "spelltool/jsonimport.h"
#include "spelltool_fixture.h"

namespace {

using namespace tool_test;
using spelltool::TEXT_FORMAT;
using json = nlohmann::ordered_json;

// Lets one test body serve both formats. The tail holds the bytes of a partial record behind the
// whole ones; the default is empty, which means that the records stand alone.
std::string export_as(TEXT_FORMAT format, const std::vector<SPELLS_STD_RECORD>& records,
                      const Bytes& tail = {}) {
    const int count = static_cast<int>(records.size());
    return format == TEXT_FORMAT::json ? spelltool::export_json(records.data(), count, tail)
                                       : spelltool::export_csv(records.data(), count, tail);
}

// Every fault of an import, one text each.
std::vector<std::string> error_texts(const spelltool::IMPORTED& imported) {
    // Callers stream element 0 of this list into failed assertions. That is sound because gtest
    // evaluates the streamed part only when the assertion fails; after a successful import the
    // list would be empty and have no element 0.
    std::vector<std::string> texts;
    for (const spelltool::FIELD_ERROR& error : imported.errors.list()) {
        texts.push_back(spelltool::error_text(error));
    }
    return texts;
}

// The faults without their line and column, which depend on the layout of the text.
std::vector<std::string> placeless_errors(const spelltool::IMPORTED& imported) {
    std::vector<std::string> texts;
    for (spelltool::FIELD_ERROR error : imported.errors.list()) {
        error.line = 0;
        error.column = 0;
        texts.push_back(spelltool::error_text(error));
    }
    return texts;
}

} // namespace

namespace spelltool {
// gtest finds this function by argument-dependent lookup, so it has to stand in the namespace of
// TEXT_FORMAT. Inside the unnamed namespace it would not be found, and failed comparisons would
// print the raw bytes of the value.
void PrintTo(TEXT_FORMAT format, std::ostream* os) {
    *os << (format == TEXT_FORMAT::json ? "json" : "csv");
}
} // namespace spelltool

namespace {

// The parameter is the text format, so every TEST_P of this suite runs once for each format listed
// in the instantiation below, and reads its own with GetParam().
class SpelltoolRoundTrip : public ::testing::TestWithParam<TEXT_FORMAT> {
protected:
    void SetUp() override { spelltool::start_spelltool(); }
};

// The data is arbitrary bytes and not sensible spells, so that codes without a name, unused bytes
// and bytes behind a name's terminator must all find a place in the text. A count of 0 covers a
// text without records, and 200 is the most that an import accepts.
TEST_P(SpelltoolRoundTrip, RandomRecordBytesAndTailsComeBackByteForByte) {
    for (const std::size_t count : {0u, 1u, 7u, 200u}) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            // Seed and count both enter the generator's seed, so that the sizes do not share their
            // data: seed 3 with 7 records gives 3 * 977 + 7 = 2938. The same run gives the same
            // seeds again, and the failure message names both values.
            const Bytes bytes = random_records(count, seed * 977 + static_cast<unsigned>(count));
            // Every third file ends in a partial record, of 1 to 88 bytes.
            const Bytes tail =
                seed % 3 == 0 ? random_records(1, seed).substr(0, seed * 7 % 88 + 1) : Bytes();
            // The tail lengths that occur here are 22, 43, 64 and 85 bytes, for the seeds 3, 6, 9
            // and 12: seed 9 gives 63 % 88 + 1 = 64. All are shorter than a record, as a partial
            // record must be.
            const std::string text = export_as(GetParam(), decode(bytes), tail);
            EXPECT_EQ(spelltool::detect_format(text), GetParam());
            spelltool::IMPORTED imported;
            // A fatal assertion, because the checks after it mean nothing when the import has
            // failed and left no records.
            ASSERT_TRUE(spelltool::import_text(text, GetParam(), imported))
                << "seed " << seed << ", " << count << " records: " << error_texts(imported)[0];
            ASSERT_EQ(imported.records.size(), count);
            // The number of records is already settled, so comparing the joined bytes checks the
            // records and the tail at once: the first count * record size bytes must be the
            // records and the rest the tail.
            EXPECT_EQ(encode(imported.records) + imported.tail, bytes + tail)
                << "seed " << seed << ", " << count << " records";
        }
    }
}

// Covers the ways in which the 25 bytes of a name can be filled, together with characters that CSV
// has to quote and JSON has to escape. The cost of -32768 is the lowest value of the 16-bit field.
TEST_P(SpelltoolRoundTrip, NameEdgesComeBack) {
    // Empty name with bytes after it; 24 characters; all 25 bytes used; high and control bytes.
    std::vector<SPELLS_STD_RECORD> records = {spell("", 0, 0, 0),
                                              spell("", 1, 1, 1),
                                              spell("ABCDEFGHIJKLMNOPQRSTUVWX", 2, 2, 2),
                                              spell("ABCDEFGHIJKLMNOPQRSTUVWX", 3, 3, 3),
                                              spell("Caf\x82, \"quoted\"\x01", 4, 4, -32768),
                                              spell(" spaced ;\t", 0, 0, 0)};
    // Byte 0 stays the terminator, so the name still reads as empty. The bytes set at 1 and 23 lie
    // behind it and would be lost if the text carried the visible name alone.
    records[0].name[1] = 0x41;
    records[0].name[23] = 0x7F;
    // Takes the place of the terminator: the 24 letters fill the indexes 0 to 23, and this is the
    // 25th and last byte. Record 2 has the same letters without it, so the two must stay distinct
    // in the text.
    records[3].name[24] = 'Y';
    // Here the last byte is set while the name ends long before it, so it must come back without
    // the name growing.
    records[4].name[24] = static_cast<char>(0xFF);
    const Bytes bytes = encode(records);
    spelltool::IMPORTED back;
    ASSERT_TRUE(spelltool::import_text(export_as(GetParam(), records), GetParam(), back))
        << error_texts(back)[0];
    EXPECT_EQ(encode(back.records), bytes);
}

// Every byte value 1..255 in a name, and 0 after its terminator: each becomes its code page 437
// character in the text and comes back as the same byte.
TEST_P(SpelltoolRoundTrip, EveryByteOfCodePage437ComesBack) {
    std::vector<SPELLS_STD_RECORD> records;
    // Spreads the values over names of 24 bytes, starting at 1, 25, 49 and so on up to 241, which
    // makes 11 records. The value 0 is left out because it would end the name. The last record
    // holds the 15 values from 241 to 255, which leaves room behind its terminator for the byte
    // set after the loop.
    for (int first = 1; first < 256; first += 24) {
        SPELLS_STD_RECORD record = spell("", 0, 0, 1);
        for (int b = first; b < first + 24 && b < 256; ++b) {
            record.name[b - first] = static_cast<char>(b);
        }
        records.push_back(record);
    }
    records.back().name[20] = static_cast<char>(0xE9); // after a terminator: raw in name_tail
    const std::string text = export_as(GetParam(), records);
    // In code page 437 these are the bytes 01, 82, 94, 7F, E9 and FF, in the order of the list.
    // Finding them proves that the text shows readable characters; a round trip alone would also
    // pass with some private escape.
    for (const char* character : {"\xE2\x98\xBA", "\xC3\xA9", "\xC3\xB6", "\xE2\x8C\x82",
                                  "\xCE\x98", "\xC2\xA0"}) { // ☺ é ö ⌂ Θ, no-break space
        EXPECT_NE(text.find(character), std::string::npos) << character;
    }
    // The byte 01 has to appear as its graphic character; the raw control byte must not stand
    // anywhere in the text.
    EXPECT_EQ(text.find("\x01"), std::string::npos);
    spelltool::IMPORTED back;
    ASSERT_TRUE(spelltool::import_text(text, GetParam(), back)) << error_texts(back)[0];
    EXPECT_EQ(encode(back.records), encode(records));
}

// The last argument names each run after its format, so a failure reads as Text/SpelltoolRoundTrip
// with the ending json or csv in place of a bare index. gtest allows only letters, digits and
// underscores in such a name.
INSTANTIATE_TEST_SUITE_P(Text, SpelltoolRoundTrip,
                         ::testing::Values(TEXT_FORMAT::json, TEXT_FORMAT::csv),
                         [](const ::testing::TestParamInfo<TEXT_FORMAT>& param) {
                             return param.param == TEXT_FORMAT::json ? "json" : "csv";
                         });

// Ties the two example files together: the JSON must import to the exact bytes of the binary file,
// and exporting those records must give the JSON back character for character. Whoever changes one
// of the files, or the layout of the export, has to bring the other along.
TEST(SpelltoolSample, JsonSourceImportsToTheCommittedFile) {
    spelltool::start_spelltool();
    const Bytes text = read_all(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.json");
    const Bytes committed = read_all(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std");
    // Stops on an empty source here, where the cause is plain, and not later with a parser
    // message.
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(committed.size(), 12u * spell_record_size);
    spelltool::IMPORTED imported;
    ASSERT_TRUE(spelltool::import_json(text, imported)) << error_texts(imported)[0];
    EXPECT_EQ(encode(imported.records), committed);
    // The source stays in the export format, so exporting the file gives it back.
    EXPECT_EQ(
        spelltool::export_json(imported.records.data(), static_cast<int>(imported.records.size())),
        text);
}

TEST(SpelltoolNames, TypedAsCodePage437) {
    spelltool::start_spelltool();
    const std::string csv = export_as(TEXT_FORMAT::csv, {spell("x", 0, 0, 1)});
    // Puts a name into a valid one-record CSV without quoting or converting it, so that the import
    // sees the very bytes given. The name must hold no comma, quote or line break, which would
    // change the cells of the row.
    const auto import_name = [&](const std::string& name) {
        spelltool::IMPORTED imported;
        // Joins the header line, a new start of the row and the rest of the old row. The search
        // finds ",x," in the row, and 2 further on is the comma behind the x, so the name "Bell"
        // gives "1,Bell,Fire,...". The result is not checked, because some callers want records
        // and others want faults.
        spelltool::import_csv(csv.substr(0, csv.find('\n') + 1) + "1," + name +
                                  csv.substr(csv.find(",x,") + 2),
                              imported);
        return imported;
    };
    spelltool::IMPORTED imported = import_name("Fr\xC3\xB6st\xC3\xA9"); // Frösté
    ASSERT_EQ(imported.records.size(), 1u);
    // The two bytes of each UTF-8 letter become one byte of the game's character set: ö is 94 and
    // é is 82.
    EXPECT_EQ(spelltool::name_text(imported.records[0]), "Fr\x94st\x82");

    // A character code page 437 has no place for: named, with its record, field and column.
    imported = import_name("Fr\xC3\xB8st"); // ø
    EXPECT_EQ(error_texts(imported),
              std::vector<std::string>{"line 2, column 2 (B), record 1 'Fr\xC3\xB8st', field "
                                       "'name': character 3 '\xC3\xB8' (U+00F8) is not in code "
                                       "page 437, the character set of the game"});
    // A raw control character has none either: the text has its graphic character instead.
    imported = import_name("Bell\x07");
    EXPECT_EQ(placeless_errors(imported),
              std::vector<std::string>{"record 1 'Bell\\x07', field 'name': character 5 '\\x07' "
                                       "(U+0007) is not in code page 437, the character set of "
                                       "the game"});
    // A lone E9 is not valid UTF-8. The expected list has a single entry, so the fault of the
    // encoding must take the place of any complaint about the cell itself.
    imported = import_name("Caf\xE9");
    // A name in Windows-1252 is a file in Windows-1252: said once, for the whole file.
    EXPECT_EQ(placeless_errors(imported),
              std::vector<std::string>{
                  "the file is not UTF-8 (it looks like Windows-1252); save it as UTF-8 CSV"});
}

// One record exported as JSON, as a document the cases below change.
json base_document() {
    // The numbers of the first effect are chosen so that its cells can be found again by a text
    // search, such as ",2,6,1,2,1," for the magnitude. Type 4 with subtype 0 is exported as
    // "Damage Health". Many expected messages and replacements below depend on these values and on
    // the name, so a change here reaches them all.
    const std::vector<SPELLS_STD_RECORD> records = {
        spell("Ember Dart", 0, 2, 9, effect(4, 0, {1, 2, 3}, {4, 5, 6}, {2, 6, 1, 2, 1}))};
    return json::parse(spelltool::export_json(records.data(), 1));
}

std::string base_csv() {
    const std::vector<SPELLS_STD_RECORD> records = {
        spell("Ember Dart", 0, 2, 9, effect(4, 0, {1, 2, 3}, {4, 5, 6}, {2, 6, 1, 2, 1}))};
    return spelltool::export_csv(records.data(), 1);
}

// Removes one column, by name, from a CSV text whose cells hold no commas.
std::string without_column(const std::string& text, const std::string& column) {
    // Splits the whole text into cells, drops one position from every row and joins the rest
    // again: "record,cost" over "1,9" without cost becomes "record" over "1". Quotes are not
    // understood, so a quoted comma would be taken for a border.
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    // Each line must end in a line feed, the last one too. Without it, find returns npos, end + 1
    // wraps round to 0, and the loop would begin the text again.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        std::vector<std::string> cells;
        std::size_t from = 0;
        while (true) {
            const std::size_t comma = line.find(',', from);
            // When no comma is left, comma is npos and the length reaches to the end of the line.
            // A comma at the very end of a line still yields one more, empty cell, so the number
            // of cells stays true.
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
    // Has no bound of its own: the column must be one of the header's names, spelled exactly.
    while (rows[0][drop] != column) {
        ++drop;
    }
    std::string out;
    for (auto& row : rows) {
        row.erase(row.begin() + static_cast<long>(drop));
        for (std::size_t i = 0; i < row.size(); ++i) {
            out += (i ? "," : "") + row[i];
        }
        out += "\n";
    }
    return out;
}

// Changes the first occurrence only, by plain text search, with no knowledge of cells. Callers add
// the commas around a value to pin it: "9" could match inside another number, ",9," cannot. Column
// names are found in the header because it comes first.
std::string replace_cell(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    // A fatal assertion cannot be used in a function that returns a value. When the text is
    // missing, this records the failure with what was sought, and the replace that follows then
    // throws std::out_of_range, because npos lies beyond the end.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// One faulty input with the single message it must give.
struct BadInput {
    const char* label;
    // A function and not a finished string, so that each text is built when its case runs, after
    // the test has called start_spelltool, and big ones are not all held at once.
    std::function<std::string()> text;
    std::string error; // without line and column
};

// Each call parses a fresh document, so a change made for one case cannot reach another. A change
// that does nothing gives the plain text, for cases that go on to edit it as text.
std::string json_with(const std::function<void(json&)>& change) {
    json document = base_document();
    change(document);
    // The indent of 2 decides the layout that text edits rely on, such as a key, a colon, one
    // space and the value. dump throws on strings that are not UTF-8, so a case that needs such a
    // byte puts it into the finished text and not into the document.
    return document.dump(2);
}

// The text in UTF-16 little-endian (ASCII only), with or without a byte order mark.
std::string utf16(const std::string& text, bool mark) {
    // FF FE is the byte order mark of little-endian UTF-16.
    std::string out = mark ? "\xFF\xFE" : "";
    for (const char c : text) {
        // An ASCII character is its own low byte, followed by a high byte of zero: "A" becomes 41
        // 00. The zero is appended as a character, since a string literal holding only a zero
        // would count as empty and add nothing.
        out += c;
        out += '\0';
    }
    return out;
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// The exporters do not hold to the limit of 200 records, so they can produce the texts with 201
// and 300 records that the import must refuse.
std::string many_records(TEXT_FORMAT format, std::size_t count) {
    std::vector<SPELLS_STD_RECORD> records(count, spell("Ember Dart", 0, 2, 9));
    return export_as(format, records);
}

const std::vector<BadInput>& bad_inputs() {
    // Each case should hold one fault and no second one, because the test compares the whole list
    // of errors. A case that damages more than it names would fail on the extra messages. The list
    // is built on the first call and shared afterwards.
    static const std::vector<BadInput> cases = {
        {"malformed json", [] { return std::string("[\n  {\"name\": \"Ember Dart\",\n]"); },
         "syntax error while parsing object key - unexpected ']'; expected string literal"},
        {"json not an array", [] { return std::string("{\"name\": \"x\"}"); },
         "expected an array of spell records at the top level"},
        {"csv missing column", [] { return without_column(base_csv(), "cost"); },
         "missing column 'cost'"},
        {"csv unknown column", [] { return replace_cell(base_csv(), "extra_byte", "extra_bite"); },
         "unknown column extra_bite: did you mean extra_byte?"},
        {"csv short row", [] { return replace_cell(base_csv(), ",9,", ","); },
         "record 1: 57 cells, but the header has 58 columns"},
        {"csv open quote", [] { return replace_cell(base_csv(), "Ember Dart", "\"Ember"); },
         "quoted cell is not closed"},
        {"unknown effect name",
         [] { return json_with([](json& d) { d[0]["effects"][0]["effect"] = "Fireball"; }); },
         "record 1 'Ember Dart', field 'e1_effect': unknown effect name \"Fireball\""},
        {"unknown effect name csv",
         [] { return replace_cell(base_csv(), "Damage Health", "Fireball"); },
         "record 1 'Ember Dart', field 'e1_effect': unknown effect name \"Fireball\""},
        {"effect name against its codes",
         [] { return json_with([](json& d) { d[0]["effects"][1]["effect"] = "Drain Strength"; }); },
         "record 1 'Ember Dart', field 'e2_effect': Drain Strength is type 7 subtype 0: set "
         "e2_type and e2_subtype to 7 and 0, or leave them empty"},
        {"unknown without codes",
         [] {
             return json_with([](json& d) {
                 // Replaces the whole effect, so the codes of the exported one are gone. The three
                 // arrays are written out because a missing one is a fault of its own and would
                 // add a second message.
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
         "record 1 'Ember Dart', field 'e1_magnitude3': -1 is out of range for a byte (0..255)"},
        {"cost out of range", [] { return json_with([](json& d) { d[0]["cost"] = 70000; }); },
         "record 1 'Ember Dart', field 'cost': 70000 is out of range for a 16-bit value "
         "(-32768..32767)"},
        {"icon out of range", [] { return json_with([](json& d) { d[0]["icon"] = -129; }); },
         "record 1 'Ember Dart', field 'icon': -129 is out of range for a signed byte "
         "(-128..127)"},
        {"extra word too wide",
         [] { return json_with([](json& d) { d[0]["extra_word2"] = "12345"; }); },
         "record 1 'Ember Dart', field 'extra_word2': \"12345\" has more than 4 hexadecimal "
         "digits"},
        {"extra long not hex",
         [] { return json_with([](json& d) { d[0]["extra_long"][1] = "00G0"; }); },
         "record 1 'Ember Dart', field 'extra_long2': \"00G0\" is not hexadecimal"},
        {"cost as text", [] { return json_with([](json& d) { d[0]["cost"] = "9"; }); },
         "record 1 'Ember Dart', field 'cost': expected a whole number, not the text \"9\""},
        {"cost not whole", [] { return replace_cell(base_csv(), ",9,", ",9.5,"); },
         "record 1 'Ember Dart', field 'cost': \"9.5\" is not a whole number"},
        {"plus before minus", [] { return replace_cell(base_csv(), ",9,", ",+-9,"); },
         "record 1 'Ember Dart', field 'cost': \"+-9\" is not a whole number"},
        {"unknown element", [] { return json_with([](json& d) { d[0]["element"] = "Wind"; }); },
         "record 1 'Ember Dart', field 'element': unknown element \"Wind\" (one of Fire, Cold, "
         "Poison, Shock, Magic, or a code 0..255)"},
        {"target code out of range",
         [] { return json_with([](json& d) { d[0]["target"] = 256; }); },
         "record 1 'Ember Dart', field 'target': 256 is out of range for a byte (0..255)"},
        {"name too long",
         [] { return json_with([](json& d) { d[0]["name"] = "ABCDEFGHIJKLMNOPQRSTUVWXY"; }); },
         "record 1 'ABCDEFGHIJKLMNOPQRSTUVWXY', field 'name': is 25 characters long; at most 24 "
         "fit"},
        {"name tail too long",
         [] {
             return json_with([](json& d) {
                 // Of the 25 bytes, 22 are letters, one is the terminator and the last has a field
                 // of its own, name_byte25, which leaves one for the tail.
                 d[0]["name"] = "ABCDEFGHIJKLMNOPQRSTUV"; // 22 characters leave room for 1 byte
                 d[0]["name_tail"] = "0102";
             });
         },
         "record 1 'ABCDEFGHIJKLMNOPQRSTUV', field 'name_tail': holds 2 bytes; after a name of "
         "22 characters only 1 fit"},
        {"missing field", [] { return json_with([](json& d) { d[0].erase("index"); }); },
         "record 1 'Ember Dart', field 'index': missing"},
        {"unknown field", [] { return json_with([](json& d) { d[0]["colour"] = 3; }); },
         "record 1 'Ember Dart': unknown field 'colour'"},
        {"same key twice",
         [] {
             // A JSON object in memory holds each key once, so the second "cost" can only be
             // written into the finished text. It differs from the first, and the import must name
             // the repetition and not pick one of the values.
             return replace_cell(json_with([](json&) {}), "\"cost\": 9,",
                                 "\"cost\": 9,\n    \"cost\": 10,");
         },
         "record 1 'Ember Dart', field 'cost': appears twice in the object"},
        {"same effect key twice",
         [] {
             // The quote in front of the word matters: it keeps the search from matching the end
             // of "subtype". The first match belongs to the first effect, hence e1_type in the
             // message.
             return replace_cell(json_with([](json&) {}), "\"type\": 4,",
                                 "\"type\": 4, \"type\": 4,");
         },
         "record 1 'Ember Dart', field 'e1_type': appears twice in the object"},
        {"two effects", [] { return json_with([](json& d) { d[0]["effects"].erase(2); }); },
         "record 1 'Ember Dart', field 'effects': expected an array of 3 effects"},
        {"short duration array",
         [] { return json_with([](json& d) {
                  // Two numbers where three belong. The message names the array as a whole,
                  // e2_duration, because the fault lies with no single value.
                  d[0]["effects"][1]["duration"] = {1, 2};
              }); },
         "record 1 'Ember Dart', field 'e2_duration': expected an array of 3 values"},
        {"201 records json", [] { return many_records(TEXT_FORMAT::json, 201); },
         "record 201: more than 200 records; a spell file holds at most 200"},
        {"201 records csv", [] { return many_records(TEXT_FORMAT::csv, 201); },
         "record 201: more than 200 records; a spell file holds at most 200"},
        // The read stops at the 201st record: a fault further on is never reached.
        {"csv read stops at record 201",
         [] { return many_records(TEXT_FORMAT::csv, 300) + "\"never closed\n"; },
         "record 201: more than 200 records; a spell file holds at most 200"},
        {"csv row of many cells",
         [] { return base_csv().insert(base_csv().size() - 1, repeated(",7", 100000)); },
         "record 1: 100058 cells, but the header has 58 columns"},
        {"csv header of many columns",
         [] { return base_csv().insert(base_csv().find('\n'), repeated(",cost", 100000)); },
         "column 'cost' appears twice"},
        {"partial record not hexadecimal",
         [] { return json_with([](json& d) {
                  // Appended behind the record, where a partial record belongs, with nothing else
                  // in its object. That leaves the letter G as the only fault.
                  d.push_back({{"partial_record", "7G"}});
              }); },
         "field 'partial_record': \"7G\" is not hexadecimal"},
        {"partial record as long as a record",
         [] {
             return json_with([](json& d) {
                 // Two digits make one byte, so this is 89 bytes, a whole record's length and one
                 // more than the longest partial record.
                 d.push_back({{"partial_record", repeated("00", 89)}});
             });
         },
         "field 'partial_record': holds 89 bytes; a partial record is shorter than a record, at "
         "most 88"},
        {"partial record with a field",
         [] {
             return json_with([](json& d) {
                 // The message carries no record number: an object with partial_record in it is
                 // not counted as a record, and the field beside it is the one named.
                 d.push_back({{"partial_record", "01"}, {"cost", 1}});
             });
         },
         "field 'cost': the partial record stands alone: its object holds only partial_record"},
        {"partial record in a record",
         [] { return json_with([](json& d) { d[0]["partial_record"] = "01"; }); },
         "record 1 'Ember Dart', field 'partial_record': the partial record stands in an object "
         "of its own, after the records"},
        {"csv in Windows-1252, every name accented",
         [] {
             const std::string row = base_csv().substr(base_csv().find('\n') + 1);
             // Builds five records. replace_cell changes the first match only, so the first name
             // gets a Windows-1252 byte, the next three stay plain ASCII, and the fifth, edited by
             // itself, gets another. Two bad names must still give one message for the whole file.
             return replace_cell(base_csv() + row + row + row, "Ember Dart", "Caf\xE9") +
                    replace_cell(row, "Ember Dart", "Cr\xEApe");
         },
         "the file is not UTF-8 (it looks like Windows-1252); save it as UTF-8 CSV"},
        {"json in Windows-1252",
         [] { return json_with([](json& d) { d[0]["name"] = "Cafe"; }).replace(14, 1, "\xE9"); },
         "the file is not UTF-8 (it looks like Windows-1252); save it as UTF-8"},
        {"csv in UTF-16", [] { return utf16(base_csv(), true); },
         "the file is UTF-16; save it as UTF-8 CSV"},
        {"csv in UTF-16 without a byte order mark", [] { return utf16(base_csv(), false); },
         "the file is UTF-16; save it as UTF-8 CSV"},
        {"csv of binary bytes", [] { return std::string("\x01\x02\xFF\xFEx"); },
         "the file is not UTF-8 text; save it as UTF-8 CSV"},
        {"csv row of bare separators", [] { return base_csv() + std::string(57, ',') + "\n"; },
         "a row of separators only, no cell filled; delete the row"},
        {"csv row of bare separators, short", [] { return base_csv() + ",,,\r\n"; },
         "a row of separators only, no cell filled; delete the row"},
        {"json cost as a boolean", [] { return json_with([](json& d) { d[0]["cost"] = true; }); },
         "record 1 'Ember Dart', field 'cost': expected a whole number, not true"},
        {"json cost as a fraction", [] { return json_with([](json& d) { d[0]["cost"] = 9.5; }); },
         "record 1 'Ember Dart', field 'cost': expected a whole number, not the number 9.5"},
        {"json duration as an array",
         [] {
             // Only the second of the three values is an array, so the message has to name
             // e1_duration2 and not the duration as a whole.
             return json_with([](json& d) { d[0]["effects"][0]["duration"][1] = json::array(); });
         },
         "record 1 'Ember Dart', field 'e1_duration2': expected a whole number, not an array"},
        {"json element as a boolean",
         [] { return json_with([](json& d) { d[0]["element"] = false; }); },
         "record 1 'Ember Dart', field 'element': expected a name or a whole number, not false"},
        {"json name as a number", [] { return json_with([](json& d) { d[0]["name"] = 12; }); },
         "record 1, field 'name': expected a text, not the number 12"},
        {"json effect name as a number",
         [] { return json_with([](json& d) { d[0]["effects"][0]["effect"] = 4; }); },
         "record 1 'Ember Dart', field 'e1_effect': expected a text, not the number 4"},
        {"json extra word as a number",
         [] { return json_with([](json& d) { d[0]["extra_word1"] = 12; }); },
         "record 1 'Ember Dart', field 'extra_word1': expected a text of hexadecimal digits, "
         "like \"0000\", not the number 12"},
        {"json extra word as an object",
         [] { return json_with([](json& d) { d[0]["extra_word1"] = json::object(); }); },
         "record 1 'Ember Dart', field 'extra_word1': expected a text of hexadecimal digits, "
         "like \"0000\", not an object"},
        {"json effects missing", [] { return json_with([](json& d) { d[0].erase("effects"); }); },
         "record 1 'Ember Dart', field 'effects': missing"},
        {"json durations missing",
         [] { return json_with([](json& d) { d[0]["effects"][1].erase("duration"); }); },
         "record 1 'Ember Dart', field 'e2_duration': missing"},
        {"two partial records csv",
         [] {
             const std::vector<SPELLS_STD_RECORD> none;
             // With a count of 0 no record is read through the pointer, and the text is the header
             // and the row of the partial record. Appending everything behind the header once more
             // repeats that row, which makes the second partial record.
             const std::string text = spelltool::export_csv(none.data(), 0, "\x01");
             return text + text.substr(text.find('\n') + 1);
         },
         "field 'partial_record': a second partial record"},
    };
    return cases;
}

TEST(SpelltoolImportErrors, NameTheRecordAndTheField) {
    spelltool::start_spelltool();
    for (const BadInput& c : bad_inputs()) {
        const std::string text = c.text();
        spelltool::IMPORTED imported;
        // The format is detected from the content, so each case also depends on detect_format.
        // UTF-16 and binary bytes count as CSV, for example, which is why their messages speak of
        // CSV.
        EXPECT_FALSE(spelltool::import_text(text, spelltool::detect_format(text), imported))
            << c.label;
        // Compares the complete list, so a follow-up message fails the case as much as a wrong
        // one. The checks are not fatal: the loop goes on and reports every failing case under its
        // label.
        EXPECT_EQ(placeless_errors(imported), std::vector<std::string>{c.error}) << c.label;
        // An import hands over everything or nothing. Even when the fault is in the last record or
        // in the partial one, the good records before it must not be returned.
        EXPECT_TRUE(imported.records.empty()) << c.label;
        EXPECT_TRUE(imported.tail.empty()) << c.label;
    }
}

TEST(SpelltoolImportErrors, EveryFaultWithLineAndColumn) {
    spelltool::start_spelltool();
    // Record 1 has two faults, record 2 one, record 3 none; each is named where it stands.
    const std::vector<SPELLS_STD_RECORD> records(3, spell("Ember Dart", 0, 2, 9));
    std::string csv = spelltool::export_csv(records.data(), 3);
    // The leading record number pins the edit to its row, since the three rows are otherwise
    // alike. It makes two cells of one row faulty, the element and the cost.
    csv = replace_cell(csv, "1,Ember Dart,Fire,Target: Range,9,",
                       "1,Ember Dart,Wind,Target: Range,x9,");
    csv = replace_cell(csv, "2,Ember Dart,Fire,Target: Range,9,0,0,<nothing>",
                       "2,Ember Dart,Fire,Target: Range,9,0,0,Fireball");
    spelltool::IMPORTED imported;
    EXPECT_FALSE(spelltool::import_csv(csv, imported));
    // Faults come in the order of the text, row by row and from left to right within a row. The
    // fault in record 1 must not keep record 2 from being checked.
    EXPECT_EQ(error_texts(imported),
              (std::vector<std::string>{
                  "line 2, column 3 (C), record 1 'Ember Dart', field 'element': unknown element "
                  "\"Wind\" (one of Fire, Cold, Poison, Shock, Magic, or a code 0..255)",
                  "line 2, column 5 (E), record 1 'Ember Dart', field 'cost': \"x9\" is not a "
                  "whole number",
                  "line 3, column 8 (H), record 2 'Ember Dart', field 'e1_effect': unknown "
                  "effect name \"Fireball\""}));

    // Every fault of a header, and which column each unknown name is nearest to.
    csv = replace_cell(replace_cell(base_csv(), ",cost,", ",costs,"), "record,", "record,,");
    // The same IMPORTED is used again, and the list expected below holds nothing of the earlier
    // faults, so each import has to start with an empty result. The added empty column also leaves
    // the data row one cell short, but no message mentions it: a faulty header ends the import
    // before the rows are checked.
    EXPECT_FALSE(spelltool::import_csv(csv, imported));
    EXPECT_EQ(error_texts(imported),
              (std::vector<std::string>{"line 1, column 2 (B): a column without a name",
                                        "line 1, column 6 (F): unknown column costs: did you "
                                        "mean cost?",
                                        "line 1: missing column 'cost'"}));

    // In JSON the line and column of the value itself; a missing field at its record's start.
    const std::string text = "[\n  {\"name\": \"Mote\", \"cost\": \"free\"},\n  {}\n]";
    EXPECT_FALSE(spelltool::import_json(text, imported));
    // Guards the uses of the first and last entries below, which need a list that is not empty.
    ASSERT_GE(imported.errors.count(), 2u);
    EXPECT_EQ(error_texts(imported)[0], "line 2, column 3, record 1 'Mote', field 'element': "
                                        "missing");
    // Searched by field, because the record also lacks many other fields and the place of this
    // fault among theirs is not what the test is about.
    const auto cost =
        std::find_if(imported.errors.list().begin(), imported.errors.list().end(),
                     [](const spelltool::FIELD_ERROR& error) { return error.field == "cost"; });
    ASSERT_NE(cost, imported.errors.list().end());
    EXPECT_EQ(spelltool::error_text(*cost), "line 2, column 28, record 1 'Mote', field 'cost': "
                                            "expected a whole number, not the text \"free\"");
    EXPECT_EQ(imported.errors.list().back().record, 2);
    EXPECT_EQ(imported.errors.list().back().line, 3);

    // A number too large for the parser is named at its own place.
    EXPECT_FALSE(spelltool::import_json("[\n  {\"cost\":\n   1e99999}]", imported));
    // The value stands alone on its line behind three spaces, hence column 4. No record is named,
    // because the text fails in the parser before any record is looked at.
    EXPECT_EQ(error_texts(imported),
              (std::vector<std::string>{"line 3, column 4: number overflow parsing '1e99999'"}));
}

TEST(SpelltoolImportErrors, FiftyAreKeptAndAllCounted) {
    spelltool::start_spelltool();
    std::vector<SPELLS_STD_RECORD> records(80, spell("Mote", 0, 0, 1));
    std::string csv = spelltool::export_csv(records.data(), 80);
    std::size_t at = 0;
    // The search goes on from the same place without stepping forward. That still ends, because
    // the replacement no longer matches what is sought. Both texts are 11 characters long, so the
    // rest of the file does not move.
    while ((at = csv.find(",Mote,Fire,", at)) != std::string::npos) {
        csv.replace(at, 11, ",Mote,Wind,");
    }
    spelltool::IMPORTED imported;
    EXPECT_FALSE(spelltool::import_csv(csv, imported));
    // One fault in each of the 80 records: the count goes on after the list is full.
    EXPECT_EQ(imported.errors.count(), 80u);
    ASSERT_EQ(imported.errors.list().size(), spelltool::ERRORS::kept);
    // The first 50 are the ones kept. With one fault for each record, the last entry belongs to
    // record 50.
    EXPECT_EQ(imported.errors.list().back().record, 50);
}

TEST(SpelltoolImportErrors, CellsInMessagesAreCutAndEscaped) {
    spelltool::start_spelltool();
    const std::string long_name = repeated("Fireball", 10);
    const std::string text = json_with([&](json& d) {
        // A terminal escape sequence inside a value. The message has to show the escape byte as
        // the four visible characters \x1b, so that printing it cannot act on the terminal.
        d[0]["element"] = "Wi\x1b[2Jnd";
        // 80 characters long, so the message must cut it after 60 and add three dots.
        d[0]["effects"][0]["effect"] = long_name;
    });
    spelltool::IMPORTED imported;
    EXPECT_FALSE(spelltool::import_json(text, imported));
    EXPECT_EQ(placeless_errors(imported),
              (std::vector<std::string>{
                  "record 1 'Ember Dart', field 'element': unknown element \"Wi\\x1b[2Jnd\" (one "
                  "of Fire, Cold, Poison, Shock, Magic, or a code 0..255)",
                  "record 1 'Ember Dart', field 'e1_effect': unknown effect name \"" +
                      long_name.substr(0, 60) + "...\""}));
    // What the JSON parser quotes of the text is escaped as well.
    EXPECT_FALSE(spelltool::import_json("[\x1b]", imported));
    const std::string message = error_texts(imported).at(0);
    // The wording belongs to the JSON library, so the test asks only that no raw escape byte is
    // left in it.
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
}

TEST(SpelltoolImport, EuropeanSeparatorsComeFromTheHeader) {
    spelltool::start_spelltool();
    const std::vector<SPELLS_STD_RECORD> records = {spell("Ember Dart", 0, 2, 9, effect(4, 0)),
                                                    spell("Frost, Veil; \"x\"", 1, 0, 14)};
    // The second name holds a comma, a semicolon and quotes, so for each separator there is a cell
    // that tests the border between plain text and separator.
    const std::string comma = spelltool::export_csv(records.data(), 2);
    for (const char separator : {';', '\t'}) {
        // The same cells, parted by the other separator; the comma is now plain text.
        std::vector<spelltool::CSV_ROW> rows;
        std::string error;
        int line = 0;
        // Reading the export into cells first removes its quotes, so that the rows can be joined
        // again by the rules of the other separator.
        ASSERT_TRUE(spelltool::parse_csv(comma, rows, error, line));
        std::string text;
        for (const spelltool::CSV_ROW& row : rows) {
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const std::string& cell = row.cells[c];
                // Semicolon, tab and quote all lead to quoting, whichever of the two is the
                // separator in this round. A comma alone does not, as it no longer parts anything.
                const bool quote = cell.find_first_of(";\t\"") != std::string::npos;
                // Quotes inside a quoted cell are doubled: the second name becomes "Frost, Veil;
                // ""x""". The replacement looks for "x" itself, so it works only while that name
                // is the one cell that needs quoting; another such cell would fail in
                // replace_cell.
                text += (c ? std::string(1, separator) : "") +
                        (quote ? "\"" + replace_cell(cell, "\"x\"", "\"\"x\"\"") + "\"" : cell);
            }
            text += "\r\n";
        }
        spelltool::IMPORTED imported;
        // The separator is not passed on: the import has to find it in the header line. The rows
        // end in a carriage return and a line feed, which must not stick to the last cell.
        ASSERT_TRUE(spelltool::import_csv(text, imported)) << error_texts(imported)[0];
        EXPECT_EQ(encode(imported.records), encode(records)) << separator;
    }
}

TEST(SpelltoolImport, HeaderNamesWithoutRegardToCase) {
    spelltool::start_spelltool();
    const std::vector<SPELLS_STD_RECORD> records = {spell("Ember Dart", 0, 2, 9, effect(4, 0))};
    const std::string text = spelltool::export_csv(records.data(), 1, "\x01");
    const std::size_t end = text.find('\n');
    // Only the header line is changed. The rows behind it, with names and labels in mixed case,
    // stay as exported.
    std::string upper = text.substr(0, end);
    for (char& c : upper) {
        // toupper is defined for the values of unsigned char and for EOF, so a negative char must
        // be converted first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    spelltool::IMPORTED imported;
    // The rest starts with the line feed itself, so none has to be added between the two parts.
    ASSERT_TRUE(spelltool::import_csv(upper + text.substr(end), imported))
        << error_texts(imported)[0];
    EXPECT_EQ(encode(imported.records), encode(records));
    EXPECT_EQ(imported.tail, "\x01");
    // One column in two cases is one column twice; an unknown one is shown as written.
    const std::string twice =
        replace_cell(replace_cell(base_csv(), "name,", "Name,"), "index,", "NAME,");
    // Turns the index column into a second name column: "Name" and "NAME" are the same column
    // twice, and index is then missing. The message gives the known spelling, 'name'.
    EXPECT_FALSE(spelltool::import_csv(twice, imported));
    EXPECT_EQ(placeless_errors(imported),
              (std::vector<std::string>{"column 'name' appears twice", "missing column 'index'"}));
    EXPECT_FALSE(spelltool::import_csv(replace_cell(base_csv(), "cost,", "Costs,"), imported));
    EXPECT_EQ(placeless_errors(imported).at(0), "unknown column Costs: did you mean cost?");
}

TEST(SpelltoolExport, CellsWithAnySeparatorAreQuoted) {
    spelltool::start_spelltool();
    const std::vector<SPELLS_STD_RECORD> records = {spell("Ash;Bone", 0, 2, 9, effect(4, 0)),
                                                    spell("Frost, Veil", 1, 0, 14)};
    const std::string text = spelltool::export_csv(records.data(), 2);
    // A spreadsheet that splits on all three finds only commas outside quotes.
    bool quoted = false;
    for (const char c : text) {
        // Flips at each quote. A doubled quote inside a cell flips twice and leaves the state as
        // it was, so no special case is needed for it.
        quoted = c == '"' ? !quoted : quoted;
        EXPECT_FALSE(!quoted && (c == ';' || c == '\t'));
    }
    // The semicolon forces quotes although the file itself is parted by commas.
    EXPECT_NE(text.find(",\"Ash;Bone\","), std::string::npos);
}

// The largest input that is still accepted: 200 records and 88 bytes behind them. One record or
// one byte more is refused, as the cases in bad_inputs show.
TEST(SpelltoolImport, TwoHundredRecordsAndAPartialOneAreAccepted) {
    spelltool::start_spelltool();
    const std::vector<SPELLS_STD_RECORD> records(200, spell("Ember Dart", 0, 2, 9));
    for (const TEXT_FORMAT format : {TEXT_FORMAT::json, TEXT_FORMAT::csv}) {
        spelltool::IMPORTED imported;
        EXPECT_TRUE(
            spelltool::import_text(export_as(format, records, Bytes(88, '\x7f')), format, imported))
            << error_texts(imported)[0];
        EXPECT_EQ(imported.records.size(), 200u);
        EXPECT_EQ(imported.tail, Bytes(88, '\x7f'));
    }
}

TEST(SpelltoolImport, EffectsByNameByCodesOrBoth) {
    spelltool::start_spelltool();
    // Imports the base record with its first effect replaced as a whole, and returns the slot that
    // came out. The codes of the old effect do not remain to help or contradict the new ones.
    const auto first_effect = [](const json& effect) {
        json document = base_document();
        document[0]["effects"][0] = effect;
        spelltool::IMPORTED imported;
        EXPECT_TRUE(spelltool::import_json(document.dump(), imported)) << effect.dump();
        // When the import fails there is no record to index. A default slot lets the loop go on to
        // the remaining cases, with the failure already noted.
        return imported.records.empty() ? SPELL_TYPE() : imported.records[0].effects[0];
    };
    const json params = {
        {"duration", {0, 0, 0}}, {"chance", {0, 0, 0}}, {"magnitude", {0, 0, 0, 0, 0}}};
    struct Case {
        json fields;
        int type;
        int subtype;
    };
    // A name alone is enough and its case does not matter; codes alone are enough too. Where both
    // are given they must agree, as for Light with 15 and -1. "Unknown" names nothing and leaves
    // the codes to decide.
    const Case cases[] = {
        {{{"effect", "Drain Agility"}}, 7, 3},
        {{{"effect", "drain agility"}}, 7, 3},
        {{{"effect", "Paralysis"}}, 0, -1},
        {{{"effect", "<nothing>"}}, -1, -1},
        {{{"type", 7}, {"subtype", 3}}, 7, 3},
        {{{"effect", "Unknown"}, {"type", 2}, {"subtype", 0}}, 2, 0},
        {{{"effect", "Light"}, {"type", 15}, {"subtype", -1}}, 15, -1},
        {{{"type", -1}, {"subtype", -1}}, -1, -1},
    };
    for (const Case& c : cases) {
        json effect = c.fields;
        // Adds the arrays that every effect must have, so that a case lists only what it is about.
        effect.update(params);
        const SPELL_TYPE slot = first_effect(effect);
        EXPECT_EQ(slot.type, c.type) << effect.dump();
        EXPECT_EQ(slot.subtype, c.subtype) << effect.dump();
    }
}

TEST(SpelltoolImport, ElementsTargetsAndOptionalFields) {
    spelltool::start_spelltool();
    json document = base_document();
    // Written in lower case on purpose: it must still give code 2, as "Poison" does.
    document[0]["element"] = "poison";
    // A code without a name of its own is accepted as a number, as long as it fits a byte.
    document[0]["target"] = 200;
    document[0]["name"] = "F\xC3\xA8u"; // è is the byte 8A
    // These fields may be left out without a fault; those checked below come out as zero.
    for (const char* optional : {"record", "name_tail", "name_byte25", "extra_word1", "extra_word2",
                                 "extra_word3", "extra_long", "extra_byte"}) {
        document[0].erase(optional);
    }
    // Set after the loop, which erases this field too. Both the 0x prefix and lower-case digits
    // are accepted.
    document[0]["extra_word3"] = "0xbeef";
    spelltool::IMPORTED imported;
    ASSERT_TRUE(spelltool::import_json(document.dump(), imported)) << error_texts(imported)[0];
    ASSERT_EQ(imported.records.size(), 1u);
    const SPELLS_STD_RECORD& record = imported.records[0];
    EXPECT_EQ(record.element, 2);
    EXPECT_EQ(record.target, 200);
    // Compared over the full 25 bytes with explicit lengths, because a comparison as C strings
    // would stop at the first zero and say nothing of the 22 bytes behind the name.
    EXPECT_EQ(Bytes(record.name, 25), Bytes("F\x8Au", 3) + Bytes(22, '\0'));
    EXPECT_EQ(record.extra_word3, 0xBEEF);
    EXPECT_EQ(record.extra_word1, 0);
    EXPECT_EQ(record.extra_long[2], 0u);
    EXPECT_EQ(record.extra_byte, 0);
}

TEST(SpelltoolLabels, EffectsElementsAndShownTexts) {
    EXPECT_EQ(spelltool::effect_label(effect(7, 3)), "Drain Agility");
    // A pair of codes without a name shows both numbers, so that the user can still tell such
    // effects apart.
    EXPECT_EQ(spelltool::effect_label(effect(2, 0)), "Unknown (2/0)");
    EXPECT_EQ(spelltool::effect_label(effect(-1, -1)), "<nothing>");
    EXPECT_TRUE(spelltool::effect_empty(effect(-1, -1)));
    // A type of -1 is not enough: the subtype must be -1 as well for a slot to count as empty.
    EXPECT_FALSE(spelltool::effect_empty(effect(-1, 0)));
    EXPECT_EQ(spelltool::element_label(3), "Shock");
    EXPECT_EQ(spelltool::element_label(200), "Unknown (200)");
    EXPECT_EQ(spelltool::target_label(4), "Area: Range");
    // Byte 1B becomes a left arrow, 82 becomes é and FF a no-break space, so even control bytes of
    // a name turn into printable characters.
    EXPECT_EQ(spelltool::name_utf8("A\x1B\x82\xFF"), "A\xE2\x86\x90\xC3\xA9\xC2\xA0");
    // Folding works on code page 437 bytes: 99 (Ö) becomes 94 (ö) and 90 (É) becomes 82 (é), which
    // an ASCII conversion would leave alone.
    EXPECT_EQ(spelltool::folded_name("FR\x99ST\x90"), "fr\x94st\x82");
    // Three kinds of unprintable input: an ASCII control byte, the control character U+009B in
    // valid UTF-8, and a byte that is not valid UTF-8.
    EXPECT_EQ(spelltool::shown_text("A\x1B[2J\xC2\x9B\xE9"), "A\\x1b[2J\\u009b\\xe9");
    EXPECT_EQ(spelltool::shown_text("abcdef", 3), "abc...");
    // Four bytes but three columns, since è takes two bytes and one place.
    EXPECT_EQ(spelltool::display_width("F\xC3\xA8u"), 3u);
    EXPECT_EQ(spelltool::name_text(spell("ABCDEFGHIJKLMNOPQRSTUVWX", 0, 0, 0)).size(), 24u);
    EXPECT_EQ(spelltool::column_letters(1), "A");
    EXPECT_EQ(spelltool::column_letters(26), "Z");
    // Letters count without a zero digit, as in a spreadsheet: B is 2 and F is 6, so BF is 2 * 26
    // + 6 = 58, the last column of the CSV.
    EXPECT_EQ(spelltool::column_letters(58), "BF");
    EXPECT_EQ(spelltool::nearest_column("costs"), "cost");
    // Two letters are swapped. The names of the other effects and magnitudes are close as well, so
    // the digits have to decide between them.
    EXPECT_EQ(spelltool::nearest_column("e2_magintude3"), "e2_magnitude3");
}

TEST(SpelltoolFormats, DetectedByContent) {
    EXPECT_EQ(spelltool::detect_format("  \n[ ]"), TEXT_FORMAT::json);
    // A UTF-8 byte order mark is passed over before the first character is judged. An object
    // counts as JSON too, although the import wants an array, so such a file gets a JSON message.
    EXPECT_EQ(spelltool::detect_format("\xEF\xBB\xBF{}"), TEXT_FORMAT::json);
    EXPECT_EQ(spelltool::detect_format("record,name\n"), TEXT_FORMAT::csv);
    // Text without an opening bracket or brace falls to CSV, and so does an empty one.
    EXPECT_EQ(spelltool::detect_format(""), TEXT_FORMAT::csv);
    EXPECT_EQ(spelltool::format_from_name("csv"), TEXT_FORMAT::csv);
    EXPECT_FALSE(spelltool::format_from_name("xml").has_value());
}

} // namespace
