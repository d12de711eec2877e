/*
 * Checks the three-way merge of spell files: base, ours and theirs go into merge_files, and the
 * merged records, the conflicts and the partial record at the end are compared with what is
 * expected. A first table works on tiny files of named records, a second applies edit functions to
 * the sample file and also checks the diff of one side. Around them, loops over single bytes and
 * seeded random edits test broad rules, such as that a side merged with an unchanged base comes
 * back byte for byte. Most expectations on whole files compare encoded bytes, so order and unnamed
 * fields count too.
 */
#include "spelltool/spellmerge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "spelltool/spelldiff.h"

#include "spelltool_fixture.h"

namespace {

using namespace tool_test;
using spelltool::PREFER;

// One merge with its full outcome. The result shows just name and cost, so the cases make their
// edits in those two, in the order of the records or in the partial record.
struct MergeCase {
    const char* label;
    spelltool::SPELL_FILE base;
    spelltool::SPELL_FILE ours;
    spelltool::SPELL_FILE theirs;
    // Decides which side a conflict takes; with none, the conflict stays open and settled() must
    // be false.
    PREFER prefer;
    std::vector<std::string> result; // "name=cost" of each record
    // A conflict is listed even when prefer has settled it; its text then ends in '(took ours)' or
    // '(took theirs)'.
    std::vector<std::string> conflicts;
    // Bytes left after the last whole record. It comes last and has a default, so that cases
    // without such bytes can leave it out.
    Bytes tail = {};
};

// Stands beside MergeCase so that GoogleTest's lookup finds it and names a failing case by its
// label.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.label;
}

class SpelltoolMerge : public ::testing::TestWithParam<MergeCase> {
protected:
    // Runs ahead of each parameter, so a single case picked by a test filter works without the
    // others.
    void SetUp() override { spelltool::start_spelltool(); }
};

TEST_P(SpelltoolMerge, FieldByField) {
    const MergeCase& c = GetParam();
    const spelltool::MERGE_RESULT merged =
        spelltool::merge_files(c.base, c.ours, c.theirs, c.prefer);
    EXPECT_EQ(names_of(merged.file), c.result);
    // Turned into text first, so that one comparison covers the number of conflicts, their order
    // and their wording.
    std::vector<std::string> conflicts;
    for (const spelltool::CONFLICT& conflict : merged.conflicts) {
        conflicts.push_back(spelltool::conflict_text(conflict));
    }
    EXPECT_EQ(conflicts, c.conflicts);
    // Settled means that nothing is left to decide: either there was no conflict, or a preferred
    // side answered them.
    EXPECT_EQ(merged.settled(), c.conflicts.empty() || c.prefer != PREFER::none);
    EXPECT_EQ(merged.file.tail, c.tail);
}

// The common ancestor of most cases. Its records cost 10 each, so in a side 'Ember=11' is an edit
// and plain 'Ember' is not.
const spelltool::SPELL_FILE abc = named({"Ember", "Frost", "Adder"});

// Without a preference a field conflict leaves our value (Ember=11), but a deletion against an
// edit keeps the edited record (Frost=12), so the edit is not lost. An added record follows the
// one it stood behind: theirs puts Ice after Frost, ours deletes Frost, and Ice lands after Ember.
// Records of one name are told apart: ours drops Mote=1 while theirs edits Mote=3, and the two
// edits do not meet. When both sides reorder, the order is taken whole from one side, here theirs:
// Frost, Adder, Ember.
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
        MergeCase{"records added go after the record before them, ours first",
                  abc,
                  named({"Storm", "Ember", "Frost", "Adder", "Mend"}),
                  named({"Ember", "Frost", "Adder", "Ice"}),
                  PREFER::none,
                  {"Storm=10", "Ember=10", "Frost=10", "Adder=10", "Mend=10", "Ice=10"},
                  {}},
        MergeCase{"a record added after one the other side deleted goes after the one before",
                  abc,
                  named({"Ember", "Adder"}),
                  named({"Ember", "Frost", "Ice", "Adder"}),
                  PREFER::none,
                  {"Ember=10", "Ice=10", "Adder=10"},
                  {}},
        MergeCase{"records added in one place on both sides: ours, then theirs",
                  abc,
                  named({"Ember", "Storm", "Mend", "Frost", "Adder"}),
                  named({"Ember", "Ice", "Frost", "Adder=3"}),
                  PREFER::none,
                  {"Ember=10", "Storm=10", "Mend=10", "Ice=10", "Frost=10", "Adder=3"},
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

TEST(SpelltoolMergeFields, EveryByteIsTakenFromTheSideThatChangedIt) {
    spelltool::start_spelltool();
    // The second argument is a fixed seed, so a failing offset can be tried again on the same
    // bytes.
    const Bytes bytes = random_records(3, 77);
    spelltool::SPELL_FILE base;
    spelltool::decode_file(bytes, base);
    // Walks through the bytes of all the records, so fields without a name of their own and the
    // bytes behind the spell's name have to survive a merge as well.
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        Bytes changed = bytes;
        // Flips two bits, so the byte always differs. In a letter the change goes beyond upper and
        // lower case: 'E' becomes 'd'.
        changed[offset] = static_cast<char>(changed[offset] ^ 0x21);
        spelltool::SPELL_FILE side;
        spelltool::decode_file(changed, side);
        // The edit on our side, on their side, and alike on both; each has to give the edited file
        // without a conflict. The braced list needs pairs of one type, which holds because side
        // and base are both non-const.
        for (const auto& [ours, theirs] :
             {std::pair{&side, &base}, std::pair{&base, &side}, std::pair{&side, &side}}) {
            const spelltool::MERGE_RESULT merged =
                spelltool::merge_files(base, *ours, *theirs, PREFER::none);
            EXPECT_TRUE(merged.conflicts.empty()) << "offset " << offset;
            // Comparing all the bytes also shows that nothing but the edited byte has moved away
            // from the base.
            EXPECT_EQ(spelltool::encode_file(merged.file), changed) << "offset " << offset;
        }
    }
}

TEST(SpelltoolMergeFields, ConflictsShowEffectsByNameAndAFileWithItselfIsItself) {
    spelltool::start_spelltool();
    spelltool::SPELL_FILE ours = abc;
    spelltool::SPELL_FILE theirs = abc;
    // Ours changes only the subtype, theirs both codes. Merged one by one, 7 from theirs and 1
    // from ours could make an effect that neither side wrote, so the pair has to conflict as the
    // single field 'e1_effect'.
    ours.records[2].effects[0] = effect(4, 1);
    theirs.records[2].effects[0] = effect(7, 3);
    // Changed on one side only, in the same record as the conflict. It must still be taken, which
    // the check for element 4 below confirms.
    theirs.records[2].element = 4;
    const spelltool::MERGE_RESULT merged = spelltool::merge_files(abc, ours, theirs, PREFER::none);
    // Stops the test if the count is wrong, because conflicts[0] is read next.
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(spelltool::conflict_text(merged.conflicts[0]),
              "record 3 'Adder', field 'e1_effect': base Damage Health, ours Damage Stamina, "
              "theirs Drain Agility");
    EXPECT_EQ(merged.file.records[2].element, 4);

    // Random files, with duplicate names and a partial record, merged with themselves.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Adds 0 to 4 stray bytes that cannot fill a record: seed 5 adds none, seed 7 adds two.
        Bytes bytes = random_records(seed * 9, seed) + Bytes(seed % 5, 'x');
        // Goes in steps of three records and gives the second of each three the name of the first:
        // records 1 and 2 share a name, then 4 and 5. The bound makes sure that both records of a
        // pair are there in full.
        for (std::size_t i = 0; i + 2 * spell_record_size <= bytes.size();
             i += 3 * spell_record_size) {
            // The name field is the 25 bytes from offset 47 of a record, so the rest of the second
            // record stays its own.
            std::copy_n(bytes.begin() + static_cast<long>(i) + 47, 25,
                        bytes.begin() + static_cast<long>(i + spell_record_size) + 47);
        }
        spelltool::SPELL_FILE file;
        spelltool::decode_file(bytes, file);
        const spelltool::MERGE_RESULT same = spelltool::merge_files(file, file, file, PREFER::none);
        EXPECT_TRUE(same.conflicts.empty()) << seed;
        // Records that share a name must keep their places, and the stray bytes must come back as
        // well.
        EXPECT_EQ(spelltool::encode_file(same.file), bytes) << seed;
    }
}

// The sample file, and edits of it as a mod maker makes them.
spelltool::SPELL_FILE sample() {
    spelltool::SPELL_FILE file;
    // Read from the source tree, so the result does not depend on the directory the tests are
    // started in. The cases below rely on its twelve records and their order.
    spelltool::decode_file(read_all(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std"),
                           file);
    return file;
}

spelltool::SPELL_FILE sample_twice() {
    spelltool::SPELL_FILE file = sample();
    // A copy is needed: inserting a vector's own range into itself is not allowed, since growing
    // it would invalidate the iterators being read.
    const auto once = file.records;
    file.records.insert(file.records.end(), once.begin(), once.end());
    return file;
}

using EDIT = std::function<void(std::vector<SPELLS_STD_RECORD>&)>;

// Takes the record by value, so it can be handed an element of the very vector that the result is
// then inserted into. The name must fit the field; its length is not checked.
SPELLS_STD_RECORD renamed(SPELLS_STD_RECORD record, const char* name) {
    // Clears the whole field first. The copy below brings no ending zero, and bytes of a longer
    // old name would otherwise remain behind the new one.
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name, std::strlen(name));
    return record;
}

void move_to_end(std::vector<SPELLS_STD_RECORD>& records, std::size_t from) {
    // Copied before the erase, which shifts the later records down by one; a reference would then
    // show the next record.
    const SPELLS_STD_RECORD record = records[from];
    records.erase(records.begin() + static_cast<long>(from));
    records.push_back(record);
}

// A case given as edits instead of whole files: each side starts as a copy of the base and is
// changed by its own function.
struct SampleCase {
    const char* label;
    // A function and not a file, so the sample is read when the test runs and not when the table
    // is built.
    spelltool::SPELL_FILE (*base)();
    EDIT ours;
    EDIT theirs;
    EDIT merged;                        // the base as the merge must give it, when clean
    std::vector<std::string> conflicts; // otherwise
    // Checked in conflict cases too, since merging rests on pairing records and this shows how the
    // base and ours are paired.
    std::vector<std::string> diff_ours; // diff from the base to ours
};

void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.label;
}

class SpelltoolMergeSample : public ::testing::TestWithParam<SampleCase> {
protected:
    void SetUp() override { spelltool::start_spelltool(); }
};

TEST_P(SpelltoolMergeSample, PutsEveryEditOnItsOwnSpell) {
    const SampleCase& c = GetParam();
    const spelltool::SPELL_FILE base = c.base();
    // The edits index straight into the records, so an empty base has to end the test before they
    // run.
    ASSERT_FALSE(base.records.empty());
    spelltool::SPELL_FILE ours = base;
    spelltool::SPELL_FILE theirs = base;
    c.ours(ours.records);
    c.theirs(theirs.records);
    const spelltool::MERGE_RESULT merged = spelltool::merge_files(base, ours, theirs, PREFER::none);
    std::vector<std::string> conflicts;
    for (const spelltool::CONFLICT& conflict : merged.conflicts) {
        conflicts.push_back(spelltool::conflict_text(conflict));
    }
    EXPECT_EQ(conflicts, c.conflicts);
    // The merged edit has a meaning only for a clean merge; cases with conflicts fill that place
    // with unchanged, and it is not run.
    if (c.conflicts.empty()) {
        spelltool::SPELL_FILE expected = base;
        c.merged(expected.records);
        EXPECT_EQ(spelltool::encode_file(merged.file), spelltool::encode_file(expected));
    }
    EXPECT_EQ(spelltool::diff_lines(spelltool::diff_files(base, ours, false)), c.diff_ours);
}

// Stands for a side that is still the base, and fills the merged place in cases that conflict.
const EDIT unchanged = [](std::vector<SPELLS_STD_RECORD>&) {};

// Indexes count from 0 and messages from 1, so r[11] is record 12, the last of the sample.
// 'Zephyr' is a renamed copy of record 1: it must count as an added spell even where it takes the
// place of a deleted one. 'Hush of Embers' keeps most fields of 'Hush of Ash' and must count as
// the same spell.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpelltoolMergeSample,
    ::testing::Values(
        SampleCase{"an edit of a spell the other side deleted last before adding one",
                   sample,
                   [](auto& r) {
                       // The new spell ends up at place 12, where the deleted one stood. Pairing
                       // by place would put their element edit on Zephyr instead of reporting a
                       // conflict.
                       r.pop_back();
                       r.push_back(renamed(r[0], "Zephyr"));
                   },
                   [](auto& r) { r[11].element = 1; },
                   unchanged,
                   {"record 12 'Hush of Ash', whole record: base 'Hush of Ash', ours deleted, "
                    "theirs changed (element Fire -> Cold)"},
                   {"record 12 'Hush of Ash': removed", "record 12 'Zephyr': added"}},
        SampleCase{"an edit of a spell the other side deleted in the middle",
                   sample,
                   [](auto& r) {
                       // Here the later spells shift up, so Zephyr again ends at place 12, but
                       // that is no longer the place of the deleted record 6.
                       r.erase(r.begin() + 5);
                       r.push_back(renamed(r[0], "Zephyr"));
                   },
                   [](auto& r) { r[5].element = 1; },
                   unchanged,
                   {"record 6 'Quiet Step', whole record: base 'Quiet Step', ours deleted, "
                    "theirs changed (element Magic -> Cold)"},
                   {"record 6 'Quiet Step': removed", "record 12 'Zephyr': added"}},
        SampleCase{"a spell renamed with most of its fields is still the spell",
                   sample,
                   [](auto& r) {
                       // Name and cost both change, yet their edit of the element must land on
                       // this record without a conflict.
                       r[11] = renamed(r[11], "Hush of Embers");
                       r[11].cost = 40;
                   },
                   [](auto& r) { r[11].element = 1; },
                   [](auto& r) {
                       r[11] = renamed(r[11], "Hush of Embers");
                       r[11].cost = 40;
                       r[11].element = 1;
                   },
                   {},
                   {"record 12 'Hush of Ash': name 'Hush of Ash' -> 'Hush of Embers'; cost 35 "
                    "-> 40"}},
        SampleCase{
            "two spells of one name: a move of one copy keeps which copy is which",
            sample_twice,
            [](auto& r) {
                // r[12] is the second copy of record 1. It is edited before the move, because
                // afterwards it stands at index 11.
                r[12].cost = 99;
                move_to_end(r, 0);
            },
            [](auto& r) { r[12].icon = 42; },
            [](auto& r) {
                // The same order as in ours: after the move, index 12 would hold the base's record
                // 14, and both values would go to the wrong spell.
                r[12].cost = 99;
                r[12].icon = 42;
                move_to_end(r, 0);
            },
            {},
            {"record 1 'Ember Dart': moved from 1 to 24", "record 13 'Ember Dart': cost 9 -> 99"}},
        SampleCase{"a spell inserted in the middle, the other side the base",
                   sample,
                   [](auto& r) { r.insert(r.begin() + 4, renamed(r[2], "Viper's Kiss")); },
                   unchanged,
                   [](auto& r) { r.insert(r.begin() + 4, renamed(r[2], "Viper's Kiss")); },
                   {},
                   {"record 5 'Viper's Kiss': added"}},
        SampleCase{"a spell inserted in the middle, the other side edits another",
                   sample,
                   [](auto& r) { r.insert(r.begin() + 4, renamed(r[2], "Viper's Kiss")); },
                   [](auto& r) { r[8].cost = 5; },
                   [](auto& r) {
                       // Edited before the insertion, which pushes this spell from index 8 to 9.
                       r[8].cost = 5;
                       r.insert(r.begin() + 4, renamed(r[2], "Viper's Kiss"));
                   },
                   {},
                   {"record 5 'Viper's Kiss': added"}}),
    CASE_NAME());

TEST(SpelltoolMergeSides, OneSideTheBaseGivesTheOtherByteForByte) {
    spelltool::start_spelltool();
    // Each name occurs at least twice, so pairing by name alone cannot tell the copies apart.
    const spelltool::SPELL_FILE base = sample_twice();
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The standard fixes the numbers that mt19937 yields for a seed, so the seed printed on
        // failure is enough to repeat the edits.
        std::mt19937 random(seed);
        spelltool::SPELL_FILE side = base;
        for (int step = 0; step < 6; ++step) {
            auto& r = side.records;
            // Six steps remove at most six of the 24 records, so the size is never zero here.
            const std::size_t at = random() % r.size();
            switch (random() % 4) {
                case 0:
                    r.erase(r.begin() + static_cast<long>(at));
                    break;
                case 1:
                    // One more than the size is allowed as a divisor because inserting at the end
                    // is valid too. The step number keeps names like 'New 3' distinct within a
                    // run.
                    r.insert(r.begin() + static_cast<long>(random() % (r.size() + 1)),
                             renamed(r[at], ("New " + std::to_string(step)).c_str()));
                    break;
                case 2:
                    move_to_end(r, at);
                    break;
                default:
                    // May hit a record added or moved by an earlier step, so several edits can
                    // pile up on one spell.
                    r[at].cost = static_cast<int>(random() % 100);
            }
        }
        const Bytes expected = spelltool::encode_file(side);
        using SIDES = std::pair<const spelltool::SPELL_FILE*, const spelltool::SPELL_FILE*>;
        // The type is spelled out because side is not const and base is; bare pairs would have two
        // different types, which a braced list cannot hold.
        for (const auto& [ours, theirs] : {SIDES{&side, &base}, SIDES{&base, &side}}) {
            const spelltool::MERGE_RESULT merged =
                spelltool::merge_files(base, *ours, *theirs, PREFER::none);
            EXPECT_TRUE(merged.conflicts.empty()) << seed;
            // With one side left alone there is nothing to choose, so order, additions and
            // deletions must all match the edited side.
            EXPECT_EQ(spelltool::encode_file(merged.file), expected) << seed;
        }
    }
}

} // namespace
