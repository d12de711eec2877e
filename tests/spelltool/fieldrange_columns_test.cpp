// The ranges spelltool names for its number columns, against the spell file's.
#include <gtest/gtest.h>

#include <cstring>

#include "spells/fieldrange.h"
#include "spells/spells.h"
#include "spelltool/fieldtable.h"

namespace {

// Whatever the bytes, every number spelltool exports lies in the range it
// names for the column: one range for reading, showing and telling.
TEST(FieldRangeTest, SpelltoolExportsEveryNumberInTheRangeItNames) {
    for (const unsigned char fill : {0x00, 0x7F, 0x80, 0xFF}) {
        unsigned char bytes[spell_record_size];
        std::memset(bytes, fill, sizeof bytes);
        SPELLS_STD_RECORD record;
        decode_spell(bytes, record);
        int numbers = 0;
        for (const spelltool::COLUMN& column : spelltool::columns()) {
            const auto range = spelltool::number_range(column);
            if (!range)
                continue;
            ++numbers;
            const long long value = spelltool::field_number(column, record);
            EXPECT_GE(value, range->low) << column.name << " of bytes " << int{fill};
            EXPECT_LE(value, range->high) << column.name << " of bytes " << int{fill};
        }
        EXPECT_EQ(numbers, 5 + 3 * 13); // element, target, cost, icon, index; 13 per effect
    }
    const spelltool::COLUMN* cost = spelltool::column_by_name("cost");
    ASSERT_NE(cost, nullptr);
    EXPECT_STREQ(spelltool::number_range(*cost)->text, field_range(SPELL_FIELD::spell_cost).text);
}

} // namespace
