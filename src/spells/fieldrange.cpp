/*
 * Picks one of three constant ranges for a spell's number field and folds an out-of-range number
 * into it as the field's 8 or 16 bits would.
 */
#include "spells/fieldrange.h"

namespace {

constexpr FIELD_RANGE byte_range{0, 255, 8, "a byte (0..255)"};
constexpr FIELD_RANGE signed_byte_range{-128, 127, 8, "a signed byte (-128..127)"};
// The file keeps the cost as a signed 16-bit value; the game reads it so.
constexpr FIELD_RANGE cost_range{-32768, 32767, 16, "a 16-bit value (-32768..32767)"};

} // namespace

long FIELD_RANGE::stored(long value) const {
    const unsigned long mask = (1UL << bits) - 1;
    long kept = static_cast<long>(static_cast<unsigned long>(value) & mask);
    // Above half the mask the top bit is set, so a signed range reads the bits as negative: 200 in
    // the signed byte range becomes 200 - 256 = -56, while the unsigned one keeps 200 and turns
    // 300 into 44.
    if (is_signed() && kept > static_cast<long>(mask >> 1))
        kept -= static_cast<long>(mask) + 1;
    return kept;
}

const FIELD_RANGE& field_range(SPELL_FIELD field) {
    switch (field) {
        case SPELL_FIELD::spell_cost:
            return cost_range;
        case SPELL_FIELD::spell_icon:
        case SPELL_FIELD::spell_index:
        case SPELL_FIELD::effect_type:
        case SPELL_FIELD::effect_subtype:
            return signed_byte_range;
        case SPELL_FIELD::element:
        case SPELL_FIELD::target:
        case SPELL_FIELD::duration:
        case SPELL_FIELD::chance:
        case SPELL_FIELD::magnitude:
            break;
    }
    return byte_range;
}
