// The Find dialog: a text and the list of the spells it matches (by name or
// number); Enter or a double click shows the spell. F3 shows the next match
// of the last search.
#pragma once

#include "gui/guivga_label.h"
#include "gui/guivga_list.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"

// The dialog's window and parts, laid out by morvane.rc as "find_window",
// "find_field", "find_label" and "find_list". Valid once start_finddialog() ran; owned by
// this module, never by a window.
extern WINDOW_VGA& find_window;
extern TEXT_FIELD_VGA& find_field;
extern LABEL_VGA& find_label; // the heading of the list's columns
extern LIST_VGA& find_list;

// What the dialog asks of the editor.
struct FIND_EDITOR {
    void (*store_form)();         // puts the form's edits into the record shown
    short (*shown_record)();      // the record the form shows
    void (*show_record)(short i); // shows record i, the edits of the one shown stored
};

// Gives the window and its parts their sizes (after the display started,
// before the layout is read); then, after the layout, places in the window
// the parts the layout left out.
void build_find_dialog();
void place_find_dialog();

// The rows of the list for the search text: number, name, element and cost of
// each matching spell, its record index as the row's value.
void fill_find_list(const char* text);

// The Find command, and F3: the next match of the last search.
void find_menu(BASE_GUI* sender);
void find_next_menu(BASE_GUI* sender);

// Builds the objects and keeps `host` for the commands; does nothing the second time.
void start_finddialog(const FIND_EDITOR& host);
