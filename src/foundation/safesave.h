// Safe save: replaces a file whole or not at all.
//
// A symbolic link is resolved first; the file it names is saved and the link
// stays a link. The new contents go to a file created exclusively beside the
// target under a short name of fixed length (".morvane-NNNNNN.tmp"), are given
// the target's owner, group and permission bits, flushed to disk and renamed
// over the target; then the directory is flushed.
//
// The target is written in place instead, through its own descriptor, when it
// has more than one hard link, when its owner or group cannot be given to the
// new file, when its folder lets the user make no new file, or when the folder
// is append-only (names there can be made but never removed or renamed). The
// bytes are written over the old ones, the file is cut to the new length and
// flushed; on any failure the old bytes are written back the same way.
//
// Backups: the first save of a run over an existing file keeps its old bytes
// as "<target>.bak" beside it, by the same careful write (its owner is kept
// where allowed, its mode is the target's). Where nothing can be renamed into
// place (the folder takes no new file, or is append-only), the copy goes
// straight into "<target>.bak": an existing one with a single link is written
// over in place, a missing one is made. Where no ".bak" can be made at all
// (the folder refuses it, or the name would pass the file system's limit on
// name length), the log says so and the save goes on. A failure writing the
// copy itself stops the save.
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

// The file steps of a save. Each returns -1 on failure with errno set, except
// where noted; tests swap in their own to make a step fail.
struct SAFESAVE_OPS {
    int (*create)(const char* path, unsigned mode); // new file, exclusive; fd or -1
    int (*open)(const char* path);                  // existing regular file to write; fd or -1
    long (*write)(int fd, const void* data, unsigned long size); // bytes written or -1
    int (*seek)(int fd, unsigned long offset);                   // from the start
    int (*truncate)(int fd, unsigned long size);
    int (*chown)(int fd, unsigned uid, unsigned gid);
    int (*chmod)(int fd, unsigned mode);
    int (*flush)(int fd); // contents to disk
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*flush_dir)(const char* dir);
    int (*remove)(const char* path);
    int (*read)(const char* path, std::vector<unsigned char>& out); // whole file
    int (*writable)(const char* path);   // 0 when the user may write the file
    int (*append_only)(const char* dir); // 1 when names there cannot be removed, else 0
};

extern const SAFESAVE_OPS system_safesave_ops; // the real file steps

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

private:
    std::unordered_set<std::string> backed_up; // targets copied to .bak (or saved) in this run
};

extern SAFESAVE_TYPE& safesave; // the one safe saver; valid once start_safesave() ran

// Builds safesave; does nothing the second time. Part of the file utilities,
// which register themselves.
void start_safesave();
