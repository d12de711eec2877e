// The recovery file: a copy of the spell table beside the spell file
// (".<NAME>.morvane-recover"), or in the user's state folder when that folder
// cannot be written, offered back at the next start. Each running editor owns
// one copy (a slot: ".<NAME>.morvane-recover", then ".2", ".3", ...), which
// names its process and machine; while the table holds no unsaved changes
// the copy is only the editor's claim on the file. A copy is never read or
// written through a link. The format is described in docs/recovery.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spells/spells.h"

constexpr int recovery_format = 2; // the version this program writes; it reads 1 and 2

// What a recovery file records besides the table.
struct RECOVERY_INFO {
    std::string spell_name;    // the spell file as the editor names it (DOS form)
    std::string host_path;     // the spell file's absolute host path
    std::int64_t size = -1;    // the spell file's size as loaded; -1 when it did not exist
    std::int64_t mtime_ns = 0; // its modification time as loaded, ns since 1970
    short current = 0;         // the record shown
    std::int64_t written = 0;  // when the recovery was written, s since 1970
    unsigned long pid = 0;     // the editor that wrote it; 0 when not known (format 1)
    std::string host;          // the machine it ran on
    std::string started;       // the boot and start of that process ("": not known)
    bool unsaved = true;       // false: a claim on the file only, holding no table
};

enum class RECOVERY_STATE : std::uint8_t {
    none,    // no recovery file
    found,   // read whole; info and table filled
    damaged, // cut short, bad checksum or not a recovery file
    foreign, // of another spell file
    newer,   // of a newer format than this program reads
};

// The places of the recovery file `slot` (1, 2, ...) of a spell file (an
// absolute host path): beside it, and in $XDG_STATE_HOME/morvane/ (or
// ~/.local/state/morvane/), in a folder named after the spell file's full path.
std::string recovery_beside(const std::string& host_path, int slot = 1);
std::string recovery_in_state(const std::string& host_path, int slot = 1);

// The recovery file as bytes, and back; read_bytes gives the state and, for a
// file of another spell file or a newer format, why in `why`. A claim
// (unsaved false) holds no records.
std::string recovery_bytes(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table);
RECOVERY_STATE recovery_from_bytes(const std::string& bytes, const std::string& host_path,
                                   RECOVERY_INFO& info, SPELLS_STD_TYPE& table, std::string& why);

// One recovery file found for a spell file.
struct RECOVERY_COPY {
    std::string file; // its host path
    RECOVERY_STATE state = RECOVERY_STATE::none;
    RECOVERY_INFO info; // when found
    std::string why;    // when not found
};
// Every recovery file of the spell file, beside it and in the state folder
// (damaged, foreign and newer ones among them), newest first.
std::vector<RECOVERY_COPY> find_recoveries(const std::string& host_path);
// Whether the editor that wrote the copy runs now on this machine (and is
// not this process).
bool recovery_in_use(const RECOVERY_INFO& info);
// Whether the editor that wrote the copy is known to be gone: it named none
// (format 1), or it ran on this machine and no longer runs (a copy this
// process wrote before it claimed its own counts as gone).
bool recovery_editor_gone(const RECOVERY_INFO& info);
// Reads one recovery file, never through a link.
RECOVERY_STATE read_recovery_file(const std::string& file, const std::string& host_path,
                                  RECOVERY_INFO& info, SPELLS_STD_TYPE& table, std::string& why);

// Makes a recovery file for this process in the first free slot (a bare
// claim of an editor that is gone is removed to free its slot): beside the
// spell file, or in the state folder when that folder cannot be written.
// Returns the file made, empty on failure (logged).
std::string claim_recovery(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table);
// Writes over the recovery file `file` (of this process): a link in its
// place is moved aside as ".old", never followed; a file there of another
// spell file, or (unless take_over, for a copy whose editor is gone) of
// another editor, is never replaced (false).
bool rewrite_recovery(const std::string& file, const RECOVERY_INFO& info,
                      const SPELLS_STD_TYPE& table, bool take_over = false);
// The first of "<file>.old", "<file>.old.2", ... that is not there (a link
// counts as there), so that changes kept aside before are never replaced.
std::string free_old_name(const std::string& file);
// Keeps the file as free_old_name(file); the name it now has, "" when it
// could not be renamed.
std::string retire_recovery_file(const std::string& file);
// Removes the file (a link is removed, not followed).
void remove_recovery_file(const std::string& file);

// The whole of one editor's copy at once: claim_recovery with info.
std::string write_recovery(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table);
// The newest recovery file of the spell file that holds unsaved changes;
// `where` is the one found. A damaged, foreign or newer one is logged and
// not loaded.
RECOVERY_STATE read_recovery(const std::string& host_path, RECOVERY_INFO& info,
                             SPELLS_STD_TYPE& table, std::string& where);
// Removes every recovery file of this process for the spell file.
void remove_recovery(const std::string& host_path);
// Keeps every recovery file of the spell file that holds unsaved changes
// once as ".old".
void retire_recovery(const std::string& host_path);
