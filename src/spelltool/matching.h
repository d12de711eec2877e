// MATCHING: which record of one spell file is which record of another, as a person pairs
// them. First by name, exactly and then without regard to case: records of one name are paired
// in order among themselves, so that a move of one copy does not change which copy is which
// (the pairs that keep the most records in order, of those the ones alike in most fields); the
// records of a name left over then go by content and place. Then, if asked, a record left over
// goes with one under a new name when most of its fields agree (a renamed record): at least two
// thirds of the fields other than the name, the best such match first, ties by place. Pairs out
// of the order the others keep are moved.
#pragma once

#include <vector>

#include "spells/spells.h"

namespace spelltool {

enum class MATCH_RULE {
    by_name,             // names only: a record renamed is one removed and one added
    by_name_or_likeness, // names, then records left over whose other fields mostly agree
    by_position,         // record i with record i
};

// Pairs of records of a and b, by index from 0; -1 for a record without a partner.
struct RECORD_MATCH {
    std::vector<int> a_to_b;
    std::vector<int> b_to_a;
    // For each record of a: its partner stands out of the order the other pairs keep (fewest
    // records moved that explain the new order).
    std::vector<char> moved;
};

// The fields of a record other than its name, as the merge takes them (an effect's type and
// subtype as one), and how many of them hold the same in a and b.
int likeness_fields();
int agreeing_fields(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b);
// At least two thirds of those fields agree: the same record, perhaps under a new name.
bool alike(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b);

// a and b are not owned; they hold the records of the two files.
RECORD_MATCH match_records(const std::vector<SPELLS_STD_RECORD>& a,
                           const std::vector<SPELLS_STD_RECORD>& b, MATCH_RULE rule);

} // namespace spelltool
