/*
 * Turns the arguments of both programs into a COMMAND_LINE, answers help, version and bad command
 * lines, and settles the file and folder names used at start. read_command_line chains the parsing
 * and the answer. The later functions work on the file system and convert between host paths and
 * DOS names. log_file_name tries the current directory and settle_start_folder may change it, so
 * the order in which they are called decides where the log goes.
 */
#include "app/cmdline.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "morvane_version.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"

namespace {

const char* program_name(FRONT_END program) {
    return program == FRONT_END::editor ? "morvane" : "morvane-script";
}

const char* operands(FRONT_END program) {
    return program == FRONT_END::editor ? "[FILE]" : "SCRIPT [FILE]";
}

std::string usage_line(FRONT_END program) {
    return std::string("Usage: ") + program_name(program) + " [OPTION]... " + operands(program) +
           "\n";
}

// The editor's help, with this system's places.
std::string editor_help() {
    return std::string(
               "Edits the spell file of a role-playing game (spells.std, 89-byte records)\n"
               "in a 640 x 480 window of 16 colours.\n"
               "\n"
               "FILE is opened in place of spells.std, and the file dialog starts in its\n"
               "folder; a FILE that cannot be loaded is reported and the form stays empty.\n"
               "Without FILE the editor opens spells.std or else arena2\\spells.std in the\n"
               "current directory; started in its own folder, which holds neither, it\n"
               "works in the Documents folder, with a copy of the sample spells.std when\n"
               "none is there. The layout morvane.rc is read from the current directory,\n") +
           platform::layout_places_text +
           ". The log morvane.log is written to the\n"
           "current directory, or where no file can be written there, to\n" +
           platform::state_home_text + ".\n";
}

const char* const script_help =
    "Runs the spell editor without a window, fed one step at a time from SCRIPT,\n"
    "a text of one command a line ('#' starts a comment):\n"
    "  click NAME | click X Y    click a control by name, or a point\n"
    "  dblclick NAME | X Y       double-click\n"
    "  move X Y                  move the pointer\n"
    "  press [BUTTON]            press or release a button: left (the default),\n"
    "  release [BUTTON]            right or middle\n"
    "  key KEY                   a key: a, Enter, Esc, Tab, PgUp, Shift+Tab, Alt+X, ...\n"
    "  type TEXT                 the rest of the line, key by key\n"
    "  choose MENU ITEM          a menu item, e.g. choose file_menu Save As\n"
    "  wait N                    let N timer ticks pass (18.2 a second)\n"
    "  snapshot FILE             the screen as a PNG\n"
    "  close                     close the window\n"
    "After the last step the window is closed.\n"
    "\n"
    "FILE and the files read and written are as for morvane(6).\n";

// Begins and ends with an empty line, so usage_text can join the help, the options and the status
// text without separators of its own.
const char* const options_help = "\n"
                                 "Options:\n"
                                 "  -h, --help     print this help and exit\n"
                                 "      --version  print the version and exit\n"
                                 "\n";

const char* const editor_status =
    "Exit status: 0 after Exit or closing the window; 1 after a fatal error;\n"
    "2 for a bad command line.\n";

const char* const script_status =
    "Exit status: 0 after Exit or closing the window; 1 after a fatal error;\n"
    "2 for a bad command line or script; 3 when the editor does not end after\n"
    "the last step.\n";

} // namespace

// Options and operands may be mixed until "--". The first help, version or unknown option ends the
// reading, so "--help --bogus" gives the help while "--bogus --help" is an error.
COMMAND_LINE parse_command_line(FRONT_END program, const std::vector<std::string>& args) {
    COMMAND_LINE line;
    std::vector<std::string> words;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            line.action = COMMAND_LINE::Action::help;
            return line;
        } else if (options && arg == "--version") {
            line.action = COMMAND_LINE::Action::version;
            return line;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is not an option, by the size test, and is taken as an operand.
            line.action = COMMAND_LINE::Action::bad;
            line.error = "unknown option '" + arg + "'";
            return line;
        } else {
            words.push_back(arg);
        }
    }
    // Serves both as the least number of operands and as the index of FILE among them: the editor
    // takes 0 or 1 words with FILE at 0, the script runner 1 or 2 with FILE at 1.
    const std::size_t needed = program == FRONT_END::script ? 1 : 0;
    if (words.size() < needed) {
        line.action = COMMAND_LINE::Action::bad;
        line.error = "no script given";
    } else if (words.size() > needed + 1) {
        line.action = COMMAND_LINE::Action::bad;
        line.error = "too many arguments";
    } else {
        // An empty name is refused here because an empty line.file means that no FILE was given,
        // and the editor would look for spells.std instead.
        for (const std::string& word : words)
            if (word.empty()) {
                line.action = COMMAND_LINE::Action::bad;
                line.error = "an empty file name";
            }
        if (needed == 1)
            line.script = words[0];
        if (words.size() > needed)
            line.file = words[needed];
    }
    return line;
}

std::string usage_text(FRONT_END program) {
    const bool editor = program == FRONT_END::editor;
    return usage_line(program) + "\n" + (editor ? editor_help() : script_help) + options_help +
           (editor ? editor_status : script_status);
}

std::string version_text(FRONT_END program) {
    const std::string name = program_name(program);
    const std::string project = MORVANE_PROJECT;
    // The version joins its neighbours as adjacent literals, so MORVANE_VERSION must stay a string
    // literal macro.
    return name + (name == project ? "" : " (" + project + ")") + " " MORVANE_VERSION "\n";
}

int answer_command_line(FRONT_END program, const COMMAND_LINE& line, std::ostream& out,
                        std::ostream& err) {
    switch (line.action) {
        case COMMAND_LINE::Action::run:
            // Not an exit status: it tells the caller to go on and run the program.
            return -1;
        case COMMAND_LINE::Action::help:
            out << usage_text(program);
            break;
        case COMMAND_LINE::Action::version:
            out << version_text(program);
            break;
        case COMMAND_LINE::Action::bad:
            err << program_name(program) << ": " << line.error << "\n"
                << usage_line(program) << "Try '" << program_name(program) << " --help'.\n";
            return USAGE_STATUS;
    }
    // Flushed before the stream is tested, since a write error such as a full disk may show only
    // when the buffer is emptied; the status is then not 0.
    out.flush();
    return out ? 0 : USAGE_STATUS;
}

int read_command_line(FRONT_END program, int argc, char** argv, COMMAND_LINE& line) {
    const std::vector<std::string> args = platform::program_arguments(argc, argv);
    // The program name is dropped; the empty case is kept apart because begin() + 1 would lie past
    // the end of an empty list.
    line = parse_command_line(
        program, args.empty() ? std::vector<std::string>{}
                              : std::vector<std::string>(args.begin() + 1, args.end()));
    return answer_command_line(program, line, std::cout, std::cerr);
}

std::string executable_dir(const char* argv0) {
    const std::filesystem::path exe = platform::fs_path(platform::executable_path(argv0));
    return platform::path_name(exe.parent_path());
}

bool dos_file_name(const std::string& host_name, std::string& dos_name, std::string& dos_dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file = fs::absolute(platform::fs_path(host_name), error);
    if (error) {
        errno = error.value();
        return false;
    }
    // The folder as the system finds it (through links and ".."), the name as given.
    fs::path folder = fs::weakly_canonical(file.parent_path(), error);
    // When the system cannot resolve the folder, "." and ".." are removed from the text alone,
    // without following links.
    if (error)
        folder = file.parent_path().lexically_normal();
    const std::string folder_text = platform::path_name(folder);
    const std::string name = platform::path_name(file.filename());
    // A backslash that is not the host's separator would split the name in two
    // on the way back to the host.
    if ((platform::host_separator != '\\' && folder_text.find('\\') != std::string::npos) ||
        name.find('\\') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    std::string dir;
    std::string whole;
    if (!platform::dos_path(folder_text, dir) ||
        !platform::dos_path(platform::path_name(folder / platform::fs_path(name)), whole))
        return false;
    // A folder that already ends in a backslash does not get a second one.
    if (dir.back() != '\\')
        dir += '\\';
    // The results are set only after every step has succeeded, so a false return leaves the
    // caller's strings as they were.
    dos_dir = dir;
    dos_name = whole;
    return true;
}

std::string log_file_name() {
    namespace fs = std::filesystem;
    const char* const name = "morvane.log";
    // Opening for append is the test for a writable place: it keeps an existing log and makes an
    // empty one when there is none. The later failures fall back to this plain name too.
    if (std::FILE* file = platform::fopen(name, "ab")) {
        std::fclose(file);
        return name;
    }
    const std::string folder = platform::state_home();
    if (folder.empty())
        return name;
    // Carries the outcome of both steps below to one test; create_directories does not count a
    // folder that already exists as an error.
    std::error_code error;
    const fs::path dir = fs::absolute(platform::fs_path(folder), error);
    if (!error)
        fs::create_directories(dir, error);
    std::string dos;
    if (error || !platform::dos_path(platform::path_name(dir / name), dos))
        return name;
    // Reached only once the folder exists and the log in it has a DOS name.
    platform::make_private_folder(platform::path_name(dir).c_str());
    return dos;
}

bool settle_start_folder(const std::string& exe_dir, const std::string& documents) {
    namespace fs = std::filesystem;
    std::error_code error;
    // equivalent compares the folders themselves and not their spelling, so a path through a link
    // still matches. An error gives false, and the working folder stays.
    if (exe_dir.empty() || documents.empty() ||
        !fs::equivalent(fs::current_path(error), platform::fs_path(exe_dir), error))
        return false;
    for (const char* spells : {"spells.std", "arena2\\spells.std"}) {
        std::string host;
        // A name that host_path cannot resolve counts as no file there. Either file being present
        // keeps the current folder.
        if (platform::host_path(spells, host) && fs::exists(platform::fs_path(host), error))
            return false;
    }
    const fs::path folder = platform::fs_path(documents);
    if (!fs::is_directory(folder, error))
        return false;
    // Changed before the look for spells.std below, which is named without a folder and so is
    // meant in the new one.
    fs::current_path(folder, error);
    if (error)
        return false;
    std::string host;
    if (platform::host_path("spells.std", host) && !fs::exists(platform::fs_path(host), error)) {
        const fs::path exe = platform::fs_path(exe_dir);
        // The sample lies either in a folder beside the program or, when the program is in a bin
        // folder, in the share tree next to it. The first one found is used.
        for (const fs::path& sample :
             {exe / "examples" / "spells.std",
              exe / ".." / "share" / "doc" / "morvane" / "examples" / "spells.std"})
            if (fs::is_regular_file(sample, error)) {
                // Without an overwrite option copy_file does not replace an existing file. A
                // failed copy does not alter the result, since the folder has changed by then.
                fs::copy_file(sample, folder / "spells.std", error);
                break;
            }
    }
    return true;
}
