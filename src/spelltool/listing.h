// LISTING: spell records as lines for a terminal (list) and every field of one (show).
#pragma once

#include <string>

#include "spells/spells.h"

namespace spelltool {

// One line per record: number, name, element, target, cost and effects.
std::string list_text(const SPELLS_STD_RECORD* records, int count);
// Every field of one record, which is number `number` (from 1) of `count`.
std::string show_text(const SPELLS_STD_RECORD& record, int number, int count);

} // namespace spelltool
