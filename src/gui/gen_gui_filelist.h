// GEN_GUI: the drive, directory and file lists over the DOS drive services.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gui/gen_gui_draglist.h"
#include "gui/gen_gui_list.h"
#include "platform/dosdir.h"

// Bytes of a file list's filter: 47 characters and the terminator.
constexpr std::size_t FILTER_SIZE = 48;

// The directory search the lists start with: platform::findfirst unless a test
// replaces it (to see a directory that cannot be read, also as root).
extern int (*dir_findfirst)(const char* pattern, platform::ffblk* block, int attrib);

// A drop-down of the drives that exist, with their labels. Shares its
// drop-down base with the concrete class.
class DRIVELIST_TYPE : public virtual DRAGLIST_TYPE {
public:
    short drive; // drive chosen, 0 for A:; the current drive at construction

    DRIVELIST_TYPE();
    ~DRIVELIST_TYPE() override;
    // Selects the entry of the drive path names (the current drive without
    // a drive letter); path is not owned and may be null. Draws nothing.
    virtual void change_drive(char* path);
    // The drop-down's, and drive follows a choice.
    short check() override;
    short process_keys() override;
    // Rebuilds the entries and selects the current drive.
    virtual void update_drives();
};

// A list box of the subdirectories of path, ".." first below the root.
class PATHLIST_TYPE : public virtual LIST_TYPE {
public:
    short drive = 0;                         // drive of path, 0 for A:
    char path[platform::PATH_CAPACITY] = {}; // "C:\DIR\": drive, colon, trailing backslash
    std::vector<std::string> host_names;     // the name on disk behind each row

    // Lists the process's current directory.
    PATHLIST_TYPE();
    // Lists the current directory of drive; nothing for a drive that is not there.
    virtual void change_drive(const int new_drive);
    // Lists new_path (not owned; null changes nothing, one too long is refused).
    virtual void change_path(char* new_path);
    // The list box's, and a double click or Enter changes into the directory.
    short check() override;
    short process_keys() override;
    // Re-reads path.
    virtual void update_pathlist();
    ~PATHLIST_TYPE() override;

private:
    short navigate(short r);
};

// A list box of the ordinary files of path that match filter, sorted.
class FILELIST_TYPE : public virtual LIST_TYPE {
public:
    short drive = 0;                             // drive of path, 0 for A:
    char path[platform::PATH_CAPACITY] = {};     // directory listed, with trailing backslash
    char filter[FILTER_SIZE] = "*.*";            // wildcard pattern
    char filename[platform::PATH_CAPACITY] = {}; // path and the selected name
    int read_error = 0; // errno of the last listing that could not read path, else 0
    std::vector<std::string> host_names; // the name on disk behind each row

    // Lists the process's current directory with "*.*".
    FILELIST_TYPE();
    virtual void change_drive(const int new_drive);
    // Sets filter (cut to 47 characters) and re-reads; null changes nothing.
    virtual void change_filter(const char* new_filter);
    // As the directory list's; new_path is not owned.
    virtual void change_path(char* new_path);
    // The list box's, and filename follows a double click or Enter.
    short check() override;
    short process_keys() override;
    virtual void update_filelist();
    // filename = path and the selected name (path alone without a selection).
    virtual void update_filename();
    // The name on disk behind the selected row (owned by the list), or null.
    const char* selected_host();
    // The selected row's name stands for its own file in path from now on,
    // also where other files show the same name.
    void choose_selected();
    ~FILELIST_TYPE() override;
};
