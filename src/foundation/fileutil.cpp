/*
 * Gathers the program's file work: a time-stamped log, opening and measuring files, line and word
 * reading, checksums, escaping, directory searches, and loading and saving of fonts, palettes and
 * shade tables. Most opens go through openfile, which logs the attempt and leaves the cause of a
 * failure in errno; the quiet opens skip the log. The log lives in log_file and log_file_open, and
 * entries written while it is closed are dropped, so the other functions work without it. Failures
 * come back as 0, -1 or null, some with err_code set, while file_bug hands the fatal ones to bug.
 * Several directory functions change the working directory as part of their result.
 */
#include "foundation/fileutil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/genmem.h"
#include "foundation/genutil.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"

std::FILE* log_file = nullptr;
short log_file_open = 0;

namespace {

void system_clock(std::tm& now, int& hundredths) {
    timespec stamp{};
    clock_gettime(CLOCK_REALTIME, &stamp);
    localtime_r(&stamp.tv_sec, &now);
    // Whole hundredths from 0 to 99, cut and not rounded: 987654321 ns gives 98.
    hundredths = static_cast<int>(stamp.tv_nsec / 10'000'000);
}

void write_heap_lines() {
    write_log_entry("Heap is %s", get_heapstring());
    write_log_entry("Used/Free/Total Memory: %lu/%lu/%lu bytes", get_memused(), get_memleft(),
                    get_memtotal());
}

bool is_dot_name(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Opens without a log entry, through the path mapping.
std::FILE* open_quietly(const char* filename, const char* mode) {
    return filename ? platform::fopen(filename, mode) : nullptr;
}

} // namespace

// Source of the time for log entries, replaceable by another function. It is called without a null
// check, so it must always point to one.
void (*log_clock)(std::tm& now, int& hundredths) = system_clock;

bool copy_path(char* buffer, const char* text) {
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    // The terminating NUL counts towards the capacity, so the longest text accepted has
    // PATH_CAPACITY - 1 characters. On refusal the buffer is left untouched.
    if (length + 1 > platform::PATH_CAPACITY)
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

void open_log_file(const char* filename) {
    // An open log is closed first, so its closing lines go to the old file and its handle is not
    // lost.
    if (log_file_open)
        close_log_file();
    log_file = openfile(filename, "wt", 0);
    if (!log_file)
        return;
    // Must be set before the first entry below, because write_log_entry drops everything while the
    // flag is 0.
    log_file_open = 1;
    std::tm now{};
    int hundredths = 0;
    log_clock(now, hundredths);
    write_log_entry("Opened Log File %s on %d/%d/%d", filename, now.tm_mday, now.tm_mon + 1,
                    now.tm_year + 1900);
    registry.fwrite_modules(log_file, 15);
    std::fflush(log_file);
    write_heap_lines();
    // Each successful open registers the handler again. The extra calls at exit do nothing, as
    // close_log_file returns when the log is already closed.
    std::atexit(close_log_file);
}

void close_log_file() {
    if (!log_file_open || !log_file)
        return;
    // The last entries need the file still open, so they come before fclose. Clearing both
    // variables then turns later log calls into no-ops.
    write_heap_lines();
    write_log_entry("Closing log file...");
    std::fclose(log_file);
    log_file = nullptr;
    log_file_open = 0;
}

void write_log_entry(const char* format, ...) {
    if (!log_file_open || !log_file || !format)
        return;
    // Logging may change errno, and callers such as openfile test it after an entry, so it is put
    // back at the end.
    const int saved_errno = errno;
    std::tm now{};
    int hundredths = 0;
    log_clock(now, hundredths);
    std::fprintf(log_file, "%2d:%02d:%02d.%02d - ", now.tm_hour, now.tm_min, now.tm_sec,
                 hundredths);
    va_list args;
    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fputc('\n', log_file);
    // Flushing after every entry hands each line to the system at once, so it is not lost in the
    // stream buffer if the program ends abruptly.
    std::fflush(log_file);
    errno = saved_errno;
}

std::FILE* openfile(const char* filename, const char* mode, const boolean fatal) {
    write_log_entry("Attempting to open file '%s' in mode '%s'", filename ? filename : "(null)",
                    mode ? mode : "(null)");
    std::FILE* file = nullptr;
    if (filename && mode) {
        file = platform::fopen(filename, mode);
        if (file)
            return file;
        // These two causes get their own log line. errno is still the one from the open, because
        // the entry written before it came earlier and later entries preserve it.
        if (errno == ENAMETOOLONG)
            write_log_entry("     Path of %zu characters refused, at most %zu fit",
                            std::strlen(filename), platform::PATH_CAPACITY - 1);
        else if (errno == FILE_NOT_REGULAR)
            write_log_entry("     '%s' is not a regular file, refused", filename);
    }
    if (fatal)
        file_bug("Bad filename or file does not exist", "Filename = '%s'\n   Mode = '%s'",
                 filename ? filename : "(null)", mode ? mode : "(null)");
    // The memory queries in the next entry could disturb errno, so the reason for the failure is
    // kept for the caller, who may pass it to file_error_text.
    const int saved_errno = errno;
    write_log_entry("     Failed to open file %s, Mem = %ld (Heap is %s)",
                    filename ? filename : "(null)", static_cast<long>(get_memleft()),
                    get_heapstring());
    errno = saved_errno;
    return nullptr;
}

const char* file_error_text(int error) {
    switch (error) {
        case FILE_NOT_REGULAR:
            return "Not a regular file";
        case FILE_TOO_LARGE:
            return "File too large to read";
        case 0:
            return "Unknown error";
        default:
            // The platform layer is asked first, and strerror only serves codes it has no text
            // for. A strerror result may be overwritten by a later call, so use it before asking
            // again.
            if (const char* own = platform::platform_error_text(error))
                return own;
            return std::strerror(error);
    }
}

short read_limited(std::FILE* file, std::size_t cap, std::string& bytes) {
    bytes.clear();
    if (!file) {
        errno = EINVAL;
        return 0;
    }
    char chunk[65536];
    while (bytes.size() <= cap) {
        // One byte more than cap is requested to tell a full file from a larger one. With cap 10,
        // a 10-byte file gives 10 of 11 bytes and succeeds, while an 11-byte file fills the
        // request, ends the loop and fails as too large.
        const std::size_t want = std::min(sizeof chunk, cap + 1 - bytes.size());
        errno = 0;
        const std::size_t got = std::fread(chunk, 1, want, file);
        bytes.append(chunk, got);
        if (got < want) {
            // A short count without a stream error is the end of the file. On an error the bytes
            // read so far stay in the string, which load_font makes use of.
            if (!std::ferror(file))
                return 1;
            // errno was cleared before the read, so 0 here means the library gave no reason, and a
            // general one is supplied.
            if (errno == 0)
                errno = EIO;
            return 0;
        }
    }
    errno = FILE_TOO_LARGE;
    return 0;
}

std::uint32_t crc32_of(std::string_view bytes) {
    // Built on the first call and kept. Entry i is the value i after eight shift steps, which lets
    // the loop below take a whole byte at a time.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char b : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    // The final inversion cancels the starting value for empty input, whose checksum is therefore
    // 0.
    return crc ^ 0xFFFFFFFFU;
}

std::uint64_t fnv1a64_of(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char b : bytes) {
        // The cast keeps bytes from 128 up from being sign-extended, which would flip the upper
        // bits of the hash where char is signed. The multiplication wraps modulo 2^64 by design of
        // the hash.
        hash ^= static_cast<unsigned char>(b);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

std::string line_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // The percent sign is escaped too, so that line_unescaped can tell it from an escape. "a%"
        // followed by a newline becomes "a%25%0A"; bytes from 128 up pass unchanged.
        if (b < 32 || b == '%' || b == 127) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

bool line_unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // Both digits must lie inside the text, so "%4" at the end is refused. On any failure out
        // keeps what was decoded before the bad escape.
        if (i + 2 >= text.size())
            return false;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // from_chars stops at the first character that is no hex digit, so the end check refuses
        // "%4g", which would otherwise pass as 4.
        if (ec != std::errc() || end != text.data() + i + 3)
            return false;
        out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

void file_bug(const char* message, const char* format, ...) {
    const int saved_errno = errno;
    if (error_handler_started())
        error_handler.change_program("FILEUTIL", "0.7");
    // Holds 101 characters and a NUL; longer details are cut by vsnprintf.
    char detail[102] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(detail, sizeof detail, format, args);
        va_end(args);
    }
    errno = saved_errno;
    // The finished text goes through "%s", so a percent sign in a file name is not taken as a
    // format.
    bug(message, "%s", detail);
}

namespace {

// Reads bytes into `buffer` (max bytes and a NUL; null reads and drops them)
// up to the end of the line, or with `word` up to a blank after skipping the
// blanks before it; `caller` names the routine in the log.
short read_text(std::FILE* file, char* buffer, const unsigned max, bool word, const char* caller) {
    // The buffer must have room for max + 1 bytes, since the NUL is written at index stored, which
    // can reach max. Every way out passes through finish, so the text is always terminated.
    unsigned stored = 0;
    const auto finish = [&](short result) {
        if (buffer)
            buffer[stored] = '\0';
        return result;
    };
    if (!file) {
        err_code = 8;
        return finish(READ_EOF);
    }
    const auto blank = [](int ch) { return ch == ' ' || ch == '\t'; };
    int ch = std::fgetc(file);
    while (word && blank(ch))
        ch = std::fgetc(file);
    for (;; ch = std::fgetc(file)) {
        // A last line without a newline also ends in READ_EOF with its text in the buffer, so
        // callers should look at the buffer before stopping.
        if (ch == EOF)
            return finish(READ_EOF);
        if (word && blank(ch))
            return finish(READ_OK);
        // For words the newline is reported separately: "ab cd" and a newline give "ab" with
        // READ_OK, then "cd" with READ_EOL. An empty line gives an empty word with READ_EOL.
        if (ch == '\n')
            return finish(word ? READ_EOL : READ_OK);
        if (!buffer)
            continue;
        // Checked after the end tests, so with max 3 the line "abc" still fits. In "abcde" the d
        // is already taken from the file and dropped, and the next call continues at e.
        if (stored == max) {
            write_log_entry("Max string length exceeded, %d - %s()", max, caller);
            return finish(READ_LIMIT);
        }
        buffer[stored++] = static_cast<char>(ch);
    }
}

} // namespace

short read_eol(std::FILE* file, char* buffer, const unsigned max) {
    return read_text(file, buffer, max, false, "read_eol");
}

short read_word(std::FILE* file, char* buffer, const unsigned max) {
    return read_text(file, buffer, max, true, "read_word");
}

namespace {

char* read_whole(const char* filename, const char* mode) {
    std::FILE* file = openfile(filename, mode, 0);
    if (!file)
        return nullptr;
    // The size is taken from the open stream, which get_filesize leaves at its old position, so
    // reading starts at the beginning.
    const long size = get_filesize(file);
    if (size < 0) {
        std::fclose(file);
        err_code = 2;
        return nullptr;
    }
    if (size > 65000) {
        std::fclose(file);
        file_bug("ERROR: *read_file() can only read files less than 65000b in size!",
                 "Filename = '%s' (%ld)", filename, size);
    }
    // Never past the block, should the file have grown since it was measured.
    auto* block = static_cast<char*>(create_ptr(static_cast<unsigned>(size) + 1));
    std::fread(block, 1, static_cast<std::size_t>(size), file);
    std::fclose(file);
    return block;
}

} // namespace

char* read_file(const char* filename) {
    return read_whole(filename, "rb");
}

char* read_textfile(const char* filename) {
    return read_whole(filename, "rt");
}

short write_textfile(const char* filename, const char* text) {
    std::FILE* file = openfile(filename, "wt", 0);
    if (!file)
        return 0;
    bool written = true;
    if (text) {
        const std::size_t length = std::strlen(text);
        written = std::fwrite(text, 1, length, file) == length;
    }
    // Buffered data may reach the disk only on closing, so a failed fclose counts as a failed
    // write. A null text leaves an empty file and returns 1.
    if (std::fclose(file) != 0)
        written = false;
    return written ? 1 : 0;
}

short write_int(std::FILE* file, const short value) {
    if (!file)
        return 0;
    // Bytes go out low first whatever the machine's own order: 0x1234 is written as 34, 12. A
    // failure can leave the first byte in the file.
    const auto bits = static_cast<unsigned short>(value);
    for (int shift = 0; shift < 16; shift += 8)
        if (std::fputc((bits >> shift) & 0xFF, file) == EOF)
            return 0;
    return 1;
}

short write_long(std::FILE* file, const long value) {
    if (!file)
        return 0;
    const auto bits = static_cast<unsigned long>(value);
    // Four bytes are written, low first, even where long has 64 bits; the upper half is then
    // dropped.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::fputc(static_cast<int>((bits >> shift) & 0xFF), file) == EOF)
            return 0;
    return 1;
}

long get_filesize(const char* filename) {
    std::FILE* file = open_quietly(filename, "r");
    if (!file)
        return -1;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fclose(file);
    return size;
}

long get_filesize(std::FILE* file) {
    if (!file)
        return -1;
    // The position is remembered so that measuring does not disturb a caller in the middle of
    // reading.
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return size;
}

short fileexists(const char* filename) {
    // Existence here means that the file can be opened for reading; one that cannot be opened
    // counts as absent.
    std::FILE* file = open_quietly(filename, "r");
    if (!file)
        return 0;
    std::fclose(file);
    return 1;
}

short iswildcard(const char* text) {
    if (!text)
        return 0;
    return std::strpbrk(text, "*?") ? 1 : 0;
}

short isdirectory(const char* name) {
    if (!name)
        return 0;
    char buffer[platform::PATH_CAPACITY];
    if (!copy_path(buffer, name)) {
        write_log_entry("Path of %zu characters refused, at most %zu fit", std::strlen(name),
                        platform::PATH_CAPACITY - 1);
        return 0;
    }
    std::size_t length = std::strlen(buffer);
    // Trailing blanks and tabs are trimmed, so "docs  " is tried as "docs".
    while (length > 0 && (buffer[length - 1] == ' ' || buffer[length - 1] == '\t'))
        buffer[--length] = '\0';
    // The test is the change itself: on success the program stays in that directory. Use isdir to
    // keep the working directory.
    return platform::chdir(buffer) == 0 ? 1 : 0;
}

short isdir(const char* name) {
    char saved[platform::PATH_CAPACITY];
    // Saved before the test, because a successful isdirectory moves away. If it cannot be saved,
    // the test is not made, as there would be no way back.
    if (!platform::getcwd(saved, sizeof saved)) {
        write_log_entry("Working directory could not be saved - isdir()");
        return 0;
    }
    const short result = isdirectory(name);
    if (result)
        platform::chdir(saved);
    return result;
}

short check_disk(const short drive) {
    platform::setdisk(drive);
    // Reading the drive back shows whether the selection took effect. The drive stays selected
    // after a successful check.
    if (platform::getdisk() != drive)
        return 0;
    platform::ffblk block;
    platform::findfirst("*.*", &block, platform::FA_DIREC);
    return 1;
}

short search_file(const char* spec) {
    platform::ffblk block;
    return spec && platform::findfirst(spec, &block, platform::FA_NORMAL) == 0 ? 1 : 0;
}

short search_dir(const char* spec) {
    platform::ffblk block;
    if (!spec || platform::findfirst(spec, &block, platform::FA_DIREC) != 0)
        return 0;
    do {
        // A search with FA_DIREC can return ordinary files as well, so each entry's attribute is
        // compared.
        if (block.ff_attrib == platform::FA_DIREC)
            return 1;
    } while (platform::findnext(&block) == 0);
    return 0;
}

short search_dirfile(const char* spec, short& count) {
    platform::ffblk block;
    if (!spec || platform::findfirst("*.*", &block, platform::FA_DIREC) != 0)
        return 0;
    do {
        // Links are not followed: ".." would not lead back, and they can loop.
        if (block.ff_attrib != platform::FA_DIREC || block.ff_link || is_dot_name(block.ff_name))
            continue;
        const std::string entry = std::string(".\\") + block.ff_name;
        if (platform::chdir(entry.c_str()) != 0)
            continue;
        // Counts directories entered, adding to the caller's value, which is never reset here. If
        // A holds B and the match is in B, count grows by 2.
        ++count;
        // Looks in the entered directory first, then below it. On a match the working directory
        // stays where the file was found; the step back up is taken only after a miss. The
        // starting directory itself is not searched.
        if (search_file(spec) || search_dirfile(spec, count))
            return 1;
        platform::chdir("..");
    } while (platform::findnext(&block) == 0);
    return 0;
}

namespace {

// Replaces *block (a create_ptr block or null) with `length` + `padding` zero bytes and reads up
// to `length` bytes of file into them; a short read is logged.
void read_block(std::FILE* file, unsigned char** block, std::size_t length, std::size_t padding) {
    delete_ptr(*block);
    *block = static_cast<unsigned char*>(create_ptr(static_cast<unsigned>(length + padding)));
    // After a short read the rest of the block keeps its zeros.
    if (std::fread(*block, 1, length, file) != length)
        write_log_entry("Warning: File read came up short");
}

// The file a load or save of `buffer` works on: null, with err_code 8, when
// there is no buffer; null when the file does not open (openfile tells why).
std::FILE* open_for(const char* filename, const char* mode, const void* buffer) {
    if (!buffer) {
        err_code = 8;
        return nullptr;
    }
    return openfile(filename, mode, 0);
}

// Closes a file that was written; a short write or a failed close is logged
// as `warning` and ends in err_code 3 and 0.
short close_written(std::FILE* file, bool written, const char* warning) {
    // fclose stands first in the condition so that the file is closed even when the write had
    // already failed.
    if (std::fclose(file) != 0 || !written) {
        write_log_entry("%s", warning);
        err_code = 3;
        return 0;
    }
    return 1;
}

} // namespace

short load_font(const char* filename, unsigned char** data) {
    std::FILE* file = open_for(filename, "rb", data);
    if (!file)
        return 0;
    std::string bytes;
    const bool read = read_limited(file, font_limit, bytes) != 0;
    // Kept before fclose, which may change errno.
    const int reason = errno;
    std::fclose(file);
    if (!read && reason == FILE_TOO_LARGE) {
        write_log_entry("Font file %s is larger than %zu bytes, not read", filename, font_limit);
        // The caller's old font block is still in place here, as it is released only further down.
        err_code = 2;
        errno = reason;
        return 0;
    }
    if (!read)
        write_log_entry("Warning: File read came up short");
    // A read error other than the size still loads the bytes that arrived. The extra byte keeps
    // the block from being empty when the file is. *data must be null or a create_ptr block.
    delete_ptr(*data);
    *data = static_cast<unsigned char*>(create_ptr(static_cast<unsigned>(bytes.size() + 1)));
    std::memcpy(*data, bytes.data(), bytes.size());
    return 1;
}

short load_pal(const char* filename, unsigned char** palette) {
    std::FILE* file = open_for(filename, "rb", palette);
    if (!file)
        return 0;
    // The block is 770 bytes, 768 from the file and 2 zeros after them. A shorter file is logged
    // and still returns 1.
    read_block(file, palette, 768, 2);
    std::fclose(file);
    return 1;
}

short save_pal(const char* filename, const unsigned char* palette) {
    std::FILE* file = open_for(filename, "wb", palette);
    if (!file)
        return 0;
    const bool written = std::fwrite(palette, 1, 768, file) == 768;
    return close_written(file, written, "Warning: File write came up short");
}

short load_shadetable(const char* filename, unsigned char* table, const short levels) {
    std::FILE* file = open_for(filename, "rb", table);
    if (!file)
        return 0;
    const int stored_levels = std::fgetc(file);
    if (stored_levels == EOF) {
        write_log_entry("Warning: File read came up short");
    } else {
        if (stored_levels != levels)
            write_log_entry("Error: SHD file contains a different number of shade levels!");
        // The smaller count protects the caller's table of levels * 256 bytes. A file with 32
        // levels read for 16 fills 4096 bytes; one with 8 fills 2048 and leaves the rest as it
        // was.
        const int read_levels = std::min<int>(stored_levels, levels < 0 ? 0 : levels);
        const auto length = static_cast<std::size_t>(read_levels) * 256;
        if (std::fread(table, 1, length, file) != length)
            write_log_entry("Warning: File read came up short");
    }
    std::fclose(file);
    return 1;
}

short save_shadetable(const char* filename, unsigned char* table, const short levels) {
    std::FILE* file = open_for(filename, "wb", table);
    if (!file)
        return 0;
    const auto length = static_cast<std::size_t>(levels < 0 ? 0 : levels) * 256;
    bool written = std::fputc(levels & 0xFF, file) != EOF;
    // The table is written only if the level byte went out, and either failure reaches
    // close_written as one result.
    written = written && std::fwrite(table, 1, length, file) == length;
    return close_written(file, written, "Warning: File write came up short!");
}

void start_fileutil() {
    static bool started = false;
    if (started)
        return;
    started = true;
    registry.add_program("FILEUTIL", "0.7", "Vornick", "19 May 1998");
}
