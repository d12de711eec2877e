// The change tracker: whether the spell table differs from the file as last
// loaded or saved.
#pragma once

#include <vector>

#include "spells/spells.h"

class CHANGE_TRACKER {
public:
    // The table now is what the file holds (after a load or a save).
    void mark_saved(const SPELLS_STD_TYPE& table);
    // True when the table's records, as they would be saved, differ from the file's.
    bool differs(const SPELLS_STD_TYPE& table) const;

private:
    std::vector<unsigned char> saved_; // the file's whole records
};

extern CHANGE_TRACKER tracker; // the editor's one tracker

// The bytes save would write for the table.
std::vector<unsigned char> table_bytes(const SPELLS_STD_TYPE& table);
