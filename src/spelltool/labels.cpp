/*
 * Turns the codes, names and raw bytes of spell records into text for people, and finds an
 * effect's table row from its name. Effect labels go through the effect table, while element and
 * target labels share one bounded lookup. Names pass from the fixed-size field through an escaping
 * step into quotes. The functions keep no state and return new strings or pointers into constant
 * tables.
 */
#include "spelltool/labels.h"

#include <algorithm>
#include <cstdio>

namespace spelltool {

const char* const unknown_label = "Unknown";

const char* effect_name(const SPELL_TYPE& effect) {
    const SPELL_LIST_TYPE* row =
        find_effect(effect_value(effect.type, static_cast<unsigned char>(effect.subtype)));
    return row != nullptr ? row->name : nullptr;
}

bool effect_empty(const SPELL_TYPE& effect) {
    return effect.type == -1 && effect.subtype == -1;
}

std::string effect_label(const SPELL_TYPE& effect) {
    const char* name = effect_name(effect);
    if (name != nullptr) {
        return name;
    }
    return std::string(unknown_label) + " (" + std::to_string(effect.type) + "/" +
           std::to_string(effect.subtype) + ")";
}

const SPELL_LIST_TYPE* effect_by_name(std::string_view name) {
    // The table ends at a row whose name is null; if two rows share a name, the first one is
    // found.
    for (const SPELL_LIST_TYPE* row = spells; row->name != nullptr; ++row) {
        if (same_name(name, row->name)) {
            return row;
        }
    }
    return nullptr;
}

std::string code_label(int code, const char* const* names) {
    return code >= 0 && code < 5 ? names[code]
                                 : std::string(unknown_label) + " (" + std::to_string(code) + ")";
}

std::string element_label(int code) {
    return code_label(code, element_names);
}

std::string target_label(int code) {
    return code_label(code, target_names);
}

std::string name_text(const SPELLS_STD_RECORD& record) {
    std::size_t length = 0;
    // The length is tested first, so a name without a terminator stops after 24 bytes.
    while (length < name_text_max && record.name[length] != '\0') {
        ++length;
    }
    return std::string(record.name, length);
}

std::string bytes_to_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            // Each byte is taken as the code point of the same number: 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

std::string bytes_to_display(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Control bytes of both ranges are written out, so 0x1B shows as \x1B and does not act on
        // a terminal.
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            shown += "\\x" + hex_value(b, 2);
        } else {
            shown += bytes_to_utf8(std::string_view(&c, 1));
        }
    }
    return shown;
}

std::string quoted_name(const SPELLS_STD_RECORD& record) {
    return "'" + bytes_to_display(name_text(record)) + "'";
}

std::size_t display_width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(std::string text, std::size_t width) {
    // Width is counted in characters, not bytes, so accented names line up; a longer text is
    // returned uncut.
    const std::size_t shown = display_width(text);
    if (shown < width) {
        text.append(width - shown, ' ');
    }
    return text;
}

bool same_name(std::string_view a, std::string_view b) {
    // Both ends are given to std::equal, so texts of different length are unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string hex_value(std::uint32_t value, int digits) {
    char buffer[16];
    // digits is a minimum: 10 in two digits gives "0A", but 0x1FF gives "1FF".
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
    return buffer;
}

std::string hex_bytes(const unsigned char* bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += hex_value(bytes[i], 2);
    }
    return text;
}

} // namespace spelltool
