// SPELLTOOL: the spell file on the command line: list, show, export, import, diff, check.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "spells/spells.h"

namespace spelltool {

constexpr int EXIT_SAME = 0;  // done, equal, or clean
constexpr int EXIT_FOUND = 1; // different, or with findings
constexpr int EXIT_BAD = 2;   // bad usage, unreadable input, or nothing could be written

// Bytes of JSON or CSV an import reads at most.
constexpr std::size_t import_limit = std::size_t{16} << 20;

// Builds the modules the commands use (errors, files, safe save, spell table) and registers the
// game-file messages; does nothing the second time.
void start_spelltool();

// Runs one command line; args excludes the program name. Results go to out, messages to err
// (both not owned). Returns EXIT_SAME, EXIT_FOUND or EXIT_BAD, which it also returns when out
// cannot be written. Needs start_spelltool().
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// One line per record: number, name, element, target, cost and effects.
std::string list_text(const SPELLS_STD_RECORD* records, int count);
// Every field of one record, which is number `number` (from 1) of `count`.
std::string show_text(const SPELLS_STD_RECORD& record, int number, int count);
// One line per record that differs, is added or is removed; empty when a and b are equal.
std::vector<std::string> diff_lines(const SPELLS_STD_RECORD* a, int count_a,
                                    const SPELLS_STD_RECORD* b, int count_b);
// What to fix before shipping the file whose bytes these are (size bytes, not owned); empty
// when clean.
std::vector<std::string> check_bytes(const unsigned char* bytes, std::size_t size);
// The same for a file of file_size bytes of which bytes holds the first size (at least its
// first 200 records when it is longer): the records past them count, but are not looked at.
std::vector<std::string> check_bytes(const unsigned char* bytes, std::size_t size,
                                     std::size_t file_size);

} // namespace spelltool
