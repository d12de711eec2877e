// The file steps on POSIX systems (Linux, and the web's file system under
// Emscripten): descriptors never opened through a link, owners, modes, the
// access ACL and "user." attributes kept where the system has them.
#include "platform/filesteps.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
// Switches on kept_attribute and the copying body of sys_copy_attributes together; without it that
// step copies nothing and returns 0.
#define MORVANE_XATTR 1
#endif
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif

namespace platform {
namespace {

// follow_links needs one more round to see that the end is no link, so a chain of 39 links
// resolves and one of 40 fails with ELOOP.
constexpr int max_link_hops = 40;

#if defined(MORVANE_XATTR)
// Whether an extended attribute goes with the file's contents: the user's own
// and the access ACL (which also holds the group bits' mask).
bool kept_attribute(std::string_view name) {
    // The prefix takes names such as "user.note"; the ACL name must match whole, so
    // "system.posix_acl_default" is left out.
    return name.starts_with("user.") || name == "system.posix_acl_access";
}
#endif

} // namespace

int sys_create(const char* path, unsigned mode) {
    // O_EXCL fails with EEXIST when anything holds the name, a dangling link included. The system
    // takes the umask off mode, so exact bits need sys_chmod afterwards.
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  static_cast<mode_t>(mode));
}

int sys_open(const char* path) {
    // Never through a link, and never blocked by a pipe put in its place.
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    // The answer for a name that opened but is no regular file, such as a device; a failed fstat
    // puts its own code here instead.
    int error = ENOTSUP;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISREG(info.st_mode)) {
        return fd;
    }
    ::close(fd);
    // Set after close, which may change errno.
    errno = error;
    return -1;
}

// May write less than size; the caller goes on from the returned count. EINTR means that no byte
// went out, so the same write is repeated whole.
long sys_write(int fd, const void* data, unsigned long size) {
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return static_cast<long>(written);
}

int sys_seek(int fd, unsigned long offset) {
    // lseek returns the new offset, so a good seek to 500 gives 500; that is folded to 0.
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? -1 : 0;
}

// Leaves the file position where it was; a write that must start elsewhere needs sys_seek first.
int sys_truncate(int fd, unsigned long size) {
    int result;
    do {
        result = ::ftruncate(fd, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result;
}

// The system may clear set-user-ID and set-group-ID bits here, so a mode that holds them has to be
// set after the owner.
int sys_chown(int fd, unsigned uid, unsigned gid) {
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid));
}

int sys_chmod(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode));
}

int sys_flush(int fd) {
    // Covers the file's contents, not its name in the folder; that takes sys_flush_dir.
    return ::fsync(fd);
}

int sys_close(int fd) {
    return ::close(fd);
}

int sys_rename(const char* from, const char* to) {
    // Replaces an existing target in one step, so others see either the old file or the new one.
    // Both names must be on one file system, else EXDEV.
    return ::rename(from, to);
}

int sys_flush_dir(const char* dir) {
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    int result = ::fsync(fd);
    // Some file systems cannot flush a directory; the rename stands.
    if (result != 0 && errno == EINVAL) {
        result = 0;
    }
    // close may change errno, so the flush's own code is carried over it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

int sys_remove(const char* path) {
    return ::unlink(path);
}

int sys_read(const char* path, std::vector<unsigned char>& out) {
    // Never through a link, and never blocked by a pipe put in its place.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : ENOTSUP;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Emptied once the file is accepted: an earlier failure leaves out as it was, a later read
    // error leaves the bytes read so far.
    out.clear();
    unsigned char chunk[8192];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return -1;
        }
        if (got == 0) {
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    return ::close(fd);
}

int sys_writable(const char* path) {
    return ::access(path, W_OK);
}

int sys_append_only(const char* dir) {
#ifdef FS_IOC_GETFLAGS
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or has no flags to read counts as not append-only.
    if (fd < 0) {
        return 0;
    }
    int flags = 0;
    const bool append_only = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
    ::close(fd);
    return append_only ? 1 : 0;
#else
    (void)dir;
    return 0;
#endif
}

int sys_copy_attributes(const char* from, int to) {
#if defined(MORVANE_XATTR)
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::listxattr(from, nullptr, 0);
        if (size < 0) {
            // A file system without attributes has nothing to copy, which is success.
            return errno == ENOTSUP ? 0 : -1;
        }
        names.resize(static_cast<size_t>(size));
        const ssize_t got = ::listxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        // ERANGE means the list grew after its size was asked; the loop asks again.
        if (errno != ERANGE) {
            return -1;
        }
    }
    std::vector<char> value;
    // The list is names each ended by a zero byte: "user.a" and "user.bc" start at 0 and 7, and
    // the walk ends at 15.
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (!kept_attribute(name)) {
            continue;
        }
        ssize_t got = -1;
        // A value that grows between the two calls gives ERANGE and another try. After eight such
        // tries got is still -1 and the copy fails below.
        for (int attempt = 0; attempt < 8 && got < 0; ++attempt) {
            const ssize_t size = ::getxattr(from, name, nullptr, 0);
            if (size < 0) {
                return -1;
            }
            value.resize(static_cast<size_t>(size));
            got = ::getxattr(from, name, value.data(), value.size());
            if (got < 0 && errno != ERANGE) {
                return -1;
            }
        }
        // Flags of 0 create the attribute or replace it. Those set before a failure stay on the
        // new file.
        if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0) {
            return -1;
        }
    }
#else
    (void)from;
    (void)to;
#endif
    return 0;
}

bool identity_of(const std::string& path, std::string& id, unsigned long& links) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    // Device 2049 and inode 77 give "2049:77"; the colon keeps 1 and 23 apart from 12 and 3. stat
    // follows links, so a link and its target have the same identity.
    id = std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(info.st_ino));
    links = static_cast<unsigned long>(info.st_nlink);
    return true;
}

bool name_taken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool plain_file(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int stat_path(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info);
}

int stat_fd(int fd, struct stat& info) {
    return ::fstat(fd, &info);
}

std::size_t last_separator(const std::string& path) {
    // A backslash is an ordinary character of a name here. "/a" gives 0, the case dir_of turns
    // into "/".
    return path.find_last_of('/');
}

bool follow_links(std::string& path) {
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info {};
        // A missing name ends the walk as a success, which is how a link to a missing file yields
        // that file's name.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::vector<char> link(static_cast<size_t>(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
        if (length < 0) {
            return false;
        }
        const std::string to(link.data(), static_cast<size_t>(length));
        // A relative target counts from the link's folder: "/home/a/x" pointing to "../b/y"
        // becomes "/home/a/../b/y". The dots stay for the system to resolve, since "a" may itself
        // be a link.
        path = (to.front() == '/' || path.find('/') == std::string::npos) ? to
                                                                          : dir_of(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

bool name_fits(const std::string& dir, const std::string& path) {
    // pathconf returns -1 both for "no limit" and for an error, and only the error sets errno; a
    // stale code would turn the first into the second.
    errno = 0;
    const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const size_t limit =
        longest > 0 ? static_cast<size_t>(longest) : (errno == 0 ? SIZE_MAX : size_t{NAME_MAX});
    // PATH_MAX counts the terminator, hence the strict comparison.
    return base_of(path).size() <= limit && path.size() < PATH_MAX;
}

std::string real_dir(const std::string& dir) {
    // With a null buffer realpath allocates the result, which must go back through free.
    char* real = ::realpath(dir.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string name = real;
    std::free(real);
    return name;
}

unsigned default_mode() {
    // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(0666 & ~mask);
}

} // namespace platform
