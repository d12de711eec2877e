/*
 * Runs the commands of the command line tool. run passes the words to run_command, which answers
 * help and version requests itself, splits the rest into words and options, checks them against
 * the command's shape and calls its handler. A handler tests its options before it reads a file,
 * writes results to `out` and complaints to `err`, and returns the exit status. Commands that
 * replace a file build the complete new contents in memory and call write_bytes as their last step
 * that can fail. run then checks that the output itself got through.
 */
#include "spelltool/spelltool.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "morvane_version.h"
#include "platform/dosdir.h"
#include "spells/gameerr.h"
#include "spelltool/fieldtext.h"
#include "spelltool/listing.h"
#include "spelltool/spellcheck.h"
#include "spelltool/spelldiff.h"
#include "spelltool/spellfile.h"
#include "spelltool/spellmerge.h"
#include "spelltool/spellset.h"
#include "spelltool/spelltext.h"

namespace spelltool {

namespace {

// Goes to `out` with status 0 when asked for, and to `err` with status 2 when no command or an
// unknown leading option is given.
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
    "  import IN (-o FILE | --check) [--format json|csv]\n"
    "                                      builds a spell file from JSON or CSV\n"
    "  diff A B [--by-position] [--format text|json]\n"
    "                                      what changed from file A to file B\n"
    "  merge BASE OURS THEIRS -o OUT [--prefer ours|theirs]\n"
    "                                      two mods of one file combined, field by field\n"
    "  set FILE [--where FIELD=VALUE]... ASSIGNMENT... [-o OUT] [--dry-run]\n"
    "                                      one edit of many records\n"
    "  check FILE [--format text|json]     what to fix before shipping a file\n"
    "\n"
    "Options: -h, --help (also after a command), --version. An option with a\n"
    "value is given once.\n"
    "'spelltool COMMAND --help' tells more about one command.\n"
    "Exit status: 0 done, equal or clean; 1 different or with findings;\n"
    "2 bad usage, unreadable input, or a file that could not be written.\n";

struct COMMAND_HELP {
    const char* name;
    const char* usage;
    const char* text;
};

// A command needs a row here and one in the shapes of run_command. Without a row here it is
// unknown; without a shape its help works but it cannot run.
const COMMAND_HELP command_help[] = {
    {"list", "spelltool list FILE",
     "Prints one line per record: its number from 1, the name, element, target,\n"
     "cost and the effects by name (\"Unknown\" with type/subtype where the effect\n"
     "table has no name; empty slots are left out). Names are shown in code page\n"
     "437, the game's characters. A file that is not a whole number of records is\n"
     "listed with a warning and exit status 1.\n"},
    {"show", "spelltool show FILE N",
     "Prints every field of record N (counted from 1): the effects with their\n"
     "names and codes, and the bytes the editor does not interpret in hexadecimal.\n"
     "A file that is not a whole number of records is shown with a warning and\n"
     "exit status 1.\n"},
    {"export", "spelltool export FILE [--format json|csv] [-o OUT]",
     "Writes every field of every record as JSON or as CSV with a header row, to\n"
     "standard output (also for OUT \"-\") or to OUT. Without --format the format\n"
     "is OUT's extension (.csv or .json), JSON for any other. Names are the\n"
     "characters of code page 437; a partial record after the last whole one goes\n"
     "in partial_record. The hexadecimal cells of the CSV begin with x (x0012), so\n"
     "that spreadsheets keep them as texts. Importing the text gives back the file\n"
     "byte for byte. An existing OUT is kept as OUT.bak; a device or a pipe is\n"
     "refused (use -o -).\n"},
    {"import", "spelltool import IN (-o FILE | --check) [--format json|csv]",
     "Reads JSON or CSV (told apart by content unless --format is given; IN \"-\"\n"
     "is standard input; a CSV may be separated by ',', ';' or tabs, as the header\n"
     "row shows), checks every field and writes the spell file FILE. The file as\n"
     "it was is kept as FILE.bak. An effect may be given by name, by type and\n"
     "subtype, or both; names must be characters of code page 437; at most 200\n"
     "records and 16 MiB of text. Every error is listed (the first 50, then a\n"
     "count) with line, column, record and field, and nothing is written.\n"
     "--check reads and checks IN and writes nothing.\n"},
    {"diff", "spelltool diff A B [--by-position] [--format text|json]",
     "Compares two spell files field by field. Records are matched by name (exact,\n"
     "then without regard to case; records of one name in order among themselves,\n"
     "then by content). A record left over matches one under a new name only when\n"
     "at least two thirds of its 48 other fields agree (the best match, ties by\n"
     "place); the others are \"added\" or \"removed\", and one whose order changed\n"
     "\"moved from 7 to 9\". --by-position compares record 1 with record 1, and so\n"
     "on. --format json prints the same for scripts.\n"
     "Exit status 0 when they are equal, 1 when they differ.\n"},
    {"merge", "spelltool merge BASE OURS THEIRS -o OUT [--prefer ours|theirs]",
     "Combines two mods (OURS and THEIRS) of one spell file (BASE), field by field,\n"
     "with the records matched as diff matches them. A field changed on one side\n"
     "takes that side; the same change on both is taken once; different changes\n"
     "are a conflict. A record deleted on one side and left as it was on the other\n"
     "is deleted; deleted on one side and changed on the other is a conflict.\n"
     "A record added on one side goes after the record before it there; the order\n"
     "follows the side that changed it (two new orders conflict). Each conflict is\n"
     "listed with record, field, base, ours and theirs; with any, nothing is written\n"
     "and the status is 1, unless --prefer ours or --prefer theirs settles them. OUT is\n"
     "written through the safe save (the old one kept as OUT.bak). More than 200\n"
     "records after the merge: status 2, nothing written.\n"},
    {"set", "spelltool set FILE [--where FIELD=VALUE]... ASSIGNMENT... [-o OUT] [--dry-run]",
     "Changes every record for which each --where holds. An assignment is\n"
     "FIELD=VALUE, FIELD+=N, FIELD-=N or FIELD*=X (rounded to the nearest whole\n"
     "number); FIELD is a column of the CSV export (cost, e2_magnitude3, element,\n"
     "...) and VALUE what its cell takes, a number or a name (element=Fire). Each\n"
     "change is printed as diff prints it. A result out of range for its field\n"
     "refuses the whole command, naming the record, and nothing is written. Writes\n"
     "FILE (or OUT with -o) through the safe save, the old one kept as .bak;\n"
     "--dry-run writes nothing. Example: every Fire spell costs 10% more:\n"
     "  spelltool set spells.std --where element=Fire 'cost*=1.1'\n"},
    {"check", "spelltool check FILE [--format text|json]",
     "Reports what to fix before shipping a file: effect slots whose type and\n"
     "subtype are not in the effect table, elements and targets outside 0..4, two\n"
     "records with the same index, empty names, names with control characters,\n"
     "costs of 0 or below, a file that is not a whole number of records, and more\n"
     "than 200 records (those past 200 are counted by the file's size, not read).\n"
     "A name of 24 characters is whole, as import and set take it. Each finding\n"
     "names the record, its name and the field; --format json prints them for\n"
     "scripts.\n"
     "Exit status 0 when clean, 1 with findings.\n"},
};

// The pointer is into the static table, so it stays valid and is not to be freed. Names must match
// exactly, case included.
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
    // These are optional so that an option not given differs from one given an empty value, and so
    // that a second use can be noticed.
    std::optional<std::string> format;
    std::optional<std::string> output;
    std::optional<std::string> prefer;
    // A plain list, since --where may be repeated and each one narrows the choice further.
    std::vector<std::string> where;
    bool by_position = false;
    bool dry_run = false;
    bool check = false;
    bool help = false;
    // expect needs these names to refuse an option that exists but does not belong to the command.
    std::vector<std::string> given; // the options given, as the user wrote their names
};

// The options of every command: the names they go by, and where a value goes (null for a flag).
struct OPTION {
    const char* name;
    const char* other; // a second name, or null
    // Member pointers let one parser fill any option. A row sets `value` or `flag`, not both; with
    // both null, as for --where, the value is added to ARGUMENTS::where.
    std::optional<std::string> ARGUMENTS::*value;
    bool ARGUMENTS::*flag;
};

// A new option with a single value or a flag needs only a field in ARGUMENTS, a row here and its
// first name in the shapes that take it.
const OPTION options[] = {
    {"--format", nullptr, &ARGUMENTS::format, nullptr},
    {"--output", "-o", &ARGUMENTS::output, nullptr},
    {"--prefer", nullptr, &ARGUMENTS::prefer, nullptr},
    {"--where", nullptr, nullptr, nullptr},
    {"--by-position", nullptr, nullptr, &ARGUMENTS::by_position},
    {"--dry-run", nullptr, nullptr, &ARGUMENTS::dry_run},
    {"--check", nullptr, nullptr, &ARGUMENTS::check},
};

// Splits args after the command name; false with `error` for an unknown or incomplete option.
bool parse_arguments(const std::vector<std::string>& args, ARGUMENTS& parsed, std::string& error) {
    bool words_only = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is a word, as it stands for standard input or output, and so is an empty
        // argument. After "--" everything is a word, which allows file names that begin with '-'.
        if (words_only || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            words_only = true;
            continue;
        }
        // Only noted here. Parsing goes on, so a bad option elsewhere on the line is still
        // reported in place of the help.
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        const OPTION* option = nullptr;
        std::string value;
        bool inline_value = false;
        for (const OPTION& candidate : options) {
            for (const char* name : {candidate.name, candidate.other}) {
                if (name == nullptr) {
                    continue;
                }
                const std::string named = name;
                if (arg == named) {
                    option = &candidate;
                } else if (named.size() > 2 && arg.rfind(named + "=", 0) == 0) {
                    option = &candidate;
                    value = arg.substr(named.size() + 1);
                    inline_value = true;
                }
            }
        }
        if (option == nullptr) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        // The first '=' ends the name, so "--where=cost=5" is noted as "--where" and its value is
        // "cost=5".
        const std::string name = inline_value ? arg.substr(0, arg.find('=')) : arg;
        parsed.given.push_back(name);
        if (option->flag != nullptr) {
            if (inline_value) {
                error = "option '" + name + "' takes no value";
                return false;
            }
            parsed.*(option->flag) = true;
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                error = "option '" + arg + "' needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, which is what lets "-o -" work.
            // Advancing `i` keeps it from being read again as a word.
            value = args[++i];
        }
        if (option->value == nullptr) {
            parsed.where.push_back(value);
        } else if (parsed.*(option->value)) {
            error = "option '" + name + "' given twice; give it once";
            return false;
        } else {
            parsed.*(option->value) = value;
        }
    }
    return true;
}

// For mistakes in how a command was called; adds the hint to --help, which fail leaves out. An
// empty command gives the plain "spelltool:" form. Returns the status so that a handler can end
// with it in one statement.
int usage_error(const std::string& command, const std::string& message, std::ostream& err) {
    err << "spelltool" << (command.empty() ? "" : " " + command) << ": " << message << "\n";
    err << "Try 'spelltool" << (command.empty() ? "" : " " + command) << " --help'.\n";
    return EXIT_BAD;
}

int fail(const std::string& command, const std::string& message, std::ostream& err) {
    err << "spelltool " << command << ": " << message << "\n";
    return EXIT_BAD;
}

// What a command takes: its count of words and its options (by their first names).
struct SHAPE {
    const char* name;
    std::size_t least_words;
    std::size_t most_words;
    std::vector<std::string> options;
    int (*handler)(const ARGUMENTS&, std::ostream&, std::ostream&);
};

// Checks the count of words and which options a command takes.
bool expect(const ARGUMENTS& arguments, const SHAPE& shape, std::string& error) {
    if (arguments.words.size() < shape.least_words) {
        error = "missing argument";
        return false;
    }
    if (arguments.words.size() > shape.most_words) {
        error = "too many arguments";
        return false;
    }
    for (const std::string& given : arguments.given) {
        // The search always finds a row, because parse_arguments puts only names from the table
        // into `given`; that is why the result is used without a test. "-o" becomes "--output"
        // here before the shape is searched.
        const auto known = std::find_if(std::begin(options), std::end(options), [&](auto& o) {
            return given == o.name || (o.other != nullptr && given == o.other);
        });
        if (std::find(shape.options.begin(), shape.options.end(), known->name) ==
            shape.options.end()) {
            error = "no option '" + given + "' here";
            return false;
        }
    }
    return true;
}

// The warning of list and show for a file that is not a whole number of records.
int warn_partial(const char* command, const std::string& path, const SPELL_FILE& file,
                 std::ostream& err) {
    if (file.tail.empty()) {
        return EXIT_SAME;
    }
    err << "spelltool " << command << ": " << path
        << ": not a whole number of records: " << file.tail.size()
        << (file.tail.size() == 1 ? " byte" : " bytes") << " of a partial record after record "
        << file.records.size() << ", which the game ignores\n";
    return EXIT_FOUND;
}

int command_list(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    SPELL_FILE file;
    std::string error;
    if (!read_spell_file(arguments.words[0], file, error)) {
        return fail("list", error, err);
    }
    out << list_text(file.records.data(), static_cast<int>(file.records.size()));
    return warn_partial("list", arguments.words[0], file, err);
}

int command_show(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    const std::string& word = arguments.words[1];
    int number = 0;
    // The whole word must be a number: "3x" stops before the end and is refused, and a number too
    // large for int sets `ec`. "0" passes here and is caught by the range test once the count is
    // known.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (ec != std::errc() || end != word.data() + word.size()) {
        return usage_error("show", "'" + word + "' is not a record number", err);
    }
    SPELL_FILE file;
    std::string error;
    if (!read_spell_file(arguments.words[0], file, error)) {
        return fail("show", error, err);
    }
    const int count = static_cast<int>(file.records.size());
    if (number < 1 || number > count) {
        return fail("show",
                    arguments.words[0] + ": no record " + word + "; the file holds " +
                        std::to_string(count) + " records",
                    err);
    }
    // The user counts from 1 and the vector from 0; the range test above keeps the index inside
    // it.
    out << show_text(file.records[static_cast<std::size_t>(number - 1)], number, count);
    return warn_partial("show", arguments.words[0], file, err);
}

// Whether OUT may be written: a device or a pipe (standard output among them) is no file to
// replace, and is refused with what to use instead; false after the message.
bool writable_output(const char* command, const std::string& output, const char* instead,
                     std::ostream& err) {
    std::error_code ec;
    // Going through u8string makes the path read as UTF-8 on each platform. status follows
    // symbolic links, so a link to a device counts as a device.
    const auto status = std::filesystem::status(
        std::filesystem::path(std::u8string(output.begin(), output.end())), ec);
    // When the status cannot be read the output is let through, and write_bytes is left to report
    // any trouble. A file that does not exist yet passes as well.
    if (ec ||
        (!std::filesystem::is_character_file(status) && !std::filesystem::is_block_file(status) &&
         !std::filesystem::is_fifo(status) && !std::filesystem::is_socket(status))) {
        return true;
    }
    fail(command, output + ": a device or a pipe, not a file to write; " + instead, err);
    return false;
}

// The format of --format, or of `fallback` when none is given; false after a usage message.
bool chosen_format(const char* command, const ARGUMENTS& arguments,
                   std::optional<TEXT_FORMAT>& format, std::ostream& err) {
    if (!arguments.format) {
        return true;
    }
    format = format_from_name(*arguments.format);
    if (!format) {
        usage_error(command, "unknown format '" + *arguments.format + "'", err);
        return false;
    }
    return true;
}

// The format an output's extension names (".csv", ".json", in any case); nullopt for others.
std::optional<TEXT_FORMAT> format_of_extension(const std::string& output) {
    // Looks for the last dot or path separator, whichever comes later. In "mods.csv/out" that is
    // the slash, so the directory's dot does not count; "out.CSV" gives "csv".
    const auto dot = output.find_last_of("./\\");
    if (dot == std::string::npos || output[dot] != '.') {
        return std::nullopt;
    }
    std::string extension = output.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return format_from_name(extension);
}

int command_export(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    std::optional<TEXT_FORMAT> format;
    if (!chosen_format("export", arguments, format, err)) {
        return EXIT_BAD;
    }
    // "-o -" acts like no -o at all, both in where the text goes and in the default format.
    const bool to_file = arguments.output && *arguments.output != "-";
    if (to_file &&
        !writable_output("export", *arguments.output, "for standard output use -o -", err)) {
        return EXIT_BAD;
    }
    // An explicit --format wins over the extension: "--format json -o out.csv" writes JSON.
    if (!format && to_file) {
        format = format_of_extension(*arguments.output);
    }
    SPELL_FILE file;
    std::string error;
    // A refusal by output_apart ends the command before the input is read or the output touched.
    if (arguments.output && !output_apart(arguments.words[0], *arguments.output, error)) {
        return fail("export", error, err);
    }
    if (!read_spell_file(arguments.words[0], file, error)) {
        return fail("export", error, err);
    }
    const auto* records = file.records.data();
    const int count = static_cast<int>(file.records.size());
    // One text serves both destinations, so a file gets the same characters that standard output
    // would.
    const std::string text = format.value_or(TEXT_FORMAT::json) == TEXT_FORMAT::json
                                 ? export_json(records, count, file.tail)
                                 : export_csv(records, count, file.tail);
    if (!to_file) {
        out << text;
        return EXIT_SAME;
    }
    if (!write_bytes(*arguments.output, text, error)) {
        return fail("export", error, err);
    }
    return EXIT_SAME;
}

// "12 records", "1 record".
std::string count_of(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Prints the faults of a text (the first ERRORS::kept of them, then how many more) and the
// summary; returns EXIT_BAD.
int report_errors(const char* command, const std::string& source, const ERRORS& errors,
                  std::ostream& err) {
    const std::string head = std::string("spelltool ") + command + ": " + source + ": ";
    for (const FIELD_ERROR& error : errors.list()) {
        err << head << error_text(error) << "\n";
    }
    if (errors.count() > errors.list().size()) {
        err << head << "and "
            << count_of(errors.count() - errors.list().size(), "more error", "more errors") << "\n";
    }
    // This promises that nothing was written, so callers must come here before any write_bytes.
    err << head << count_of(errors.count(), "error", "errors") << "; nothing written\n";
    return EXIT_BAD;
}

int command_import(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    std::optional<TEXT_FORMAT> format;
    if (!chosen_format("import", arguments, format, err)) {
        return EXIT_BAD;
    }
    // These two tests together demand exactly one of -o and --check.
    if (arguments.check && arguments.output) {
        return usage_error("import", "--check writes nothing: leave out -o", err);
    }
    if (!arguments.check && !arguments.output) {
        return usage_error(
            "import",
            "no spell file to write: give it with -o FILE, or check the input with --check", err);
    }
    if (arguments.output &&
        !writable_output("import", *arguments.output,
                         "to check the input without writing use --check", err)) {
        return EXIT_BAD;
    }
    const std::string& in = arguments.words[0];
    const std::string source = in == "-" ? "standard input" : in;
    std::string text;
    std::string error;
    if (!output_apart(in, *arguments.output, error)) {
        return fail("import", error, err);
    }
    if (!read_text(in, text, error)) {
        return fail("import", error, err);
    }
    IMPORTED imported;
    // detect_format runs in any case, but its answer counts only when --format is absent.
    if (!import_text(text, format.value_or(detect_format(text)), imported)) {
        return report_errors("import", source, imported.errors, err);
    }
    // The records are moved out, so `imported` must not be used for them from here on.
    const SPELL_FILE file{std::move(imported.records), std::move(imported.tail)};
    if (arguments.check) {
        out << source << ": " << count_of(file.records.size(), "record", "records");
        if (!file.tail.empty()) {
            out << " and a partial record of " << count_of(file.tail.size(), "byte", "bytes");
        }
        out << ", no errors; nothing written (--check)\n";
        return EXIT_SAME;
    }
    // Reached only when the whole text was read without a fault, so a bad record cannot leave a
    // half-converted spell file.
    if (!write_bytes(*arguments.output, encode_file(file), error)) {
        return fail("import", error, err);
    }
    out << "Wrote " << count_of(file.records.size(), "record", "records");
    if (!file.tail.empty()) {
        out << " and a partial record of " << count_of(file.tail.size(), "byte", "bytes");
    }
    out << " to " << *arguments.output << "\n";
    return EXIT_SAME;
}

// "text" (the default) or "json" for the results of diff and check; false after a message.
bool report_format(const char* command, const ARGUMENTS& arguments, bool& json, std::ostream& err) {
    json = arguments.format && *arguments.format == "json";
    if (arguments.format && !json && *arguments.format != "text") {
        usage_error(command, "unknown format '" + *arguments.format + "'; text or json", err);
        return false;
    }
    return true;
}

int command_diff(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    bool json = false;
    if (!report_format("diff", arguments, json, err)) {
        return EXIT_BAD;
    }
    SPELL_FILE a;
    SPELL_FILE b;
    std::string error;
    // The second file is read only if the first succeeded, so `error` belongs to the file that
    // failed.
    if (!read_spell_file(arguments.words[0], a, error) ||
        !read_spell_file(arguments.words[1], b, error)) {
        return fail("diff", error, err);
    }
    const FILE_DIFF diff = diff_files(a, b, arguments.by_position);
    if (json) {
        out << diff_json(diff);
    } else {
        for (const std::string& line : diff_lines(diff)) {
            out << line << "\n";
        }
    }
    // The status comes from the comparison alone, so scripts get the same answer with either
    // format.
    return diff.equal() ? EXIT_SAME : EXIT_FOUND;
}

int command_merge(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    PREFER prefer = PREFER::none;
    if (arguments.prefer) {
        if (*arguments.prefer != "ours" && *arguments.prefer != "theirs") {
            return usage_error(
                "merge", "--prefer takes ours or theirs, not '" + *arguments.prefer + "'", err);
        }
        // Only two words are left after the test above, so anything but "ours" means theirs.
        prefer = *arguments.prefer == "ours" ? PREFER::ours : PREFER::theirs;
    }
    if (!arguments.output) {
        return usage_error("merge", "no spell file to write: give it with -o OUT", err);
    }
    if (!writable_output("merge", *arguments.output, "give the spell file to write", err)) {
        return EXIT_BAD;
    }
    SPELL_FILE files[3];
    std::string error;
    // The order of the words is the order merge_files expects: base, ours, theirs.
    for (std::size_t i = 0; i < 3; ++i) {
        if (!read_spell_file(arguments.words[i], files[i], error)) {
            return fail("merge", error, err);
        }
    }
    const MERGE_RESULT merged = merge_files(files[0], files[1], files[2], prefer);
    // Listed before the outcome is known, so that the user sees them even when nothing gets
    // written, and also when --prefer settles them.
    for (const CONFLICT& conflict : merged.conflicts) {
        out << "conflict: " << conflict_text(conflict) << "\n";
    }
    const std::size_t count = merged.file.records.size();
    // Comes before the test for open conflicts, so a merge with too many records ends with status
    // 2 even when conflicts are open as well.
    if (count > static_cast<std::size_t>(max_spells)) {
        return fail("merge",
                    "the merge gives " + std::to_string(count) + " records, more than the " +
                        std::to_string(max_spells) + " a spell file holds; nothing written",
                    err);
    }
    if (!merged.settled()) {
        err << "spelltool merge: " << count_of(merged.conflicts.size(), "conflict", "conflicts")
            << "; nothing written (--prefer ours or --prefer theirs settles them)\n";
        return EXIT_FOUND;
    }
    if (!write_bytes(*arguments.output, encode_file(merged.file), error)) {
        return fail("merge", error, err);
    }
    out << "Wrote " << count_of(count, "record", "records") << " to " << *arguments.output;
    // Conflicts can still be listed here although settled() was true: --prefer decides them but
    // keeps them in the list.
    if (!merged.conflicts.empty()) {
        out << " (" << count_of(merged.conflicts.size(), "conflict", "conflicts") << " settled for "
            << (prefer == PREFER::ours ? "ours" : "theirs") << ")";
    }
    out << "\n";
    return EXIT_SAME;
}

int command_set(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    std::vector<CONDITION> conditions(arguments.where.size());
    // words[0] is the file and the rest are assignments. The shape demands at least two words, so
    // the subtraction cannot wrap and there is at least one assignment.
    std::vector<ASSIGNMENT> assignments(arguments.words.size() - 1);
    std::string error;
    // All conditions and assignments are parsed before the file is read, so a mistyped one costs
    // no reading and counts as bad usage.
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (!parse_condition(arguments.where[i], conditions[i], error)) {
            return usage_error("set", "--where " + arguments.where[i] + ": " + error, err);
        }
    }
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        if (!parse_assignment(arguments.words[i + 1], assignments[i], error)) {
            return usage_error("set", arguments.words[i + 1] + ": " + error, err);
        }
    }
    const std::string& path = arguments.words[0];
    if (arguments.output &&
        !writable_output("set", *arguments.output,
                         "to see the changes without writing use --dry-run", err)) {
        return EXIT_BAD;
    }
    SPELL_FILE file;
    if (!read_spell_file(path, file, error)) {
        return fail("set", error, err);
    }
    const SET_RESULT result = apply_set(file, conditions, assignments);
    // One refused record stops the whole command before a change line is printed, although
    // result.file may already hold edits of other records.
    if (!result.errors.empty()) {
        return report_errors("set", path, result.errors, err);
    }
    for (const std::string& line : result.changes) {
        out << line << "\n";
    }
    const std::string changed = std::to_string(result.changes.size()) + " of " +
                                count_of(file.records.size(), "record", "records");
    // value_or returns a new string, and binding it to a const reference keeps it alive to the end
    // of the function.
    const std::string& target = arguments.output.value_or(path);
    // Tested before the case of no changes, so a dry run that matches nothing reports "0 of 12
    // records would change" and not the message for an unchanged file.
    if (arguments.dry_run) {
        out << changed << " would change; nothing written (--dry-run)\n";
        return EXIT_SAME;
    }
    // FILE itself is left alone when nothing changed; an OUT asked for is written all the same.
    if (result.changes.empty() && !arguments.output) {
        out << "No record changed; nothing written\n";
        return EXIT_SAME;
    }
    // Writes result.file, the edited copy; `file` still holds the records as read and serves only
    // for the count above.
    if (!write_bytes(target, encode_file(result.file), error)) {
        return fail("set", error, err);
    }
    out << "Changed " << changed << "; wrote " << target << "\n";
    return EXIT_SAME;
}

int command_check(const ARGUMENTS& arguments, std::ostream& out, std::ostream& err) {
    bool json = false;
    if (!report_format("check", arguments, json, err)) {
        return EXIT_BAD;
    }
    const std::string& path = arguments.words[0];
    std::string bytes;
    // The size of the file is kept apart from the bytes, as a file with more than 200 records is
    // not read to its end.
    std::size_t size = 0;
    std::string error;
    if (!read_spell_bytes(path, bytes, size, error)) {
        return fail("check", error, err);
    }
    const auto findings =
        check_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), size);
    // Whole records by the file's size, rounded down: 1000 bytes make 11 records of 89 bytes, and
    // the 21 left over do not count.
    const std::size_t records = size / spell_record_size;
    if (json) {
        out << findings_json(path, records, findings);
        // The JSON is printed even without findings, so a script can parse the output in both
        // cases and use the status to tell them apart.
        return findings.empty() ? EXIT_SAME : EXIT_FOUND;
    }
    for (const FINDING& finding : findings) {
        out << path << ": " << finding_text(finding) << "\n";
    }
    if (findings.empty()) {
        out << path << ": clean, " << count_of(records, "record", "records") << "\n";
        return EXIT_SAME;
    }
    out << path << ": " << count_of(findings.size(), "finding", "findings") << " in "
        << count_of(records, "record", "records") << "\n";
    return EXIT_FOUND;
}

} // namespace

// Starts the units the commands build on, once per process; later calls return at once. run does
// not call it. The flag is a plain bool, so first calls from two threads at once must be avoided.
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
    // Comes after start_gameerr, which must have run before the game's errors are posted.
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
        // "help diff" and "--help diff" print the help of one command, while "help --help" prints
        // the general one.
        if (args.size() > 1 && args[1] != "--help" && args[1] != "-h") {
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
    if (name == "--version") {
        // The parts are joined as adjacent string literals, so both macros must expand to
        // literals.
        out << "spelltool (" MORVANE_PROJECT ") " MORVANE_VERSION "\n";
        return EXIT_SAME;
    }
    // A lone "-" is let through and then fails as an unknown command.
    if (name.size() > 1 && name[0] == '-') {
        err << "spelltool: unknown option '" << name << "'\n" << tool_help;
        return EXIT_BAD;
    }
    const COMMAND_HELP* command = find_command(name);
    if (command == nullptr) {
        return usage_error("", "unknown command '" + name + "'", err);
    }
    ARGUMENTS arguments;
    std::string error;
    if (!parse_arguments(args, arguments, error)) {
        // The usage line is put inside the message, so it appears between the fault and the hint
        // to --help.
        return usage_error(name, error + "\nUsage: " + command->usage, err);
    }
    // Answered before expect, so that "show --help" works without the file and number the command
    // needs.
    if (arguments.help) {
        out << "Usage: " << command->usage << "\n\n" << command->text;
        return EXIT_SAME;
    }

    // Built at the first call that gets this far and reused afterwards. The largest size_t leaves
    // the number of assignments of "set" without an upper limit.
    static const SHAPE shapes[] = {
        {"list", 1, 1, {}, command_list},
        {"show", 2, 2, {}, command_show},
        {"export", 1, 1, {"--format", "--output"}, command_export},
        {"import", 1, 1, {"--format", "--output", "--check"}, command_import},
        {"diff", 2, 2, {"--format", "--by-position"}, command_diff},
        {"merge", 3, 3, {"--output", "--prefer"}, command_merge},
        {"set", 2, static_cast<std::size_t>(-1), {"--output", "--where", "--dry-run"}, command_set},
        {"check", 1, 1, {"--format"}, command_check},
    };
    for (const SHAPE& shape : shapes) {
        if (name == shape.name) {
            if (!expect(arguments, shape, error)) {
                return usage_error(name, error, err);
            }
            // Must be a named variable: it then lives until the handler has returned, while an
            // unnamed temporary would be gone before the handler starts.
            const NOTICES_TO notices(err, name);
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
