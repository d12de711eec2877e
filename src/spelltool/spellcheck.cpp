#include "spelltool/spellcheck.h"

#include <algorithm>
#include <cstring>

#include "spells/spells.h"
#include "spelltool/labels.h"

namespace spelltool {

std::vector<std::string> check_bytes(const unsigned char* bytes, std::size_t size) {
    return check_bytes(bytes, size, size);
}

std::vector<std::string> check_bytes(const unsigned char* bytes, std::size_t size,
                                     std::size_t file_size) {
    std::vector<std::string> findings;
    const std::size_t read = std::min(size, file_size) / spell_record_size;
    const std::size_t count = file_size / spell_record_size;
    for (std::size_t i = 0; i < read; ++i) {
        SPELLS_STD_RECORD record;
        decode_spell(bytes + i * spell_record_size, record);
        const std::string where = "record " + std::to_string(i + 1) + " " + quoted_name(record);
        for (int e = 0; e < 3; ++e) {
            const SPELL_TYPE& effect = record.effects[e];
            if (effect_name(effect) == nullptr) {
                findings.push_back(where + ": effect " + std::to_string(e + 1) + ": type " +
                                   std::to_string(effect.type) + ", subtype " +
                                   std::to_string(effect.subtype) +
                                   " has no name in the effect table");
            }
        }
        if (record.element < 0 || record.element > 4) {
            findings.push_back(where + ": element " + std::to_string(record.element) +
                               " is outside 0..4");
        }
        if (record.target < 0 || record.target > 4) {
            findings.push_back(where + ": target " + std::to_string(record.target) +
                               " is outside 0..4");
        }
        if (std::memchr(record.name, '\0', 24) == nullptr) {
            findings.push_back(where + ": the name has no terminator within its 24 characters");
        }
    }
    if (file_size % spell_record_size != 0) {
        findings.push_back("a trailing partial record of " +
                           std::to_string(file_size % spell_record_size) +
                           " bytes, which the editor ignores");
    }
    if (count > static_cast<std::size_t>(max_spells)) {
        findings.push_back(std::to_string(count) + " records, more than the " +
                           std::to_string(max_spells) + " the editor loads");
    }
    return findings;
}

} // namespace spelltool
