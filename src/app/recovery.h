// The recovery file: while the spell table holds unsaved changes, a copy of
// it beside the spell file (".<NAME>.morvane-recover"), or in the user's state
// folder when that folder cannot be written, offered back at the next start.
// The format is described in docs/recovery.md.
#pragma once

#include <cstdint>
#include <string>

#include "spells/spells.h"

constexpr int recovery_format = 1; // the version this program writes and reads

// What a recovery file records besides the table.
struct RECOVERY_INFO {
    std::string spell_name;    // the spell file as the editor names it (DOS form)
    std::string host_path;     // the spell file's absolute host path
    std::int64_t size = -1;    // the spell file's size as loaded; -1 when it did not exist
    std::int64_t mtime_ns = 0; // its modification time as loaded, ns since 1970
    short current = 0;         // the record shown
    std::int64_t written = 0;  // when the recovery was written, s since 1970
};

enum class RECOVERY_STATE : std::uint8_t {
    none,    // no recovery file
    found,   // read whole; info and table filled
    damaged, // cut short, bad checksum or not a recovery file
    foreign, // of another spell file
    newer,   // of a newer format than this program reads
};

// The places of the recovery file of a spell file (an absolute host path):
// beside it, and in $XDG_STATE_HOME/morvane/ (or ~/.local/state/morvane/), in
// a folder named after the spell file's full path.
std::string recovery_beside(const std::string& host_path);
std::string recovery_in_state(const std::string& host_path);

// The recovery file as bytes, and back; read_bytes gives the state and, for a
// file of another spell file or a newer format, why in `why`.
std::string recovery_bytes(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table);
RECOVERY_STATE recovery_from_bytes(const std::string& bytes, const std::string& host_path,
                                   RECOVERY_INFO& info, SPELLS_STD_TYPE& table, std::string& why);

// Writes the recovery file through the safe save (no ".bak"): beside the
// spell file, or in the state folder when that folder cannot be written.
// Returns the file written, empty on failure (logged).
std::string write_recovery(const RECOVERY_INFO& info, const SPELLS_STD_TYPE& table);
// Looks for the recovery file of a spell file in both places; `where` is the
// one found. A damaged, foreign or newer one is logged and not loaded.
RECOVERY_STATE read_recovery(const std::string& host_path, RECOVERY_INFO& info,
                             SPELLS_STD_TYPE& table, std::string& where);
// Removes the recovery files of a spell file from both places.
void remove_recovery(const std::string& host_path);
// Keeps the recovery file once as "<recovery>.old" (replacing an older one),
// then removes it.
void retire_recovery(const std::string& host_path);

// The size and modification time of a host file; false when it does not exist.
bool file_stamp(const std::string& host_path, std::int64_t& size, std::int64_t& mtime_ns);
