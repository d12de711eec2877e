#include "spelltool/spelltext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "spelltool/csvtext.h"

namespace spelltool {

namespace {

using namespace std::literals;

constexpr int name_text_max = 24; // name bytes before the 25th
constexpr std::size_t name_size = sizeof(SPELLS_STD_RECORD::name);

enum class KIND {
    record,
    name,
    element,
    target,
    cost,
    icon,
    index,
    effect_name,
    effect_type,
    effect_subtype,
    duration,
    chance,
    magnitude,
    name_tail,
    name_byte25,
    extra_word1,
    extra_word2,
    extra_word3,
    extra_long,
    extra_byte,
};

// One field of a record as a flat, named column; `effect` and `slot` count from 0.
struct COLUMN {
    std::string name;
    KIND kind;
    int effect = 0;
    int slot = 0;
    bool optional = false;
    int position = 0; // index in columns()
};

std::vector<COLUMN> make_columns() {
    std::vector<COLUMN> columns;
    columns.push_back({"record", KIND::record, 0, 0, true});
    columns.push_back({"name", KIND::name});
    columns.push_back({"element", KIND::element});
    columns.push_back({"target", KIND::target});
    columns.push_back({"cost", KIND::cost});
    columns.push_back({"icon", KIND::icon});
    columns.push_back({"index", KIND::index});
    for (int e = 0; e < 3; ++e) {
        const std::string prefix = "e" + std::to_string(e + 1) + "_";
        columns.push_back({prefix + "effect", KIND::effect_name, e, 0, true});
        columns.push_back({prefix + "type", KIND::effect_type, e, 0, true});
        columns.push_back({prefix + "subtype", KIND::effect_subtype, e, 0, true});
        for (int i = 0; i < 3; ++i) {
            columns.push_back({prefix + "duration" + std::to_string(i + 1), KIND::duration, e, i});
        }
        for (int i = 0; i < 3; ++i) {
            columns.push_back({prefix + "chance" + std::to_string(i + 1), KIND::chance, e, i});
        }
        for (int i = 0; i < 5; ++i) {
            columns.push_back(
                {prefix + "magnitude" + std::to_string(i + 1), KIND::magnitude, e, i});
        }
    }
    columns.push_back({"name_tail", KIND::name_tail, 0, 0, true});
    columns.push_back({"name_byte25", KIND::name_byte25, 0, 0, true});
    columns.push_back({"extra_word1", KIND::extra_word1, 0, 0, true});
    columns.push_back({"extra_word2", KIND::extra_word2, 0, 0, true});
    columns.push_back({"extra_word3", KIND::extra_word3, 0, 0, true});
    for (int i = 0; i < 3; ++i) {
        columns.push_back({"extra_long" + std::to_string(i + 1), KIND::extra_long, 0, i, true});
    }
    columns.push_back({"extra_byte", KIND::extra_byte, 0, 0, true});
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i].position = static_cast<int>(i);
    }
    return columns;
}

const std::vector<COLUMN>& columns() {
    static const std::vector<COLUMN> table = make_columns();
    return table;
}

// A value read from the text: CSV cells are `any`, JSON values say whether they were numbers.
struct CELL {
    enum class SORT { any, number, text };
    std::string text; // the cell, or a JSON text
    SORT sort = SORT::any;
    long long number = 0; // a JSON number
};

bool same_name(std::string_view a, std::string_view b) {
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

std::string hex(std::uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
    return buffer;
}

// Decodes UTF-8 into one byte per character (U+0000..U+00FF).
bool utf8_to_bytes(std::string_view text, std::string& bytes, std::string& error) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        int more = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            more = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            more = 3;
        } else {
            error = "is not valid UTF-8";
            return false;
        }
        if (more > 0 && i + static_cast<std::size_t>(more) >= text.size()) {
            error = "is not valid UTF-8";
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                error = "is not valid UTF-8";
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if ((more == 1 && code < 0x80) || (more == 2 && code < 0x800) ||
            (more == 3 && code < 0x10000)) {
            error = "is not valid UTF-8";
            return false;
        }
        if (code > 0xFF) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer,
                          "holds the character U+%04X; only U+0000..U+00FF can be stored",
                          static_cast<unsigned>(code));
            error = buffer;
            return false;
        }
        bytes += static_cast<char>(code);
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

bool parse_integer(const CELL& cell, long long low, long long high, const char* range,
                   long long& value, std::string& error) {
    if (cell.sort == CELL::SORT::text) {
        error = "expected a number, not the text \"" + cell.text + "\"";
        return false;
    }
    if (cell.sort == CELL::SORT::number) {
        value = cell.number;
        if (value < low || value > high) {
            error = (cell.text.empty() ? std::to_string(value) : cell.text) +
                    " is out of range for " + range;
            return false;
        }
        return true;
    }
    std::string text = trimmed(cell.text);
    if (text.empty()) {
        error = "is empty";
        return false;
    }
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range) {
        error = text + " is out of range for " + range;
        return false;
    }
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        error = "\"" + text + "\" is not a whole number";
        return false;
    }
    if (value < low || value > high) {
        error = text + " is out of range for " + range;
        return false;
    }
    return true;
}

// A hexadecimal value of at most `digits` digits, with or without "0x".
bool parse_hex(const CELL& cell, int digits, std::uint32_t& value, std::string& error) {
    if (cell.sort == CELL::SORT::number) {
        error = "expected hexadecimal digits in a text, like \"" + std::string(digits, '0') + "\"";
        return false;
    }
    std::string text = trimmed(cell.text);
    std::string_view view = text;
    if (view.size() >= 2 && view[0] == '0' && (view[1] == 'x' || view[1] == 'X')) {
        view.remove_prefix(2);
    }
    if (view.empty()) {
        value = 0;
        if (text.empty()) {
            return true;
        }
        error = "\"" + text + "\" is not hexadecimal";
        return false;
    }
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value, 16);
    if (ec != std::errc() || end != view.data() + view.size()) {
        error = "\"" + text + "\" is not hexadecimal";
        return false;
    }
    if (view.size() > static_cast<std::size_t>(digits)) {
        error = "\"" + text + "\" has more than " + std::to_string(digits) + " hexadecimal digits";
        return false;
    }
    return true;
}

// Hexadecimal bytes in file order, two digits each; spaces between bytes are allowed.
bool parse_hex_bytes(const CELL& cell, std::string& bytes, std::string& error) {
    if (cell.sort == CELL::SORT::number) {
        error = "expected hexadecimal bytes in a text, like \"00FF\"";
        return false;
    }
    std::string digits;
    for (const char c : cell.text) {
        if (c != ' ' && c != '\t') {
            digits += c;
        }
    }
    if (digits.size() % 2 != 0) {
        error = "\"" + cell.text + "\" has an odd number of hexadecimal digits";
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        if (ec != std::errc() || end != digits.data() + i + 2) {
            error = "\"" + cell.text + "\" is not hexadecimal";
            return false;
        }
        bytes += static_cast<char>(value);
    }
    return true;
}

bool parse_code_or_name(const CELL& cell, const char* const* names, const char* what, int& code,
                        std::string& error) {
    const std::string text = trimmed(cell.text);
    const bool numeric =
        !text.empty() && text.find_first_not_of("+-0123456789") == std::string::npos;
    if (cell.sort == CELL::SORT::number || (cell.sort == CELL::SORT::any && numeric)) {
        long long value = 0;
        if (!parse_integer(cell, 0, 255, "a byte (0..255)", value, error)) {
            return false;
        }
        code = static_cast<int>(value);
        return true;
    }
    for (int i = 0; i < 5; ++i) {
        if (same_name(text, names[i])) {
            code = i;
            return true;
        }
    }
    std::string known;
    for (int i = 0; i < 5; ++i) {
        known += std::string(i ? ", " : "") + names[i];
    }
    error = "unknown " + std::string(what) + " \"" + cell.text + "\" (one of " + known +
            ", or a code 0..255)";
    return false;
}

const SPELL_LIST_TYPE* effect_by_name(std::string_view name) {
    for (const SPELL_LIST_TYPE* row = spells; row->name != nullptr; ++row) {
        if (same_name(name, row->name)) {
            return row;
        }
    }
    return nullptr;
}

const char* const unknown_effect = "Unknown";

// Cells of one record by column position, and where it stands in the text.
struct ROW {
    std::vector<CELL> cells = std::vector<CELL>(columns().size());
    std::vector<char> present = std::vector<char>(columns().size(), 0);
    std::string where; // "record 3" or "line 4 (record 3)"

    void set(int position, CELL cell) {
        cells[static_cast<std::size_t>(position)] = std::move(cell);
        present[static_cast<std::size_t>(position)] = 1;
    }
    // Empties the row for the next record, keeping its storage.
    void clear() { std::fill(present.begin(), present.end(), 0); }
};

const COLUMN* column_by_name(std::string_view name) {
    static const std::unordered_map<std::string_view, const COLUMN*> index = [] {
        std::unordered_map<std::string_view, const COLUMN*> map;
        for (const COLUMN& column : columns()) {
            map.emplace(column.name, &column);
        }
        return map;
    }();
    const auto found = index.find(name);
    return found != index.end() ? found->second : nullptr;
}

// Position of the first column of effect e (its name); the rest follow as in make_columns.
int effect_base(int e) {
    static const int first = column_by_name("e1_effect")->position;
    return first + 14 * e;
}
constexpr int effect_type_at = 1;
constexpr int effect_subtype_at = 2;
constexpr int effect_duration_at = 3;
constexpr int effect_chance_at = 6;
constexpr int effect_magnitude_at = 9;

// Builds one record from its cells; false with `error` set on the first fault.
bool build_record(const ROW& row, SPELLS_STD_RECORD& record, std::string& error) {
    record = SPELLS_STD_RECORD{};
    // Every byte is set below; start from a known state all the same.
    for (SPELL_TYPE& effect : record.effects) {
        effect.type = -1;
        effect.subtype = -1;
    }
    std::string name_bytes;
    std::string name_shown;
    std::string tail;
    std::uint32_t byte25 = 0;
    std::array<const CELL*, 3> effect_names{};
    std::array<const CELL*, 3> effect_types{};
    std::array<const CELL*, 3> effect_subtypes{};

    const auto fail = [&](const COLUMN& column, const std::string& message) {
        error = row.where;
        if (!name_shown.empty()) {
            error += " '" + name_shown + "'";
        }
        error += ", field '" + column.name + "': " + message;
        return false;
    };

    for (const COLUMN& column : columns()) {
        const bool present = row.present[static_cast<std::size_t>(column.position)] != 0;
        if (!present && !column.optional) {
            return fail(column, "missing");
        }
        if (!present) {
            continue;
        }
        const CELL& cell = row.cells[static_cast<std::size_t>(column.position)];
        std::string message;
        long long value = 0;
        std::uint32_t word = 0;
        SPELL_TYPE& effect = record.effects[column.effect];
        switch (column.kind) {
            case KIND::record:
                break;
            case KIND::name:
                if (cell.sort == CELL::SORT::number) {
                    return fail(column, "expected a text");
                }
                if (!utf8_to_bytes(cell.text, name_bytes, message)) {
                    return fail(column, message);
                }
                if (name_bytes.find('\0') != std::string::npos) {
                    return fail(column, "holds a zero character");
                }
                if (name_bytes.size() > name_text_max) {
                    return fail(column, "is " + std::to_string(name_bytes.size()) +
                                            " characters long; at most 24 fit");
                }
                name_shown = cell.text;
                break;
            case KIND::element:
            case KIND::target: {
                int code = 0;
                const bool element = column.kind == KIND::element;
                if (!parse_code_or_name(cell, element ? element_names : target_names,
                                        element ? "element" : "target", code, message)) {
                    return fail(column, message);
                }
                (element ? record.element : record.target) = static_cast<short>(code);
                break;
            }
            case KIND::cost:
                if (!parse_integer(cell, -32768, 32767, "a 16-bit value (-32768..32767)", value,
                                   message)) {
                    return fail(column, message);
                }
                record.cost = static_cast<std::int32_t>(value);
                break;
            case KIND::icon:
            case KIND::index:
                if (!parse_integer(cell, -128, 255, "a byte (-128..127, or 0..255)", value,
                                   message)) {
                    return fail(column, message);
                }
                (column.kind == KIND::icon ? record.icon : record.index) =
                    static_cast<signed char>(static_cast<unsigned char>(value & 0xFF));
                break;
            case KIND::effect_name:
                effect_names[column.effect] = trimmed(cell.text).empty() ? nullptr : &cell;
                if (effect_names[column.effect] && cell.sort == CELL::SORT::number) {
                    return fail(column, "expected an effect name");
                }
                break;
            case KIND::effect_type:
            case KIND::effect_subtype: {
                const bool blank = cell.sort != CELL::SORT::number && trimmed(cell.text).empty();
                if (blank) {
                    break;
                }
                if (!parse_integer(cell, -128, 255, "a byte (-128..127, or 0..255)", value,
                                   message)) {
                    return fail(column, message);
                }
                const auto byte =
                    static_cast<signed char>(static_cast<unsigned char>(value & 0xFF));
                if (column.kind == KIND::effect_type) {
                    effect.type = byte;
                    effect_types[column.effect] = &cell;
                } else {
                    effect.subtype = byte;
                    effect_subtypes[column.effect] = &cell;
                }
                break;
            }
            case KIND::duration:
            case KIND::chance:
            case KIND::magnitude: {
                if (!parse_integer(cell, 0, 255, "a byte (0..255)", value, message)) {
                    return fail(column, message);
                }
                unsigned char* bytes = column.kind == KIND::duration ? effect.duration
                                       : column.kind == KIND::chance ? effect.chance
                                                                     : effect.magnitude;
                bytes[column.slot] = static_cast<unsigned char>(value);
                break;
            }
            case KIND::name_tail:
                if (!parse_hex_bytes(cell, tail, message)) {
                    return fail(column, message);
                }
                break;
            case KIND::name_byte25:
                if (!parse_hex(cell, 2, byte25, message)) {
                    return fail(column, message);
                }
                break;
            case KIND::extra_word1:
            case KIND::extra_word2:
            case KIND::extra_word3:
                if (!parse_hex(cell, 4, word, message)) {
                    return fail(column, message);
                }
                (column.kind == KIND::extra_word1   ? record.extra_word1
                 : column.kind == KIND::extra_word2 ? record.extra_word2
                                                    : record.extra_word3) =
                    static_cast<std::uint16_t>(word);
                break;
            case KIND::extra_long:
                if (!parse_hex(cell, 8, word, message)) {
                    return fail(column, message);
                }
                record.extra_long[column.slot] = word;
                break;
            case KIND::extra_byte:
                if (!parse_hex(cell, 2, word, message)) {
                    return fail(column, message);
                }
                record.extra_byte = static_cast<std::uint8_t>(word);
                break;
        }
    }

    // The name: text, terminator, the bytes after it, the 25th byte.
    const std::size_t room =
        name_bytes.size() < name_text_max ? name_text_max - 1 - name_bytes.size() : 0;
    if (tail.size() > room) {
        return fail(*column_by_name("name_tail"),
                    "holds " + std::to_string(tail.size()) + " bytes; after a name of " +
                        std::to_string(name_bytes.size()) + " characters only " +
                        std::to_string(room) + " fit");
    }
    std::fill(std::begin(record.name), std::end(record.name), '\0');
    std::copy(name_bytes.begin(), name_bytes.end(), record.name);
    std::copy(tail.begin(), tail.end(), record.name + name_bytes.size() + 1);
    record.name[name_size - 1] = static_cast<char>(byte25);

    // Each effect by its codes, or by name when the codes are not given.
    for (int e = 0; e < 3; ++e) {
        const COLUMN& name_column = columns()[static_cast<std::size_t>(effect_base(e))];
        const bool have_type = effect_types[e] != nullptr;
        const bool have_subtype = effect_subtypes[e] != nullptr;
        const CELL* name = effect_names[e];
        if (have_type != have_subtype) {
            const COLUMN& missing = columns()[static_cast<std::size_t>(
                effect_base(e) + (have_type ? effect_subtype_at : effect_type_at))];
            return fail(missing, "missing; give both the type and the subtype, or neither");
        }
        const bool unknown = name != nullptr && same_name(trimmed(name->text), unknown_effect);
        const SPELL_LIST_TYPE* row_found =
            name != nullptr && !unknown ? effect_by_name(trimmed(name->text)) : nullptr;
        if (name != nullptr && !unknown && row_found == nullptr) {
            return fail(name_column, "unknown effect name \"" + name->text + "\"");
        }
        if (!have_type) {
            if (name == nullptr) {
                return fail(name_column, "no effect name and no type and subtype");
            }
            if (unknown) {
                return fail(name_column, "\"Unknown\" needs the type and the subtype");
            }
            record.effects[e].type = row_found->type;
            record.effects[e].subtype = static_cast<signed char>(row_found->subtype);
            continue;
        }
        if (row_found != nullptr &&
            (row_found->type != record.effects[e].type ||
             row_found->subtype != static_cast<unsigned char>(record.effects[e].subtype))) {
            return fail(name_column,
                        "\"" + std::string(row_found->name) + "\" has the type " +
                            std::to_string(row_found->type) + " and the subtype " +
                            std::to_string(static_cast<signed char>(row_found->subtype)) +
                            ", not " + std::to_string(record.effects[e].type) + " and " +
                            std::to_string(record.effects[e].subtype));
        }
    }
    return true;
}

std::string record_where(std::size_t number) {
    return "record " + std::to_string(number);
}

std::string too_many(const std::string& where) {
    return where + ": more than " + std::to_string(max_spells) +
           " records; a spell file holds at most " + std::to_string(max_spells);
}

void append_number(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_hex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char digit[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        out += digit[(value >> (4 * i)) & 0xF];
    }
}

// A UTF-8 text as a JSON string: quotes, backslashes and control characters escaped.
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            append_hex(out, b, 2);
        } else {
            out += c;
        }
    }
    out += '"';
}

// Whether a column's value is a text (quoted in JSON) rather than a number.
bool is_text(const COLUMN& column, const SPELLS_STD_RECORD& record) {
    switch (column.kind) {
        case KIND::element:
            return record.element >= 0 && record.element < 5;
        case KIND::target:
            return record.target >= 0 && record.target < 5;
        case KIND::name:
        case KIND::effect_name:
        case KIND::name_tail:
        case KIND::name_byte25:
        case KIND::extra_word1:
        case KIND::extra_word2:
        case KIND::extra_word3:
        case KIND::extra_long:
        case KIND::extra_byte:
            return true;
        default:
            return false;
    }
}

// The name of an element or target code (names holds five), or "Unknown (7)" outside 0..4.
std::string code_label(int code, const char* const* names) {
    return code >= 0 && code < 5 ? names[code]
                                 : std::string(unknown_effect) + " (" + std::to_string(code) + ")";
}

// The name of an element or target code (names holds five), or the code itself outside 0..4.
void append_code_name(std::string& out, short code, const char* const* names) {
    if (code >= 0 && code < 5) {
        out += names[code];
    } else {
        append_number(out, code);
    }
}

// Appends the text of one column for export; record is number `number` from 1.
void append_cell(std::string& out, const COLUMN& column, const SPELLS_STD_RECORD& record,
                 int number) {
    const SPELL_TYPE& effect = record.effects[column.effect];
    switch (column.kind) {
        case KIND::record:
            append_number(out, number);
            return;
        case KIND::name:
            out += bytes_to_utf8(name_text(record));
            return;
        case KIND::element:
            append_code_name(out, record.element, element_names);
            return;
        case KIND::target:
            append_code_name(out, record.target, target_names);
            return;
        case KIND::cost:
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
            out += name != nullptr ? name : unknown_effect;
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

std::string export_cell(const COLUMN& column, const SPELLS_STD_RECORD& record, int number) {
    std::string text;
    append_cell(text, column, record, number);
    return text;
}

// Appends one column's value as JSON: a number, or a quoted text.
void append_json(std::string& out, const COLUMN& column, const SPELLS_STD_RECORD& record,
                 int number) {
    if (!is_text(column, record)) {
        append_cell(out, column, record, number);
        return;
    }
    if (column.kind == KIND::name) {
        append_json_string(out, bytes_to_utf8(name_text(record)));
        return;
    }
    // Table names and hexadecimal digits need no escapes.
    out += '"';
    append_cell(out, column, record, number);
    out += '"';
}

// Reads the JSON text of records event by event, straight into rows, and builds each record
// when its object ends. A callback that returns false has set `error` and stops the parse.
class JSON_READER : public nlohmann::json_sax<nlohmann::json> {
public:
    // Fills records (not owned) and error (not owned) as the parse goes.
    JSON_READER(std::vector<SPELLS_STD_RECORD>& records, std::string& error)
        : records_(records), error_(error) {}

    bool null() override { return scalar(nullptr, nullptr); }
    bool boolean(bool) override { return scalar(nullptr, "boolean"); }
    bool number_integer(number_integer_t value) override {
        CELL cell;
        cell.sort = CELL::SORT::number;
        cell.number = value;
        return scalar(&cell, nullptr);
    }
    bool number_unsigned(number_unsigned_t value) override {
        CELL cell;
        cell.sort = CELL::SORT::number;
        cell.number =
            value > 0x7FFFFFFFFFFFFFFFull ? 0x7FFFFFFFFFFFFFFFll : static_cast<long long>(value);
        if (value > 0x7FFFFFFFFFFFFFFFull) {
            cell.text = std::to_string(value); // for messages
        }
        return scalar(&cell, nullptr);
    }
    bool number_float(number_float_t, const string_t& text) override {
        const std::string what = "the number " + text;
        return scalar(nullptr, what.c_str());
    }
    bool string(string_t& value) override {
        CELL cell;
        cell.sort = CELL::SORT::text;
        cell.text = std::move(value);
        return scalar(&cell, nullptr);
    }
    bool binary(binary_t&) override { return scalar(nullptr, "binary"); }
    bool key(string_t& value) override {
        key_ = std::move(value);
        return true;
    }

    bool start_object(std::size_t) override {
        switch (top()) {
            case AT::none:
                return fail("expected an array of spell records at the top level");
            case AT::records:
                if (!next_record()) {
                    return false;
                }
                stack_.push_back(AT::record);
                return true;
            case AT::effects:
                if (++effect_ >= 3) {
                    return fail(row_.where + ", field 'effects': expected an array of 3 effects");
                }
                stack_.push_back(AT::effect);
                return true;
            default:
                return not_scalar("an object");
        }
    }

    bool end_object() override {
        if (top() == AT::record) {
            SPELLS_STD_RECORD record;
            if (!build_record(row_, record, error_)) {
                return false;
            }
            records_.push_back(record);
        }
        stack_.pop_back();
        return true;
    }

    bool start_array(std::size_t) override {
        switch (top()) {
            case AT::none:
                stack_.push_back(AT::records);
                return true;
            case AT::records:
                return next_record() && fail(row_.where + ": expected an object with the fields "
                                                          "of a spell");
            case AT::effects:
                return fail(row_.where + ", field 'effects', effect " +
                            std::to_string(effect_ + 2) + ": expected an object");
            case AT::record:
                if (key_ == "effects"sv) {
                    effect_ = -1;
                    stack_.push_back(AT::effects);
                    return true;
                }
                if (key_ == "extra_long"sv) {
                    return start_values(key_, column_by_name("extra_long1")->position, 3);
                }
                return not_scalar("an array");
            case AT::effect: {
                const std::string field = "e" + std::to_string(effect_ + 1) + "_" + key_;
                const int base = effect_base(effect_);
                if (key_ == "duration"sv) {
                    return start_values(field, base + effect_duration_at, 3);
                }
                if (key_ == "chance"sv) {
                    return start_values(field, base + effect_chance_at, 3);
                }
                if (key_ == "magnitude"sv) {
                    return start_values(field, base + effect_magnitude_at, 5);
                }
                return not_scalar("an array");
            }
            case AT::values:
                return not_scalar("an array");
        }
        return false;
    }

    bool end_array() override {
        switch (top()) {
            case AT::values:
                if (count_ != size_) {
                    return wrong_size();
                }
                break;
            case AT::effects:
                if (effect_ != 2) {
                    return fail(row_.where + ", field 'effects': expected an array of 3 effects");
                }
                break;
            default:
                break;
        }
        stack_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& fault) override {
        const std::string what = fault.what();
        const auto at = what.find("parse error at ");
        error_ = at != std::string::npos ? what.substr(at + 15) : what;
        return false;
    }

private:
    enum class AT { none, records, record, effects, effect, values };

    AT top() const { return stack_.empty() ? AT::none : stack_.back(); }

    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    // Starts the next element of the array of records.
    bool next_record() {
        ++count_records_;
        if (count_records_ > static_cast<std::size_t>(max_spells)) {
            return fail(too_many(record_where(count_records_)));
        }
        row_.clear();
        row_.where = record_where(count_records_);
        return true;
    }

    bool start_values(const std::string& field, int position, int size) {
        field_ = field;
        position_ = position;
        size_ = size;
        count_ = 0;
        stack_.push_back(AT::values);
        return true;
    }

    bool wrong_size() {
        return fail(row_.where + ", field '" + field_ + "': expected an array of " +
                    std::to_string(size_) + " values");
    }

    // The column position the current scalar goes to, -1 after a failure.
    int target() {
        switch (top()) {
            case AT::values:
                if (count_ >= size_) {
                    wrong_size();
                    return -1;
                }
                return position_ + count_++;
            case AT::record: {
                if (key_ == "effects"sv) {
                    fail(row_.where + ", field 'effects': expected an array of 3 effects");
                    return -1;
                }
                if (key_ == "extra_long"sv) {
                    field_ = key_;
                    size_ = 3;
                    wrong_size();
                    return -1;
                }
                const COLUMN* column = column_by_name(key_);
                if (column == nullptr || column->kind == KIND::extra_long ||
                    column->kind == KIND::effect_name || column->kind == KIND::effect_type ||
                    column->kind == KIND::effect_subtype || column->kind == KIND::duration ||
                    column->kind == KIND::chance || column->kind == KIND::magnitude) {
                    fail(row_.where + ": unknown field '" + key_ + "'");
                    return -1;
                }
                return column->position;
            }
            case AT::effect: {
                const int base = effect_base(effect_);
                if (key_ == "effect"sv) {
                    return base;
                }
                if (key_ == "type"sv) {
                    return base + effect_type_at;
                }
                if (key_ == "subtype"sv) {
                    return base + effect_subtype_at;
                }
                if (key_ == "duration"sv || key_ == "chance"sv || key_ == "magnitude"sv) {
                    field_ = "e" + std::to_string(effect_ + 1) + "_" + key_;
                    size_ = key_ == "magnitude"sv ? 5 : 3;
                    wrong_size();
                    return -1;
                }
                fail(row_.where + ", effect " + std::to_string(effect_ + 1) + ": unknown field '" +
                     key_ + "'");
                return -1;
            }
            default:
                return -1;
        }
    }

    // A value that is not an array or object; cell null for null, or `bad` names a kind no
    // column takes.
    bool scalar(CELL* cell, const char* bad) {
        switch (top()) {
            case AT::none:
                return fail("expected an array of spell records at the top level");
            case AT::records:
                return next_record() && fail(row_.where + ": expected an object with the fields "
                                                          "of a spell");
            case AT::effects:
                return fail(row_.where + ", field 'effects', effect " +
                            std::to_string(effect_ + 2) + ": expected an object");
            default:
                break;
        }
        const int position = target();
        if (position < 0) {
            return false;
        }
        if (bad != nullptr) {
            return fail(row_.where + ", field '" +
                        columns()[static_cast<std::size_t>(position)].name +
                        "': expected a whole number or a text, not " + bad);
        }
        if (cell != nullptr) {
            row_.set(position, std::move(*cell));
        }
        return true;
    }

    bool not_scalar(const char* what) {
        const int position = target();
        if (position < 0) {
            return false;
        }
        return fail(row_.where + ", field '" + columns()[static_cast<std::size_t>(position)].name +
                    "': expected a whole number or a text, not " + what);
    }

    std::vector<SPELLS_STD_RECORD>& records_;
    std::string& error_;
    std::vector<AT> stack_;
    ROW row_;
    std::size_t count_records_ = 0;
    std::string key_;
    int effect_ = -1;   // effect being read, from 0
    std::string field_; // array being read, and where its values go
    int position_ = 0;
    int size_ = 0;
    int count_ = 0;
};

} // namespace

std::optional<TEXT_FORMAT> format_from_name(std::string_view name) {
    if (name == "json") {
        return TEXT_FORMAT::json;
    }
    if (name == "csv") {
        return TEXT_FORMAT::csv;
    }
    return std::nullopt;
}

TEXT_FORMAT detect_format(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '[' || text[first] == '{')) {
        return TEXT_FORMAT::json;
    }
    return TEXT_FORMAT::csv;
}

const std::vector<std::string>& csv_columns() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const COLUMN& column : columns()) {
            list.push_back(column.name);
        }
        return list;
    }();
    return names;
}

std::string export_csv(const SPELLS_STD_RECORD* records, int count) {
    std::string text = csv_line(csv_columns());
    text.reserve(text.size() + static_cast<std::size_t>(count) * 256);
    std::string cell;
    for (int i = 0; i < count; ++i) {
        bool first = true;
        for (const COLUMN& column : columns()) {
            if (!first) {
                text += ',';
            }
            first = false;
            if (column.kind == KIND::name) {
                cell.clear();
                append_cell(cell, column, records[i], i + 1);
                text += csv_cell(cell);
            } else {
                append_cell(text, column, records[i], i + 1);
            }
        }
        text += '\n';
    }
    return text;
}

std::string export_json(const SPELLS_STD_RECORD* records, int count) {
    const auto& all = columns();
    static const int tail_first = column_by_name("name_tail")->position;
    static const int long_first = column_by_name("extra_long1")->position;
    static const int byte_last = column_by_name("extra_byte")->position;
    std::string text = "[";
    text.reserve(static_cast<std::size_t>(count) * 1024);
    const auto field = [&text](const COLUMN& column, const SPELLS_STD_RECORD& record, int number) {
        text += "    \"";
        text += column.name;
        text += "\": ";
        append_json(text, column, record, number);
    };
    for (int i = 0; i < count; ++i) {
        const SPELLS_STD_RECORD& record = records[i];
        const int number = i + 1;
        text += i == 0 ? "\n  {\n" : ",\n  {\n";
        for (int c = 0; c < effect_base(0); ++c) {
            field(all[static_cast<std::size_t>(c)], record, number);
            text += ",\n";
        }
        text += "    \"effects\": [\n";
        for (int e = 0; e < 3; ++e) {
            const int base = effect_base(e);
            const auto value = [&](int at) {
                append_json(text, all[static_cast<std::size_t>(base + at)], record, number);
            };
            const auto values = [&](const char* key, int at, int size) {
                text += ", \"";
                text += key;
                text += "\": [";
                for (int k = 0; k < size; ++k) {
                    if (k > 0) {
                        text += ", ";
                    }
                    value(at + k);
                }
                text += ']';
            };
            text += "      {\"effect\": ";
            value(0);
            text += ", \"type\": ";
            value(effect_type_at);
            text += ", \"subtype\": ";
            value(effect_subtype_at);
            values("duration", effect_duration_at, 3);
            values("chance", effect_chance_at, 3);
            values("magnitude", effect_magnitude_at, 5);
            text += e < 2 ? "},\n" : "}\n";
        }
        text += "    ],\n";
        for (int c = tail_first; c < long_first; ++c) {
            field(all[static_cast<std::size_t>(c)], record, number);
            text += ",\n";
        }
        text += "    \"extra_long\": [";
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                text += ", ";
            }
            append_json(text, all[static_cast<std::size_t>(long_first + k)], record, number);
        }
        text += "],\n";
        field(all[static_cast<std::size_t>(byte_last)], record, number);
        text += "\n  }";
    }
    text += count > 0 ? "\n]\n" : "]\n";
    return text;
}

bool import_json(std::string_view text, std::vector<SPELLS_STD_RECORD>& records,
                 std::string& error) {
    records.clear();
    std::vector<SPELLS_STD_RECORD> result;
    result.reserve(static_cast<std::size_t>(max_spells));
    JSON_READER reader(result, error);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) {
        return false;
    }
    records = std::move(result);
    return true;
}

bool import_csv(std::string_view text, std::vector<SPELLS_STD_RECORD>& records,
                std::string& error) {
    records.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // The header and one row more than a file holds, and of each row one cell more than there
    // are columns: what decides every error, whatever the length of the text.
    std::vector<CSV_ROW> rows;
    int error_line = 0;
    const CSV_LIMITS limits{static_cast<std::size_t>(max_spells) + 2, columns().size() + 1};
    if (!parse_csv(text, rows, error, error_line, limits)) {
        error = "line " + std::to_string(error_line) + ": " + error;
        return false;
    }
    if (rows.empty()) {
        error = "line 1: no header row";
        return false;
    }
    const CSV_ROW& header = rows.front();
    std::vector<std::string> names;
    std::vector<int> positions;
    for (const std::string& cell : header.cells) {
        const std::string name = trimmed(cell);
        if (column_by_name(name) == nullptr) {
            error = "line " + std::to_string(header.line) + ": unknown column '" + name + "'";
            return false;
        }
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            error = "line " + std::to_string(header.line) + ": column '" + name + "' appears twice";
            return false;
        }
        names.push_back(name);
        positions.push_back(column_by_name(name)->position);
    }
    for (const COLUMN& column : columns()) {
        if (!column.optional && std::find(names.begin(), names.end(), column.name) == names.end()) {
            error =
                "line " + std::to_string(header.line) + ": missing column '" + column.name + "'";
            return false;
        }
    }
    if (rows.size() - 1 > static_cast<std::size_t>(max_spells)) {
        error = too_many("line " + std::to_string(rows[max_spells + 1].line) + " (record " +
                         std::to_string(max_spells + 1) + ")");
        return false;
    }
    std::vector<SPELLS_STD_RECORD> result(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CSV_ROW& csv = rows[r];
        ROW row;
        row.where = "line " + std::to_string(csv.line) + " (record " + std::to_string(r) + ")";
        if (csv.count != names.size()) {
            error = row.where + ": " + std::to_string(csv.count) + " cells, but the header has " +
                    std::to_string(names.size()) + " columns";
            return false;
        }
        for (std::size_t c = 0; c < names.size(); ++c) {
            row.set(positions[c], CELL{csv.cells[c], CELL::SORT::any, 0});
        }
        if (!build_record(row, result[r - 1], error)) {
            return false;
        }
    }
    records = std::move(result);
    return true;
}

bool import_text(std::string_view text, TEXT_FORMAT format, std::vector<SPELLS_STD_RECORD>& records,
                 std::string& error) {
    return format == TEXT_FORMAT::json ? import_json(text, records, error)
                                       : import_csv(text, records, error);
}

std::vector<std::string> record_changes(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    std::vector<std::string> changes;
    for (const COLUMN& column : columns()) {
        const std::string before = export_cell(column, a, 0);
        const std::string after = export_cell(column, b, 0);
        const std::string effect = "effect " + std::to_string(column.effect + 1);
        switch (column.kind) {
            case KIND::record:
            case KIND::effect_name:
            case KIND::effect_subtype:
                break;
            case KIND::effect_type: {
                const SPELL_TYPE& x = a.effects[column.effect];
                const SPELL_TYPE& y = b.effects[column.effect];
                if (x.type != y.type || x.subtype != y.subtype) {
                    changes.push_back(effect + " " + effect_label(x) + " -> " + effect_label(y));
                }
                break;
            }
            case KIND::name:
                if (before != after) {
                    changes.push_back("name '" + bytes_to_display(name_text(a)) + "' -> '" +
                                      bytes_to_display(name_text(b)) + "'");
                }
                break;
            case KIND::element:
                if (a.element != b.element) {
                    changes.push_back("element " + element_label(a.element) + " -> " +
                                      element_label(b.element));
                }
                break;
            case KIND::target:
                if (a.target != b.target) {
                    changes.push_back("target " + target_label(a.target) + " -> " +
                                      target_label(b.target));
                }
                break;
            case KIND::duration:
            case KIND::chance:
            case KIND::magnitude:
                if (before != after) {
                    changes.push_back(effect + " " + column.name.substr(3) + " " + before + " -> " +
                                      after);
                }
                break;
            default:
                if (before != after) {
                    changes.push_back(column.name + " " + (before.empty() ? "(none)" : before) +
                                      " -> " + (after.empty() ? "(none)" : after));
                }
                break;
        }
    }
    return changes;
}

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
    return std::string(unknown_effect) + " (" + std::to_string(effect.type) + "/" +
           std::to_string(effect.subtype) + ")";
}

std::string element_label(int code) {
    return code_label(code, element_names);
}

std::string target_label(int code) {
    return code_label(code, target_names);
}

std::string name_text(const SPELLS_STD_RECORD& record) {
    std::size_t length = 0;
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
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            shown += "\\x" + hex(b, 2);
        } else {
            shown += bytes_to_utf8(std::string_view(&c, 1));
        }
    }
    return shown;
}

std::size_t display_width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace spelltool
