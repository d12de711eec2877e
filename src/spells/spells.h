// SPELLS: the spell file in memory, its 89-byte record format, and the
// effect, element and target tables.
#pragma once

#include <cstdint>

#include "foundation/generr.h"

constexpr int spell_record_size = 89; // bytes of one record in the file
constexpr int max_spells = 200;       // records the table holds

// One effect slot of a spell.
class SPELL_TYPE {
public:
    signed char type;    // effect type; -1 (255) marks an empty slot
    signed char subtype; // effect subtype; -1 (255) when empty
    unsigned char duration[3];
    unsigned char chance[3];
    unsigned char magnitude[5];

    // Sets type and subtype to 255; leaves the other bytes as they are.
    SPELL_TYPE();
};

// One spell.
class SPELLS_STD_RECORD {
public:
    SPELL_TYPE effects[3];
    short element;     // element code, 0..4 (file byte, widened without sign)
    short target;      // target code, 0..4 (file byte, widened without sign)
    std::int32_t cost; // only the low 16 bits are stored in the file
    std::uint16_t extra_word1;
    std::uint16_t extra_word2;
    char name[25]; // zero-terminated when shorter than 25
    signed char icon;
    signed char index;
    std::uint16_t extra_word3;
    std::uint32_t extra_long[3];
    std::uint8_t extra_byte;

    SPELLS_STD_RECORD() = default;
};

// The whole spell file in memory.
class SPELLS_STD_TYPE {
public:
    SPELLS_STD_RECORD records[max_spells];
    short num_spells; // records in use, 0..200
    // A partial record after the last whole one, as loaded; saved after the records.
    unsigned char tail[spell_record_size - 1] = {};
    short tail_size = 0;

    SPELLS_STD_TYPE();
    // Empties the table (and its tail); record contents are kept.
    void destroy();
    // Replaces the table with the records of the named file (a DOS or host
    // name, not owned). On failure the table is unchanged and err_code is set:
    // 8 null name, 1 cannot open (also for what is not a regular file), 2
    // cannot read, 112 more than 200 records and a partial one; errno holds
    // the reason (file_error_text). At most one byte past that is ever read.
    // A journal a killed save left for the file is finished first (1 or 3
    // when that fails).
    boolean load(const char* filename);
    // Writes records 0 .. num_spells-1 over the named file through the safe
    // save; the file is either replaced whole or left as it was. On failure
    // err_code is 8 null name, 1 cannot open or create, 3 cannot write, and
    // errno holds the system's reason when it returns (std::strerror(errno)).
    boolean save(const char* filename);
};

extern SPELLS_STD_TYPE& spells_std; // the one spell table; valid once start_spells() ran

// Converts between the in-memory record and its 89 file bytes.
void decode_spell(const unsigned char* bytes, SPELLS_STD_RECORD& record);
void encode_spell(const SPELLS_STD_RECORD& record, unsigned char* bytes);

// One row of the effect table.
struct SPELL_LIST_TYPE {
    signed char type;      // effect type code
    unsigned char subtype; // effect subtype code, 255 when it has none
    const char* name;      // display name, static text; null closes the table
};

constexpr int num_effect_names = 83;
// The effect table: 83 named rows, "Paralysis" first, "<nothing>" last,
// then the closing row with a null name.
extern const SPELL_LIST_TYPE spells[num_effect_names + 1];
extern const char* const element_names[5]; // "Fire" .. "Magic", by element code
extern const char* const target_names[5];  // "Caster" .. "Area: Range", by target code

// List value of an effect: type (signed) * 256 + subtype (unsigned).
long effect_value(const signed char type, const unsigned char subtype);
// Splits a list value: the type is its second byte, the subtype its low byte,
// both read as signed bytes.
signed char effect_value_type(const long value);
signed char effect_value_subtype(const long value);
// The effect row with this list value, or null when there is none.
const SPELL_LIST_TYPE* find_effect(const long value);

// Builds spells_std (and the safe saver its save needs); does nothing the
// second time. The module does not register.
void start_spells();
