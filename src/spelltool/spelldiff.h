// SPELLDIFF: what changed from one spell file to another: records matched as a person would
// (by name, see matching.h) or by position, each listed as added, removed, moved, or with its
// field changes; as lines for a terminal or as JSON for scripts.
#pragma once

#include <string>
#include <vector>

#include "spells/spells.h"
#include "spelltool/spellfile.h"

namespace spelltool {

// Field-by-field changes from a to b ("cost 12 -> 15", "effect 2 Damage Health -> Damage
// Stamina"), in the order of the CSV columns; empty when all 89 bytes are the same.
std::vector<std::string> record_changes(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b);

// One record that differs: in a only (removed), in b only (added), or in both.
struct RECORD_DIFF {
    int from = 0; // its number in a, from 1; 0 when added
    int to = 0;   // its number in b, from 1; 0 when removed
    bool moved = false;
    SPELLS_STD_RECORD a{}; // as in a, when from > 0
    SPELLS_STD_RECORD b{}; // as in b, when to > 0
};

struct FILE_DIFF {
    std::vector<RECORD_DIFF> records; // those of a in its order, then those added, in b's
    std::string tail_a;               // the partial records of both files
    std::string tail_b;

    bool equal() const { return records.empty() && tail_a == tail_b; }
};

FILE_DIFF diff_files(const SPELL_FILE& a, const SPELL_FILE& b, bool by_position);
// One line per record ("record 7 'Ember Dart': moved from 7 to 9; cost 9 -> 10"), and one for
// the partial record; none when the files are equal.
std::vector<std::string> diff_lines(const FILE_DIFF& diff);
// The same as a JSON document, ended by a line break.
std::string diff_json(const FILE_DIFF& diff);

} // namespace spelltool
