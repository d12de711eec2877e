// MATCHING: which record of one spell file is which record of another, as a person pairs
// them: by name, exactly and then without regard to case; of records with the same name the
// identical ones first, and their places break the ties (a record goes with the one nearest to
// where the pairs around it put it). Then, if asked, the records left over between the same two
// pairs, by their place (a renamed record). Pairs out of the order the others keep are moved.
#pragma once

#include <vector>

#include "spells/spells.h"

namespace spelltool {

enum class MATCH_RULE {
    by_name,           // names only: a record renamed is one removed and one added
    by_name_and_place, // names, then the unpaired records between the same two pairs, in order
    by_position,       // record i with record i
};

// Pairs of records of a and b, by index from 0; -1 for a record without a partner.
struct RECORD_MATCH {
    std::vector<int> a_to_b;
    std::vector<int> b_to_a;
    // For each record of a: its partner stands out of the order the other pairs keep (fewest
    // records moved that explain the new order).
    std::vector<char> moved;
};

// a and b are not owned; they hold the records of the two files.
RECORD_MATCH match_records(const std::vector<SPELLS_STD_RECORD>& a,
                           const std::vector<SPELLS_STD_RECORD>& b, MATCH_RULE rule);

} // namespace spelltool
