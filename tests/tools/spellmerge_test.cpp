/*
 * Checks the three-way merge of spell files, first with a table of small hand-made files and then
 * with loops over random bytes. In the table, merge_files() gets a base, two edited versions and a
 * preference, and the merged records and the conflicts are compared as text. The loops compare
 * encoded bytes instead, so that a field the table does not touch cannot be dropped unnoticed.
 * start_spelltool() has to run before the merges of each test: the fixture calls it for the table,
 * the plain tests call it themselves.
 */
#include "spelltool/spellmerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_fixture.h"

namespace {

using namespace tool_test;
using spelltool::PREFER;

// One merge and what it has to give. A name written without a cost has cost 10, as the expected
// results show, so "Ember=11" is an edit against abc while "Ember" is the record unchanged.
struct MergeCase {
    const char* label;
    spelltool::SPELL_FILE base;
    spelltool::SPELL_FILE ours;
    spelltool::SPELL_FILE theirs;
    PREFER prefer;
    std::vector<std::string> result; // "name=cost" of each record
    std::vector<std::string> conflicts;
    // Empty unless a case sets it, so the cases without a partial record also check that the merge
    // adds no stray bytes.
    Bytes tail = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the bytes of
// the struct.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.label;
}

class SpelltoolMerge : public ::testing::TestWithParam<MergeCase> {
protected:
    void SetUp() override { spelltool::start_spelltool(); }
};

TEST_P(SpelltoolMerge, FieldByField) {
    const MergeCase& c = GetParam();
    const spelltool::MERGE_RESULT merged =
        spelltool::merge_files(c.base, c.ours, c.theirs, c.prefer);
    EXPECT_EQ(names_of(merged.file), c.result);
    std::vector<std::string> conflicts;
    for (const spelltool::CONFLICT& conflict : merged.conflicts) {
        conflicts.push_back(spelltool::conflict_text(conflict));
    }
    EXPECT_EQ(conflicts, c.conflicts);
    // A preference settles conflicts but does not hide them: with PREFER::ours the list still
    // holds the conflict, marked "(took ours)", and settled() is true. With PREFER::none one
    // conflict is enough to make it false.
    EXPECT_EQ(merged.settled(), c.conflicts.empty() || c.prefer != PREFER::none);
    EXPECT_EQ(merged.file.tail, c.tail);
}

// Built during static initialization, before any SetUp() has run, so named() has to work without
// start_spelltool().
const spelltool::SPELL_FILE abc = named({"Ember", "Frost", "Adder"});

// Without a preference, a field changed two ways keeps our value (11 against 12 gives 11), but a
// record deleted in ours and changed in theirs stays, as Frost=12. Additions go to the end, ours
// before theirs: Storm, Mend, Ice, though Storm stood first in ours. Records are not paired by
// name alone: with three Motes, deleting Mote=1 and changing Mote=3 to 9 leaves 2 and 9, and a
// renamed Frost still takes the cost 12. Moves are counted as the fewest needed: Adder put first
// shifts three places but is one move.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpelltoolMerge,
    ::testing::Values(
        MergeCase{"a field changed on one side takes that side",
                  abc,
                  named({"Ember=11", "Frost", "Adder"}),
                  named({"Ember", "Frost", "Adder=12"}),
                  PREFER::none,
                  {"Ember=11", "Frost=10", "Adder=12"},
                  {}},
        MergeCase{"the same change on both sides is taken once",
                  abc,
                  named({"Ember=11", "Frost", "Adder"}),
                  named({"Ember=11", "Frost", "Adder"}),
                  PREFER::none,
                  {"Ember=11", "Frost=10", "Adder=10"},
                  {}},
        MergeCase{"different changes to one field conflict",
                  abc,
                  named({"Ember=11", "Frost", "Adder"}),
                  named({"Ember=12", "Frost", "Adder"}),
                  PREFER::none,
                  {"Ember=11", "Frost=10", "Adder=10"},
                  {"record 1 'Ember', field 'cost': base 10, ours 11, theirs 12"}},
        MergeCase{"prefer ours settles a conflict",
                  abc,
                  named({"Ember=11", "Frost", "Adder"}),
                  named({"Ember=12", "Frost", "Adder=5"}),
                  PREFER::ours,
                  {"Ember=11", "Frost=10", "Adder=5"},
                  {"record 1 'Ember', field 'cost': base 10, ours 11, theirs 12 (took ours)"}},
        MergeCase{"prefer theirs settles a conflict",
                  abc,
                  named({"Ember=11", "Frost", "Adder"}),
                  named({"Ember=12", "Frost", "Adder"}),
                  PREFER::theirs,
                  {"Ember=12", "Frost=10", "Adder=10"},
                  {"record 1 'Ember', field 'cost': base 10, ours 11, theirs 12 (took theirs)"}},
        MergeCase{"records added on one side are appended in order",
                  abc,
                  named({"Storm", "Ember", "Frost", "Adder", "Mend"}),
                  named({"Ember", "Frost", "Adder", "Ice"}),
                  PREFER::none,
                  {"Ember=10", "Frost=10", "Adder=10", "Storm=10", "Mend=10", "Ice=10"},
                  {}},
        MergeCase{"a record added on both sides alike is taken once",
                  abc,
                  named({"Ember", "Frost", "Adder", "Ice=5"}),
                  named({"Ember", "Frost", "Adder", "Ice=5"}),
                  PREFER::none,
                  {"Ember=10", "Frost=10", "Adder=10", "Ice=5"},
                  {}},
        MergeCase{"a record added on both sides differently conflicts",
                  abc,
                  named({"Ember", "Frost", "Adder", "Ice=5"}),
                  named({"Ember", "Frost", "Adder", "Ice=6"}),
                  PREFER::theirs,
                  {"Ember=10", "Frost=10", "Adder=10", "Ice=6"},
                  {"record 'Ice' (added on both sides), field 'cost': base (none), ours 5, "
                   "theirs 6 (took theirs)"}},
        MergeCase{"deleted on one side and left on the other is deleted",
                  abc,
                  named({"Ember", "Adder"}),
                  named({"Ember", "Frost", "Adder=12"}),
                  PREFER::none,
                  {"Ember=10", "Adder=12"},
                  {}},
        MergeCase{"deleted on both sides",
                  abc,
                  named({"Ember", "Adder"}),
                  named({"Ember", "Adder"}),
                  PREFER::none,
                  {"Ember=10", "Adder=10"},
                  {}},
        MergeCase{"deleted on one side and changed on the other conflicts",
                  abc,
                  named({"Ember", "Adder"}),
                  named({"Ember", "Frost=12", "Adder"}),
                  PREFER::none,
                  {"Ember=10", "Frost=12", "Adder=10"},
                  {"record 2 'Frost', whole record: base 'Frost', ours deleted, theirs changed "
                   "(cost 10 -> 12)"}},
        MergeCase{"prefer ours keeps the deletion",
                  abc,
                  named({"Ember", "Adder"}),
                  named({"Ember", "Frost=12", "Adder"}),
                  PREFER::ours,
                  {"Ember=10", "Adder=10"},
                  {"record 2 'Frost', whole record: base 'Frost', ours deleted, theirs changed "
                   "(cost 10 -> 12) (took ours)"}},
        MergeCase{"prefer theirs keeps the changed record in its place",
                  abc,
                  named({"Adder", "Ember"}),
                  named({"Ember", "Frost=12", "Adder"}),
                  PREFER::theirs,
                  {"Adder=10", "Ember=10", "Frost=12"},
                  {"record 2 'Frost', whole record: base 'Frost', ours deleted, theirs changed "
                   "(cost 10 -> 12) (took theirs)"}},
        MergeCase{"records of one name: deleted on one side, another changed on the other",
                  named({"Mote=1", "Ember", "Mote=2", "Frost", "Mote=3"}),
                  named({"Ember", "Mote=2", "Frost", "Mote=3"}),
                  named({"Mote=1", "Ember", "Mote=2", "Frost", "Mote=9"}),
                  PREFER::none,
                  {"Ember=10", "Mote=2", "Frost=10", "Mote=9"},
                  {}},
        MergeCase{"renamed on one side, changed on the other",
                  abc,
                  named({"Ember", "Frost Veil", "Adder"}),
                  named({"Ember", "Frost=12", "Adder"}),
                  PREFER::none,
                  {"Ember=10", "Frost Veil=12", "Adder=10"},
                  {}},
        MergeCase{"the order follows the side that changed it",
                  abc,
                  named({"Adder", "Ember", "Frost"}),
                  named({"Ember", "Frost=12", "Adder"}),
                  PREFER::none,
                  {"Adder=10", "Ember=10", "Frost=12"},
                  {}},
        MergeCase{"two new orders conflict",
                  abc,
                  named({"Adder", "Ember", "Frost"}),
                  named({"Frost", "Adder", "Ember"}),
                  PREFER::theirs,
                  {"Frost=10", "Adder=10", "Ember=10"},
                  {"record order: base as it was, ours moves 1 record, theirs moves 1 record "
                   "(took theirs)"}},
        MergeCase{"a partial record changed on one side",
                  named({"Ember"}),
                  named({"Ember"}, "\x01\x02"),
                  named({"Ember=3"}),
                  PREFER::none,
                  {"Ember=3"},
                  {},
                  "\x01\x02"},
        MergeCase{"a partial record changed alike on both sides",
                  named({"Ember"}, "\x09"),
                  named({"Ember"}, "\x01"),
                  named({"Ember"}, "\x01"),
                  PREFER::none,
                  {"Ember=10"},
                  {},
                  "\x01"},
        MergeCase{"two partial records conflict",
                  named({"Ember"}),
                  named({"Ember"}, "\x01"),
                  named({"Ember"}, "\x02"),
                  PREFER::none,
                  {"Ember=10"},
                  {"partial record: base (none), ours 01, theirs 02"},
                  "\x01"}),
    CASE_NAME());

// Three records of 89 bytes give 267 offsets, each merged three ways. When the changed byte
// belongs to a name, the record must still be paired with its base record; taken for a deletion
// and an addition, it would move to the end.
TEST(SpelltoolMergeFields, EveryByteIsTakenFromTheSideThatChangedIt) {
    spelltool::start_spelltool();
    const Bytes bytes = random_records(3, 77);
    spelltool::SPELL_FILE base;
    spelltool::decode_file(bytes, base);
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        Bytes changed = bytes;
        // XOR with a value other than zero always gives a different byte, so side differs from
        // base at this one offset.
        changed[offset] = static_cast<char>(changed[offset] ^ 0x21);
        spelltool::SPELL_FILE side;
        spelltool::decode_file(changed, side);
        // Changed in ours only, in theirs only, and alike in both. The list can only be deduced if
        // the three pairs have one type, so base and side must both stay non-const.
        for (const auto& [ours, theirs] :
             {std::pair{&side, &base}, std::pair{&base, &side}, std::pair{&side, &side}}) {
            const spelltool::MERGE_RESULT merged =
                spelltool::merge_files(base, *ours, *theirs, PREFER::none);
            EXPECT_TRUE(merged.conflicts.empty()) << "offset " << offset;
            EXPECT_EQ(spelltool::encode_file(merged.file), changed) << "offset " << offset;
        }
    }
}

TEST(SpelltoolMergeFields, ConflictsShowEffectsByNameAndAFileWithItselfIsItself) {
    spelltool::start_spelltool();
    spelltool::SPELL_FILE ours = abc;
    spelltool::SPELL_FILE theirs = abc;
    // Both sides change effect 1 of Adder, and type as well as subtype differ (4/1 against 7/3).
    // That has to be reported as one conflict over the effect, not as two over its codes.
    ours.records[2].effects[0] = effect(4, 1);
    theirs.records[2].effects[0] = effect(7, 3);
    theirs.records[2].element = 4;
    const spelltool::MERGE_RESULT merged = spelltool::merge_files(abc, ours, theirs, PREFER::none);
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(spelltool::conflict_text(merged.conflicts[0]),
              "record 3 'Adder', field 'e1_effect': base Damage Health, ours Damage Stamina, "
              "theirs Drain Agility");
    // The element was changed by theirs alone, so it is taken even though another field of the
    // same record is in conflict.
    EXPECT_EQ(merged.file.records[2].element, 4);

    // Random files, with duplicate names and a partial record, merged with themselves.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // From 9 to 180 records, within the 200 a file may hold, and a tail of 0 to 4 bytes; seeds
        // divisible by 5 have none.
        Bytes bytes = random_records(seed * 9, seed) + Bytes(seed % 5, 'x');
        // Copies the 25 name bytes, at offset 47, of records 1, 4, 7 and so on into the record
        // after each. The bound keeps both records of a pair inside the data, and the short tail
        // never counts as one.
        for (std::size_t i = 0; i + 2 * spell_record_size <= bytes.size();
             i += 3 * spell_record_size) {
            std::copy_n(bytes.begin() + static_cast<long>(i) + 47, 25,
                        bytes.begin() + static_cast<long>(i + spell_record_size) + 47);
        }
        spelltool::SPELL_FILE file;
        spelltool::decode_file(bytes, file);
        // Records sharing a name must each be paired with themselves, or this would report
        // conflicts or change the order.
        const spelltool::MERGE_RESULT same = spelltool::merge_files(file, file, file, PREFER::none);
        EXPECT_TRUE(same.conflicts.empty()) << seed;
        EXPECT_EQ(spelltool::encode_file(same.file), bytes) << seed;
    }
}

} // namespace
