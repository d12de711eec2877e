// The editor as the programs and other modules see it: its run state, its
// entry points and its commands.
#pragma once

#include <string>

#include "foundation/generr.h"
#include "platform/dosdir.h"

class BASE_GUI;
class FILE_VGA;
class SPELLS_STD_TYPE;
class WINDOW_VGA;

// The state of the editor's run; the one object is `editor_state`.
struct EDITOR_STATE {
    // Set by the exit command; the main loop ends when it is not 0.
    short done = 0;
    // Set when the form was refilled; the main loop redraws the data controls.
    short redraw = 0;
    // Index of the record shown in the form; may be out of range.
    short current_spell = 0;
    // Full name of the spell file last loaded or saved; empty before.
    char filename[platform::PATH_CAPACITY] = {};
    // Directory in which the file dialog opens; the current one at start.
    char path[platform::PATH_CAPACITY] = {};
    // 1 from the moment the form is laid out and shown until the main loop ends.
    boolean in_main_loop = 0;
};
extern EDITOR_STATE editor_state;

// The editor: start-up, main loop and shut-down. Needs morvane_startup() and
// an installed back end; `layout_dir` as for find_layout_file. `start_file`
// (a host path; empty: look for spells.std) is opened at start as Load opens a
// file. Returns the exit status, 0 after the exit command; a fatal failure (no
// display, no layout file found) ends the program through bug.
int morvane_main(const std::string& layout_dir, const std::string& start_file = {});
// Whether the main loop runs: editor_state.in_main_loop.
boolean editor_running();

// Builds the module's controls, file dialog and Debug window; does nothing the
// second time. The module does not register.
void start_morvane();

// The file dialog of the load and save commands; built by start_morvane().
extern FILE_VGA& filediag;

// Loads the spell file `name` (a DOS path) in place of the table, as Load does:
// on success it is the current file, `dir` (a DOS folder) the one the file
// dialog opens in, and the form shows its first record; on failure the Load
// Error box says why and nothing changes. Both texts are copied.
boolean load_spell_file(const char* name, const char* dir);
// Opens the host file `host_name` as the Load command does, after the
// question on unsaved changes (a Cancel leaves everything as it was).
void open_host_file(const std::string& host_name);
// The Load Error box for `name` with the reason of the failure.
void load_error(const std::string& name, const char* reason);
// Asks whether to save unsaved changes (Save, Don't Save, Cancel); true when
// the caller may go on: nothing was changed, it was saved, or not wanted.
bool settle_changes();
// The form's edits put into the shown spell's record of a copy of the table.
void form_table(SPELLS_STD_TYPE& table);
// Shows the modified mark ("*") after the file's name in file_label and the
// window's title, when it changed since last shown; the main loop calls it.
void show_modified_state();

// Runs a modal window until its control ok_id is clicked, Enter or Esc, and
// gives back the screen under it (or draws the form again).
void run_modal_window(WINDOW_VGA& window, short ok_id);

// Handlers; each ignores the control that fired (may be null).
void exit_click(BASE_GUI* sender);
void next_click(BASE_GUI* sender);
void save_click(BASE_GUI* sender);
void prev_click(BASE_GUI* sender);
void load_click(BASE_GUI* sender);
void add_click(BASE_GUI* sender);
void del_click(BASE_GUI* sender);
void spell1_event(BASE_GUI* sender);
void spell2_event(BASE_GUI* sender);
void spell3_event(BASE_GUI* sender);
void save_menu(BASE_GUI* sender);
void about_menu(BASE_GUI* sender);
void debug_menu(BASE_GUI* sender);
// Handlers beyond the form's first ones: undo and redo, duplicate, the
// element and target lists.
void undo_menu(BASE_GUI* sender);
void redo_menu(BASE_GUI* sender);
void duplicate_menu(BASE_GUI* sender);
void element_event(BASE_GUI* sender);
void target_event(BASE_GUI* sender);
