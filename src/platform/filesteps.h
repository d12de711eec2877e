// The system's side of the safe save (foundation/safesave.h): the steps that
// create, write, flush, rename and remove its files, keep their owners, ACLs
// and attributes, and tell what a name on disk is. One source per system
// (filesteps_posix.cpp, filesteps_win32.cpp); the build takes the one of its
// system. Paths are host paths in UTF-8.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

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
    // Gives the new file to_fd the access ACL and "user." attributes of the file at `from`.
    int (*copy_attributes)(const char* from, int to_fd);
};

// The steps of this system, one for each of SAFESAVE_OPS.
int sys_create(const char* path, unsigned mode);
int sys_open(const char* path);
long sys_write(int fd, const void* data, unsigned long size);
int sys_seek(int fd, unsigned long offset);
int sys_truncate(int fd, unsigned long size);
int sys_chown(int fd, unsigned uid, unsigned gid);
int sys_chmod(int fd, unsigned mode);
int sys_flush(int fd);
int sys_close(int fd);
int sys_rename(const char* from, const char* to);
int sys_flush_dir(const char* dir);
int sys_remove(const char* path);
int sys_read(const char* path, std::vector<unsigned char>& out);
int sys_writable(const char* path);
int sys_append_only(const char* dir);
int sys_copy_attributes(const char* from, int to_fd);

// The real file steps.
inline constexpr SAFESAVE_OPS system_safesave_ops = {.create = sys_create,
                                                     .open = sys_open,
                                                     .write = sys_write,
                                                     .seek = sys_seek,
                                                     .truncate = sys_truncate,
                                                     .chown = sys_chown,
                                                     .chmod = sys_chmod,
                                                     .flush = sys_flush,
                                                     .close = sys_close,
                                                     .rename = sys_rename,
                                                     .flush_dir = sys_flush_dir,
                                                     .remove = sys_remove,
                                                     .read = sys_read,
                                                     .writable = sys_writable,
                                                     .append_only = sys_append_only,
                                                     .copy_attributes = sys_copy_attributes};

// Where a path's last name begins: the place of its folder's separator, npos
// when it has none.
std::size_t last_separator(const std::string& path);
// The folder of a path ("." when it names none, "/" for the root) and its
// last name.
inline std::string dir_of(const std::string& path) {
    const auto slash = last_separator(path);
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
inline std::string base_of(const std::string& path) {
    const auto slash = last_separator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether anything has the name, a link to nothing too.
bool name_taken(const std::string& path);
// Whether the name is a file of its own: no folder, link or junction.
bool plain_file(const std::string& path);
// The state of a file (links followed) or of an open file, as the save needs
// it: its kind, mode bits, number of hard links, and owner and group where the
// system has them (on Windows the mode tells read-only or not, and a device
// is neither file nor folder); -1 with errno.
int stat_path(const std::string& path, struct stat& info);
int stat_fd(int fd, struct stat& info);
// The identity of a file (device and inode, on Windows the volume and file
// index) as text, and its number of links; false with errno.
bool identity_of(const std::string& path, std::string& id, unsigned long& links);
// Follows symbolic links (junctions on Windows) at the end of `path`; false
// with errno on a loop or a link that cannot be read. A link to a missing
// file gives that file's name.
bool follow_links(std::string& path);
// Whether `path`, a name in `dir`, is within the file system's limits on a
// name and on a whole path.
bool name_fits(const std::string& dir, const std::string& path);
// The folder's absolute name, or empty with errno when it is no folder.
std::string real_dir(const std::string& dir);
// The mode bits of a new file: 0666 less the process's umask.
unsigned default_mode();

} // namespace platform
