// GENSTRIN: in-place text editing, measuring, formatting and searching.
// Texts are zero-terminated and live in caller-owned buffers; the in-place
// editors expect the buffer to have room for an added character.
#pragma once

#include <cstdarg>
#include <cstring>
#include <string_view>

// Some C libraries (MinGW's <string.h>) declare C functions of these names;
// the program's own take link names of their own on every system.
#define strlwr morvane_strlwr
#define strupr morvane_strupr
#define strnicmp morvane_strnicmp

#include "foundation/generr.h"

extern short max_string_length; // default text length, 101

// Editing in place. Null text: err_code 8; position outside: err_code 9.
void chradd(char* text, const int pos, const char ch);
void chrdel(char* text, const int pos);
char* lstrip(char* text);
char* rstrip(char* text);
char* strlwr(char* text);

// The text without the blanks at either end (space and tab unless told);
// an empty view at its start when nothing else is left.
std::string_view trim(std::string_view text, std::string_view blanks = " \t");

// Measuring multi-line texts (lines end in character 10).
int w_strlen(const char* text);
int w_strhgt(const char* text);
int chr_rpunc(const char* text);

// Formats into a new zero-filled block of 1025 bytes the caller owns (delete[]).
char* gen_print(const char* format, va_list args) MORVANE_PRINTF(1, 0);
int strnicmp(const char* a, const char* b, const unsigned count);

// Registers the module "GENSTRIN"; does nothing the second time.
void start_genstrin();

// The rest of this header is the library's interface for other programs: the editor calls none.
extern const char* months[12];    // "January" .. "December"
extern const char* month_abr[12]; // "Jan" .. "Dec"

// Editing in place, as above.
void chrcat(char* text, const char ch);
void chrdellast(char* text);
char* strprop(char* text);
char* strupr(char* text);
// Copies exactly `count` bytes, adds no terminator.
char* strcpy_b(char* dest, const char* source, const int count);

// Measuring, as above.
int m_strlen(const char* text);

// Decimal with thousands commas; `buffer` holds 14 bytes.
char* print_number(const unsigned long value, char* buffer);
// Decimal digits of `value`; returns the count of digits, -1 for a null buffer.
int uitoa(const unsigned short value, char* buffer);

// Byte searches; -1 when there is no match.
long strstr_b(const char* data, const char* pattern, const unsigned data_length,
              const unsigned pattern_length, const unsigned start);
long strstr_bi(const char* data, const char* pattern, const unsigned data_length,
               const unsigned pattern_length, const unsigned start);
