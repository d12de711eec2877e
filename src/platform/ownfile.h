// What tells one version of a file from another, the program's own small
// files (recovery copies), which are never read or written through a link,
// and the running processes of this machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A file as it is on disk: its identity (device and inode, on Windows the
// volume serial and file index), size and last-write time.
struct FILE_STAMP {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0; // ns since 1970
    bool operator==(const FILE_STAMP&) const = default;
};

// Stamps the file (a link is followed) and, when bytes is not null, reads it
// whole through the same handle, at most limit bytes (EFBIG beyond). 0, or
// the errno (ENOENT: there is no such file).
int stamp_file(const char* path, FILE_STAMP& stamp, std::string* bytes = nullptr,
               std::size_t limit = 0);
// Now, in ns since 1970 (the clock file times are taken from).
std::int64_t wall_clock_ns();

// Reads a file of the program's own, never through a symbolic link: 0, or
// the errno (ELOOP for a link, EINVAL for what is no regular file, EFBIG
// past limit bytes).
int read_own_file(const char* path, std::size_t limit, std::string& bytes);
// Whether the path itself is a symbolic link (a junction on Windows).
bool is_link(const char* path);
// Makes the file with these bytes when nothing at all (not even a dangling
// link) has its name: 0, or the errno (EEXIST when something has).
int create_own_file(const char* path, std::string_view bytes);
// Replaces whatever has the name by a file of these bytes: written and
// flushed as "<path>.new" beside it, then renamed over it, so a link there
// is replaced, never followed. 0, or the errno (nothing changed).
int replace_own_file(const char* path, std::string_view bytes);

// This process's id, and the name of this machine ("" when it has none).
unsigned long process_id();
std::string host_name();
// Whether a process of this id runs on this machine (yes when the system
// cannot tell).
bool process_running(unsigned long pid);
// What tells this run of the process from a later one given the same id
// (after a restart of the machine, or once the id is used again): the boot
// and the process's start; "" where the system does not tell.
std::string process_start(unsigned long pid);

} // namespace platform
