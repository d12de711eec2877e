// One fuzz input for spelltool's CSV or JSON import: arbitrary bytes as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "spelltool_fuzz.h"

// Imports the bytes in the format. A refusal must say where its fault is;
// what imports must export in both formats, import back to the same bytes,
// and export again to the same text. false with the reason in `why`.
bool check_import_bytes(FUZZ_FORMAT format, const std::uint8_t* data, std::size_t size,
                        std::string& why);
