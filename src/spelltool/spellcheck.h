// SPELLCHECK: what a mod maker should fix before shipping a spell file: effect codes the
// effect table has no name for, elements and targets outside 0..4, two records with one index,
// empty names, names with control characters, costs of 0 or below, a partial record after the
// last whole one, and more than 200 records. A name of 24 characters is whole, as import and
// set take it: the 25th byte is its terminator or name_byte25.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace spelltool {

// One thing to fix: in a record (its number from 1, its name as shown, the column) or in the
// file as a whole (record 0, no name, no field).
struct FINDING {
    int record = 0;
    std::string name;
    std::string field;
    std::string message;
};

// "record 3 'Fire Dart', field 'e1_effect': type 2, subtype 0 has no name in the effect table"
std::string finding_text(const FINDING& finding);

// What to fix in the file whose bytes these are (size bytes, not owned); empty when clean.
std::vector<FINDING> check_bytes(const unsigned char* bytes, std::size_t size);
// The same for a file of file_size bytes of which bytes holds the first size (at least its
// first 200 records when it is longer): the records past them count, but are not looked at.
std::vector<FINDING> check_bytes(const unsigned char* bytes, std::size_t size,
                                 std::size_t file_size);
// The findings of the file at `path` (of `records` records) as a JSON document.
std::string findings_json(const std::string& path, std::size_t records,
                          const std::vector<FINDING>& findings);

} // namespace spelltool
