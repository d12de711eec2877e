// Finding spells by name or number, for the Find dialog and F3.
#pragma once

#include <string_view>
#include <vector>

#include "spells/spells.h"

// Whether record i (0-based) matches text: its name contains the text without
// regard to case (letters of code page 437 included), or its number, counted
// from 1, starts with the text. An empty text matches every record.
bool spell_matches(const SPELLS_STD_TYPE& table, short i, std::string_view text);
// Every matching record, in table order.
std::vector<short> find_spells(const SPELLS_STD_TYPE& table, std::string_view text);
// The first matching record after `after`, wrapping round to it; -1 for none.
short find_next(const SPELLS_STD_TYPE& table, std::string_view text, short after);
