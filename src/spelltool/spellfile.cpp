#include "spelltool/spellfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genstrin.h"
#include "foundation/safesave.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"
#include "spelltool/fieldtable.h"
#include "spelltool/spelltext.h"

namespace spelltool {

namespace {

// "16 MiB" for a whole number of mebibytes.
std::string mebibytes(std::size_t bytes) {
    // Shifting by 20 bits divides by 1048576, so 16777216 gives 16; a remainder would be dropped.
    return std::to_string(bytes >> 20) + " MiB";
}

std::string too_many(const std::string& path) {
    return path + ": " + error_handler.get_error(112) + " (more than " +
           std::to_string(max_spells) + " records)";
}

// A name as the system's shell takes it: quoted when it holds more than letters, digits and
// ./_- (and on Windows \ and :, its separators), in '' (in "" on Windows, whose names hold no ").
std::string shell_word(const std::string& name) {
    constexpr bool windows = platform::host_separator == '\\';
    const std::string plain = std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789./_-") +
                              (windows ? "\\:" : "");
    if (!name.empty() && name.find_first_not_of(plain) == std::string::npos) {
        return name;
    }
    if constexpr (windows) {
        return '"' + name + '"';
    }
    std::string quoted = "'";
    for (const char c : name) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The spell file an import of `path` might write: its name with ".std" for its extension.
std::string imported_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    const bool has_extension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    return stem + ".std" == path ? stem + ".imported.std" : stem + ".std";
}

std::string_view unquoted(std::string_view cell) {
    cell = trim(cell);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
        cell = cell.substr(1, cell.size() - 2);
    }
    return cell;
}

// "CSV" when the bytes begin with the header row of spelltool's CSV (its first two cells are
// columns of the export), "JSON" when they begin with '{' or '[' after white space, else null.
// Text holds no NUL byte; records do (an effect type of 91 is '['), so bytes with one are records.
const char* export_form(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    if (detect_format(bytes) == TEXT_FORMAT::json) {
        return "JSON";
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    const auto separator = line.find_first_of(",;\t");
    if (separator == std::string_view::npos) {
        return nullptr;
    }
    const std::string_view rest = line.substr(separator + 1);
    const std::string_view one = unquoted(line.substr(0, separator));
    const std::string_view two = unquoted(rest.substr(0, rest.find(line[separator])));
    return column_by_name(one) != nullptr && column_by_name(two) != nullptr ? "CSV" : nullptr;
}

} // namespace

void decode_file(std::string_view bytes, SPELL_FILE& file) {
    bytes = bytes.substr(0, spell_file_limit);
    // Integer division leaves the rest for the tail: with 89-byte records, 200 bytes give 2
    // records and a tail of 22 bytes.
    const std::size_t whole = bytes.size() / spell_record_size;
    file.records.resize(whole);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < whole; ++i) {
        decode_spell(data + i * spell_record_size, file.records[i]);
    }
    file.tail = std::string(bytes.substr(whole * spell_record_size));
}

std::string encode_file(const SPELL_FILE& file) {
    std::string bytes(file.records.size() * spell_record_size, '\0');
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        encode_spell(file.records[i], data + i * spell_record_size);
    }
    return bytes + file.tail;
}

bool same_record(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    unsigned char x[spell_record_size];
    unsigned char y[spell_record_size];
    encode_spell(a, x);
    encode_spell(b, y);
    // The encoded forms are compared, so padding in the structs cannot make equal records differ.
    return std::equal(std::begin(x), std::end(x), std::begin(y));
}

std::string system_reason() {
    return errno > 0 ? std::string(" (") + file_error_text(errno) + ")" : std::string();
}

bool read_spell_file(const std::string& path, SPELL_FILE& file, std::string& error) {
    std::string bytes;
    std::size_t size = 0;
    if (!read_spell_bytes(path, bytes, size, error)) {
        return false;
    }
    // decode_file would silently drop what is past the limit, so a longer file is refused first.
    // On either failure the caller's file is left as it was.
    if (size > spell_file_limit) {
        error = too_many(path);
        return false;
    }
    decode_file(bytes, file);
    return true;
}

bool finish_save(const std::string& path, std::string& error) {
    errno = 0;
    if (path == "-" || safesave.finish_journal(path.c_str()) != 0) {
        return true;
    }
    error = path + ": an interrupted save of the file could not be finished" + system_reason();
    return false;
}

bool read_spell_bytes(const std::string& path, std::string& bytes, std::size_t& size,
                      std::string& error) {
    if (!finish_save(path, error)) {
        return false;
    }
    errno = 0;
    // What is not a regular file is refused before anything waits on it.
    std::FILE* file = platform::fopen_host(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": " + error_handler.get_error(1) + system_reason();
        return false;
    }
    const long measured = get_filesize(file);
    const bool read = read_limited(file, spell_file_limit, bytes) != 0;
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    if (!read && reason != FILE_TOO_LARGE) {
        error = path + ": " + error_handler.get_error(2) + system_reason();
        return false;
    }
    // Past the limit the size tells the rest; a file that held more than it measured has no
    // size to tell.
    if (!read && (measured < 0 || static_cast<std::size_t>(measured) < bytes.size())) {
        error = too_many(path);
        return false;
    }
    size = read ? bytes.size() : static_cast<std::size_t>(measured);
    if (!read) {
        bytes.resize(spell_file_limit);
    }
    if (const char* form = export_form(bytes)) {
        error = path + " is spelltool's " + form + " export; import it first: spelltool import " +
                shell_word(path) + " -o " + shell_word(imported_name(path));
        errno = 0;
        return false;
    }
    return true;
}

bool read_text(const std::string& path, std::string& text, std::string& error) {
    const bool piped = path == "-";
    const std::string name = piped ? "standard input" : path;
    if (!finish_save(path, error)) {
        return false;
    }
    errno = 0;
    // What is not a regular file is refused before anything waits on it; "-" is what it is.
    std::FILE* file = piped ? stdin : platform::fopen_host(path.c_str(), "rb");
    if (file == nullptr) {
        error = name + ": cannot open the file" + system_reason();
        return false;
    }
    const bool read = read_limited(file, import_limit, text) != 0;
    const int reason = errno;
    if (!piped) {
        std::fclose(file);
    }
    if (read) {
        return true;
    }
    errno = reason;
    error = name + (reason == FILE_TOO_LARGE
                        ? ": larger than " + mebibytes(import_limit) + ", more than an import reads"
                        : ": cannot read the file" + system_reason());
    return false;
}

bool output_apart(const std::string& input, const std::string& output, std::string& error) {
    std::error_code failed;
    if (input == "-" || output == "-" ||
        !std::filesystem::equivalent(platform::fs_path(input), platform::fs_path(output), failed)) {
        return true;
    }
    error = output + ": the output is the input" + (output != input ? " " + input : "") +
            "; nothing written";
    return false;
}

bool write_bytes(const std::string& path, std::string_view bytes, std::string& error) {
    // An errno left by an earlier call would otherwise show up as the reason for this failure.
    errno = 0;
    if (!safesave.save(path.c_str(), bytes.data(), bytes.size())) {
        error = path + ": " + error_handler.get_error(err_code) + system_reason();
        return false;
    }
    return true;
}

namespace {

std::ostream* notice_stream = nullptr; // where NOTICES_TO sends them; not owned
std::string notice_command;

void notice_to_stream(const char* text) {
    *notice_stream << "spelltool " << notice_command << ": " << text << "\n";
}

} // namespace

NOTICES_TO::NOTICES_TO(std::ostream& err, const std::string& command)
    : kept(safesave.notice), kept_stream(notice_stream), kept_command(notice_command) {
    notice_stream = &err;
    notice_command = command;
    safesave.notice = notice_to_stream;
}

NOTICES_TO::~NOTICES_TO() {
    safesave.notice = kept;
    notice_stream = kept_stream;
    notice_command = kept_command;
}

} // namespace spelltool
