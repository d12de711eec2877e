// The one range of each number field, as the form, the status line and
// spelltool use it.
#include <gtest/gtest.h>

#include "spells/fieldrange.h"
#include "spells/spells.h"

namespace {

// A typed value is cut to the field's width and read back signed or unsigned, as the field is. For
// the 16-bit cost, 40000 becomes 40000 - 65536 = -25536; in the signed icon byte, 200 becomes 200
// - 256 = -56; in the unsigned duration byte, 300 becomes 300 - 256 = 44.
TEST(FieldRangeTest, AValueIsStoredAsItsLowBitsReadInTheFieldsRange) {
    const struct {
        SPELL_FIELD field;
        long typed;
        long stored;
        bool fits;
    } cases[] = {
        {SPELL_FIELD::spell_cost, 40000, -25536, false},
        {SPELL_FIELD::spell_cost, 32767, 32767, true},
        {SPELL_FIELD::spell_cost, -32768, -32768, true},
        {SPELL_FIELD::spell_cost, 70000, 4464, false},
        {SPELL_FIELD::effect_type, 255, -1, false},
        {SPELL_FIELD::effect_subtype, -128, -128, true},
        {SPELL_FIELD::spell_icon, 200, -56, false},
        {SPELL_FIELD::spell_index, 127, 127, true},
        {SPELL_FIELD::duration, 300, 44, false},
        {SPELL_FIELD::chance, -1, 255, false},
        {SPELL_FIELD::magnitude, 255, 255, true},
        {SPELL_FIELD::element, 200, 200, true},
        {SPELL_FIELD::target, 256, 0, false},
    };
    for (const auto& c : cases) {
        const FIELD_RANGE& range = field_range(c.field);
        EXPECT_EQ(range.stored(c.typed), c.stored) << c.typed;
        // A case fits exactly where stored equals typed, the ends of a range included.
        EXPECT_EQ(range.holds(c.typed), c.fits) << c.typed;
        EXPECT_TRUE(range.holds(range.stored(c.typed))) << "stored outside its own range";
    }
}

} // namespace
