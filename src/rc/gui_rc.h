// GUI_RC: the resource-definition parser.
//
// Controls and handlers are registered under names; parse_file() then reads a
// line-oriented file of "control <name>" ... "end control" blocks and applies
// each property line to the named control. Problems go to the log with their
// line numbers; parsing never stops the program.
#pragma once

#include <cstddef>

#include "foundation/generr.h"
#include "gui/gen_gui.h"

constexpr short RCDEF_MAX_RECORDS = 100;
constexpr short RCDEF_MAX_FUNCTIONS = 100;
// Parameters of one property value.
constexpr short RCDEF_MAX_PARAMS = 10;
// Characters of one line kept by parse_file; the rest of a longer line is skipped.
constexpr unsigned RCDEF_LINE_LENGTH = 255;
// Bytes of a layout file parse_file reads at most; a longer file is not applied.
constexpr std::size_t RCDEF_FILE_LIMIT = 1 << 20;

// One named control. Owns the name copy, not the control.
class RCDEF_RECORD {
public:
    BASE_GUI* control = nullptr; // registered control; not owned
    char* name = nullptr;        // private copy of the name (create_ptr), owned

    constexpr RCDEF_RECORD() = default;
    ~RCDEF_RECORD();
    RCDEF_RECORD(const RCDEF_RECORD&) = delete;
    RCDEF_RECORD& operator=(const RCDEF_RECORD&) = delete;

    // Clears the pointer and frees the name.
    void destroy();
};

// One named handler. Owns the name copy, not the function.
class RCDEF_FUNCTION {
public:
    GUI_HANDLER function = nullptr; // registered handler; not owned
    char* name = nullptr;           // private copy of the name (create_ptr), owned

    constexpr RCDEF_FUNCTION() = default;
    ~RCDEF_FUNCTION();
    RCDEF_FUNCTION(const RCDEF_FUNCTION&) = delete;
    RCDEF_FUNCTION& operator=(const RCDEF_FUNCTION&) = delete;

    // Clears the pointer and frees the name.
    void destroy();
};

// The registry of named controls and handlers, and the file parser.
class RCDEF_TYPE {
public:
    RCDEF_RECORD records[RCDEF_MAX_RECORDS]; // registration order
    short num_records = 0;
    RCDEF_FUNCTION functions[RCDEF_MAX_FUNCTIONS]; // registration order
    short num_functions = 0;

    constexpr RCDEF_TYPE() = default;
    ~RCDEF_TYPE() = default;
    RCDEF_TYPE(const RCDEF_TYPE&) = delete;
    RCDEF_TYPE& operator=(const RCDEF_TYPE&) = delete;

    // Registers control (not owned, may be null) under a copy of name; 0 with
    // err_code 7 when 100 are registered.
    short add(BASE_GUI* control, const char* name);
    // Registers a handler (not owned) under a copy of name; 0 with err_code 7
    // when 100 are registered.
    short add_func(GUI_HANDLER function, const char* name);
    // First control registered under name, letter case ignored; null for none
    // or a null name.
    BASE_GUI* find_var(const char* name);
    // First handler registered under exactly name; null for none or a null name.
    GUI_HANDLER find_func(const char* name);
    // Truth value of a parameter (null: absent, gives 1).
    boolean cboolean(const char* text);
    // Palette number of a parameter: a number or a colour name (null gives 0).
    short ccolor(const char* text);
    // Splits value (modified in place) into params[0..9], pointers into value
    // or null for absent ones; 0 when either argument is null.
    short parse_param(char* value, char** params);
    // Reads and applies the file; 1 once every line was processed. 0 with
    // nothing applied when filename is null (err_code 8), the file cannot be
    // opened or is not a regular file (1), or it cannot be read or is larger
    // than RCDEF_FILE_LIMIT (2); errno then holds the reason.
    short parse_file(const char* filename);
    // Sets both counts to 0; the names are freed on reuse or at destruction.
    void destroy();
};

// The one parser, built by start_gui_rc(); using it before is an error.
extern RCDEF_TYPE& rc_parser;

// Builds rc_parser; first of all module start-up. GUI_RC does not register
// with the module registry. Does nothing the second time.
void start_gui_rc();
