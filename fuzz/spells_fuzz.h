// One fuzz input for the spell loader: arbitrary bytes as a spell file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Loads the bytes as a spell file; when that succeeds, saves the table and
// requires the saved bytes to equal the input's whole records. A refusal is
// accepted only for more than 200 records. false with the reason in `why`.
bool check_spell_bytes(const std::uint8_t* data, std::size_t size, std::string& why);
