// The status line: one line of the form that tells the outcome of the last
// command ("Loaded 12 spells from ...", "Deleted Bolt - Ctrl+Z undoes it")
// and the warnings that need no box. A click on it lists the warnings of the
// command that gave them; the log holds every warning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_label.h"
#include "gui/guivga_list.h"
#include "gui/guivga_window.h"

// The line's label; laid out by morvane.rc as "status_label". Valid once
// start_statusline() ran; owned by this module, never by a window.
extern LABEL_VGA& status_label;
// The window that lists the warnings, and its parts; owned by this module.
extern WINDOW_VGA& warnings_window;
extern LIST_VGA& warnings_list;
extern BUTTON_VGA& warnings_button;

// Shows the formatted text (taken literally once formatted) in place of the
// last one, at once when the form is on the screen; a warning shown since the
// command began stays instead.
void show_status(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows lead followed by the path name, cut to its end so that the line fits.
void show_status_path(const std::string& lead, const char* name);
// Shows a warning, which the command's later outcome does not replace, and
// writes it to the log. Warnings of one command are kept for the list; the
// line shows the first, with "(and N more)".
void show_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A command of the main loop begins: its outcome may replace any text.
// `input` tells that a key or a button reached it: a warning of an earlier
// command is then out of date, and end_status_command takes it off the line.
void begin_status_command(bool input = false);
void end_status_command();
// Empties the line.
void clear_status();
// The text shown now; empty when none.
const char* status_text();
// The warnings of the command that gave the ones shown; empty when the line
// shows none.
const std::vector<std::string>& status_warnings();
// Whether (x, y) lies on the status line's text.
bool on_status_line(short x, short y);
// The modal list of status_warnings(), closed by Ok, Enter or Esc.
void show_warnings_list();

// A path as a line of `room` characters shows it: whole when it fits, else
// its end after "...".
std::string path_end(std::string_view text, std::size_t room);
// Characters of the line's window at x (a screen column) up to its right edge.
std::size_t line_room(short x);

// Shows text in a label of the line's window at once, clearing what its old
// text covered. Before the form is on the screen it only changes the text.
void show_label_text(LABEL_VGA& label, const char* text);

// Builds the label and the list window, the line to be in `window` (the form's,
// not owned; its colour clears a label); does nothing the second time.
void start_statusline(WINDOW_VGA& window);
// Gives the list window its size and parts (after the display started).
void build_warnings_window();
