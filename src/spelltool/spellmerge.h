// SPELLMERGE: a three-way merge of two mods of one spell file, field by field. Records are
// matched to the base as diff matches them. A field changed on one side takes that side, the
// same change on both is taken once, different changes are a conflict. A record deleted on one
// side is deleted when the other left it as it was, and a conflict when the other changed it.
// A record added on one side goes after the record before it on that side (added on both with
// the same name: merged field by field). The order of the records follows the side that
// changed it; two new orders are a conflict.
#pragma once

#include <string>
#include <vector>

#include "spelltool/spellfile.h"

namespace spelltool {

enum class PREFER { none, ours, theirs };

// Something both sides changed differently: a field of a record, a whole record (deleted on one
// side, changed on the other), the order of the records, or the partial record.
struct CONFLICT {
    int record = 0;     // its number in the base, from 1; 0 for an added record or the file
    bool added = false; // a record added on both sides
    std::string name;   // the record's name, as shown
    std::string field;  // the column; "" for the whole record or the file
    std::string what;   // for the file: "record order" or "partial record"
    std::string base;   // the values as shown, "(none)" where a side has none
    std::string ours;
    std::string theirs;
    PREFER settled = PREFER::none; // the side taken by --prefer
};

// "record 3 'Fire Dart', field 'cost': base 12, ours 15, theirs 14 (took ours)"
std::string conflict_text(const CONFLICT& conflict);

struct MERGE_RESULT {
    SPELL_FILE file;                 // what the merge gives; with a conflict not settled, ours
    std::vector<CONFLICT> conflicts; // in the order of the base, then of the added records
    // True when every conflict was settled by `prefer`, so the file may be written.
    bool settled() const;
};

// The files are not owned. With `prefer` every conflict takes that side and is still listed.
MERGE_RESULT merge_files(const SPELL_FILE& base, const SPELL_FILE& ours, const SPELL_FILE& theirs,
                         PREFER prefer);

} // namespace spelltool
