// One fuzz input for the morvane-script parser: arbitrary bytes as a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Parses the bytes as a script. A refusal must name a line of the text
// ("line N: ..."); a script that parses must give steps in line order, each
// of which, written back as a line, parses again to the same step. false with
// the reason in `why`.
bool check_script_bytes(const std::uint8_t* data, std::size_t size, std::string& why);
