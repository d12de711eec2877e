// The soak test's scratch folder: the spell files it starts with, the
// checks made on it after every step, and the guard that keeps every save
// inside it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "spells/spells.h"

// Fills an empty folder with the spell files a soak run starts from: a
// dozen records, one with a partial record after its last, an empty file,
// 199 records (one Add from the limit), 201 records (refused), and one in a
// subfolder. The records are the same for every run.
void soak_make_fixtures(const std::filesystem::path& folder);

// The bytes the table's save writes: its records, then its tail.
std::vector<unsigned char> soak_table_bytes(const SPELLS_STD_TYPE& table);

// Whether the host path (relative to the working directory, or absolute)
// names something at or below root, which must be canonical; symbolic links
// in the existing part of the path are followed.
bool soak_inside(const std::filesystem::path& root, const std::string& path);

// From now on the safe save refuses (EACCES) to create, open, rename or
// remove anything outside the roots (canonical); soak_writes_refused() tells
// how many it refused so far. Needs start_safesave() to have run.
void soak_guard_writes(const std::vector<std::filesystem::path>& roots);
int soak_writes_refused();

// Watches the folder's files between steps.
class SOAK_FOLDER {
public:
    // root: the folder (canonical). The editor's log, morvane.log in root, is not a spell file.
    explicit SOAK_FOLDER(std::filesystem::path root);

    // Takes the files as they are, checking nothing.
    void take();
    // After a step: every file that is new or changed since the last call
    // holds the table's bytes and loads, or, named NAME.bak or NAME.old,
    // holds the bytes NAME held; a recovery file (".NAME.morvane-recover")
    // holds its head and the table's bytes, or those of `shown` (the table
    // with the form's edits) when given. No file went away but a recovery
    // file and its .old, and no temporary file of a save is left. false with
    // the reason in why.
    bool check(const std::vector<unsigned char>& table, std::string& why,
               const std::vector<unsigned char>* shown = nullptr);
    // Files found written (new or changed) so far.
    int written() const { return written_; }

private:
    struct SEEN {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t mtime_ns = 0;
        std::string bytes;
    };
    // Every file below the root but the log, by its path relative to the root.
    std::map<std::string, SEEN> scan() const;

    std::filesystem::path root_;
    std::map<std::string, SEEN> seen_;
    int written_ = 0;
};
