// SPELLDIFF: what changed from one spell file to another, record by record and field by field.
#pragma once

#include <string>
#include <vector>

#include "spells/spells.h"

namespace spelltool {

// Field-by-field changes from a to b ("cost 12 -> 15", "effect 2 Damage Health -> Damage
// Stamina"), in the order of the CSV columns; empty when all 89 bytes are the same.
std::vector<std::string> record_changes(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b);

// One line per record that differs, is added or is removed; empty when a and b are equal.
std::vector<std::string> diff_lines(const SPELLS_STD_RECORD* a, int count_a,
                                    const SPELLS_STD_RECORD* b, int count_b);

} // namespace spelltool
