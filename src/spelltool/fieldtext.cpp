/*
 * Turns spell records into text: export cells, labels and quoted names for messages, hexadecimal,
 * and the folding and comparing of names without regard to case. append_cell carries the export:
 * it picks the field by the column's kind and appends to the caller's string, cell_text wraps it
 * for a single cell, and is_text tells whether that same cell counts as a text or a number. Names
 * lie in the record as code page 437 bytes and become UTF-8 through name_utf8, so the functions
 * that work on record bytes (name_text, folded_name) and those that expect UTF-8 (shown_text,
 * display_width) must not be mixed. Nothing is kept between calls.
 */
#include "spelltool/fieldtext.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "foundation/genstrin.h"
#include "platform/cp437.h"

namespace spelltool {

const char* const unknown_label = "Unknown";

// Looks the effect up by type and subtype together. The subtype goes in as an unsigned byte, so -1
// is looked up as 255. Null when the table has no such pair; otherwise the pointer is the table's
// own text and must not be freed.
const char* effect_name(const SPELL_TYPE& effect) {
    const SPELL_LIST_TYPE* row =
        find_effect(effect_value(effect.type, static_cast<unsigned char>(effect.subtype)));
    return row != nullptr ? row->name : nullptr;
}

// Both bytes must be -1; a type of -1 with another subtype still counts as an effect.
bool effect_empty(const SPELL_TYPE& effect) {
    return effect.type == -1 && effect.subtype == -1;
}

// An effect without a table row keeps its numbers in the label: type 70, subtype 3, if not in the
// table, gives "Unknown (70/3)".
std::string effect_label(const SPELL_TYPE& effect) {
    const char* name = effect_name(effect);
    if (name != nullptr) {
        return name;
    }
    return std::string(unknown_label) + " (" + std::to_string(effect.type) + "/" +
           std::to_string(effect.subtype) + ")";
}

// Walks the table up to the row whose name is null, which marks its end. Where two rows share a
// name, the first one wins. Null when no name matches.
const SPELL_LIST_TYPE* effect_by_name(std::string_view name) {
    for (const SPELL_LIST_TYPE* row = spells; row->name != nullptr; ++row) {
        if (same_name(name, row->name)) {
            return row;
        }
    }
    return nullptr;
}

// names must hold five entries, for codes 0 to 4. Other codes, negative ones included, keep their
// number: 7 gives "Unknown (7)".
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

// The bytes as stored, up to the first zero. The bound matters because a name that fills its space
// has no zero to stop at.
std::string name_text(const SPELLS_STD_RECORD& record) {
    std::size_t length = 0;
    while (length < name_text_max && record.name[length] != '\0') {
        ++length;
    }
    return std::string(record.name, length);
}

std::string name_utf8(std::string_view bytes) {
    return platform::cp437_to_utf8(bytes);
}

std::string quoted_name(const SPELLS_STD_RECORD& record) {
    return "'" + name_utf8(name_text(record)) + "'";
}

// For comparing names still in code page 437, before any conversion; on UTF-8 the pairs would
// change single bytes inside longer characters.
std::string folded_name(std::string_view bytes) {
    // Code page 437's capitals and their small letters: Ç ü é ä å Æ Ö Ü Ñ, and É.
    static constexpr unsigned char pairs[][2] = {{0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86},
                                                 {0x90, 0x82}, {0x92, 0x91}, {0x99, 0x94},
                                                 {0x9A, 0x81}, {0xA5, 0xA4}};
    std::string folded(bytes);
    for (char& c : folded) {
        // b keeps the original byte, so a letter already changed in the loop below is not matched
        // against a later pair.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 'A' && b <= 'Z') {
            c = static_cast<char>(b - 'A' + 'a');
            continue;
        }
        for (const auto& pair : pairs) {
            if (b == pair[0]) {
                c = static_cast<char>(pair[1]);
            }
        }
    }
    return folded;
}

// Makes text fit for a message: control characters and broken UTF-8 become escapes, and the result
// is cut after `most` characters. An escape counts as one character, however long it is written.
std::string shown_text(std::string_view text, std::size_t most) {
    const auto escape = [](const char* prefix, std::uint32_t value, int digits) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits,
                      static_cast<unsigned>(value));
        return std::string(buffer);
    };
    std::string shown;
    std::size_t count = 0;
    while (!text.empty()) {
        // Checked only while text is left, so the dots appear only when something was cut: with
        // most = 3, "abc" stays whole and "abcd" becomes "abc...".
        if (count == most) {
            return shown + "...";
        }
        ++count;
        char32_t character = 0;
        if (!platform::utf8_take(text, character)) {
            // Not valid UTF-8: one byte is shown and dropped, and reading resumes at the next.
            // This relies on a failed utf8_take leaving text where it was. The cast keeps a byte
            // such as 0xFF from being sign-extended to "ffffffff".
            shown += escape("\\x", static_cast<unsigned char>(text.front()), 2);
            text.remove_prefix(1);
        } else if (character < 0x20 || character == 0x7F) {
            shown += escape("\\x", character, 2);
        } else if (character >= 0x80 && character < 0xA0) {
            shown += escape("\\u", character, 4);
        } else {
            platform::utf8_append(shown, character);
        }
    }
    return shown;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", two bytes long,
// counts as 1.
std::size_t display_width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Pads by characters, not bytes, so that columns with accented names line up. Text already wider
// is returned uncut.
std::string padded(std::string text, std::size_t width) {
    const std::size_t shown = display_width(text);
    if (shown < width) {
        text.append(width - shown, ' ');
    }
    return text;
}

// Folds only A to Z, unlike folded_name, so accented capitals and small letters differ here. Texts
// of different length are never equal.
bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string trimmed(std::string_view text) {
    return std::string(trim(text));
}

// digits is a minimum: 0x123 with 2 digits gives "123", where append_hex would give "23".
std::string hex_value(std::uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
    return buffer;
}

std::string hex_text(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        text += hex_value(static_cast<unsigned char>(c), 2);
    }
    return text;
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

// The longest long long takes 20 characters with its sign, so the buffer suffices and the
// conversion's error code needs no check.
void append_number(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Writes exactly `digits` digits, highest first, and drops higher bits. digits must not exceed 8,
// as a shift by 32 or more is undefined for this type.
void append_hex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char digit[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        out += digit[(value >> (4 * i)) & 0xF];
    }
}

// Whether a column's value is a text (quoted in JSON) rather than a number.
bool is_text(const COLUMN& column, const SPELLS_STD_RECORD& record) {
    // Must agree with append_cell: element and target are texts only for codes 0 to 4, where a
    // name is written, and numbers otherwise.
    switch (column.kind) {
        case KIND::element:
            return record.element >= 0 && record.element < 5;
        case KIND::target:
            return record.target >= 0 && record.target < 5;
        case KIND::name:
        case KIND::effect_name:
            return true;
        default:
            return is_hex(column); // hex cells are texts too
    }
}

namespace {

// The name of an element or target code (names holds five), or the code itself outside 0..4.
void append_code_name(std::string& out, short code, const char* const* names) {
    // Unlike code_label, an unknown code is written bare, 7 as "7", so the cell stays a number.
    if (code >= 0 && code < 5) {
        out += names[code];
    } else {
        append_number(out, code);
    }
}

} // namespace

// Appends the text of one column for export; record is number `number` from 1.
void append_cell(std::string& out, const COLUMN& column, const SPELLS_STD_RECORD& record,
                 int number) {
    // Taken for every kind of column; those without an effect have effect 0, so the reference is
    // still valid.
    const SPELL_TYPE& effect = record.effects[column.effect];
    switch (column.kind) {
        case KIND::record:
            append_number(out, number);
            return;
        case KIND::name:
            out += name_utf8(name_text(record));
            return;
        case KIND::element:
            append_code_name(out, record.element, element_names);
            return;
        case KIND::target:
            append_code_name(out, record.target, target_names);
            return;
        case KIND::cost:
            // Only the low 16 bits are written, read as signed: 0xFFFF comes out as -1.
            append_number(out, static_cast<std::int16_t>(record.cost & 0xFFFF));
            return;
        case KIND::icon:
            append_number(out, record.icon);
            return;
        case KIND::index:
            append_number(out, record.index);
            return;
        case KIND::effect_name: {
            const char* name = effect_name(effect);
            // No numbers are added here, as the type and subtype have columns of their own.
            out += name != nullptr ? name : unknown_label;
            return;
        }
        case KIND::effect_type:
            append_number(out, effect.type);
            return;
        case KIND::effect_subtype:
            append_number(out, effect.subtype);
            return;
        case KIND::duration:
            append_number(out, effect.duration[column.slot]);
            return;
        case KIND::chance:
            append_number(out, effect.chance[column.slot]);
            return;
        case KIND::magnitude:
            append_number(out, effect.magnitude[column.slot]);
            return;
        case KIND::name_tail: {
            const auto* bytes = reinterpret_cast<const unsigned char*>(record.name);
            std::size_t length = 0;
            while (length < name_text_max && bytes[length] != 0) {
                ++length;
            }
            // The tail starts after the name's closing zero, and zeros at its end are left out.
            // After "Ab", the bytes 00 00 05 00 00 give "0005": the first zero closes the name,
            // the last two are dropped. A name followed only by zeros, or one that fills its
            // space, gives an empty cell.
            std::size_t end = name_text_max;
            while (end > length + 1 && bytes[end - 1] == 0) {
                --end;
            }
            for (std::size_t i = length + 1; i < end; ++i) {
                append_hex(out, bytes[i], 2);
            }
            return;
        }
        case KIND::name_byte25:
            append_hex(out, static_cast<unsigned char>(record.name[name_size - 1]), 2);
            return;
        case KIND::extra_word1:
            append_hex(out, record.extra_word1, 4);
            return;
        case KIND::extra_word2:
            append_hex(out, record.extra_word2, 4);
            return;
        case KIND::extra_word3:
            append_hex(out, record.extra_word3, 4);
            return;
        case KIND::extra_long:
            append_hex(out, record.extra_long[column.slot], 8);
            return;
        case KIND::extra_byte:
            append_hex(out, record.extra_byte, 2);
            return;
    }
}

std::string cell_text(const COLUMN& column, const SPELLS_STD_RECORD& record, int number) {
    std::string text;
    append_cell(text, column, record, number);
    return text;
}

} // namespace spelltool
