// MORVANE: the spell editor's main window, its form and its commands.
//
// The controls below are module-level objects built by start_morvane() with
// their constructor defaults; morvane.rc lays them out at run time.
#pragma once

#include <span>
#include <string>

#include "foundation/generr.h"
#include "gui/gen_gui.h"
#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_frame.h"
#include "gui/guivga_label.h"
#include "gui/guivga_list.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "platform/dosdir.h"
#include "platform/ownfile.h"

class FILE_VGA;
class SPELLS_STD_TYPE;

// Set by the exit command; the main loop ends when it is not 0.
extern short done;
// Set when the form was refilled; the main loop redraws the data controls.
extern short redraw;
// Index of the record shown in the form; may be out of range.
extern short current_spell;
// Full name of the spell file last loaded or saved; empty before.
extern char filename[platform::PATH_CAPACITY];
// Directory in which the file dialog opens; the current one at start.
extern char path[platform::PATH_CAPACITY];

// The form. Each is valid once start_morvane() ran; none is owned by a window.
extern WINDOW_VGA& main_window;
extern MENU_VGA& file_menu;
extern MENU_VGA& edit_menu;
extern MENU_VGA& help_menu;
extern BUTTON_VGA& add_button;
extern BUTTON_VGA& del_button;
extern BUTTON_VGA& next_button;
extern BUTTON_VGA& prev_button;
extern BUTTON_VGA& load_button;
extern BUTTON_VGA& save_button;
extern BUTTON_VGA& exit_button;
extern LABEL_VGA& count_label;
extern LABEL_VGA& file_label;
extern TEXT_FIELD_VGA& spell_name;
extern TEXT_FIELD_VGA& spell_type1;
extern TEXT_FIELD_VGA& spell_type2;
extern TEXT_FIELD_VGA& spell_type3;
extern TEXT_FIELD_VGA& spell_subtype1;
extern TEXT_FIELD_VGA& spell_subtype2;
extern TEXT_FIELD_VGA& spell_subtype3;
extern DRAGLIST_VGA& spell_list1;
extern DRAGLIST_VGA& spell_list2;
extern DRAGLIST_VGA& spell_list3;
// spell_durPE: duration parameter P of effect E; chances and magnitudes alike.
extern TEXT_FIELD_VGA& spell_dur11;
extern TEXT_FIELD_VGA& spell_dur12;
extern TEXT_FIELD_VGA& spell_dur13;
extern TEXT_FIELD_VGA& spell_dur21;
extern TEXT_FIELD_VGA& spell_dur22;
extern TEXT_FIELD_VGA& spell_dur23;
extern TEXT_FIELD_VGA& spell_dur31;
extern TEXT_FIELD_VGA& spell_dur32;
extern TEXT_FIELD_VGA& spell_dur33;
extern LABEL_VGA& dur_label1;
extern LABEL_VGA& dur_label2;
extern LABEL_VGA& dur_label3;
extern TEXT_FIELD_VGA& spell_chance11;
extern TEXT_FIELD_VGA& spell_chance12;
extern TEXT_FIELD_VGA& spell_chance13;
extern TEXT_FIELD_VGA& spell_chance21;
extern TEXT_FIELD_VGA& spell_chance22;
extern TEXT_FIELD_VGA& spell_chance23;
extern TEXT_FIELD_VGA& spell_chance31;
extern TEXT_FIELD_VGA& spell_chance32;
extern TEXT_FIELD_VGA& spell_chance33;
extern LABEL_VGA& chance_label1;
extern LABEL_VGA& chance_label2;
extern LABEL_VGA& chance_label3;
extern TEXT_FIELD_VGA& spell_mag11;
extern TEXT_FIELD_VGA& spell_mag12;
extern TEXT_FIELD_VGA& spell_mag13;
extern TEXT_FIELD_VGA& spell_mag21;
extern TEXT_FIELD_VGA& spell_mag22;
extern TEXT_FIELD_VGA& spell_mag23;
extern TEXT_FIELD_VGA& spell_mag31;
extern TEXT_FIELD_VGA& spell_mag32;
extern TEXT_FIELD_VGA& spell_mag33;
extern TEXT_FIELD_VGA& spell_mag41;
extern TEXT_FIELD_VGA& spell_mag42;
extern TEXT_FIELD_VGA& spell_mag43;
extern TEXT_FIELD_VGA& spell_mag51;
extern TEXT_FIELD_VGA& spell_mag52;
extern TEXT_FIELD_VGA& spell_mag53;
extern LABEL_VGA& mag_label1;
extern LABEL_VGA& mag_label2;
extern LABEL_VGA& mag_label3;
extern FRAME_VGA& frame1;
extern FRAME_VGA& frame2;
extern FRAME_VGA& frame3;
extern DRAGLIST_VGA& element_list;
extern DRAGLIST_VGA& target_list;
extern TEXT_FIELD_VGA& cost;
extern TEXT_FIELD_VGA& icon;
namespace morvane {
// The C library's index() takes this name at global scope.
extern TEXT_FIELD_VGA& index;
} // namespace morvane

// The file dialog of the load and save commands.
extern FILE_VGA& filediag;
// The Debug window and its controls.
extern WINDOW_VGA& debug_window;
extern LABEL_VGA& debug_label;
extern BUTTON_VGA& debug_button;
extern LIST_VGA& debug_list;
// Id of the Debug window's Ok button; -1 until placed.
extern short dbut_index;

// Number of controls registered with rc_parser, and their names in order.
constexpr int num_form_controls = 73;
extern const char* const form_control_names[num_form_controls];
// The registered control of names[i]; index i of form_control_names.
BASE_GUI* form_control(int i);

// Controls the layout places beyond the form's first 73 (the status line and
// the Find dialog), registered after them under these names.
struct NAMED_CONTROL {
    BASE_GUI* control; // a module-level object, never owned
    const char* name;
};
std::span<const NAMED_CONTROL> added_controls();

// Record `current_spell` into the form, and the form back into that record
// (a change of the record is a step of the history; a value that did not fit
// its field is told on the status line and shown as stored).
void post_spell();
void get_spell();
// The form's edits put into the shown spell's record of a copy of the table.
void form_table(SPELLS_STD_TYPE& table);
// Shows in each effect list the effect that the type and subtype being typed
// name, as the spell will store them; the main loop calls it after a key.
void follow_effect_fields();
// Draws the form's data controls again (the main loop does when `redraw` is set).
void redraw_form();
// Whether the form shows edits not yet stored in its record.
bool form_edited();
// Whether the table, with the form's edits, differs from the file as loaded or saved.
bool table_modified();
// Shows the modified mark ("*") after the file's name in file_label and the
// window's title, when it changed since last shown; the main loop calls it.
void show_modified_state();
// Asks whether to save unsaved changes (Save, Don't Save, Cancel); true when
// the caller may go on: nothing was changed, it was saved, or not wanted.
bool settle_changes();

// The recovery file (a copy of the table beside the spell file, this run's
// own, holding unsaved changes or only its claim on the file). note_file_stamp
// remembers the spell file's identity, size, time and bytes after a load or
// save; keep_recovery, called by the main loop, writes the copy after each
// change of the table, makes it a claim again when the table is back to the
// file, and tells on the status line of a change on disk (on the focus's
// return and at a change); drop_recovery makes it a claim (after a save,
// Don't Save); end_recovery removes it at the end unless it holds changes;
// offer_recovery, after a file is opened, asks whether to take back the
// changes each copy of an editor that is gone holds, newest first, and tells
// of another editor on the file.
void note_file_stamp();
void keep_recovery();
// Writes the recovery file with the shown spell's edits in it (the main loop
// calls it a second after the last key), or makes it a claim again when they
// undo the changes.
void keep_form_recovery();
void drop_recovery();
void end_recovery();
void offer_recovery();
// Writes the table's unsaved changes to this run's copy and keeps it as
// "<copy>.old" (or the first free "<copy>.old.N"); returns that name, empty
// on failure.
std::string keep_changes_aside();
// The spell file `name` (a DOS path) on disk against the file as loaded or
// last saved: the same, changed by another program (its stamp in `seen`),
// gone, or another file (or none stamped).
enum class DISK_STATE : std::uint8_t { same, changed, gone, other };
DISK_STATE file_on_disk(const char* name, platform::FILE_STAMP* seen = nullptr);
// The table holds the file just loaded: a fresh history, the tracker and the
// file's stamp taken from it, and its recovery file offered.
void file_loaded();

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
// element and target lists, the Find dialog and the next match.
void undo_menu(BASE_GUI* sender);
void redo_menu(BASE_GUI* sender);
void duplicate_menu(BASE_GUI* sender);
void element_event(BASE_GUI* sender);
void target_event(BASE_GUI* sender);
void find_menu(BASE_GUI* sender);
void find_next_menu(BASE_GUI* sender);

// Runs a modal window until its control ok_id is clicked, Enter or Esc, and
// gives back the screen under it (or draws the form again).
void run_modal_window(WINDOW_VGA& window, short ok_id);
// Builds the Debug window and fills its module list (after the display started).
void build_debug_window();
// Shows today's memory figures in the Debug window and sizes it to its parts.
void fit_debug_window();

// Where the layout file is looked for: the current directory, then
// `fallback_dir` (a host directory, e.g. the executable's; may be empty), then
// the installed data folder ../share/morvane beside it: the file as a DOS
// path, empty when none holds one.
std::string find_layout_file(const std::string& fallback_dir);

// The editor: start-up, main loop and shut-down. Needs morvane_startup() and
// an installed back end; `layout_dir` as for find_layout_file. `start_file`
// (a host path; empty: look for spells.std) is opened at start as Load opens a
// file. Returns the exit status, 0 after the exit command; a fatal failure (no
// display, no layout file found) ends the program through bug.
int morvane_main(const std::string& layout_dir, const std::string& start_file = {});
// 1 from the moment the form is laid out and shown until the main loop ends.
boolean editor_running();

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

// Builds the module's controls, file dialog and Debug window; does nothing the
// second time. The module does not register.
void start_morvane();
// Builds filediag; part of start_morvane().
void start_morvane_files();
