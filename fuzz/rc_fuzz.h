// One fuzz input for the resource parser: arbitrary bytes as a layout file,
// parsed with the editor's 73 form controls and 13 handler names registered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/gen_gui.h"

// The form's controls in the order the editor registers them, each with the
// class and constructor values it has there. Owns the controls.
struct RC_FORM {
    std::vector<std::pair<std::string, std::unique_ptr<BASE_GUI>>> controls;

    RC_FORM();
    // Unlinks the windows' chains before any control goes.
    ~RC_FORM();
    RC_FORM(const RC_FORM&) = delete;
    RC_FORM& operator=(const RC_FORM&) = delete;
    // The control registered under name (exact), null for none; not owned by the caller.
    BASE_GUI* get(const std::string& name) const;
};

// The handler names the editor registers, in its order.
extern const char* const rc_handler_names[13];

// Starts what the parser needs once: the foundation, the parser, the headless
// back end and graphics. Safe to call again.
void start_rc_fuzz();

// Writes the bytes as a file, registers a fresh form with rc_parser and parses
// the file, then draws the main window and runs one pass of its event loop.
// false with the reason in `why` when parse_file fails (or, for more bytes than
// RCDEF_FILE_LIMIT, does not refuse the file) or a window's chain of controls is
// no longer a plain list.
bool check_rc_bytes(const std::uint8_t* data, std::size_t size, std::string& why);
