#include "spelltool/spellfile.h"

#include <cerrno>
#include <cstdio>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "platform/dosdir.h"

namespace spelltool {

namespace {

// "16 MiB" for a whole number of mebibytes.
std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

std::string system_reason() {
    return errno > 0 ? std::string(" (") + file_error_text(errno) + ")" : std::string();
}

// Loads a spell file into table; false with a message naming the file.
bool load_table(const std::string& path, SPELLS_STD_TYPE& table, std::string& error) {
    errno = 0;
    if (table.load(path.c_str())) {
        return true;
    }
    const unsigned short code = err_code;
    error = path + ": " + error_handler.get_error(code);
    if (code == 1 || code == 2) {
        error += system_reason();
    } else if (code == 112) {
        error += " (more than " + std::to_string(max_spells) + " records)";
    }
    return false;
}

// A text file by its host name, or standard input for "-", of at most import_limit bytes.
bool read_text(const std::string& path, std::string& text, std::string& error) {
    const bool piped = path == "-";
    const std::string name = piped ? "standard input" : path;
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

// The first bytes of a spell file, up to one past 200 records, and its size in bytes.
bool read_bytes(const std::string& path, std::string& bytes, std::size_t& size,
                std::string& error) {
    errno = 0;
    std::FILE* file = openfile(path.c_str(), "rb", 0);
    if (file == nullptr) {
        error = path + ": " + error_handler.get_error(1) + system_reason();
        return false;
    }
    const long measured = get_filesize(file);
    const bool read =
        read_limited(file, static_cast<std::size_t>(max_spells) * spell_record_size, bytes) != 0;
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    if (!read && reason != FILE_TOO_LARGE) {
        error = path + ": " + error_handler.get_error(2) + system_reason();
        return false;
    }
    // Past 200 records the size tells the rest; a file that held more than it measured
    // has no size to tell.
    if (!read && (measured < 0 || static_cast<std::size_t>(measured) < bytes.size())) {
        error = path + ": " + error_handler.get_error(112) + " (more than " +
                std::to_string(max_spells) + " records)";
        return false;
    }
    size = read ? bytes.size() : static_cast<std::size_t>(measured);
    return true;
}

} // namespace spelltool
