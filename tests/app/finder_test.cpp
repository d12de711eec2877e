/*
 * Checks text search over a twelve-record spell table: which records a piece of text finds, and
 * which match comes next after a given one. The fixture fills the table anew for each test, and
 * the expected results are zero-based indexes into it, so they depend on the order of the names.
 */
#include "app/finder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class FinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* const names[] = {"Ember Dart", "Frost Veil",   "Fr\x94st\x82",
                                     "FR\x99ST",   "Adder's Kiss", "Dart of Embers"};
        // The table starts zeroed, so copying at most 24 characters leaves a terminator in the
        // 25th byte.
        for (const char* name : names)
            std::strncpy(table.records[table.num_spells++].name, name, 24);
        // A name of all 25 bytes, no terminator.
        std::memset(table.records[table.num_spells].name, 'z', 25);
        ++table.num_spells;
        // Takes its start from the count before the body raises it: 7 to 11 adds five fillers,
        // giving twelve records.
        for (short i = table.num_spells; i < 12; ++i)
            std::strncpy(table.records[table.num_spells++].name, "Filler", 24);
    }

    // Must stay declared before the reference, which is bound by dereferencing it.
    std::unique_ptr<SPELLS_STD_TYPE> owned = std::make_unique<SPELLS_STD_TYPE>();
    SPELLS_STD_TYPE& table = *owned;
};

TEST_F(FinderTest, NamesAndNumbersMatchAsAPersonTypesThem) {
    struct CASE {
        const char* text;
        std::vector<short> found;
    };
    // A spell's number is its index plus one, so "12" finds index 11.
    const CASE cases[] = {
        {"dart", {0, 5}}, // any case, anywhere in the name
        {"EMBER", {0, 5}},
        {"fr\x94", {2, 3}},    // o-umlaut and its capital are one letter
        {"st\x90", {2}},       // e-acute typed as a capital
        {"1", {0, 9, 10, 11}}, // numbers 1, 10, 11, 12
        {"12", {11}},
        {"zzzzzzzzzzzzzzzzzzzzzzzzz", {6}},
        {"zzzzzzzzzzzzzzzzzzzzzzzzzz", {}}, // one more than the 25 stored bytes
        {"'s k", {4}},
        {"nothing", {}},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(find_spells(table, c.text), c.found) << c.text;
    EXPECT_EQ(find_spells(table, "").size(), 12U);
}

TEST_F(FinderTest, NextWrapsRoundAndStartsAfterTheGivenRecord) {
    EXPECT_EQ(find_next(table, "dart", 0), 5);
    EXPECT_EQ(find_next(table, "dart", 5), 0);
    EXPECT_EQ(find_next(table, "dart", 3), 5);
    EXPECT_EQ(find_next(table, "veil", 1), 1); // the only match is itself
    EXPECT_EQ(find_next(table, "dart", -1), 0);
    EXPECT_EQ(find_next(table, "dart", 99), 0);
    EXPECT_EQ(find_next(table, "absent", 0), -1);
    // Empty text matches every record, yet with no records there is nothing to return.
    table.num_spells = 0;
    EXPECT_EQ(find_next(table, "", 0), -1);
}

} // namespace
