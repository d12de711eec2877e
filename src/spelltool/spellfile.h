// SPELLFILE: the files spelltool reads and writes, with messages that name them.
#pragma once

#include <cstddef>
#include <string>

#include "spells/spells.h"

namespace spelltool {

// Bytes of JSON or CSV an import reads at most.
constexpr std::size_t import_limit = std::size_t{16} << 20;

// " (reason)" for errno, or nothing when errno is 0.
std::string system_reason();
// Loads a spell file into table; false with a message naming the file.
bool load_table(const std::string& path, SPELLS_STD_TYPE& table, std::string& error);
// A text file by its host name, or standard input for "-", of at most import_limit bytes.
bool read_text(const std::string& path, std::string& text, std::string& error);
// The first bytes of a spell file, up to one past 200 records, and its size in bytes.
bool read_bytes(const std::string& path, std::string& bytes, std::size_t& size, std::string& error);

} // namespace spelltool
