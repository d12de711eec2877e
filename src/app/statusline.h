// The status line: one line of the form that tells the outcome of the last
// command ("Loaded 12 spells from ...", "Deleted Bolt - Ctrl+Z undoes it")
// and the warnings that need no box.
#pragma once

#include "gui/guivga_label.h"

// The line's label; laid out by morvane.rc as "status_label". Valid once
// start_statusline() ran; owned by this module, never by a window.
extern LABEL_VGA& status_label;

// Shows the formatted text (taken literally once formatted) in place of the
// last one, at once when the form is on the screen; a warning shown since the
// command began stays instead.
void show_status(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows a warning, which the command's later outcome does not replace.
void show_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A command of the main loop begins: its outcome may replace any text.
void begin_status_command();
// Empties the line.
void clear_status();
// The text shown now; empty when none.
const char* status_text();

// Shows text in a label of the main window at once, clearing what its old
// text covered. Before the form is on the screen it only changes the text.
void show_label_text(LABEL_VGA& label, const char* text);

// Builds the label; does nothing the second time.
void start_statusline();
