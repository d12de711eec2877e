// SPELLCHECK: what a mod maker should fix before shipping a spell file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace spelltool {

// What to fix before shipping the file whose bytes these are (size bytes, not owned); empty
// when clean.
std::vector<std::string> check_bytes(const unsigned char* bytes, std::size_t size);
// The same for a file of file_size bytes of which bytes holds the first size (at least its
// first 200 records when it is longer): the records past them count, but are not looked at.
std::vector<std::string> check_bytes(const unsigned char* bytes, std::size_t size,
                                     std::size_t file_size);

} // namespace spelltool
