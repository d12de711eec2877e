// One fuzz input for the spell loader: arbitrary bytes as a spell file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Loads the bytes as a spell file; when that succeeds, saves the table
// through the safe save's steps into memory (no disk, no flushes) and requires
// the one file left to hold the input's bytes. A refusal is accepted only
// for more than 200 records and a partial one. false with the reason in `why`.
bool check_spell_bytes(const std::uint8_t* data, std::size_t size, std::string& why);
