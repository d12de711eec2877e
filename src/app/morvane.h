// MORVANE: the spell editor's own parts: the form's record commands, the file
// commands and the recovery file, beside what editor.h gives every program.
#pragma once

#include <cstdint>
#include <string>

#include "app/editor.h"
#include "app/form_controls.h"
#include "platform/ownfile.h"

// Record `editor_state.current_spell` into the form, and the form back into that record
// (a change of the record is a step of the history; a value that did not fit
// its field is told on the status line and shown as stored).
void post_spell();
void get_spell();
// Shows record i, with the form's edits of the one shown before stored.
void show_spell(short i);
// Shows in each effect list the effect that the type and subtype being typed
// name, as the spell will store them; the main loop calls it after a key.
void follow_effect_fields();
// Whether the form shows edits not yet stored in its record.
bool form_edited();
// Whether the table, with the form's edits, differs from the file as loaded or saved.
bool table_modified();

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

// Builds filediag; part of start_morvane().
void start_morvane_files();
