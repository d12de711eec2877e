/*
 * Holds the table of spell columns and the conversions between cells and record fields. The table
 * is built once and its order fixes each column's position, which indexes the cells of a ROW;
 * comparing, range checks and parsing all branch on the column's kind. To build a record, a
 * builder walks the table and hands each cell to the reader of its kind, then joins the name and
 * the three effects, which depend on several cells at once. Parsers return false with a message,
 * and the builder adds the place and puts it into the caller's ERRORS, going on with the next
 * column.
 */
#include "spelltool/fieldtable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>
#include <utility>

#include "platform/cp437.h"
#include "spells/fieldrange.h"
#include "spelltool/fieldtext.h"

namespace spelltool {

namespace {

// The order here is a contract: positions come from it, csv_columns lists the names in it, and
// effect_base counts on the layout of an effect. There are 7 leading columns, 3 times 14 for the
// effects and 9 at the end, 58 in all.
std::vector<COLUMN> make_columns() {
    std::vector<COLUMN> columns;
    columns.push_back({"record", KIND::record, 0, 0, true});
    columns.push_back({"name", KIND::name});
    columns.push_back({"element", KIND::element});
    columns.push_back({"target", KIND::target});
    columns.push_back({"cost", KIND::cost});
    columns.push_back({"icon", KIND::icon});
    columns.push_back({"index", KIND::index});
    // One effect takes 3 + 3 + 3 + 5 = 14 columns, so e1_effect is at position 7, e2_effect at 21
    // and e3_effect at 35. A column added in this loop changes the 14 in effect_base as well.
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
    // Set at the end from the index, so that a column moved or added above needs no renumbering.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i].position = static_cast<int>(i);
    }
    return columns;
}

// The name's bytes from its text: one code page 437 character per byte, at most 24, no zero.
bool parse_name(std::string_view text, std::string& bytes, std::string& error) {
    std::size_t bad = 0;
    if (!platform::utf8_to_cp437(text, bytes, &bad)) {
        // bad is a byte offset, but the message counts characters: the text before it is measured
        // and 1 added, so a fault in the first character is reported as number 1.
        const std::string number = std::to_string(display_width(text.substr(0, bad)) + 1);
        std::string_view rest = text.substr(bad);
        char32_t character = 0;
        // Two causes are told apart here: bytes that do not decode as UTF-8, and a proper
        // character that has no place in code page 437.
        if (!platform::utf8_take(rest, character)) {
            error = "is not valid UTF-8 at character " + number;
            return false;
        }
        std::string one;
        platform::utf8_append(one, character);
        error = "character " + number + " '" + shown_text(one) + "' (U+" +
                hex_value(static_cast<std::uint32_t>(character), 4) +
                ") is not in code page 437, the character set of the game";
        return false;
    }
    // A zero byte ends the name inside the record, so one in the middle would cut it short and
    // turn the rest into tail bytes.
    if (bytes.find('\0') != std::string::npos) {
        error = "holds a zero character";
        return false;
    }
    // Measured after conversion, so a letter that takes two bytes in UTF-8 counts as one.
    if (bytes.size() > name_text_max) {
        error = "is " + std::to_string(bytes.size()) + " characters long; at most 24 fit";
        return false;
    }
    return true;
}

// Letters to add, drop or change to make a into b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A hexadecimal value of at most `digits` digits, with or without "x" or "0x".
bool parse_hex(const CELL& cell, int digits, std::uint32_t& value, std::string& error) {
    // A number cell is refused because its digits were read as decimal: 10 would be ambiguous
    // where "10" means sixteen.
    if (cell.sort == CELL::SORT::number) {
        error = "expected a text of hexadecimal digits, like \"" + std::string(digits, '0') +
                "\", not " + shown_value(cell);
        return false;
    }
    std::string text = trimmed(cell.text);
    std::string_view view = text;
    drop_hex_mark(view);
    // A blank cell stands for zero, but a mark without digits, such as "0x", is a fault.
    if (view.empty()) {
        value = 0;
        if (text.empty()) {
            return true;
        }
        error = "\"" + shown_text(text) + "\" is not hexadecimal";
        return false;
    }
    // from_chars takes no "0x" in base 16, which is why the mark was dropped, and no minus sign
    // for an unsigned value. It stops at the first other character, so the end has to be compared
    // too.
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value, 16);
    if (ec != std::errc() || end != view.data() + view.size()) {
        error = "\"" + shown_text(text) + "\" is not hexadecimal";
        return false;
    }
    // Leading zeros count: with digits at 2, "00FF" is refused although its value fits in a byte.
    if (view.size() > static_cast<std::size_t>(digits)) {
        error = "\"" + shown_text(text) + "\" has more than " + std::to_string(digits) +
                " hexadecimal digits";
        return false;
    }
    return true;
}

// A number within the column's one range.
bool parse_field_number(const COLUMN& column, const CELL& cell, long long& value,
                        std::string& error) {
    // number_range must have an entry for the column's kind, since the result is used without a
    // test. The hexadecimal, name and record columns have none and must not come here.
    const NUMBER_RANGE range = *number_range(column);
    return parse_integer(cell, range.low, range.high, range.text, value, error);
}

bool parse_code_or_name(const COLUMN& column, const CELL& cell, const char* const* names,
                        const char* what, int& code, std::string& error) {
    const std::string text = trimmed(cell.text);
    // Signs count as numeric so that a slip like "+-9" is reported as a bad number and not as an
    // unknown name. A cell of sort text skips this and is matched by name, even if it holds
    // digits.
    const bool numeric =
        !text.empty() && text.find_first_not_of("+-0123456789") == std::string::npos;
    if (cell.sort == CELL::SORT::number || (cell.sort == CELL::SORT::any && numeric)) {
        long long value = 0;
        if (!parse_field_number(column, cell, value, error)) {
            return false;
        }
        code = static_cast<int>(value);
        return true;
    }
    // The index of the name is the code, so names must point to at least five entries in code
    // order.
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
    const NUMBER_RANGE range = *number_range(column);
    error = "unknown " + std::string(what) + " \"" + shown_text(cell.text) + "\" (one of " + known +
            ", or a code " + std::to_string(range.low) + ".." + std::to_string(range.high) + ")";
    return false;
}

} // namespace

std::string shown_value(const CELL& cell) {
    switch (cell.sort) {
        case CELL::SORT::number:
            // The number's own spelling is preferred when the cell kept one, so the message shows
            // what was written.
            return "the number " + (cell.text.empty() ? std::to_string(cell.number) : cell.text);
        case CELL::SORT::text:
            return "the text \"" + shown_text(cell.text) + "\"";
        default:
            return "\"" + shown_text(cell.text) + "\"";
    }
}

std::string expected_value(const COLUMN& column) {
    switch (column.kind) {
        case KIND::element:
        case KIND::target:
            return "a name or a whole number";
        case KIND::name:
        case KIND::effect_name:
            return "a text";
        default:
            if (is_hex(column)) {
                // The sample's length follows the field: 8 digits for a long, 4 for a word, 2 for
                // the rest. These widths have to agree with those the builder's readers pass to
                // hex(). For name_tail the two digits are one sample byte, not a limit.
                return "a text of hexadecimal digits, like \"" +
                       std::string(column.kind == KIND::extra_long ? 8
                                   : column.kind == KIND::extra_word1 ||
                                           column.kind == KIND::extra_word2 ||
                                           column.kind == KIND::extra_word3
                                       ? 4
                                       : 2,
                                   '0') +
                       "\"";
            }
            return "a whole number";
    }
}

// Built on the first call and not changed afterwards. merged_columns and column_by_name keep
// pointers into this vector, so it must not grow or be rebuilt.
const std::vector<COLUMN>& columns() {
    static const std::vector<COLUMN> table = make_columns();
    return table;
}

// Type and subtype can be left out because same_field compares both of them under the effect's
// name column. With record, name_tail and name_byte25 gone too, 49 of the 58 columns remain.
const std::vector<const COLUMN*>& merged_columns() {
    static const std::vector<const COLUMN*> list = [] {
        std::vector<const COLUMN*> kept;
        for (const COLUMN& column : columns()) {
            switch (column.kind) {
                case KIND::record:
                case KIND::effect_type:
                case KIND::effect_subtype:
                case KIND::name_tail:
                case KIND::name_byte25:
                    break;
                default:
                    kept.push_back(&column);
            }
        }
        return kept;
    }();
    return list;
}

// The match is exact, capitals included, so callers fold the name first. The keys are views of the
// names inside the table and stay valid as long as it does. An unknown name gives null.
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
    // Looked up once, so columns added before the effects need no change here, while the 14 has to
    // follow make_columns. Effect 2 starts at 7 + 28 = 35.
    static const int first = column_by_name("e1_effect")->position;
    return first + 14 * e;
}

bool is_hex(const COLUMN& column) {
    switch (column.kind) {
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

// There is no limit on the distance, so a name unlike any column still gets a suggestion. On a tie
// the earlier column stays, since a candidate has to be strictly nearer, and extra is tried last.
// "icn" gives "icon" at distance 1.
std::string nearest_column(std::string_view name, const char* extra) {
    std::string best;
    std::size_t best_distance = static_cast<std::size_t>(-1);
    const auto consider = [&](const std::string& candidate) {
        const std::size_t distance = edit_distance(name, candidate);
        if (distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    };
    for (const COLUMN& column : columns()) {
        consider(column.name);
    }
    if (extra != nullptr) {
        consider(extra);
    }
    return best;
}

bool same_field(const COLUMN& column, const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    // Taken before the kind is known, so column.effect must be a valid effect index even for
    // columns that belong to no effect.
    const SPELL_TYPE& x = a.effects[column.effect];
    const SPELL_TYPE& y = b.effects[column.effect];
    switch (column.kind) {
        case KIND::record:
            return true;
        case KIND::name:
            return name_text(a) == name_text(b);
        case KIND::element:
            return a.element == b.element;
        case KIND::target:
            return a.target == b.target;
        case KIND::cost:
            // Only the low 16 bits count, read as signed: a stored 65535 and a stored -1 are the
            // same cost.
            return static_cast<std::int16_t>(a.cost & 0xFFFF) ==
                   static_cast<std::int16_t>(b.cost & 0xFFFF);
        case KIND::icon:
            return a.icon == b.icon;
        case KIND::index:
            return a.index == b.index;
        case KIND::effect_name:
            // An effect's name stands for its pair of codes, so the pair is compared and no name
            // is looked up.
            return x.type == y.type && x.subtype == y.subtype;
        case KIND::effect_type:
            return x.type == y.type;
        case KIND::effect_subtype:
            return x.subtype == y.subtype;
        case KIND::duration:
            return x.duration[column.slot] == y.duration[column.slot];
        case KIND::chance:
            return x.chance[column.slot] == y.chance[column.slot];
        case KIND::magnitude:
            return x.magnitude[column.slot] == y.magnitude[column.slot];
        case KIND::name_tail:
            return cell_text(column, a, 0) == cell_text(column, b, 0);
        case KIND::name_byte25:
            return a.name[name_size - 1] == b.name[name_size - 1];
        case KIND::extra_word1:
            return a.extra_word1 == b.extra_word1;
        case KIND::extra_word2:
            return a.extra_word2 == b.extra_word2;
        case KIND::extra_word3:
            return a.extra_word3 == b.extra_word3;
        case KIND::extra_long:
            return a.extra_long[column.slot] == b.extra_long[column.slot];
        case KIND::extra_byte:
            return a.extra_byte == b.extra_byte;
    }
    return false;
}

// Empty for each kind without an entry in this list, which is how a caller can tell a numeric
// column from the others. The limits themselves come from field_range.
std::optional<NUMBER_RANGE> number_range(const COLUMN& column) {
    static constexpr std::pair<KIND, SPELL_FIELD> fields[] = {
        {KIND::element, SPELL_FIELD::element},
        {KIND::target, SPELL_FIELD::target},
        {KIND::cost, SPELL_FIELD::spell_cost},
        {KIND::icon, SPELL_FIELD::spell_icon},
        {KIND::index, SPELL_FIELD::spell_index},
        {KIND::effect_type, SPELL_FIELD::effect_type},
        {KIND::effect_subtype, SPELL_FIELD::effect_subtype},
        {KIND::duration, SPELL_FIELD::duration},
        {KIND::chance, SPELL_FIELD::chance},
        {KIND::magnitude, SPELL_FIELD::magnitude},
    };
    for (const auto& [kind, field] : fields) {
        if (kind == column.kind) {
            const FIELD_RANGE& range = field_range(field);
            return NUMBER_RANGE{range.low, range.high, range.text};
        }
    }
    return std::nullopt;
}

// Gives 0 for a column that is not numeric, which looks the same as a real 0; test number_range
// first where the kind is not known.
long long field_number(const COLUMN& column, const SPELLS_STD_RECORD& record) {
    const SPELL_TYPE& effect = record.effects[column.effect];
    switch (column.kind) {
        case KIND::element:
            return record.element;
        case KIND::target:
            return record.target;
        case KIND::cost:
            // The same reading as in same_field: 70000 in the record is given as 70000 - 65536 =
            // 4464.
            return static_cast<std::int16_t>(record.cost & 0xFFFF);
        case KIND::icon:
            return record.icon;
        case KIND::index:
            return record.index;
        case KIND::effect_type:
            return effect.type;
        case KIND::effect_subtype:
            return effect.subtype;
        case KIND::duration:
            return effect.duration[column.slot];
        case KIND::chance:
            return effect.chance[column.slot];
        case KIND::magnitude:
            return effect.magnitude[column.slot];
        default:
            return 0;
    }
}

// Works in three ways by the cell's sort: a text is refused, a number is only checked against the
// limits, and an open cell is parsed from its trimmed text. value may have been changed even when
// false is returned, so use it only after true.
bool parse_integer(const CELL& cell, long long low, long long high, const char* range,
                   long long& value, std::string& error) {
    if (cell.sort == CELL::SORT::text) {
        error = "expected a whole number, not " + shown_value(cell);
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
    const std::string text = trimmed(cell.text);
    if (text.empty()) {
        error = "is empty";
        return false;
    }
    const std::string not_whole = "\"" + shown_text(text) + "\" is not a whole number";
    std::string_view digits = text;
    // A '+' stands only before a digit: "+-9" is no number.
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
            error = not_whole;
            return false;
        }
    }
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Tested first so that a run of digits too long for a long long is called out of range, not
    // "not a whole number".
    if (ec == std::errc::result_out_of_range) {
        error = shown_text(text) + " is out of range for " + range;
        return false;
    }
    // "3.5" parses as 3 and stops at the point, so the end differs and the text is refused.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        error = not_whole;
        return false;
    }
    if (value < low || value > high) {
        error = shown_text(text) + " is out of range for " + range;
        return false;
    }
    return true;
}

// Removes one mark at most: "x1F" and "0x1F" both become "1F", while a lone "0" is left as a
// digit.
void drop_hex_mark(std::string_view& text) {
    if (!text.empty() && (text[0] == 'x' || text[0] == 'X')) {
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
}

bool parse_hex_bytes(const CELL& cell, std::string& bytes, std::string& error) {
    if (cell.sort == CELL::SORT::number) {
        error = "expected a text of hexadecimal bytes, like \"00FF\", not " + shown_value(cell);
        return false;
    }
    const std::string text = trimmed(cell.text);
    std::string_view marked = text;
    drop_hex_mark(marked);
    std::string digits;
    // Blanks are dropped before the digits are paired, so "00 FF" and "00FF" give the same two
    // bytes.
    for (const char c : marked) {
        if (c != ' ' && c != '\t') {
            digits += c;
        }
    }
    if (digits.size() % 2 != 0) {
        error = "\"" + shown_text(cell.text) + "\" has an odd number of hexadecimal digits";
        return false;
    }
    bytes.clear();
    // The even length makes each pair complete. Both characters must be used up: "0G" stops after
    // the 0 and is refused. On a fault, bytes is left with the pairs before it; an empty cell
    // gives no bytes and true.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        if (ec != std::errc() || end != digits.data() + i + 2) {
            error = "\"" + shown_text(cell.text) + "\" is not hexadecimal";
            return false;
        }
        bytes += static_cast<char>(value);
    }
    return true;
}

// Counts as spreadsheets do, without a zero digit, hence the step down before each division. 26
// becomes 25, which is Z with nothing left; 28 becomes 27, which is B with 1 left, then A, giving
// "AB". The last letter is found first, so each goes in at the front. Zero gives an empty text.
std::string column_letters(int column) {
    std::string letters;
    while (column > 0) {
        --column;
        letters.insert(letters.begin(), static_cast<char>('A' + column % 26));
        column /= 26;
    }
    return letters;
}

std::string error_text(const FIELD_ERROR& error) {
    std::string text;
    const auto part = [&text](const std::string& piece) {
        text += (text.empty() ? "" : ", ") + piece;
    };
    if (error.line > 0) {
        part("line " + std::to_string(error.line));
    }
    if (error.column > 0) {
        part("column " + std::to_string(error.column) +
             (error.letter ? " (" + column_letters(error.column) + ")" : ""));
    }
    if (error.record > 0) {
        part("record " + std::to_string(error.record));
        if (error.named) {
            text += " '" + error.name + "'";
        }
    }
    if (!error.field.empty()) {
        part("field '" + error.field + "'");
    }
    return text.empty() ? error.message : text + ": " + error.message;
}

void ERRORS::add(FIELD_ERROR error) {
    // Each fault is counted, but only the first `kept` are stored, so a badly broken input cannot
    // make the list grow without end.
    ++count_;
    if (list_.size() < kept) {
        list_.push_back(std::move(error));
    }
}

// The reverse of build_record: a text for each column of the table, optional ones included. The
// number goes both into the row and to cell_text.
void fill_row(ROW& row, const SPELLS_STD_RECORD& record, int number) {
    row.record = number;
    for (const COLUMN& column : columns()) {
        row.set(column.position, CELL{cell_text(column, record, number)});
    }
}

namespace {

// Builds one record from the cells of a row: a reader for each kind of field takes its cell
// into the record, then the name and the effects are put together from what the readers took.
class RECORD_BUILDER {
public:
    // row and errors (not owned) outlive the builder; record receives what is read.
    RECORD_BUILDER(const ROW& row, SPELLS_STD_RECORD& record, ERRORS& errors);

    // Reads every column; false when a fault was added.
    bool build();

private:
    // Adds a fault of the column (of the array `field` when given) at the cell, or at the row
    // when cell is null.
    void fail(const COLUMN& column, const CELL* cell, const std::string& message,
              const std::string* field = nullptr);
    // A column the row lacks: a fault unless it is optional, once for a whole array.
    void missing(const COLUMN& column);
    // Passes the cell to the reader of its kind; a fault there does not stop the columns that
    // follow.
    void read(const COLUMN& column, const CELL& cell);

    // A number in the column's range, or a hexadecimal value of `digits` digits; false with
    // the fault added.
    bool number(const COLUMN& column, const CELL& cell, long long& value);
    bool hex(const COLUMN& column, const CELL& cell, int digits, std::uint32_t& value);

    // The readers, one for each kind of field.
    void read_name(const COLUMN& column, const CELL& cell);
    void read_code(const COLUMN& column, const CELL& cell); // element and target
    void read_cost(const COLUMN& column, const CELL& cell);
    void read_byte(const COLUMN& column, const CELL& cell); // icon and index
    void read_effect_name(const COLUMN& column, const CELL& cell);
    void read_effect_code(const COLUMN& column, const CELL& cell);  // type and subtype
    void read_effect_value(const COLUMN& column, const CELL& cell); // duration, chance, magnitude
    void read_name_tail(const COLUMN& column, const CELL& cell);
    void read_name_byte25(const COLUMN& column, const CELL& cell);
    void read_extra_word(const COLUMN& column, const CELL& cell);
    void read_extra_long(const COLUMN& column, const CELL& cell);
    void read_extra_byte(const COLUMN& column, const CELL& cell);

    // The name: text, terminator, the bytes after it, the 25th byte.
    void join_name();
    // Effect e by its codes, or by name when the codes are not given.
    void join_effect(int e);

    // The cell pointers below point into this row's cells, so the row must not change while the
    // builder lives.
    const ROW& row_;
    SPELLS_STD_RECORD& record_;
    ERRORS& errors_;
    FIELD_ERROR where_; // the record, as every fault names it
    // Turns false at the first fault and is not set back.
    bool ok_ = true;
    // The name in code page 437, one byte a character, held until the tail is known too.
    std::string name_bytes_;
    // Starts false because the name is required: when it is missing or faulty, join_name does
    // nothing and adds no second fault.
    bool name_read_ = false;
    std::string tail_;
    const CELL* tail_cell_ = nullptr;
    // Starts true because the column is optional: without it the tail is simply empty.
    bool tail_read_ = true;
    std::uint32_t byte25_ = 0;
    // For these three arrays null means absent or blank. A code's pointer is set only after its
    // value was read, so it also says that the record holds that code.
    std::array<const CELL*, 3> effect_names_{};
    std::array<const CELL*, 3> effect_types_{};
    std::array<const CELL*, 3> effect_subtypes_{};
    // False after a fault in the effect's name or codes, which keeps join_effect from reporting on
    // the same cells again.
    std::array<bool, 3> effect_read_{true, true, true};
    // Array names already reported as missing.
    std::vector<std::string> groups_missing_;
};

RECORD_BUILDER::RECORD_BUILDER(const ROW& row, SPELLS_STD_RECORD& record, ERRORS& errors)
    : row_(row), record_(record), errors_(errors) {
    record_ = SPELLS_STD_RECORD{};
    // Every byte is set below; start from a known state all the same.
    for (SPELL_TYPE& effect : record_.effects) {
        effect.type = -1;
        effect.subtype = -1;
    }
    // The name is fetched ahead of all reading so that a fault in any column can show it, even one
    // in a name that read_name will refuse.
    static const auto name_at = static_cast<std::size_t>(column_by_name("name")->position);
    where_.record = row_.record;
    where_.letter = row_.letters;
    if (row_.present[name_at] != 0 && row_.cells[name_at].sort != CELL::SORT::number) {
        where_.named = true;
        where_.name = shown_text(row_.cells[name_at].text);
    }
}

bool RECORD_BUILDER::build() {
    for (const COLUMN& column : columns()) {
        const auto at = static_cast<std::size_t>(column.position);
        if (row_.present[at] == 0) {
            missing(column);
        } else {
            read(column, row_.cells[at]);
        }
    }
    // Joining waits until the whole row is read: name_tail and name_byte25 stand far behind the
    // name in the table, and an effect's codes come after its name.
    join_name();
    for (int e = 0; e < 3; ++e) {
        // Skipped when a cell of the effect was faulty, or when its first column has a group, as
        // missing() then reports under the group's name. Joining it all the same would add a fault
        // about absent names and codes.
        if (effect_read_[e] && row_.group[static_cast<std::size_t>(effect_base(e))].empty()) {
            join_effect(e);
        }
    }
    return ok_;
}

void RECORD_BUILDER::fail(const COLUMN& column, const CELL* cell, const std::string& message,
                          const std::string* field) {
    // Starts from the record's number and name and adds the place. Without a cell the row's own
    // line and column are used, as for a column that is not there.
    FIELD_ERROR error = where_;
    error.line = cell != nullptr ? cell->line : row_.line;
    error.column = cell != nullptr ? cell->column : row_.column;
    error.field = field != nullptr ? *field : column.name;
    error.message = message;
    errors_.add(std::move(error));
    ok_ = false;
}

void RECORD_BUILDER::missing(const COLUMN& column) {
    if (column.optional) {
        return;
    }
    const std::string& group = row_.group[static_cast<std::size_t>(column.position)];
    if (group.empty()) {
        fail(column, nullptr, "missing");
    } else if (std::find(groups_missing_.begin(), groups_missing_.end(), group) ==
               groups_missing_.end()) {
        groups_missing_.push_back(group);
        fail(column, nullptr, "missing", &group);
    }
}

void RECORD_BUILDER::read(const COLUMN& column, const CELL& cell) {
    switch (column.kind) {
        // The cell's content is ignored; records are numbered by row.record, so a changed or empty
        // record column does no harm.
        case KIND::record:
            return;
        case KIND::name:
            return read_name(column, cell);
        case KIND::element:
        case KIND::target:
            return read_code(column, cell);
        case KIND::cost:
            return read_cost(column, cell);
        case KIND::icon:
        case KIND::index:
            return read_byte(column, cell);
        case KIND::effect_name:
            return read_effect_name(column, cell);
        case KIND::effect_type:
        case KIND::effect_subtype:
            return read_effect_code(column, cell);
        case KIND::duration:
        case KIND::chance:
        case KIND::magnitude:
            return read_effect_value(column, cell);
        case KIND::name_tail:
            return read_name_tail(column, cell);
        case KIND::name_byte25:
            return read_name_byte25(column, cell);
        case KIND::extra_word1:
        case KIND::extra_word2:
        case KIND::extra_word3:
            return read_extra_word(column, cell);
        case KIND::extra_long:
            return read_extra_long(column, cell);
        case KIND::extra_byte:
            return read_extra_byte(column, cell);
    }
}

// value is fit for use only after true. The column must be one with a number_range.
bool RECORD_BUILDER::number(const COLUMN& column, const CELL& cell, long long& value) {
    std::string message;
    if (!parse_field_number(column, cell, value, message)) {
        fail(column, &cell, message);
        return false;
    }
    return true;
}

bool RECORD_BUILDER::hex(const COLUMN& column, const CELL& cell, int digits, std::uint32_t& value) {
    std::string message;
    if (!parse_hex(cell, digits, value, message)) {
        fail(column, &cell, message);
        return false;
    }
    return true;
}

void RECORD_BUILDER::read_name(const COLUMN& column, const CELL& cell) {
    std::string message;
    if (cell.sort == CELL::SORT::number) {
        fail(column, &cell, "expected a text, not " + shown_value(cell));
    } else if (!parse_name(cell.text, name_bytes_, message)) {
        fail(column, &cell, message);
    } else {
        name_read_ = true;
    }
}

void RECORD_BUILDER::read_code(const COLUMN& column, const CELL& cell) {
    const bool element = column.kind == KIND::element;
    int code = 0;
    std::string message;
    if (!parse_code_or_name(column, cell, element ? element_names : target_names,
                            element ? "element" : "target", code, message)) {
        fail(column, &cell, message);
        return;
    }
    (element ? record_.element : record_.target) = static_cast<short>(code);
}

void RECORD_BUILDER::read_cost(const COLUMN& column, const CELL& cell) {
    long long value = 0;
    if (number(column, cell, value)) {
        record_.cost = static_cast<std::int32_t>(value);
    }
}

void RECORD_BUILDER::read_byte(const COLUMN& column, const CELL& cell) {
    long long value = 0;
    if (number(column, cell, value)) {
        (column.kind == KIND::icon ? record_.icon : record_.index) =
            static_cast<signed char>(static_cast<unsigned char>(value & 0xFF));
    }
}

void RECORD_BUILDER::read_effect_name(const COLUMN& column, const CELL& cell) {
    if (cell.sort == CELL::SORT::number) {
        fail(column, &cell, "expected a text, not " + shown_value(cell));
        effect_read_[column.effect] = false;
        return;
    }
    // Only remembered here; the lookup is left to join_effect, which also knows the codes. A blank
    // cell counts as no name.
    effect_names_[column.effect] = trimmed(cell.text).empty() ? nullptr : &cell;
}

void RECORD_BUILDER::read_effect_code(const COLUMN& column, const CELL& cell) {
    if (cell.sort != CELL::SORT::number && trimmed(cell.text).empty()) {
        return; // blank: the codes come from the name
    }
    long long value = 0;
    if (!number(column, cell, value)) {
        effect_read_[column.effect] = false;
        return;
    }
    // Goes through unsigned char so that the bit pattern is kept whether the value was written
    // signed or unsigned.
    const auto byte = static_cast<signed char>(static_cast<unsigned char>(value & 0xFF));
    SPELL_TYPE& effect = record_.effects[column.effect];
    if (column.kind == KIND::effect_type) {
        effect.type = byte;
        effect_types_[column.effect] = &cell;
    } else {
        effect.subtype = byte;
        effect_subtypes_[column.effect] = &cell;
    }
}

void RECORD_BUILDER::read_effect_value(const COLUMN& column, const CELL& cell) {
    long long value = 0;
    if (!number(column, cell, value)) {
        return;
    }
    SPELL_TYPE& effect = record_.effects[column.effect];
    // The three arrays differ in length, so column.slot has to fit the kind: up to 2 for duration
    // and chance, up to 4 for magnitude, as make_columns sets it.
    unsigned char* bytes = column.kind == KIND::duration ? effect.duration
                           : column.kind == KIND::chance ? effect.chance
                                                         : effect.magnitude;
    bytes[column.slot] = static_cast<unsigned char>(value);
}

void RECORD_BUILDER::read_name_tail(const COLUMN& column, const CELL& cell) {
    // Kept before parsing, so that join_name can point at this cell if the bytes turn out to be
    // too many for the name.
    tail_cell_ = &cell;
    std::string message;
    if (!parse_hex_bytes(cell, tail_, message)) {
        fail(column, &cell, message);
        tail_read_ = false;
    }
}

void RECORD_BUILDER::read_name_byte25(const COLUMN& column, const CELL& cell) {
    // The result can be ignored: a fault is already recorded and makes build() return false. A
    // blank or absent cell leaves 0.
    hex(column, cell, 2, byte25_);
}

void RECORD_BUILDER::read_extra_word(const COLUMN& column, const CELL& cell) {
    std::uint32_t word = 0;
    // Four digits at most, so the value fits the 16 bits it is cut to.
    if (hex(column, cell, 4, word)) {
        (column.kind == KIND::extra_word1   ? record_.extra_word1
         : column.kind == KIND::extra_word2 ? record_.extra_word2
                                            : record_.extra_word3) =
            static_cast<std::uint16_t>(word);
    }
}

void RECORD_BUILDER::read_extra_long(const COLUMN& column, const CELL& cell) {
    std::uint32_t word = 0;
    if (hex(column, cell, 8, word)) {
        record_.extra_long[column.slot] = word;
    }
}

void RECORD_BUILDER::read_extra_byte(const COLUMN& column, const CELL& cell) {
    std::uint32_t word = 0;
    if (hex(column, cell, 2, word)) {
        record_.extra_byte = static_cast<std::uint8_t>(word);
    }
}

void RECORD_BUILDER::join_name() {
    if (!name_read_ || !tail_read_) {
        return;
    }
    static const COLUMN& tail_column = *column_by_name("name_tail");
    // The first 24 bytes hold the name, a zero and the tail. A name of 5 leaves 24 - 1 - 5 = 18
    // bytes; one of 23 leaves none, and one of 24 has no room even for the zero.
    const std::size_t room =
        name_bytes_.size() < name_text_max ? name_text_max - 1 - name_bytes_.size() : 0;
    if (tail_.size() > room) {
        fail(tail_column, tail_cell_,
             "holds " + std::to_string(tail_.size()) + " bytes; after a name of " +
                 std::to_string(name_bytes_.size()) + " characters only " + std::to_string(room) +
                 " fit");
        return;
    }
    // Filling with zeros first supplies the terminator between name and tail as well as the bytes
    // behind a short tail.
    std::fill(std::begin(record_.name), std::end(record_.name), '\0');
    std::copy(name_bytes_.begin(), name_bytes_.end(), record_.name);
    std::copy(tail_.begin(), tail_.end(), record_.name + name_bytes_.size() + 1);
    // The last byte lies outside the 24 and comes from its own column, so it is set after the
    // fill.
    record_.name[name_size - 1] = static_cast<char>(byte25_);
}

// Settles one effect from up to three cells. Codes alone are taken as they are, a name alone is
// turned into its codes, and when both are given they have to agree. The codes were already stored
// by read_effect_code, so this writes to the record only when they are absent.
void RECORD_BUILDER::join_effect(int e) {
    const int base = effect_base(e);
    const auto column_at = [base](int at) -> const COLUMN& {
        return columns()[static_cast<std::size_t>(base + at)];
    };
    SPELL_TYPE& effect = record_.effects[e];
    const bool have_type = effect_types_[e] != nullptr;
    const bool have_subtype = effect_subtypes_[e] != nullptr;
    const CELL* name = effect_names_[e];
    // Half a pair is refused even when a name is given. The fault names the absent column and is
    // placed at the row, as there is no cell to point to.
    if (have_type != have_subtype) {
        fail(column_at(have_type ? effect_subtype_at : effect_type_at), nullptr,
             "missing; give both the type and the subtype, or neither");
        return;
    }
    // This label is no entry to look up: it says that the codes have no name, so it is accepted
    // only along with both codes.
    const bool unknown = name != nullptr && same_name(trimmed(name->text), unknown_label);
    const SPELL_LIST_TYPE* found =
        name != nullptr && !unknown ? effect_by_name(trimmed(name->text)) : nullptr;
    if (name != nullptr && !unknown && found == nullptr) {
        fail(column_at(0), name, "unknown effect name \"" + shown_text(name->text) + "\"");
        return;
    }
    if (!have_type) {
        if (name == nullptr) {
            fail(column_at(0), nullptr, "no effect name and no type and subtype");
        } else if (unknown) {
            fail(column_at(0), name, "\"Unknown\" needs the type and the subtype");
        } else {
            effect.type = found->type;
            effect.subtype = static_cast<signed char>(found->subtype);
        }
        return;
    }
    // Both subtypes are compared as unsigned bytes: the record's -1 matches 255 in the list. The
    // message prints the signed form, so the user can copy it into the subtype column.
    if (found != nullptr && (found->type != effect.type ||
                             found->subtype != static_cast<unsigned char>(effect.subtype))) {
        const std::string type = std::to_string(found->type);
        const std::string subtype = std::to_string(static_cast<signed char>(found->subtype));
        fail(column_at(0), name,
             std::string(found->name) + " is type " + type + " subtype " + subtype + ": set " +
                 column_at(effect_type_at).name + " and " + column_at(effect_subtype_at).name +
                 " to " + type + " and " + subtype + ", or leave them empty");
    }
}

} // namespace

// A new builder for each row, so no state passes from one record to the next. After false the
// record may be partly filled and should not be used.
bool build_record(const ROW& row, SPELLS_STD_RECORD& record, ERRORS& errors) {
    return RECORD_BUILDER(row, record, errors).build();
}

// The table's names in table order, which is the order of a full header row. partial_record is not
// among them.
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

} // namespace spelltool
