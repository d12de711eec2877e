// GENERR: error codes, the error registry and the fatal error report.
#pragma once

#include <cstdint>

// 16-bit truth value: 0 false, 1 true.
using boolean = std::int16_t;

#if defined(__GNUC__)
#define MORVANE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define MORVANE_PRINTF(fmt, args)
#endif

// Code of the last failure, a key of error_handler; 0 means no error.
extern unsigned short err_code;
// Secondary code of a lower layer (e.g. the graphics result); only printed.
extern unsigned short ext_err_code;

// One registered error. Owns `message`.
class ERROR_REC {
public:
    unsigned short code = 0;
    char* message = nullptr; // private copy made by create_ptr, owned; null when empty

    constexpr ERROR_REC() = default;
    ~ERROR_REC();
    ERROR_REC(const ERROR_REC&) = delete;
    ERROR_REC& operator=(const ERROR_REC&) = delete;

    // Frees the message and clears the record.
    void destroy();
};

constexpr short MAX_ERRORS = 50;

// The registry of error codes and texts; codes 0 to 13 are built in.
class ERROR_TYPE {
public:
    ERROR_REC errors[MAX_ERRORS]; // slots 0 .. num_errors-1 in registration order
    short num_errors;
    char* program_name;    // owned copy, may be null
    char* program_version; // owned copy, may be null

    // Sets the name "GENERR", version "0.1b" and adds codes 0 to 13.
    ERROR_TYPE();
    ~ERROR_TYPE();
    ERROR_TYPE(const ERROR_TYPE&) = delete;
    ERROR_TYPE& operator=(const ERROR_TYPE&) = delete;

    // Appends a copy of message; 0 (and a log line) when 50 are registered.
    short add_error(const unsigned short code, const char* message);
    // Text of the first slot with this code, owned by the registry; never null.
    char* get_error(const unsigned short code);
    // The library's interface for other programs; the editor does not call it.
    short error_exists(const unsigned short code);
    // Replaces name and/or version with copies; a null argument keeps that field.
    void change_program(const char* name, const char* version);
    void destroy();
};

// The one registry, built by start_generr(); using it before is an error.
extern ERROR_TYPE& error_handler;
// 1 once start_generr() has built error_handler.
boolean error_handler_started();

// Leaves graphics mode for the fatal report; installed by the display layer,
// null while no display is open. Not owned.
extern void (*close_graphics_hook)();

// The fatal report: leaves graphics, prints the report to standard output and
// exits with status 1 through the normal exit path. Either pointer may be null.
[[noreturn]] void bug(const char* message, const char* format, ...) MORVANE_PRINTF(2, 3);
// The same for a registry code; the detail is cut to 205 characters.
[[noreturn]] void bug(const unsigned short code, const char* format, ...) MORVANE_PRINTF(2, 3);

// Builds error_handler and registers "GENERR"; does nothing the second time.
void start_generr();
