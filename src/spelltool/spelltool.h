// SPELLTOOL: the command line of spelltool: takes the arguments apart, runs the command and
// prints its result.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "spelltool/spellfile.h"

namespace spelltool {

constexpr int EXIT_SAME = 0;  // done, equal, or clean
constexpr int EXIT_FOUND = 1; // different, or with findings
constexpr int EXIT_BAD = 2;   // bad usage, unreadable input, or nothing could be written

// Builds the modules the commands use (errors, files, safe save, spell table) and registers the
// game-file messages; does nothing the second time.
void start_spelltool();

// Runs one command line; args excludes the program name. Results go to out, messages to err
// (both not owned). Returns EXIT_SAME, EXIT_FOUND or EXIT_BAD, which it also returns when out
// cannot be written. Needs start_spelltool().
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace spelltool
