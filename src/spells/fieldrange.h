// FIELDRANGE: the range of values each number field of a spell record takes,
// as its bytes in the file hold it and as the game reads it. The form, the
// status line and spelltool show, read and name a field's value in this one range.
#pragma once

#include <cstdint>

enum class SPELL_FIELD : std::uint8_t {
    element,
    target,
    spell_cost,
    spell_icon,
    spell_index,
    effect_type,
    effect_subtype,
    duration,
    chance,
    magnitude,
};

struct FIELD_RANGE {
    long low;
    long high;
    int bits;         // the stored width: 8 or 16
    const char* text; // "a byte (0..255)"

    bool is_signed() const { return low < 0; }
    bool holds(long value) const { return value >= low && value <= high; }
    // The value the field stores for `value`: its low bits, read in the range.
    long stored(long value) const;
};

const FIELD_RANGE& field_range(SPELL_FIELD field);
