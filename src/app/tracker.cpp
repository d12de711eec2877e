/*
 * Detects unsaved changes by comparing encoded records instead of keeping a flag: mark_saved
 * stores the table's bytes, and differs encodes the table again and compares. An edit that is
 * reversed by hand therefore no longer counts as a change.
 */
#include "app/tracker.h"

#include <cstring>

// Constant-initialised where the library's vector allows it.
#if defined(__cpp_lib_constexpr_vector)
constinit
#endif
    CHANGE_TRACKER tracker;

std::vector<unsigned char> table_bytes(const SPELLS_STD_TYPE& table) {
    const int count = table.num_spells < 0 ? 0 : table.num_spells;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * spell_record_size);
    for (int i = 0; i < count; ++i)
        encode_spell(table.records[i],
                     bytes.data() + static_cast<std::size_t>(i) * spell_record_size);
    return bytes;
}

void CHANGE_TRACKER::mark_saved(const SPELLS_STD_TYPE& table) {
    saved_ = table_bytes(table);
}

bool CHANGE_TRACKER::differs(const SPELLS_STD_TYPE& table) const {
    const int count = table.num_spells < 0 ? 0 : table.num_spells;
    // Equal sizes mean equal record counts, so the offsets into saved_ below stay within it.
    if (static_cast<std::size_t>(count) * spell_record_size != saved_.size())
        return true;
    unsigned char bytes[spell_record_size];
    for (int i = 0; i < count; ++i) {
        encode_spell(table.records[i], bytes);
        if (std::memcmp(bytes, saved_.data() + static_cast<std::size_t>(i) * spell_record_size,
                        spell_record_size) != 0)
            return true;
    }
    return false;
}
