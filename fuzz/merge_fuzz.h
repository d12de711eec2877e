// One fuzz input for spelltool's merge: three spell files cut from one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The first four bytes give the sizes of the base and of ours (little-endian 16-bit numbers,
// taken modulo what is left); theirs is the rest. Merges them with each --prefer and requires
// that a settled merge is settled, that each file merged with itself and itself gives the file,
// and that a merge where one side is the base has no conflict. false with the reason in `why`.
bool check_merge_bytes(const std::uint8_t* data, std::size_t size, std::string& why);
