/*
 * Edits, measures, searches and formats C strings, mostly in the caller's own memory. The editing
 * routines work in place and cannot see how large the buffer is, so the caller must leave room for
 * growth. Many routines report through err_code: 8 for a null pointer, 9 for a position outside
 * the text, 0 after success. The case converters, trim and the length and height measures leave
 * err_code alone. Both binary searches run through one shared loop that differs only in how it
 * compares characters.
 */
#include "foundation/genstrin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"

short max_string_length = 101;
// Both tables start with January at index 0, so a month counted from 1 needs 1 subtracted.
const char* months[12] = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
// Entries are three or four letters long ("June", "July", "Sept"), so columns built from them need
// room for four.
const char* month_abr[12] = {"Jan",  "Feb", "Mar",  "Apr", "May", "June",
                             "July", "Aug", "Sept", "Oct", "Nov", "Dec"};

namespace {

// Room for 1024 characters and the terminator.
constexpr unsigned print_block = 1025;

// Line breaks are not blanks here, so lstrip and rstrip stop at them.
bool is_blank(char ch) {
    return ch == ' ' || ch == '\t';
}

// The cast matters: toupper is undefined for negative values, which a signed char above 127 would
// give.
char upper(char ch) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

// Lengths are explicit, so data and pattern may contain zero bytes. A result of -1 with err_code 8
// means a null pointer; with err_code 0 the pattern was empty, too long or not found.
long search(const char* data, const char* pattern, const unsigned data_length,
            const unsigned pattern_length, const unsigned start, bool fold) {
    if (data == nullptr || pattern == nullptr) {
        err_code = 8;
        return -1;
    }
    err_code = 0;
    // Rejecting a longer pattern here keeps the unsigned subtraction in the loop bound from
    // wrapping. With 10 bytes of data and a pattern of 3, the last position tried is 7.
    if (pattern_length == 0 || pattern_length > data_length) {
        return -1;
    }
    for (unsigned at = start; at <= data_length - pattern_length; ++at) {
        unsigned i = 0;
        while (i < pattern_length &&
               (fold ? upper(data[at + i]) == upper(pattern[i]) : data[at + i] == pattern[i])) {
            ++i;
        }
        if (i == pattern_length) {
            return static_cast<long>(at);
        }
    }
    return -1;
}

} // namespace

// The buffer needs one spare byte. A pos equal to the length is valid and appends.
void chradd(char* text, const int pos, const char ch) {
    if (text == nullptr) {
        err_code = 8;
        return;
    }
    const int length = static_cast<int>(std::strlen(text));
    if (pos < 0 || pos > length) {
        err_code = 9;
        return;
    }
    // Moves the tail with its terminator: inserting at 1 in "abc" shifts the 3 bytes of "bc" and
    // its zero. The ranges overlap, hence memmove.
    std::memmove(text + pos + 1, text + pos, static_cast<size_t>(length - pos) + 1);
    text[pos] = ch;
    err_code = 0;
}

// Needs one spare byte after the terminator, which moves up by one.
void chrcat(char* text, const char ch) {
    if (text == nullptr) {
        err_code = 8;
        return;
    }
    const size_t length = std::strlen(text);
    text[length] = ch;
    text[length + 1] = '\0';
    err_code = 0;
}

void chrdel(char* text, const int pos) {
    if (text == nullptr) {
        err_code = 8;
        return;
    }
    const int length = static_cast<int>(std::strlen(text));
    // Unlike chradd, pos may not equal the length, since that would delete the terminator.
    if (pos < 0 || pos >= length) {
        err_code = 9;
        return;
    }
    // The count includes the terminator: for "abcd" and pos 1, 3 bytes move and "acd" remains.
    std::memmove(text + pos, text + pos + 1, static_cast<size_t>(length - pos));
    err_code = 0;
}

void chrdellast(char* text) {
    if (text == nullptr) {
        err_code = 8;
        return;
    }
    const size_t length = std::strlen(text);
    if (length > 0) {
        text[length - 1] = '\0';
    }
    err_code = 0;
}

// Nothing is moved; the result points into text. A caller that owns the block must keep the
// original pointer to free it.
char* lstrip(char* text) {
    if (text == nullptr) {
        err_code = 8;
        return nullptr;
    }
    while (is_blank(*text)) {
        ++text;
    }
    err_code = 0;
    return text;
}

// Cuts the text by writing a new terminator, so text must be writable. A text of blanks alone
// becomes empty.
char* rstrip(char* text) {
    if (text == nullptr) {
        err_code = 8;
        return nullptr;
    }
    size_t length = std::strlen(text);
    while (length > 0 && is_blank(text[length - 1])) {
        --length;
    }
    text[length] = '\0';
    err_code = 0;
    return text;
}

// The result is a view into the same characters and lasts only as long as they do.
std::string_view trim(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return text.substr(0, 0);
    }
    // A non-blank character is known to exist here, so the backward search succeeds. For "  ab "
    // first is 2 and last is 3, giving a length of 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Only a space starts a new word, and the other letters keep their case: "two-part mAP" becomes
// "Two-part MAP".
char* strprop(char* text) {
    if (text == nullptr) {
        err_code = 8;
        return nullptr;
    }
    bool word_start = true;
    for (char* at = text; *at != '\0'; ++at) {
        if (*at == ' ') {
            word_start = true;
        } else {
            if (word_start) {
                *at = upper(*at);
            }
            word_start = false;
        }
    }
    err_code = 0;
    return text;
}

// Changes only the ASCII letters, whatever the locale; strupr does the same in the other
// direction.
char* strlwr(char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    for (char* at = text; *at != '\0'; ++at) {
        if (*at >= 'A' && *at <= 'Z') {
            *at = static_cast<char>(*at - 'A' + 'a');
        }
    }
    return text;
}

char* strupr(char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    for (char* at = text; *at != '\0'; ++at) {
        if (*at >= 'a' && *at <= 'z') {
            *at = static_cast<char>(*at - 'a' + 'A');
        }
    }
    return text;
}

// Copies exactly count bytes: it does not stop at a terminator and adds none. The ranges may
// overlap, and a count of 0 or less copies nothing yet still succeeds.
char* strcpy_b(char* dest, const char* source, const int count) {
    if (dest == nullptr || source == nullptr) {
        err_code = 8;
        return nullptr;
    }
    if (count > 0) {
        std::memmove(dest, source, static_cast<size_t>(count));
    }
    err_code = 0;
    return dest;
}

// Length of the first line only, without its line break.
int m_strlen(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    int length = 0;
    while (text[length] != '\0' && text[length] != '\n') {
        ++length;
    }
    return length;
}

// For "ab\ncd" the first line counts 2 and the second 1 + 2, so the result is 3. The last line has
// no break to close it and is compared after the loop.
int w_strlen(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    int widest = 0;
    int line = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\n') {
            widest = line > widest ? line : widest;
            line = 1; // later lines count their line break
        } else {
            ++line;
        }
    }
    return line > widest ? line : widest;
}

// Counts line breaks plus one, so an empty text has height 1 and a trailing break adds an empty
// line.
int w_strhgt(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    int lines = 1;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\n') {
            ++lines;
        }
    }
    return lines;
}

// Searches backwards for the index of the last punctuation character; an empty text skips the loop
// and gives -1.
int chr_rpunc(const char* text) {
    if (text == nullptr) {
        err_code = 8;
        return -1;
    }
    for (int at = static_cast<int>(std::strlen(text)) - 1; at >= 0; --at) {
        if (ispunctuation(text[at])) {
            return at;
        }
    }
    err_code = 0;
    return -1;
}

// The caller owns the returned block and frees it with delete_ptr or delete[]. Longer text is cut
// to fit, and the caller's args stay usable because a copy is consumed.
char* gen_print(const char* format, va_list args) {
    if (format == nullptr) {
        err_code = 8;
        return nullptr;
    }
    char* block = static_cast<char*>(create_ptr(print_block));
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(block, print_block, format, copy);
    va_end(copy);
    err_code = 0;
    return block;
}

// Splits the value into groups of three digits. Only the leading group is printed without zero
// padding: 1234567 gives 1, 234 and 567, printed as "1,234,567".
char* print_number(const unsigned long value, char* buffer) {
    if (buffer == nullptr) {
        err_code = 8;
        return nullptr;
    }
    // 14 bytes hold every 32-bit value; wider values are cut, never overrun.
    const unsigned long v = value;
    const unsigned long top = v / 1000000000UL;
    const auto g3 = static_cast<unsigned>((v % 1000000000UL) / 1000000UL);
    const auto g2 = static_cast<unsigned>((v % 1000000UL) / 1000UL);
    const auto g1 = static_cast<unsigned>(v % 1000UL);
    char text[32];
    if (v < 1000UL) {
        std::snprintf(text, sizeof text, "%lu", v);
    } else if (v < 1000000UL) {
        std::snprintf(text, sizeof text, "%u,%03u", g2, g1);
    } else if (v < 1000000000UL) {
        std::snprintf(text, sizeof text, "%u,%03u,%03u", g3, g2, g1);
    } else {
        std::snprintf(text, sizeof text, "%lu,%03u,%03u,%03u", top, g3, g2, g1);
    }
    // The largest 32-bit value, "4,294,967,295", is exactly 13 characters and fits with its
    // terminator.
    const size_t length = std::min<size_t>(std::strlen(text), 13);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    err_code = 0;
    return buffer;
}

// buffer needs 6 bytes: five digits for 65535 and the terminator. Returns the number of digits
// written.
int uitoa(const unsigned short value, char* buffer) {
    if (buffer == nullptr) {
        err_code = 8;
        return -1;
    }
    err_code = 0;
    return std::snprintf(buffer, 6, "%u", static_cast<unsigned>(value));
}

long strstr_b(const char* data, const char* pattern, const unsigned data_length,
              const unsigned pattern_length, const unsigned start) {
    return search(data, pattern, data_length, pattern_length, start, false);
}

long strstr_bi(const char* data, const char* pattern, const unsigned data_length,
               const unsigned pattern_length, const unsigned start) {
    return search(data, pattern, data_length, pattern_length, start, true);
}

// Null pointers also give 0, so only err_code tells them from equal texts.
int strnicmp(const char* a, const char* b, const unsigned count) {
    if (a == nullptr || b == nullptr) {
        err_code = 8;
        return 0;
    }
    err_code = 0;
    for (unsigned i = 0; i < count; ++i) {
        // Compared as unsigned bytes after folding, so values above 127 sort after ASCII. "Map"
        // against "mark" is equal for count 2 and gives 'P' - 'R' = -2 for count 3.
        const int ca = static_cast<unsigned char>(upper(a[i]));
        const int cb = static_cast<unsigned char>(upper(b[i]));
        if (ca != cb) {
            return ca - cb;
        }
        // Both texts end here; going on would read past their terminators.
        if (ca == 0) {
            return 0;
        }
    }
    return 0;
}

void start_genstrin() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    registry.add_program("GENSTRIN", "0.2b", "Vornick", "9 August 1998");
}
