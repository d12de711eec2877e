/*
 * Turns spell records into plain text for a terminal: a table with one line per record, or a sheet
 * of labelled lines for a single record. Both only read the records and take the names of effects,
 * elements and targets from the shared label functions. The table leaves out empty effect slots,
 * while the sheet shows all three slots and adds the raw name bytes and the extra words in
 * hexadecimal.
 */
#include "spelltool/listing.h"

#include <cstdio>

#include "spelltool/fieldtext.h"

namespace spelltool {

std::string list_text(const SPELLS_STD_RECORD* records, int count) {
    std::string text;
    // Both buffers are filled anew for each record. With a 32-bit int, 16 bytes are enough: at
    // most 11 characters and the terminator.
    char number[16];
    char cost[16];
    for (int i = 0; i < count; ++i) {
        const SPELLS_STD_RECORD& record = records[i];
        std::snprintf(number, sizeof number, "%3d", i + 1);
        std::snprintf(cost, sizeof cost, "%6d", static_cast<int>(record.cost));
        std::string effects;
        for (const SPELL_TYPE& effect : record.effects) {
            if (effect_empty(effect)) {
                continue;
            }
            // The comma depends on the text so far, not on the slot number, so a record whose
            // first slot is empty does not start its list with one.
            effects += (effects.empty() ? "" : ", ") + effect_label(effect);
        }
        // The widths count characters, not bytes, so the columns still line up when a name takes
        // more bytes in UTF-8.
        std::string line = std::string(number) + "  " + padded(name_utf8(name_text(record)), 24) +
                           "  " + padded(element_label(record.element), 6) + "  " +
                           padded(target_label(record.target), 13) + "  " + cost;
        if (!effects.empty()) {
            line += "  " + effects;
        }
        text += line + "\n";
    }
    return text;
}

std::string show_text(const SPELLS_STD_RECORD& record, int number, int count) {
    std::string text = "Record " + std::to_string(number) + " of " + std::to_string(count) + "\n";
    // Appends to text by reference. The longest label has 11 characters, so a width of 13 leaves
    // at least two spaces before the value.
    const auto field = [&text](const std::string& label, const std::string& value) {
        text += padded(label, 13) + value + "\n";
    };
    field("name", quoted_name(record));
    field("element", std::to_string(record.element) + " " + element_label(record.element));
    field("target", std::to_string(record.target) + " " + target_label(record.target));
    field("cost", std::to_string(record.cost));
    field("icon", std::to_string(record.icon));
    field("index", std::to_string(record.index));
    for (int e = 0; e < 3; ++e) {
        const SPELL_TYPE& effect = record.effects[e];
        // effect_label would put the codes of an unnamed effect in its text, and they would then
        // stand twice, since the codes follow here for named effects too.
        const char* name = effect_name(effect);
        field("effect " + std::to_string(e + 1), std::string(name != nullptr ? name : "Unknown") +
                                                     " (type " + std::to_string(effect.type) +
                                                     ", subtype " + std::to_string(effect.subtype) +
                                                     ")");
        const auto values = [](const unsigned char* bytes, int size) {
            std::string list;
            for (int i = 0; i < size; ++i) {
                list += (i ? " " : "") + std::to_string(bytes[i]);
            }
            return list;
        };
        field("  duration", values(effect.duration, 3));
        field("  chance", values(effect.chance, 3));
        field("  magnitude", values(effect.magnitude, 5));
    }
    // quoted_name stops at the terminator; the whole array goes out here, so that bytes after it
    // can be seen as well.
    field("name bytes",
          hex_bytes(reinterpret_cast<const unsigned char*>(record.name), sizeof record.name));
    field("extra_word1", hex_value(record.extra_word1, 4));
    field("extra_word2", hex_value(record.extra_word2, 4));
    field("extra_word3", hex_value(record.extra_word3, 4));
    field("extra_long", hex_value(record.extra_long[0], 8) + " " +
                            hex_value(record.extra_long[1], 8) + " " +
                            hex_value(record.extra_long[2], 8));
    field("extra_byte", hex_value(record.extra_byte, 2));
    return text;
}

} // namespace spelltool
