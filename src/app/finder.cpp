/*
 * Tests spell records against a search text, by the start of their number or by a part of their
 * name. spell_matches decides for one record; find_spells collects the hits in table order, and
 * find_next walks the table as a ring. Nothing is kept between calls.
 */
#include "app/finder.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace {

// Folds byte by byte. The unsigned cast keeps letters above 127 from becoming negative codes.
std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(platform::cp437_lower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool spell_matches(const SPELLS_STD_TYPE& table, short i, std::string_view text) {
    if (i < 0 || i >= table.num_spells)
        return false;
    if (text.empty())
        return true;
    char number[8];
    const auto [end, ec] = std::to_chars(number, number + sizeof number, i + 1);
    const std::string_view digits(number, static_cast<std::size_t>(end - number));
    // Record 11 shows as 12, so "1" and "12" match its number and "2" does not.
    if (digits.substr(0, text.size()) == text)
        return true;
    const char* name = table.records[i].name;
    const std::string_view stored(name, strnlen(name, sizeof table.records[i].name));
    return folded(stored).find(folded(text)) != std::string::npos;
}

std::vector<short> find_spells(const SPELLS_STD_TYPE& table, std::string_view text) {
    std::vector<short> found;
    for (short i = 0; i < table.num_spells; ++i)
        if (spell_matches(table, i, text))
            found.push_back(i);
    return found;
}

short find_next(const SPELLS_STD_TYPE& table, std::string_view text, short after) {
    const short count = table.num_spells;
    if (count <= 0)
        return -1;
    // With 5 records and after = 3 the loop tries 4, 0, 1, 2, 3. An index outside the table
    // becomes -1, so that the first try is record 0.
    const short start = after < 0 || after >= count ? short{-1} : after;
    for (short step = 1; step <= count; ++step) {
        const auto i = static_cast<short>((start + step) % count);
        if (spell_matches(table, i, text))
            return i;
    }
    return -1;
}
