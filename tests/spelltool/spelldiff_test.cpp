/*
 * Checks how two spell files are compared: which records are paired, and how the differences are
 * worded as text lines or as JSON. A table of file pairs goes through diff_files and diff_lines,
 * and a second test sends the same comparison through diff_json. The remaining tests go one level
 * down to record_changes, which compares two single records, first with each byte of an encoded
 * record flipped in turn and then with hand-picked edits. The tests call start_spelltool before
 * they compare anything.
 */
#include "spelltool/spelldiff.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "spelltool/fieldtext.h"
#include "spelltool_fixture.h"

namespace {

using namespace tool_test;

// Two files and the exact text their comparison must give. A record made by named costs 10 unless
// its string carries a value, so 'Ember' against 'Ember=11' reads as 'cost 10 -> 11'.
struct DiffCase {
    const char* label;
    spelltool::SPELL_FILE a;
    spelltool::SPELL_FILE b;
    bool by_position;
    // In the order they must come out; an empty list also demands that equal() is true.
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DiffCase. A failing case is then shown by its label.
void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.label;
}

class SpelltoolDiff : public ::testing::TestWithParam<DiffCase> {
protected:
    void SetUp() override { spelltool::start_spelltool(); }
};

TEST_P(SpelltoolDiff, FollowsTheRecords) {
    const DiffCase& c = GetParam();
    const spelltool::FILE_DIFF diff = spelltool::diff_files(c.a, c.b, c.by_position);
    EXPECT_EQ(spelltool::diff_lines(diff), c.lines);
    // Ties the flag to the text: files called equal that still print a line fail here, and so do
    // files called different that print none.
    EXPECT_EQ(diff.equal(), c.lines.empty());
}

// Removed, moved and changed records go by their place in the first file, added ones by their
// place in the second: with Ember deleted, Storm is still 'record 4'. Records that merely shift
// are not moves: when Frost goes from 2 to 4, Adder and Storm slide up without a line. Among
// records of one name an identical one is paired first, so Mote=1, Mote=2 against Mote=2 loses
// record 1. By position, slot 2 is compared with slot 2 whatever the names, so a deletion there
// reads as a rename followed by a removal at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpelltoolDiff,
    ::testing::Values(
        DiffCase{"equal",
                 named({"Ember", "Frost", "Adder"}),
                 named({"Ember", "Frost", "Adder"}),
                 false,
                 {}},
        DiffCase{"insert",
                 named({"Ember", "Frost", "Adder"}),
                 named({"Ember", "Storm", "Frost", "Adder"}),
                 false,
                 {"record 2 'Storm': added"}},
        DiffCase{"delete",
                 named({"Ember", "Frost", "Adder", "Storm"}),
                 named({"Ember", "Adder", "Storm"}),
                 false,
                 {"record 2 'Frost': removed"}},
        DiffCase{"move",
                 named({"Ember", "Frost", "Adder", "Storm", "Mend"}),
                 named({"Ember", "Adder", "Storm", "Frost", "Mend"}),
                 false,
                 {"record 2 'Frost': moved from 2 to 4"}},
        DiffCase{"move to the front",
                 named({"Ember", "Frost", "Adder", "Storm"}),
                 named({"Storm", "Ember", "Frost", "Adder"}),
                 false,
                 {"record 4 'Storm': moved from 4 to 1"}},
        DiffCase{"moved and changed",
                 named({"Ember", "Frost", "Adder"}),
                 named({"Frost", "Adder", "Ember=11"}),
                 false,
                 {"record 1 'Ember': moved from 1 to 3; cost 10 -> 11"}},
        DiffCase{"changed after a delete",
                 named({"Ember", "Frost", "Adder", "Storm"}),
                 named({"Frost", "Adder", "Storm=12"}),
                 false,
                 {"record 1 'Ember': removed", "record 4 'Storm': cost 10 -> 12"}},
        DiffCase{"rename",
                 named({"Ember", "Frost", "Adder"}),
                 named({"Ember", "Frost Veil", "Adder"}),
                 false,
                 {"record 2 'Frost': name 'Frost' -> 'Frost Veil'"}},
        DiffCase{"rename of the case only, among moves",
                 named({"Ember", "Fr\x94st", "Adder"}),
                 named({"Adder", "FR\x99ST", "Ember"}),
                 false,
                 {"record 1 'Ember': moved from 1 to 3",
                  "record 2 'Fr\xC3\xB6st': name 'Fr\xC3\xB6st' -> 'FR\xC3\x96ST'",
                  "record 3 'Adder': moved from 3 to 1"}},
        DiffCase{"duplicate names: the identical one is kept",
                 named({"Mote=1", "Mote=2", "Ember"}),
                 named({"Mote=2", "Ember"}),
                 false,
                 {"record 1 'Mote': removed"}},
        DiffCase{"duplicate names: the order decides",
                 named({"Mote=1", "Mote=2", "Ember"}),
                 named({"Mote=5", "Mote=6", "Ember"}),
                 false,
                 {"record 1 'Mote': cost 1 -> 5", "record 2 'Mote': cost 2 -> 6"}},
        DiffCase{"duplicate names: the place decides after a delete",
                 named({"Mote=1", "Ember", "Mote=2", "Frost", "Mote=3"}),
                 named({"Ember", "Mote=2", "Frost", "Mote=9"}),
                 false,
                 {"record 1 'Mote': removed", "record 5 'Mote': cost 3 -> 9"}},
        DiffCase{"duplicate names alike are paired in order",
                 named({"Mote=1", "Mote=2"}),
                 named({"Mote=2", "Mote=1"}),
                 false,
                 {"record 1 'Mote': cost 1 -> 2", "record 2 'Mote': cost 2 -> 1"}},
        DiffCase{"added and removed at the end",
                 named({"Ember", "Frost"}),
                 named({"Ember", "Storm", "Adder"}),
                 false,
                 {"record 2 'Frost': name 'Frost' -> 'Storm'", "record 3 'Adder': added"}},
        DiffCase{"partial record",
                 named({"Ember"}),
                 named({"Ember"}, "\x01\xAB"),
                 false,
                 {"partial record (none) -> 01AB"}},
        DiffCase{"by position",
                 named({"Ember", "Frost", "Adder"}),
                 named({"Ember", "Adder"}),
                 true,
                 {"record 2 'Frost': name 'Frost' -> 'Adder'", "record 3 'Adder': removed"}}),
    CASE_NAME());

TEST(SpelltoolDiffJson, SameResultForScripts) {
    spelltool::start_spelltool();
    // Both sides are compared as parsed values, so spacing and the order of keys do not matter,
    // while the order inside the records array does.
    const auto json_of = [](const spelltool::SPELL_FILE& a, const spelltool::SPELL_FILE& b) {
        return nlohmann::json::parse(spelltool::diff_json(spelltool::diff_files(a, b, false)));
    };
    // Frost goes from 2 to 1 and from cost 10 to 12, which makes one 'moved' entry with a field
    // list. Ember slips from 1 to 2 only because Frost passed it, so it gets no entry.
    EXPECT_EQ(json_of(named({"Ember", "Frost"}), named({"Frost=12", "Ember", "Adder"}, "\x7F")),
              nlohmann::json::parse(R"({"equal": false, "records": [
        {"change": "moved", "from": 2, "to": 1, "name": "Frost",
         "fields": [{"field": "cost", "from": 10, "to": 12}]},
        {"change": "added", "from": null, "to": 3, "name": "Adder", "fields": []}],
        "partial_record": {"from": "", "to": "7F"}})"));
    // Every column that changed, with the values as the JSON export has them.
    spelltool::SPELL_FILE b = named({"Ember"});
    // Only the subtype differs, 0 against 1, yet two columns change, because the name of an effect
    // depends on both of its codes.
    b.records[0].effects[0] = effect(4, 1);
    // 200 has no element name, so the new value is a bare number where the old one is 'Fire'.
    b.records[0].element = 200;
    EXPECT_EQ(json_of(named({"Ember", "Frost"}), b)["records"], nlohmann::json::parse(R"([
        {"change": "changed", "from": 1, "to": 1, "name": "Ember", "fields": [
            {"field": "element", "from": "Fire", "to": 200},
            {"field": "e1_effect", "from": "Damage Health", "to": "Damage Stamina"},
            {"field": "e1_subtype", "from": 0, "to": 1}]},
        {"change": "removed", "from": 2, "to": null, "name": "Frost", "fields": []}])"));
    // Equal files must give no partial_record key either; an extra key would make the objects
    // differ.
    EXPECT_EQ(json_of(named({"Ember"}), named({"Ember"})),
              nlohmann::json::parse(R"({"equal": true, "records": []})"));
}

// The field a byte of the record belongs to, as record_changes names it.
std::string field_at(int offset, std::size_t name_length) {
    const auto effect = [](int e) { return "effect " + std::to_string(e + 1); };
    // Three effects of two bytes each lead the record, and either byte counts as the whole effect:
    // offset 3 gives 3 / 2 = 1, hence 'effect 2'.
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
    // Each group holds width slots for the first effect, then for the second and the third. They
    // cover offsets 14 to 22, 23 to 31 and 32 to 46, right up to the name at 47.
    const struct {
        int start;
        int width;
        const char* name;
    } groups[] = {{14, 3, "duration"}, {23, 3, "chance"}, {32, 5, "magnitude"}};
    for (const auto& group : groups) {
        if (offset >= group.start && offset < group.start + 3 * group.width) {
            // Offset 40 lies 8 bytes into the magnitudes: 8 / 5 = 1 and 8 % 5 = 3, hence 'effect 2
            // magnitude4'.
            const int e = (offset - group.start) / group.width;
            const int slot = (offset - group.start) % group.width;
            return effect(e) + " " + group.name + std::to_string(slot + 1);
        }
    }
    if (offset < 72) {
        const auto at = static_cast<std::size_t>(offset - 47);
        // The zero that ends the name counts as part of it, because overwriting it makes the name
        // longer. With 9 characters, places 0 to 9 are the name, 10 to 23 the tail, and 24 stands
        // apart.
        return at <= name_length ? "name" : at < 24 ? "name_tail" : "name_byte25";
    }
    if (offset < 74) {
        return offset == 72 ? "icon" : "index";
    }
    if (offset < 76) {
        return "extra_word3";
    }
    // Three values of four bytes: offset 83 gives 7 / 4 + 1 = 2, hence 'extra_long2'.
    if (offset < 88) {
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
        // XOR with 1 gives a different value for any byte, so each offset really is an edit.
        edited[static_cast<std::size_t>(offset)] ^= 0x01;
        const auto changes = spelltool::record_changes(base, decode(edited)[0]);
        // Has to stop the test on failure, since the lines below read changes[0].
        ASSERT_EQ(changes.size(), 1u) << "offset " << offset;
        const std::string field = field_at(offset, 9);
        // rfind limited to position 0 is a prefix test, and the added space keeps 'name' from
        // matching 'name_tail'.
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
    // Indexes in the edits count from 0, the texts from 1: magnitude[4] is 'magnitude5'. In the
    // last case the tail starts at place 10, after nine characters and their zero, so a byte at
    // place 12 reads as 000041, with the zeros behind it left out.
    const Case cases[] = {
        {[](SPELLS_STD_RECORD& r) {
             // Cost is reported ahead of the effect, although the effects come first in the
             // record's bytes.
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
        // A fresh copy for each case, so that one edit cannot show up in the next.
        SPELLS_STD_RECORD b = a;
        c.edit(b);
        EXPECT_EQ(spelltool::record_changes(a, b), c.changes);
    }
}

} // namespace
