// The DOS view of the host file system: drive C: is the host root, paths use
// backslashes, names that exist are matched without regard to case, and
// directory searches take DOS wildcards and attribute masks. DOS paths and
// names are code page 437, host ones UTF-8 (UTF-16 at the system's calls on
// Windows); they change from one to the other only here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Bytes of every path buffer of the program, terminator included. A path that
// does not fit is refused (errno ENAMETOOLONG), never cut.
constexpr std::size_t PATH_CAPACITY = 4096;
// Bytes of a found name, terminator included.
constexpr std::size_t NAME_CAPACITY = 256;

// Attribute bits of directory entries.
constexpr int FA_NORMAL = 0;
constexpr int FA_RDONLY = 1; // a file the user may not write
constexpr int FA_HIDDEN = 2; // a name starting with a dot
constexpr int FA_SYSTEM = 4; // neither file nor directory (device, socket, pipe)
constexpr int FA_LABEL = 8;  // volume label: there are none
constexpr int FA_DIREC = 16;
constexpr int FA_ARCH = 32;

#if defined(_WIN32)
// The separator of host paths; DOS paths take both.
constexpr char host_separator = '\\';
// Drive letters the machine may have (A: to Z:); the drives that exist are
// the system's own.
constexpr int NUM_DRIVES = 26;
#else
constexpr char host_separator = '/';
// Drive letters the machine has (A: to C:); only C: exists.
constexpr int NUM_DRIVES = 3;
#endif
constexpr int DRIVE_C = 2;

// Maps a DOS path to a host path: "C:\GAMES\" is "/GAMES/", relative paths stay
// relative, and each existing component is found whatever its case, also by
// the DOS form of its name (see dos_name_of). Names that do not exist are
// kept as given, in UTF-8. false with errno set when the path does not fit
// PATH_CAPACITY or one of its names is longer than the system takes
// (ENAMETOOLONG), or when it names a drive the machine lacks (ENOENT).
bool host_path(const char* dos_path, std::string& host);
// The DOS form "C:\DIR\NAME" of an absolute host path, each name through
// dos_name_of; false when it does not fit. The names whose DOS form is not
// exact are kept as the ones their forms stand for (prefer_host_name).
bool dos_path(const std::string& host_absolute, std::string& dos);

// The host name (UTF-8) of a name in code page 437.
std::string host_name_of(std::string_view dos_name);
// The DOS name (code page 437) of a host name: a character code page 437
// lacks, a byte that is not UTF-8 and a backslash each become '?'; *exact,
// when given, tells whether none did.
std::string dos_name_of(std::string_view host_name, bool* exact = nullptr);
// The last name of the host path of a DOS path, in UTF-8 (the file's real
// name, also where its DOS form shows '?'); the DOS path's own last name
// converted when it has no host path.
std::string host_base_name(const char* dos_path);
// Bytes of the longest name the system takes, in its own units (UTF-8
// bytes; UTF-16 units on Windows).
constexpr std::size_t NAME_LIMIT = 255;
// From now on the DOS form of host_name stands for host_name inside the host
// folder host_dir, also when other names there have the same form (the row
// a user chose, a name given on the command line). Nothing for a name whose
// form is exact.
void prefer_host_name(const std::string& host_dir, const std::string& host_name);
// errno of a read refused because the name is neither a regular file nor a
// directory (a FIFO, device or socket); beyond the system's own codes.
constexpr int E_NOT_REGULAR = 1001;

// std::fopen of a host path that never blocks in the open: a read ("r" modes)
// of anything but a regular file is refused at once, a FIFO, device or socket
// with E_NOT_REGULAR; every mode refuses a directory with EISDIR. Null with
// errno on failure; the stream is the caller's.
std::FILE* fopen_host(const char* host_path, const char* mode);
// fopen_host through host_path. A read in text mode ("r", "rt") drops the
// carriage return of each CR LF pair. The stream is the caller's.
std::FILE* fopen(const char* dos_path, const char* mode);

// DOS wildcard match of a code page 437 name without regard to case: '*' any run, '?' one
// character; a trailing ".*" also matches a name without a dot, so "*.*" matches all.
bool wildcard_match(const char* name, const char* pattern);

// Current drive, 0 for A:.
int getdisk();
// Makes drive current when it exists; returns NUM_DRIVES.
int setdisk(int drive);
// Current directory of drive (0 = current, 1 = A:, 3 = C:) without drive and
// leading backslash into directory (PATH_CAPACITY bytes); a drive that has
// none yet gives its root (""). 0, or -1 with errno.
int getcurdir(int drive, char* directory);
// Working directory as "C:\DIR" into buffer (size bytes); null with errno.
char* getcwd(char* buffer, std::size_t size);
// Changes the working directory (a DOS path); 0, or -1 with errno.
int chdir(const char* path);

// One directory search in progress, and the entry last found.
struct ffblk {
    char ff_attrib = 0;               // FA_ bits of the entry
    unsigned long ff_fsize = 0;       // size in bytes
    char ff_name[NAME_CAPACITY] = {}; // the DOS form of the name (dos_name_of)
    bool ff_link = false;             // the entry is a symbolic link
    std::string ff_host;              // the name as it is on disk

    struct found {
        std::string name;
        int attrib;
        unsigned long size;
        bool link;
    };
    std::vector<found> pending; // entries not yet returned
};

// Starts a search for pattern ("C:\DIR\*.STD", "*.*", "NAME"); entries with the
// hidden, system or directory bit are found only when attrib includes it, and
// a mask with FA_LABEL finds nothing. 0 when an entry was found, else -1 with
// errno (ENOENT when nothing matches).
int findfirst(const char* pattern, ffblk* block, int attrib);
// The next entry of the search; 0, or -1 with errno ENOENT at the end.
int findnext(ffblk* block);

} // namespace platform
