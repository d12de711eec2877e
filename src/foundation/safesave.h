// Safe save: replaces a file whole or not at all.
//
// A symbolic link is resolved first; the file it names is saved and the link
// stays a link. The new contents go to a file created exclusively beside the
// target under a short name (".morvane-PID-NNNNNN.tmp", PID the saving
// process), are given the target's owner, group, permission bits, access ACL
// and "user." attributes, flushed to disk and renamed over the target; then
// the directory is flushed. A save first removes the temporary files of that
// pattern in the folder (and of the older ".morvane-NNNNNN.tmp") that are
// more than a minute old and whose process is gone.
//
// The target is written in place instead, through its own descriptor, when it
// has more than one hard link, when its owner, group, ACL or attributes cannot
// be given to the new file, when its folder lets the user make no new file,
// or when the folder is append-only (names there can be made but never
// removed or renamed). Before that the new bytes and the old go to a journal,
// ".<name>.morvane-journal" beside the target (in the state folder as
// "journal-<hash of the path>.morvane-journal" where the folder takes none),
// flushed to disk; then the bytes are written over the old ones, the file is
// cut to the new length and flushed, and the journal is removed. On any
// failure the old bytes are written back the same way. Whoever opens the
// file next (finish_journal, which the save and every loader call first)
// writes a journal's new bytes again when a kill left one.
//
// Backups: the first save of a run over an existing file keeps its old bytes
// as "<target>.bak" beside it, by the same careful write (its owner is kept
// where allowed, its mode is the target's). Where nothing can be renamed into
// place (the folder takes no new file, or is append-only), the copy goes
// straight into "<target>.bak": an existing one with a single link is written
// over in place, a missing one is made. Where no ".bak" can be made at all
// (the folder refuses it, the name would pass the file system's limit on
// name length, or a directory has that name), the log says so and the save
// goes on. A failure writing the copy itself stops the save.
//
// On failure the target is as it was and no temporary file is left (a file
// this save made straight in an append-only folder is emptied, as it cannot
// be removed there); err_code is 8 (null pointer), 1 (cannot open, create or
// read) or 3 (cannot write, flush or rename), and the failure is logged with
// its reason.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/generr.h"
#include "platform/filesteps.h"

// The file steps of a save and the system's own (platform/filesteps.h).
using platform::SAFESAVE_OPS;
using platform::system_safesave_ops;

class SAFESAVE_TYPE {
public:
    const SAFESAVE_OPS* ops; // steps in use, not owned; system_safesave_ops by default

    SAFESAVE_TYPE();
    // Writes `size` bytes of `data` (not owned) over the host file `file`.
    // 1 on success; on failure 0 with err_code set, and errno holds the system's
    // reason (EISDIR for a directory, EACCES for a file the user may not write)
    // when the call returns, so the caller can show std::strerror(errno).
    // A file of the program's own (own_file 1, the recovery file) keeps no
    // ".bak", and its folder is not flushed after the rename: a crash may
    // leave the one before it, whole.
    boolean save(const char* file, const void* data, unsigned long size, boolean own_file = 0);
    // Forgets which files have been backed up, as if a new run began.
    void new_run();
    // Finishes a write in place of the host file `file` (links followed) that
    // a kill cut short: a whole journal of it has its new bytes written over
    // the file again and is removed; the log and `notice` say so. A journal
    // that fails its checksum, or of a file since replaced or changed, is not
    // applied and is kept as "<journal>.old"; a journal is never read through
    // a link. 1 when nothing was left to finish or it is finished; 0 with
    // err_code 1 (journal or file unreadable) or 3 (file not writable), errno
    // holding the reason, when the file may still be cut short or mixed.
    boolean finish_journal(const char* file);

    // Tells the user of what a save did that they did not ask for (a journal
    // finished, no backup made); the text is logged as well. Writes the line
    // to standard error unless replaced; not owned.
    void (*notice)(const char* text);

private:
    std::unordered_set<std::string> backed_up; // targets copied to .bak (or saved) in this run
};

extern SAFESAVE_TYPE& safesave; // the one safe saver; valid once start_safesave() ran

// Builds safesave; does nothing the second time. Part of the file utilities,
// which register themselves.
void start_safesave();
