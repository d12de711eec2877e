// SPELLSET: batch edits of a spell file. An assignment is FIELD=VALUE, FIELD+=N, FIELD-=N or
// FIELD*=X (rounded to the nearest whole number, halves away from zero), FIELD any column of
// the CSV export and VALUE what its cell takes; a condition is FIELD=VALUE. A record changes
// when every condition holds for it; a result out of range for its field refuses the edit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "spelltool/fieldtable.h"
#include "spelltool/spellfile.h"

namespace spelltool {

struct ASSIGNMENT {
    const COLUMN* column = nullptr; // static, from columns()
    char operation = '=';           // '=', '+', '-' or '*'
    std::string value;              // VALUE, for '='
    long long number = 0;           // N for '+' and '-'; X * 10^decimals for '*'
    int decimals = 0;
    std::string text; // as written
};

// A condition is an assignment with '=': the field holds VALUE (names without regard to case;
// `record` is the record's number from 1).
using CONDITION = ASSIGNMENT;

// Reads "cost*=1.1"; false with `error` when the field is unknown (naming the nearest), the
// operator is none of the four, or the value is not one the field takes.
bool parse_assignment(std::string_view text, ASSIGNMENT& assignment, std::string& error);
// Reads "element=Fire"; the same checks, and only '='.
bool parse_condition(std::string_view text, CONDITION& condition, std::string& error);

struct SET_RESULT {
    SPELL_FILE file;                  // the records after the edit, the tail as it was
    std::vector<std::string> changes; // "record 3 'Fire Dart': cost 12 -> 13", per record changed
    ERRORS errors;                    // per record refused; none when the edit may be written
};

// Applies the assignments, in order, to every record of `file` (not owned) for which all the
// conditions hold.
SET_RESULT apply_set(const SPELL_FILE& file, const std::vector<CONDITION>& conditions,
                     const std::vector<ASSIGNMENT>& assignments);

} // namespace spelltool
