// Safe save: replaces a file whole or not at all.
//
// The new contents go to a file created exclusively beside the target, are
// given the target's permission bits, flushed to disk and renamed over the
// target; then the directory is flushed. The first save of a run over an
// existing file keeps a copy of it as "<target>.bak". A symbolic link is
// saved through to the file it names. On failure the temporary file is
// removed and the target is as it was; err_code is 1 (cannot open, create or
// read) or 3 (cannot write, flush or rename).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/generr.h"

// The file steps of a save. Each returns -1 on failure with errno set, except
// where noted; tests swap in their own to make a step fail.
struct SAFESAVE_OPS {
    int (*create)(const char* path, unsigned mode);              // new file, exclusive; fd or -1
    long (*write)(int fd, const void* data, unsigned long size); // bytes written or -1
    int (*chmod)(int fd, unsigned mode);
    int (*flush)(int fd); // contents to disk
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*flush_dir)(const char* dir);
    int (*remove)(const char* path);
    int (*read)(const char* path, std::vector<unsigned char>& out); // whole file
    int (*writable)(const char* path); // 0 when the user may write the file
};

extern const SAFESAVE_OPS system_safesave_ops; // the real file steps

class SAFESAVE_TYPE {
public:
    const SAFESAVE_OPS* ops; // steps in use, not owned; system_safesave_ops by default

    SAFESAVE_TYPE();
    // Writes `size` bytes of `data` (not owned) over the host file `path`.
    boolean save(const char* path, const void* data, unsigned long size);
    // Forgets which files have been backed up, as if a new run began.
    void new_run();

private:
    boolean replace(const std::string& target, const std::string& dir, const void* data,
                    unsigned long size, unsigned mode);
    std::unordered_set<std::string> backed_up; // targets copied to .bak in this run
};

extern SAFESAVE_TYPE& safesave; // the one safe saver; valid once start_safesave() ran

// Builds safesave; does nothing the second time. Part of the file utilities,
// which register themselves.
void start_safesave();
