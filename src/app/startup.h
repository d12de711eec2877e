// Start-up: the program's modules in their one fixed order, and the search
// for the files the editor starts with.
#pragma once

#include <string>
#include <vector>

// Builds every module-level object and registers the modules with registry,
// before main's own steps. Calling it again does nothing more.
void morvane_startup();

// Where the layout file is looked for: the current directory, then
// `fallback_dir` (a host directory, e.g. the executable's; may be empty), then
// the installed data folder ../share/morvane beside it: the file as a DOS
// path, empty when none holds one.
std::string find_layout_file(const std::string& fallback_dir);
// The folders beside the executable that may hold the layout: its own, then
// the installed data folder; none for an empty `exe_dir`.
std::vector<std::string> installed_layout_dirs(const std::string& exe_dir);
// Opens spells.std, else arena2\spells.std, of the current directory as the
// start-up file (the file dialog then opens in arena2); no box when neither loads.
void find_spell_file();
// The file named on the command line (a host path), opened as Load opens one.
// The file dialog starts in its folder also when it cannot be loaded.
void open_start_file(const std::string& host_name);
