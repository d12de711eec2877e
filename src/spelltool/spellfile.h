// SPELLFILE: the files spelltool reads and writes. Names are host paths as given, matched as
// they are; only regular files are read, never past a limit; spell files and texts are written
// through the safe save. Failures come back as messages that name the file.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "spells/spells.h"

namespace spelltool {

// Bytes of JSON or CSV an import reads at most.
constexpr std::size_t import_limit = std::size_t{16} << 20;
// Bytes of a spell file read whole at most: 200 records and a partial one.
constexpr std::size_t spell_file_limit =
    static_cast<std::size_t>(max_spells + 1) * spell_record_size - 1;

// The records of a spell file and the bytes after the last whole record (a partial record,
// none of the game's, but the file's).
struct SPELL_FILE {
    std::vector<SPELLS_STD_RECORD> records;
    std::string tail;
};

// The records of the first spell_file_limit bytes, and their tail.
void decode_file(std::string_view bytes, SPELL_FILE& file);
// The file's bytes: the records, then the tail.
std::string encode_file(const SPELL_FILE& file);
// Whether two records have the same 89 bytes in the file.
bool same_record(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b);

// " (reason)" for errno, or nothing when errno is 0.
std::string system_reason();
// A spell file of at most 200 records and a partial one; false with a message naming the file.
bool read_spell_file(const std::string& path, SPELL_FILE& file, std::string& error);
// The first bytes of a spell file, up to spell_file_limit, and its size in bytes, which counts
// also what is past them. Both refuse a text of spelltool's own (the CSV export's header row,
// or '{' or '[' after white space), naming the import that makes a spell file of it.
bool read_spell_bytes(const std::string& path, std::string& bytes, std::size_t& size,
                      std::string& error);
// Each read first finishes a save of the file that a kill cut short (the safe save's journal),
// and fails when it cannot.
// A text file, or standard input for "-", of at most import_limit bytes.
bool read_text(const std::string& path, std::string& text, std::string& error);
// Whether `output` is another file than `input` (neither "-"); false with a message when they
// are one file, also through a link.
bool output_apart(const std::string& input, const std::string& output, std::string& error);
// Replaces the file at path with these bytes, whole or not at all; the old file is kept as
// path.bak. False with a message naming the file.
bool write_bytes(const std::string& path, std::string_view bytes, std::string& error);

// While it lives, what the safe save tells the user (a journal finished, no backup made) goes
// to `err` (not owned; it must outlive this) as "spelltool COMMAND: text".
class NOTICES_TO {
public:
    NOTICES_TO(std::ostream& err, const std::string& command);
    ~NOTICES_TO();
    NOTICES_TO(const NOTICES_TO&) = delete;
    NOTICES_TO& operator=(const NOTICES_TO&) = delete;

private:
    void (*kept)(const char*);
    std::ostream* kept_stream;
    std::string kept_command;
};

} // namespace spelltool
