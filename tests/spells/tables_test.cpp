/*
 * Checks the fixed tables behind the spell form: effects, element and target names, and error
 * messages. An effect is known by one number, type * 256 + subtype, with the type signed and the
 * subtype an unsigned byte. effect_value builds that number, find_effect turns it into a table
 * row, and two further functions split it again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/generr.h"
#include "spells/gameerr.h"
#include "spells/spells.h"

namespace {

// Only the null name marks the end: the closing row has the same type and subtype as "<nothing>",
// so a loop that stopped on those would miss row 82.
TEST(EffectTableTest, HoldsEightyThreeNamedRowsThenClosingRow) {
    int named = 0;
    while (spells[named].name != nullptr) {
        ++named;
    }
    EXPECT_EQ(named, 83);
    EXPECT_STREQ(spells[0].name, "Paralysis");
    EXPECT_STREQ(spells[82].name, "<nothing>");
    EXPECT_EQ(spells[83].type, -1);
    EXPECT_EQ(spells[83].subtype, 255);
}

TEST(EffectTableTest, ListValuesAreUniqueAndRoundTrip) {
    std::set<long> values;
    for (int row = 0; spells[row].name != nullptr; ++row) {
        const long value = effect_value(spells[row].type, spells[row].subtype);
        // insert reports false for a value already present. Two rows sharing a value could not
        // both be found by find_effect.
        EXPECT_TRUE(values.insert(value).second) << spells[row].name;
        EXPECT_EQ(find_effect(value), &spells[row]);
        EXPECT_EQ(effect_value_type(value), spells[row].type);
        EXPECT_EQ(effect_value_subtype(value), static_cast<signed char>(spells[row].subtype));
    }
}

TEST(EffectTableTest, LookupByRecordBytes) {
    struct Case {
        int type, subtype;
        long value;
        const char* name; // null: no entry, shown as "Unknown"
    };
    // For example, 7 * 256 + 3 = 1795. Type 128 becomes -128 as a signed byte, giving -32768,
    // while subtype 255 stays 255.
    const Case cases[] = {
        {0, 255, 255, "Paralysis"},         {7, 3, 1795, "Drain Agility"},
        {255, 255, -1, "<nothing>"},        {2, 0, 512, nullptr},
        {10, 9, 2569, "Heal Stamina"},      {44, 255, 44 * 256 + 255, "Tongues"},
        {26, 255, 26 * 256 + 255, nullptr}, {128, 0, -32768, nullptr},
    };
    for (const Case& c : cases) {
        const long value =
            effect_value(static_cast<signed char>(c.type), static_cast<unsigned char>(c.subtype));
        EXPECT_EQ(value, c.value);
        const SPELL_LIST_TYPE* row = find_effect(value);
        if (c.name == nullptr) {
            EXPECT_EQ(row, nullptr) << c.value;
        } else {
            // Stops the test on a missing row, since the next line reads through the pointer.
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_STREQ(row->name, c.name);
        }
    }
    // "Paralysis" shows type 0 and subtype -1 in the form.
    EXPECT_EQ(effect_value_type(255), 0);
    EXPECT_EQ(effect_value_subtype(255), -1);
    // Plain division would give -1 / 256 = 0; the split has to round down, as -1 = -1 * 256 + 255.
    EXPECT_EQ(effect_value_type(-1), -1);
}

TEST(EffectTableTest, ElementAndTargetNames) {
    const char* elements[] = {"Fire", "Cold", "Poison", "Shock", "Magic"};
    const char* targets[] = {"Caster", "Target: Touch", "Target: Range", "Area: Caster",
                             "Area: Range"};
    for (int code = 0; code < 5; ++code) {
        EXPECT_STREQ(element_names[code], elements[code]);
        EXPECT_STREQ(target_names[code], targets[code]);
    }
}

TEST(GameErrorsTest, RegistersTwelveCodesInOrder) {
    start_generr();
    start_gameerr();
    // The handler already holds general errors, so the new ones are checked from this position on.
    const short before = error_handler.num_errors;
    post_game_errors();
    const struct {
        unsigned short code;
        const char* message;
    } expected[] = {
        {101, "No data to save, NULL pointers found"},
        {102, "Too much unknown data in file"},
        {103, "Input exceeded the maximum of 64kb"},
        {104, "File is not an AMD type"},
        {105, "Did not find MIDI track text entry"},
        {106, "Did not find MIDI song text entry"},
        {107, "Artifact Index cannot be less than 23"},
        {108, "Artifact Index cannot be greated than 255"},
        {109, "Critical: Bad record found"},
        {110, "Warning: Artifact has no matching text entry"},
        {111, "Warning: Text has no matching artifact entry"},
        {112, "Error: Spell data file contains too many spells to load!"},
    };
    // Must hold before the loop, which indexes twelve entries past the old count.
    ASSERT_EQ(error_handler.num_errors, before + 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(error_handler.errors[before + i].code, expected[i].code);
        EXPECT_STREQ(error_handler.get_error(expected[i].code), expected[i].message);
    }
    // An earlier code still finds its own message after the game errors are added.
    EXPECT_STREQ(error_handler.get_error(13), "Keyboard related error.");
}

} // namespace
