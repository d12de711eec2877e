// The command line of morvane and morvane-script: the options, the files named,
// the help and version texts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The programs that share this front end.
enum class FRONT_END : unsigned char { editor, script };

// Exit status after a command line that cannot be run.
constexpr int USAGE_STATUS = 2;

// What a command line asks for.
struct COMMAND_LINE {
    enum class Action : unsigned char { run, help, version, bad };
    Action action = Action::run;
    std::string script; // morvane-script's script file
    std::string file;   // the spell file to open, a host path; empty: look for spells.std
    std::string error;  // why a bad command line is bad
};

// Reads args (the program name left out): -h/--help, --version, "--" ending the
// options, then the operands: [FILE] for the editor, SCRIPT [FILE] for the script.
COMMAND_LINE parse_command_line(FRONT_END program, const std::vector<std::string>& args);
// The text --help prints.
std::string usage_text(FRONT_END program);
// The line --version prints, e.g. "morvane 1.0".
std::string version_text(FRONT_END program);
// Prints the help or the version to out, or the error and the usage to err
// (neither owned); returns the exit status, or -1 for a command line to run.
int answer_command_line(FRONT_END program, const COMMAND_LINE& line, std::ostream& out,
                        std::ostream& err);

// main's part of the above: parses argv (argc words, the program name first)
// into line and answers on standard output or error; the exit status, or -1
// for a command line to run.
int read_command_line(FRONT_END program, int argc, char** argv, COMMAND_LINE& line);

// The folder of the running executable, from /proc or else from argv0.
std::string executable_dir(const char* argv0);

// The DOS names the editor keeps for a file given as a host path (relative to
// the current directory or absolute): the file's full name and its folder with
// a trailing backslash. false with errno when the name cannot be written that
// way (ENAMETOOLONG, or EINVAL for a name holding a backslash).
bool dos_file_name(const std::string& host_name, std::string& dos_name, std::string& dos_dir);

// Where the log goes: morvane.log in the working folder, or where no file
// can be made there, the DOS path of morvane.log in platform::state_home().
std::string log_file_name();

// For the windowed editor started without FILE: when the working folder is
// the program's own `exe_dir` (the install folder of the Start menu entry,
// the unpacked zip) and holds no spell file, the folder `documents` becomes
// the working folder, and gets a copy of the sample spells.std installed
// beside the program when it has none. true when the folder changed.
bool settle_start_folder(const std::string& exe_dir, const std::string& documents);
