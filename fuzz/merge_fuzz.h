// One fuzz input for spelltool's merge: three spell files cut from one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The first four bytes give the sizes of the base and of ours (little-endian 16-bit numbers,
// taken modulo what is left); theirs is the rest. Merges them with each --prefer and requires
// that a settled merge is settled, that each file merged with itself and itself gives the file,
// that a merge where one side is the base has no conflict, and check_merge_property for a seed
// of the input. false with the reason in `why`.
bool check_merge_bytes(const std::uint8_t* data, std::size_t size, std::string& why);
// The three files of seed's merge made to order: a base of 1 to 200 random records (names
// repeated), two sides by deletes, inserts, moves (on one side), renames and field edits of
// disjoint records, and sometimes one field edited differently on both. The merge must give
// the file expected, or with that clash report the one conflict and settle it for either side
// as expected. false with the reason in `why`.
bool check_merge_property(std::uint32_t seed, std::string& why);
