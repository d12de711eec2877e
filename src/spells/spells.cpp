/*
 * Holds the spell table and moves it between memory and a file of packed 89-byte records. load
 * reads the whole file into a buffer and replaces the table through decode_spell only once the
 * read has succeeded; save runs encode_spell over the records in use, appends the kept tail and
 * hands the finished bytes to safesave. Effects are named by a static table that find_effect
 * searches by one number combining type and subtype. start_spells must run before spells_std is
 * used.
 */
#include "spells/spells.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/fileutil.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "platform/dosdir.h"

// The null name in the last row is what stops find_effect, so it must stay last. A new row needs
// num_effect_names raised with it, or the initializer no longer fits the array.
const SPELL_LIST_TYPE spells[num_effect_names + 1] = {
    {0, 255, "Paralysis"},
    {1, 0, "Cont Dmg:Health"},
    {1, 1, "Cont Dmg:Stamina"},
    {1, 2, "Cont Dmg:Spell Points"},
    {3, 0, "Cure Disease"},
    {3, 1, "Cure Poison"},
    {3, 2, "Cure Paralysis"},
    {4, 0, "Damage Health"},
    {4, 1, "Damage Stamina"},
    {4, 2, "Damage Spell Points"},
    {5, 255, "Disentigrate"},
    {6, 0, "Dispel Magic"},
    {6, 1, "Dispel Undead"},
    {6, 2, "Dispel Daedra"},
    {7, 0, "Drain Strength"},
    {7, 1, "Drain Intelligence"},
    {7, 2, "Drain Willpower"},
    {7, 3, "Drain Agility"},
    {7, 4, "Drain Endurance"},
    {7, 5, "Drain Personality"},
    {7, 6, "Drain Speed"},
    {7, 7, "Drain Luck"},
    {8, 0, "Resist Fire"},
    {8, 1, "Resist Cold"},
    {8, 2, "Resist Poison"},
    {8, 3, "Resist Shock"},
    {9, 0, "Increase Strength"},
    {9, 1, "Increase Intelligence"},
    {9, 2, "Increase Willpower"},
    {9, 3, "Increase Agility"},
    {9, 4, "Increase Endurance"},
    {9, 5, "Increase Personality"},
    {9, 6, "Increase Speed"},
    {9, 7, "Increase Luck"},
    {10, 0, "Heal Strength"},
    {10, 1, "Heal Intelligence"},
    {10, 2, "Heal Willpower"},
    {10, 3, "Heal Agility"},
    {10, 4, "Heal Endurance"},
    {10, 5, "Heal Personality"},
    {10, 6, "Heal Speed"},
    {10, 7, "Heal Luck"},
    {10, 8, "Heal Health"},
    {10, 9, "Heal Stamina"},
    {11, 0, "Leech Strength"},
    {11, 1, "Leech Intelligence"},
    {11, 2, "Leech Willpower"},
    {11, 3, "Leech Agility"},
    {11, 4, "Leech Endurance"},
    {11, 5, "Leech Personality"},
    {11, 6, "Leech Speed"},
    {11, 7, "Leech Luck"},
    {11, 8, "Leech Health"},
    {11, 9, "Leech Stamina"},
    {12, 255, "Soul Trap"},
    {13, 0, "Invisibility: Normal"},
    {13, 1, "Invisibility: True"},
    {14, 255, "Levitate"},
    {15, 255, "Light"},
    {16, 255, "Lock"},
    {17, 255, "Open"},
    {18, 255, "Regenerate Health"},
    {19, 255, "Silence"},
    {20, 255, "Spell Absorption"},
    {21, 255, "Spell Reflection"},
    {22, 255, "Spell Resistance"},
    {23, 0, "Chameleon: Normal"},
    {23, 1, "Chameleon: True"},
    {24, 0, "Shadow Form: Normal"},
    {24, 1, "Shadow Form: True"},
    {25, 255, "Slow Fall?"},
    {29, 255, "Lycanthropy"},
    {30, 255, "Water Breathing"},
    {31, 255, "Water Walking"},
    {32, 255, "Jumping"},
    {33, 0, "Calm Animal"},
    {33, 1, "Calm Undead"},
    {33, 2, "Calm Human"},
    {34, 255, "Charm Mortal"},
    {35, 255, "Shield"},
    {43, 255, "Recall"},
    {44, 255, "Tongues"},
    {-1, 255, "<nothing>"},
    {-1, 255, nullptr},
};

// The index must be 0 to 4; decode_spell passes on a file byte up to 255 unchanged, so check the
// code before indexing.
const char* const element_names[5] = {"Fire", "Cold", "Poison", "Shock", "Magic"};
const char* const target_names[5] = {"Caster", "Target: Touch", "Target: Range", "Area: Caster",
                                     "Area: Range"};

namespace {
constinit module_object<SPELLS_STD_TYPE> spells_std_object;
} // namespace
// The reference is bound without run-time initialization, but the table behind it is built only
// when start_spells calls construct().
constinit SPELLS_STD_TYPE& spells_std = spells_std_object.object();

namespace {

// File offsets of the record fields.
constexpr int at_types = 0;
// The offsets leave no gaps: the three type and subtype pairs fill bytes 0 to 5, the name 47 to
// 71, and the last byte is 88. Moving one shifts what existing files mean.
constexpr int at_element = 6;
constexpr int at_target = 7;
constexpr int at_cost = 8;
constexpr int at_word1 = 10;
constexpr int at_word2 = 12;
constexpr int at_duration = 14;
constexpr int at_chance = 23;
constexpr int at_magnitude = 32;
constexpr int at_name = 47;
constexpr int at_icon = 72;
constexpr int at_index = 73;
constexpr int at_word3 = 74;
constexpr int at_long = 76;
constexpr int at_byte = 88;

std::uint16_t get16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t get32(const unsigned char* at) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

void put16(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, std::uint32_t value) {
    // put16 stores just the low 16 bits of what it gets, so the full value can be passed:
    // 0x11223344 is written as 44 33 22 11.
    put16(at, value);
    put16(at + 2, value >> 16);
}

} // namespace

// This pair combines to -1 in effect_value, the number of the "<nothing>" row.
SPELL_TYPE::SPELL_TYPE() : type(-1), subtype(-1) {}

void decode_spell(const unsigned char* bytes, SPELLS_STD_RECORD& record) {
    // The file groups these arrays by kind, not by effect: all durations, then all chances, then
    // all magnitudes. Effect 2 thus takes its type from byte 4, its duration from byte 20 and its
    // magnitude from byte 42.
    for (int e = 0; e < 3; ++e) {
        SPELL_TYPE& effect = record.effects[e];
        effect.type = static_cast<signed char>(bytes[at_types + 2 * e]);
        effect.subtype = static_cast<signed char>(bytes[at_types + 2 * e + 1]);
        std::memcpy(effect.duration, bytes + at_duration + 3 * e, 3);
        std::memcpy(effect.chance, bytes + at_chance + 3 * e, 3);
        std::memcpy(effect.magnitude, bytes + at_magnitude + 5 * e, 5);
    }
    record.element = bytes[at_element];
    record.target = bytes[at_target];
    // The cast to 16 signed bits restores negative costs: bytes FF FF give -1, not 65535.
    record.cost = static_cast<std::int16_t>(get16(bytes + at_cost));
    record.extra_word1 = get16(bytes + at_word1);
    record.extra_word2 = get16(bytes + at_word2);
    // All 25 bytes are copied and no terminator is added, so a full-length name must be read with
    // a length limit.
    std::memcpy(record.name, bytes + at_name, sizeof record.name);
    record.icon = static_cast<signed char>(bytes[at_icon]);
    record.index = static_cast<signed char>(bytes[at_index]);
    record.extra_word3 = get16(bytes + at_word3);
    for (int i = 0; i < 3; ++i) {
        record.extra_long[i] = get32(bytes + at_long + 4 * i);
    }
    record.extra_byte = bytes[at_byte];
}

void encode_spell(const SPELLS_STD_RECORD& record, unsigned char* bytes) {
    for (int e = 0; e < 3; ++e) {
        const SPELL_TYPE& effect = record.effects[e];
        bytes[at_types + 2 * e] = static_cast<unsigned char>(effect.type);
        bytes[at_types + 2 * e + 1] = static_cast<unsigned char>(effect.subtype);
        std::memcpy(bytes + at_duration + 3 * e, effect.duration, 3);
        std::memcpy(bytes + at_chance + 3 * e, effect.chance, 3);
        std::memcpy(bytes + at_magnitude + 5 * e, effect.magnitude, 5);
    }
    bytes[at_element] = static_cast<unsigned char>(record.element);
    bytes[at_target] = static_cast<unsigned char>(record.target);
    // Higher bits of the cost are dropped here: 70000 is stored as 4464 and loads back as that.
    put16(bytes + at_cost, static_cast<std::uint32_t>(record.cost));
    put16(bytes + at_word1, record.extra_word1);
    put16(bytes + at_word2, record.extra_word2);
    std::memcpy(bytes + at_name, record.name, sizeof record.name);
    bytes[at_icon] = static_cast<unsigned char>(record.icon);
    bytes[at_index] = static_cast<unsigned char>(record.index);
    put16(bytes + at_word3, record.extra_word3);
    for (int i = 0; i < 3; ++i) {
        put32(bytes + at_long + 4 * i, record.extra_long[i]);
    }
    bytes[at_byte] = record.extra_byte;
}

SPELLS_STD_TYPE::SPELLS_STD_TYPE() : num_spells(0) {}

// Resetting tail_size matters as much as the count; otherwise a later save would append the old
// file's leftover bytes.
void SPELLS_STD_TYPE::destroy() {
    num_spells = 0;
    tail_size = 0;
}

boolean SPELLS_STD_TYPE::load(const char* filename) {
    if (filename == nullptr) {
        err_code = 8;
        errno = EINVAL;
        return 0;
    }
    // A save in place that a kill cut short is finished first (also by a
    // table that is not the started one).
    start_safesave();
    // This must come before the open, so that the bytes read are those of the completed save. A
    // name that host_path cannot convert skips the step and goes on to openfile.
    if (std::string host;
        platform::host_path(filename, host) && safesave.finish_journal(host.c_str()) == 0) {
        // errno is copied before logging and put back afterwards, since the log call may change
        // it.
        const int reason = errno;
        write_log_entry("     Failed to load file %s (%s)", filename, file_error_text(reason));
        errno = reason;
        return 0;
    }
    // A FIFO, device or socket is refused by the open, before anything waits on it.
    FILE* file = openfile(filename, "rb", 0);
    if (file == nullptr) {
        err_code = 1;
        return 0;
    }
    // Closes the file first and sets errno last, because fclose can overwrite it. The table has
    // not been touched at any point where this is used.
    const auto refuse = [file](unsigned short code, int reason) {
        std::fclose(file);
        err_code = code;
        errno = reason;
        return boolean{0};
    };
    const long size = get_filesize(file);
    if (size < 0) {
        return refuse(2, errno);
    }
    // 200 records and a partial one at most; a file that grew past that since it was measured is
    // refused all the same.
    constexpr size_t most = static_cast<size_t>(max_spells + 1) * spell_record_size - 1;
    // The limit is 201 * 89 - 1 = 17888 bytes, which is 200 whole records plus 88 more. It keeps
    // the record count below within records and the remainder within tail. The negative size was
    // ruled out above, so the cast keeps its value.
    if (static_cast<size_t>(size) > most) {
        return refuse(112, FILE_TOO_LARGE);
    }
    std::string bytes;
    if (!read_limited(file, most, bytes)) {
        const int reason = errno;
        return refuse(reason == FILE_TOO_LARGE ? 112 : 2, reason);
    }
    std::fclose(file);
    // From here on nothing can fail, so the old contents may go.
    destroy();
    const auto whole = static_cast<short>(bytes.size() / spell_record_size);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (short i = 0; i < whole; ++i) {
        decode_spell(data + static_cast<size_t>(i) * spell_record_size, records[i]);
    }
    num_spells = whole;
    // Bytes after the last whole record are none of the game's, but they are the file's.
    tail_size = static_cast<short>(bytes.size() % spell_record_size);
    std::memcpy(tail, data + static_cast<size_t>(whole) * spell_record_size,
                static_cast<size_t>(tail_size));
    err_code = 0;
    return 1;
}

boolean SPELLS_STD_TYPE::save(const char* filename) {
    if (filename == nullptr) {
        err_code = 8;
        errno = EINVAL;
        return 0;
    }
    write_log_entry("Attempting to open file '%s' in mode '%s'", filename, "wb");
    // num_spells is a public field, so it is clamped to 0 to 200 before it sizes the buffer and
    // bounds the loop.
    const int count = num_spells < 0 ? 0 : (num_spells > max_spells ? max_spells : num_spells);
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * spell_record_size);
    for (int i = 0; i < count; ++i) {
        encode_spell(records[i], bytes.data() + static_cast<size_t>(i) * spell_record_size);
    }
    // The tail follows the last record in use, wherever that now is, so it moves when the number
    // of spells changes.
    bytes.insert(bytes.end(), tail, tail + std::clamp<short>(tail_size, 0, sizeof tail));
    std::string host;
    if (!platform::host_path(filename, host)) {
        const int error = errno;
        write_log_entry("     Failed to save file %s (%s)", filename, std::strerror(error));
        err_code = 1;
        errno = error;
        return 0;
    }
    // The result is passed on as it is; unlike load, this method does not clear err_code itself on
    // success.
    return safesave.save(host.c_str(), bytes.data(), bytes.size());
}

void start_spells() {
    // The saver is started before the table is built, so it is ready for the first save.
    start_safesave();
    spells_std_object.construct();
}

long effect_value(const signed char type, const unsigned char subtype) {
    // Type 1 with subtype 2 gives 258, and -1 with 255 gives -256 + 255 = -1. A signed type and an
    // unsigned subtype always fit 16 signed bits, so distinct pairs get distinct numbers.
    return static_cast<long>(static_cast<std::int16_t>(type * 256 + subtype));
}

signed char effect_value_type(const long value) {
    return static_cast<signed char>(static_cast<unsigned char>(value >> 8));
}

signed char effect_value_subtype(const long value) {
    // A table subtype of 255 comes back as -1, the form SPELL_TYPE keeps; converted to unsigned
    // char again it is 255, so the round trip through effect_value holds.
    return static_cast<signed char>(static_cast<unsigned char>(value));
}

const SPELL_LIST_TYPE* find_effect(const long value) {
    // The closing row also has the value -1 but is never compared, so a search for -1 finds the
    // "<nothing>" row before it.
    for (const SPELL_LIST_TYPE* row = spells; row->name != nullptr; ++row) {
        if (effect_value(row->type, row->subtype) == value) {
            return row;
        }
    }
    return nullptr;
}
