/*
 * Keeps a table of numbered error texts and ends the program with a printed report when a fatal
 * error occurs. Both forms of bug save errno, format their detail into a local buffer and pass
 * everything to report, which leaves graphics, prints the heap and error state and exits. The
 * table is built by start_generr; until then the lookups made for a report fall back to one fixed
 * text, so bug does not need the registry to be ready.
 */
#include "foundation/generr.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/fileutil.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"
#include "platform/hostfs.h"
#include "platform/textscr.h"

unsigned short err_code = 0;
unsigned short ext_err_code = 0;

void (*close_graphics_hook)() = nullptr;

namespace {

constinit module_object<ERROR_TYPE> error_handler_object;

// Returned by get_error as a plain char*, hence not const. It is static storage, so a caller must
// neither free nor edit what get_error returns.
char not_found_text[] = "Specified Error code not found.";

struct builtin_error {
    unsigned short code;
    const char* message;
};

// The constructor copies these in order into slots 0 to 13, which leaves 36 of the 50 slots for
// other codes.
constexpr builtin_error builtin_errors[] = {
    {0, "No error generated."},
    {1, "Failed to open file!"},
    {2, "Could not read from file!"},
    {3, "Could not write to file!"},
    {4, "Not enough memory to allocate pointer!"},
    {5, "General array index overflow detected!"},
    {6, "Critical...Corrupt heap space detected!"},
    {7, "Maximum array index reached, could not add entry!"},
    {8, "Received invalid NULL pointer!"},
    {9, "Invalid input received!"},
    {10, "Cannot allocate more than 64kb at a time!"},
    {11, "Graphics mode related error."},
    {12, "Mouse related error."},
    {13, "Keyboard related error."},
};

// Graphics must be left before the first line is printed, so the hook and the switch to text mode
// come first. err_code is printed apart from message: bug(4, ...) with err_code still 0 shows the
// text of code 4 as the message and "No Internal Error Registered" above it.
[[noreturn]] void report(const char* message, const char* detail, int system_error) {
    if (close_graphics_hook)
        close_graphics_hook();
    platform::set_text_mode();
    platform::clear_text_screen();
    std::fputs("Critical Error: Program Terminated\n", stdout);
    // error_handler can be named before its object exists, so constructed() has to be asked before
    // any field is read. The name is null again after ERROR_TYPE::destroy.
    if (error_handler_object.constructed() && error_handler.program_name) {
        if (error_handler.program_version)
            std::printf("     Program %s, version %s\n", error_handler.program_name,
                        error_handler.program_version);
        else
            std::printf("     Program %s\n", error_handler.program_name);
    }
    std::fputs("\nA critical error has occured and the program was terminated.  You may\n", stdout);
    std::fputs("wish to record this error information along with conditions before the\n", stdout);
    std::fputs("crash (what you were doing), system info (OS, config files) and send a\n", stdout);
    std::fputs("bug report to the appropiate individuals.\n\n", stdout);
    std::printf("      Heap Status: %s\n", get_heapstring());
    std::printf("      Used/Free/Total Memory: %lu / %lu / %lu bytes\n", get_memused(),
                get_memleft(), get_memtotal());
    if (system_error <= 0)
        std::fputs("     No System Error Registered\n", stdout);
    else if (const char* text = platform::system_error_text(system_error))
        std::printf("     System Error(%d): %s\n", system_error, text);
    else
        std::printf("     System Error: %d\n", system_error);
    if (err_code != 0) {
        const char* text =
            error_handler_object.constructed() ? error_handler.get_error(err_code) : not_found_text;
        std::printf("     Internal Error(%u,%u): %s\n\n", err_code, ext_err_code, text);
    } else {
        std::fputs("     No Internal Error Registered\n\n", stdout);
    }
    if (message)
        std::printf("Error Message: %s\n", message);
    else
        std::fputs("Error Message: None\n", stdout);
    if (detail)
        std::printf("    %s", detail);
    std::fputs("\n\n", stdout);
    std::fflush(stdout);
    std::exit(1);
}

} // namespace

// Bound during static initialisation, so the reference itself is valid early; the object behind it
// still has to be constructed first.
constinit ERROR_TYPE& error_handler = error_handler_object.object();

boolean error_handler_started() {
    return error_handler_object.constructed() ? 1 : 0;
}

ERROR_REC::~ERROR_REC() {
    destroy();
}

// Resetting the pointer makes a second call harmless, which happens when ERROR_TYPE::destroy has
// run and the array's own destructors follow.
void ERROR_REC::destroy() {
    delete[] message;
    message = nullptr;
    code = 0;
}

// Both pointers must be null before change_program runs, because it deletes the old values.
ERROR_TYPE::ERROR_TYPE() : num_errors(0), program_name(nullptr), program_version(nullptr) {
    change_program("GENERR", "0.1b");
    for (const builtin_error& error : builtin_errors)
        add_error(error.code, error.message);
}

ERROR_TYPE::~ERROR_TYPE() {
    destroy();
}

// Duplicate codes are accepted, but get_error stops at the first match, so a second text for code
// 5 is stored and not returned. A null message is stored as null and reads back as the "not found"
// text.
short ERROR_TYPE::add_error(const unsigned short code, const char* message) {
    if (num_errors >= MAX_ERRORS) {
        write_log_entry("Maximum number of errors %d exceeded!", MAX_ERRORS);
        return 0;
    }
    ERROR_REC& slot = errors[num_errors];
    slot.code = code;
    slot.message = create_ptr(message);
    ++num_errors;
    return 1;
}

char* ERROR_TYPE::get_error(const unsigned short code) {
    for (short i = 0; i < num_errors; ++i)
        if (errors[i].code == code)
            return errors[i].message ? errors[i].message : not_found_text;
    write_log_entry("Error code %u not found", code);
    return not_found_text;
}

short ERROR_TYPE::error_exists(const unsigned short code) {
    for (short i = 0; i < num_errors; ++i)
        if (errors[i].code == code)
            return 1;
    return 0;
}

void ERROR_TYPE::change_program(const char* name, const char* version) {
    if (name) {
        // The copy is made before the old block is freed, so passing the current program_name is
        // allowed.
        char* copy = create_ptr(name);
        delete[] program_name;
        program_name = copy;
    }
    if (version) {
        char* copy = create_ptr(version);
        delete[] program_version;
        program_version = copy;
    }
}

void ERROR_TYPE::destroy() {
    for (ERROR_REC& error : errors)
        error.destroy();
    num_errors = 0;
    delete[] program_name;
    program_name = nullptr;
    delete[] program_version;
    program_version = nullptr;
}

void bug(const char* message, const char* format, ...) {
    // Taken first, since formatting and printing may change errno.
    const int system_error = errno;
    if (!format)
        report(message, nullptr, system_error);
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // The report must come out even when no memory is left.
    char small[1024];
    char* detail = small;
    char* large = nullptr;
    // length leaves out the terminator: 1023 characters still fit in small, 1024 need the larger
    // block. malloc is used because a failed create_ptr is itself fatal; if malloc fails, the text
    // is cut to 1023 characters. The block is not freed, as report exits.
    if (length >= static_cast<int>(sizeof small)) {
        large = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
        if (large)
            detail = large;
    }
    std::vsnprintf(detail, large ? static_cast<std::size_t>(length) + 1 : sizeof small, format,
                   args);
    va_end(args);
    report(message, detail, system_error);
}

void bug(const unsigned short code, const char* format, ...) {
    const int system_error = errno;
    // Starts empty so that a null format prints no detail.
    char detail[206] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(detail, sizeof detail, format, args);
        va_end(args);
    }
    const char* message =
        error_handler_object.constructed() ? error_handler.get_error(code) : not_found_text;
    report(message, detail, system_error);
}

void start_generr() {
    // A false result means the registry was already built, so the module is not registered twice.
    if (!error_handler_object.construct())
        return;
    registry.add_program("GENERR", "0.1b", "Vornick", "19 May 1998");
}
