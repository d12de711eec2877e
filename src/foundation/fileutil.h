// FILEUTIL: the log file and the shared file utilities. File names are DOS
// paths (platform/dosdir.h); streams and buffers passed in stay the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/generr.h"
#include "platform/dosdir.h"

// The open log stream, owned by this module; null when no log is open.
extern std::FILE* log_file;
// 1 while a log is open.
extern short log_file_open;

// Results of read_eol and read_word.
constexpr short READ_OK = 0;
constexpr short READ_EOF = 1;
constexpr short READ_EOL = 2;
constexpr short READ_LIMIT = 3;

// Opens a new log (closing an open one) and writes its header lines; on
// failure logging stays off. Registers close_log_file to run at exit.
void open_log_file(const char* filename);
// Writes the closing lines and closes the log; nothing when none is open.
void close_log_file();
// The time of day the log stamps (local time and hundredths of a second);
// tests replace it.
extern void (*log_clock)(std::tm& now, int& hundredths);
// One time-stamped, flushed log line; nothing while no log is open.
void write_log_entry(const char* format, ...) MORVANE_PRINTF(1, 2);

// Copies text into buffer (platform::PATH_CAPACITY bytes); false, the buffer
// unchanged, when text is null or would not fit.
bool copy_path(char* buffer, const char* text);

// Opens a DOS-style file name through the platform's path mapping, logging the
// attempt. On failure: fatal report when fatal is 1, else a log line and null.
// The stream belongs to the caller, who closes it with fclose.
std::FILE* openfile(const char* filename, const char* mode, const boolean fatal);
// errno of an open refused because the file is not a regular one (a FIFO,
// device or socket): every read of a file refuses them at once.
constexpr int FILE_NOT_REGULAR = platform::E_NOT_REGULAR;
// errno of a read refused because the file holds more than its reader takes.
constexpr int FILE_TOO_LARGE = 1002;
// The text of a failed file operation's reason, an errno value: the system's
// message, or the texts of FILE_NOT_REGULAR and FILE_TOO_LARGE. A failed
// SPELLS_STD_TYPE::load leaves its reason in errno; the editor's Load Error box
// shows it through this text.
const char* file_error_text(int error);
// Reads the rest of file (not owned) into bytes, taking at most cap + 1 bytes:
// 1 when it ended within cap bytes; else 0 with errno FILE_TOO_LARGE when there
// is more, or the read's errno when a read failed. bytes hold what was read.
short read_limited(std::FILE* file, std::size_t cap, std::string& bytes);
// The CRC-32 (IEEE) of the bytes.
std::uint32_t crc32_of(std::string_view bytes);
// The 64-bit FNV-1a hash of the bytes.
std::uint64_t fnv1a64_of(std::string_view bytes);
// A value for one line of a stored head: '%' and control characters as %XX.
std::string line_escaped(std::string_view text);
// The value line_escaped made into out; false for a broken %XX.
bool line_unescaped(std::string_view text, std::string& out);
// Fatal file error reported under the name "FILEUTIL"; does not return.
[[noreturn]] void file_bug(const char* message, const char* format, ...) MORVANE_PRINTF(2, 3);

// Reads one line into buffer (max + 1 bytes; null skips the line).
short read_eol(std::FILE* file, char* buffer, const unsigned max);
// Size of an open stream, keeping its position; -1 for null.
long get_filesize(std::FILE* file);
short fileexists(const char* filename);

// Registers "FILEUTIL"; does nothing the second time.
void start_fileutil();

// The rest of this header is the library's interface for other programs: the editor calls none.
// Reads one word into buffer (max + 1 bytes; null skips the word).
short read_word(std::FILE* file, char* buffer, const unsigned max);
// Whole file (at most 65000 bytes) in a new zero-terminated block owned by the
// caller; null when it cannot be opened. Larger files are fatal.
char* read_file(const char* filename);
char* read_textfile(const char* filename);

// 1 when the whole text was written (a null text empties the file).
short write_textfile(const char* filename, const char* text);
// Little-endian writers; 0 as soon as a byte cannot be written.
short write_int(std::FILE* file, const short value);
short write_long(std::FILE* file, const long value);

// Size in bytes, or -1 when the file cannot be opened.
long get_filesize(const char* filename);
short iswildcard(const char* text);
// Changes the working directory to name (trailing blanks stripped); 1 on success.
short isdirectory(const char* name);
// The same test, leaving the working directory unchanged.
short isdir(const char* name);
// Makes drive (0 = A:) current and probes it; 0 when the drive does not exist.
short check_disk(const short drive);

// 1 when an ordinary file matches spec.
short search_file(const char* spec);
// 1 when an entry matching spec has exactly the directory attribute.
short search_dir(const char* spec);
// Depth-first search below the working directory for a file matching spec;
// on 1 the working directory holds it. count gains one per directory entered.
short search_dirfile(const char* spec, short& count);

// Raw data files; 1 on success, 0 when the file cannot be opened and, for the
// writers, with err_code 3 when the write came up short. *data and
// *palette (a create_ptr block or null) are freed and replaced by new blocks
// owned by the caller. A font file holds less than 64 KB: a longer one is not
// read (0, err_code 2, errno FILE_TOO_LARGE, *data kept).
constexpr std::size_t font_limit = 65535;
short load_font(const char* filename, unsigned char** data);
short load_pal(const char* filename, unsigned char** palette);
short save_pal(const char* filename, const unsigned char* palette);
// table holds levels x 256 bytes, owned by the caller.
short load_shadetable(const char* filename, unsigned char* table, const short levels);
short save_shadetable(const char* filename, unsigned char* table, const short levels);
