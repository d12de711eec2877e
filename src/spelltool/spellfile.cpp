/*
 * Carries spell files between disk, raw bytes and records. Reading goes from read_spell_file
 * through read_spell_bytes to decode_file; encode_file and write_bytes are the way back. Reads
 * stop at a limit, and failures return false with a message. The reason in a message comes from
 * errno, which is cleared before each operation and must survive until system_reason reads it.
 */
#include "spelltool/spellfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/safesave.h"
#include "platform/dosdir.h"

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

bool read_spell_bytes(const std::string& path, std::string& bytes, std::size_t& size,
                      std::string& error) {
    errno = 0;
    // What is not a regular file is refused before anything waits on it.
    std::FILE* file = platform::fopen_host(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": " + error_handler.get_error(1) + system_reason();
        return false;
    }
    const long measured = get_filesize(file);
    const bool read = read_limited(file, spell_file_limit, bytes) != 0;
    // fclose can change errno, so the read's reason is kept across it and put back for
    // system_reason.
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    // Too large is no failure here, since callers may want the first bytes and the full size.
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
    // A file of 20000 bytes gives a size of 20000 but only the first 17888 bytes, which is 201
    // times 89 less 1.
    size = read ? bytes.size() : static_cast<std::size_t>(measured);
    if (!read) {
        bytes.resize(spell_file_limit);
    }
    return true;
}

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
    // Standard input was not opened here, so it is not closed here.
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

bool write_bytes(const std::string& path, std::string_view bytes, std::string& error) {
    // An errno left by an earlier call would otherwise show up as the reason for this failure.
    errno = 0;
    if (!safesave.save(path.c_str(), bytes.data(), bytes.size())) {
        error = path + ": " + error_handler.get_error(err_code) + system_reason();
        return false;
    }
    return true;
}

} // namespace spelltool
