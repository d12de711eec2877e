#include "spelltool/spelltool.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "platform/dosdir.h"
#include "spells/gameerr.h"
#include "spelltool/labels.h"
#include "spelltool/listing.h"
#include "spelltool/spellcheck.h"
#include "spelltool/spelldiff.h"
#include "spelltool/spellfile.h"
#include "spelltool/spelltext.h"

namespace spelltool {

namespace {

const char* const tool_help =
    "Usage: spelltool COMMAND [ARGUMENTS]\n"
    "\n"
    "Reads, writes and compares spell files (spells.std, 89-byte records).\n"
    "\n"
    "Commands:\n"
    "  list FILE                           one line per spell\n"
    "  show FILE N                         every field of spell N (counted from 1)\n"
    "  export FILE [--format json|csv] [-o OUT]\n"
    "                                      every record as JSON (the default) or CSV\n"
    "  import IN -o FILE [--format json|csv]\n"
    "                                      builds a spell file from JSON or CSV\n"
    "  diff A B                            what changed from file A to file B\n"
    "  check FILE                          what to fix before shipping a file\n"
    "\n"
    "'spelltool COMMAND --help' tells more about one command.\n"
    "Exit status: 0 done, equal or clean; 1 different or with findings;\n"
    "2 bad usage, unreadable input, or a file that could not be written.\n";

struct COMMAND_HELP {
    const char* name;
    const char* usage;
    const char* text;
};

const COMMAND_HELP command_help[] = {
    {"list", "spelltool list FILE",
     "Prints one line per record: its number from 1, the name, element, target,\n"
     "cost and the effects by name (\"Unknown\" with type/subtype where the effect\n"
     "table has no name; empty slots are left out).\n"},
    {"show", "spelltool show FILE N",
     "Prints every field of record N (counted from 1): the effects with their\n"
     "names and codes, and the bytes the editor does not interpret in hexadecimal.\n"},
    {"export", "spelltool export FILE [--format json|csv] [-o OUT]",
     "Writes every field of every record as JSON (the default) or as CSV with a\n"
     "header row, to standard output (also for OUT \"-\") or to OUT. Importing the\n"
     "text gives back the file byte for byte. An existing OUT is kept as OUT.bak.\n"},
    {"import", "spelltool import IN -o FILE [--format json|csv]",
     "Reads JSON or CSV (told apart by content unless --format is given; IN \"-\"\n"
     "is standard input), checks every field and writes the spell file FILE. The\n"
     "file as it was is kept as FILE.bak. An effect may be given by name, by type\n"
     "and subtype, or both; at most 200 records and 16 MiB of text. Nothing is\n"
     "written when the input has an error.\n"},
    {"diff", "spelltool diff A B",
     "Compares two spell files record by record and field by field, and lists\n"
     "the records added or removed at the end. Exit status 0 when they are equal,\n"
     "1 when they differ.\n"},
    {"check", "spelltool check FILE",
     "Reports effect codes without a name, elements and targets outside 0..4,\n"
     "names without a terminator within their 24 characters, a trailing partial\n"
     "record and more than 200 records (the records past 200 are counted by the\n"
     "file's size, not read). Exit status 0 when clean, 1 with findings.\n"},
};

const COMMAND_HELP* find_command(const std::string& name) {
    for (const COMMAND_HELP& command : command_help) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

// A command line taken apart: the words that are not options, and the options given.
struct ARGUMENTS {
    std::vector<std::string> words;
    std::optional<std::string> format;
    std::optional<std::string> output;
    bool help = false;
};

// Splits args after the command name; false with `error` for an unknown or incomplete option.
bool parse_arguments(const std::vector<std::string>& args, ARGUMENTS& parsed, std::string& error) {
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        std::optional<std::string>* target = nullptr;
        std::string value;
        bool inline_value = false;
        for (const char* name : {"--format", "--output", "-o"}) {
            const std::string option = name;
            if (arg == option) {
                target = option == "--format" ? &parsed.format : &parsed.output;
            } else if (option.size() > 2 && arg.rfind(option + "=", 0) == 0) {
                target = option == "--format" ? &parsed.format : &parsed.output;
                value = arg.substr(option.size() + 1);
                inline_value = true;
            }
        }
        if (target == nullptr) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                error = "option '" + arg + "' needs a value";
                return false;
            }
            value = args[++i];
        }
        *target = value;
    }
    return true;
}

int usage_error(const std::string& command, const std::string& message, std::ostream& err) {
    err << "spelltool" << (command.empty() ? "" : " " + command) << ": " << message << "\n";
    err << "Try 'spelltool" << (command.empty() ? "" : " " + command) << " --help'.\n";
    return EXIT_BAD;
}

int fail(const std::string& command, const std::string& message, std::ostream& err) {
    err << "spelltool " << command << ": " << message << "\n";
    return EXIT_BAD;
}

// Checks the count of words and which options a command takes.
bool expect(const ARGUMENTS& arguments, std::size_t words, bool format, bool output,
            std::string& error) {
    if (arguments.words.size() != words) {
        error = arguments.words.size() < words ? "missing argument" : "too many arguments";
        return false;
    }
    if (arguments.format && !format) {
        error = "no option '--format' here";
        return false;
    }
    if (arguments.output && !output) {
        error = "no option '-o' here";
        return false;
    }
    return true;
}

int command_list(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    std::string error;
    if (!load_table(arguments.words[0], *table, error)) {
        return fail("list", error, err);
    }
    out << list_text(table->records, table->num_spells);
    return EXIT_SAME;
}

int command_show(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    const std::string& word = arguments.words[1];
    int number = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (ec != std::errc() || end != word.data() + word.size()) {
        return usage_error("show", "'" + word + "' is not a record number", err);
    }
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    std::string error;
    if (!load_table(arguments.words[0], *table, error)) {
        return fail("show", error, err);
    }
    if (number < 1 || number > table->num_spells) {
        return fail("show",
                    arguments.words[0] + ": no record " + word + "; the file holds " +
                        std::to_string(table->num_spells) + " records",
                    err);
    }
    out << show_text(table->records[number - 1], number, table->num_spells);
    return EXIT_SAME;
}

int command_export(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    TEXT_FORMAT format = TEXT_FORMAT::json;
    if (arguments.format) {
        const auto chosen = format_from_name(*arguments.format);
        if (!chosen) {
            return usage_error("export", "unknown format '" + *arguments.format + "'", err);
        }
        format = *chosen;
    }
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    std::string error;
    if (!load_table(arguments.words[0], *table, error)) {
        return fail("export", error, err);
    }
    const std::string text = format == TEXT_FORMAT::json
                                 ? export_json(table->records, table->num_spells)
                                 : export_csv(table->records, table->num_spells);
    if (!arguments.output || *arguments.output == "-") {
        out << text;
        return EXIT_SAME;
    }
    errno = 0;
    if (!safesave.save(arguments.output->c_str(), text.data(), text.size())) {
        return fail("export",
                    *arguments.output + ": " + error_handler.get_error(err_code) + system_reason(),
                    err);
    }
    return EXIT_SAME;
}

int command_import(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    std::optional<TEXT_FORMAT> format;
    if (arguments.format) {
        format = format_from_name(*arguments.format);
        if (!format) {
            return usage_error("import", "unknown format '" + *arguments.format + "'", err);
        }
    }
    if (!arguments.output) {
        return usage_error("import", "no spell file to write: give it with -o FILE", err);
    }
    const std::string& in = arguments.words[0];
    std::string text;
    std::string error;
    if (!read_text(in, text, error)) {
        return fail("import", error, err);
    }
    std::vector<SPELLS_STD_RECORD> records;
    if (!import_text(text, format.value_or(detect_format(text)), records, error)) {
        return fail("import", in + ": " + error + "; nothing written", err);
    }
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    std::copy(records.begin(), records.end(), table->records);
    table->num_spells = static_cast<short>(records.size());
    errno = 0;
    if (!table->save(arguments.output->c_str())) {
        return fail("import",
                    *arguments.output + ": " + error_handler.get_error(err_code) + system_reason(),
                    err);
    }
    out << "Wrote " << records.size() << (records.size() == 1 ? " record" : " records") << " to "
        << *arguments.output << "\n";
    return EXIT_SAME;
}

int command_diff(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    auto a = std::make_unique<SPELLS_STD_TYPE>();
    auto b = std::make_unique<SPELLS_STD_TYPE>();
    std::string error;
    if (!load_table(arguments.words[0], *a, error) || !load_table(arguments.words[1], *b, error)) {
        return fail("diff", error, err);
    }
    const auto lines = diff_lines(a->records, a->num_spells, b->records, b->num_spells);
    for (const std::string& line : lines) {
        out << line << "\n";
    }
    return lines.empty() ? EXIT_SAME : EXIT_FOUND;
}

int command_check(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    const std::string& path = arguments.words[0];
    std::string bytes;
    std::size_t size = 0;
    std::string error;
    if (!read_bytes(path, bytes, size, error)) {
        return fail("check", error, err);
    }
    const auto findings =
        check_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), size);
    for (const std::string& finding : findings) {
        out << path << ": " << finding << "\n";
    }
    const std::size_t records = size / spell_record_size;
    if (findings.empty()) {
        out << path << ": clean, " << records << (records == 1 ? " record" : " records") << "\n";
        return EXIT_SAME;
    }
    out << path << ": " << findings.size() << (findings.size() == 1 ? " finding" : " findings")
        << " in " << records << (records == 1 ? " record" : " records") << "\n";
    return EXIT_FOUND;
}

} // namespace

void start_spelltool() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    start_genutil();
    start_generr();
    start_genmem();
    start_fileutil();
    start_safesave();
    start_spells();
    start_gameerr();
    post_game_errors();
}

namespace {

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << tool_help;
        return EXIT_BAD;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        if (args.size() > 1) {
            const COMMAND_HELP* command = find_command(args[1]);
            if (command == nullptr) {
                return usage_error("", "unknown command '" + args[1] + "'", err);
            }
            out << "Usage: " << command->usage << "\n\n" << command->text;
            return EXIT_SAME;
        }
        out << tool_help;
        return EXIT_SAME;
    }
    const COMMAND_HELP* command = find_command(name);
    if (command == nullptr) {
        return usage_error("", "unknown command '" + name + "'", err);
    }
    ARGUMENTS arguments;
    std::string error;
    if (!parse_arguments(args, arguments, error)) {
        return usage_error(name, error, err);
    }
    if (arguments.help) {
        out << "Usage: " << command->usage << "\n\n" << command->text;
        return EXIT_SAME;
    }

    struct SHAPE {
        const char* name;
        std::size_t words;
        bool format;
        bool output;
        int (*handler)(const ARGUMENTS&, std::ostream&, std::ostream&);
    };
    static const SHAPE shapes[] = {
        {"list", 1, false, false, command_list},   {"show", 2, false, false, command_show},
        {"export", 1, true, true, command_export}, {"import", 1, true, true, command_import},
        {"diff", 2, false, false, command_diff},   {"check", 1, false, false, command_check},
    };
    for (const SHAPE& shape : shapes) {
        if (name == shape.name) {
            if (!expect(arguments, shape.words, shape.format, shape.output, error)) {
                return usage_error(name, error, err);
            }
            return shape.handler(arguments, out, err);
        }
    }
    return usage_error("", "unknown command '" + name + "'", err);
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const int status = run_command(args, out, err);
    // Output lost to a full disk or a closed pipe is a failure, whatever the command found.
    if (!out.flush()) {
        const std::string command = args.empty() ? std::string() : " " + args[0];
        err << "spelltool" << command << ": cannot write the output\n";
        return EXIT_BAD;
    }
    return status;
}

} // namespace spelltool
