/*
 * Saves a block of bytes as a file by filling a temporary file beside the target, flushing it and
 * renaming it over the target. Where a rename is impossible or would lose hard links, owner or
 * mode, the target is overwritten in place and its old bytes are put back on failure. save()
 * resolves and checks the path, has a .bak copy made if one is due, then picks one of the two
 * ways. The steps that change the disk go through the SAFESAVE_OPS table, and their results come
 * back as an OUTCOME that save() turns into err_code and errno. The backed_up set carries over
 * from one save to the next until new_run() clears it.
 */
#include "foundation/safesave.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif

#include "foundation/fileutil.h"
#include "foundation/genutil.h"

namespace {

constexpr int max_link_hops = 40;
constexpr int max_temp_tries = 100;

// O_EXCL makes a name already in use fail with EEXIST, which replace() takes as the sign to try
// another name.
int sys_create(const char* path, unsigned mode) {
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
    // Reported when the open succeeds on something other than a regular file, such as a pipe that
    // has a reader.
    int error = ENOTSUP;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISREG(info.st_mode)) {
        return fd;
    }
    ::close(fd);
    errno = error;
    return -1;
}

// Repeats a call that a signal broke off before a byte went out. A short count is returned as it
// is; write_all() carries on from there.
long sys_write(int fd, const void* data, unsigned long size) {
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return static_cast<long>(written);
}

int sys_seek(int fd, unsigned long offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? -1 : 0;
}

int sys_truncate(int fd, unsigned long size) {
    int result;
    do {
        result = ::ftruncate(fd, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result;
}

int sys_chown(int fd, unsigned uid, unsigned gid) {
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid));
}

int sys_chmod(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode));
}

int sys_flush(int fd) {
    return ::fsync(fd);
}

// Not repeated on EINTR: Linux has released the descriptor by then, and a second call could close
// one just opened elsewhere.
int sys_close(int fd) {
    return ::close(fd);
}

int sys_rename(const char* from, const char* to) {
    return ::rename(from, to);
}

// A rename is a change to the folder, so the folder itself must be flushed for the new name to
// last through a crash.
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
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

int sys_remove(const char* path) {
    return ::unlink(path);
}

// A failed open leaves `out` as it was; a failed read leaves it with the bytes read so far, so the
// contents count only when 0 is returned.
int sys_read(const char* path, std::vector<unsigned char>& out) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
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

// Linux lets files be created in an append-only folder but not renamed or removed. A folder that
// cannot be opened or asked counts as an ordinary one.
int sys_append_only(const char* dir) {
#ifdef FS_IOC_GETFLAGS
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// "a/b.dat" gives "a", "b.dat" gives "." and "/b.dat" gives "/", so the result can be opened as a
// folder in each case.
std::string dir_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links at the end of `path`; false with errno on a loop
// or an unreadable link. A link to a missing file gives that file's name.
bool follow_links(std::string& path) {
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info {};
        // A failed lstat() also ends the walk with success, because the name may be that of a file
        // yet to be made; save() reports other errors from its own stat().
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::vector<char> link(static_cast<size_t>(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
        if (length < 0) {
            return false;
        }
        // readlink() adds no terminator, so the returned length sets the end of the text.
        const std::string to(link.data(), static_cast<size_t>(length));
        // A relative link counts from the folder that holds it: "/a/x" pointing to "y" becomes
        // "/a/y". A link in the current folder needs no prefix.
        path = (to.front() == '/' || path.find('/') == std::string::npos) ? to
                                                                          : dir_of(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

// Whether `path`, a name in `dir`, is within the file system's limits.
bool name_fits(const std::string& dir, const std::string& path) {
    // pathconf() returns -1 both for an error and for no limit; only errno, cleared here, tells
    // them apart. An error falls back on NAME_MAX.
    errno = 0;
    const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const size_t limit =
        longest > 0 ? static_cast<size_t>(longest) : (errno == 0 ? SIZE_MAX : size_t{NAME_MAX});
    // PATH_MAX counts the terminating zero, hence the strict comparison.
    return base_of(path).size() <= limit && path.size() < PATH_MAX;
}

unsigned default_mode() {
    // umask() can be read only by setting it, so the old mask is put straight back. A mask of 022
    // gives 0644. The value is needed because chmod(), unlike file creation, ignores the mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(0666 & ~mask);
}

void log_failure(const char* step, const std::string& path, int error) {
    write_log_entry("     Save of file %s failed: %s (%s)", path.c_str(), step,
                    std::strerror(error));
}

// How writing one file ended.
struct OUTCOME {
    const char* failed = nullptr;   // the step that failed; null when done
    int error = 0;                  // errno of that step
    unsigned short code = 0;        // err_code to report
    // Set with `failed` left null, so a caller of replace() that tests `failed` alone would take
    // this for a finished write.
    const char* in_place = nullptr; // why it must be written in place instead; null otherwise
};

OUTCOME failure(const char* step, const std::string& path, int error, unsigned short code) {
    log_failure(step, path, error);
    return {step, error, code, nullptr};
}

// Writes all `size` bytes at fd's position; false with errno.
bool write_all(const SAFESAVE_OPS& ops, int fd, const void* data, unsigned long size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Short writes are continued: of 10000 bytes, a first write of 4096 leaves 5904 to go from
    // offset 4096. A size of 0 succeeds without a call.
    for (unsigned long done = 0; done < size;) {
        const long written = ops.write(fd, bytes + done, size - done);
        if (written <= 0) {
            if (written == 0) {
                // A write of 0 bytes sets no errno, so a reason is supplied; going on instead
                // could loop forever.
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<unsigned long>(written);
    }
    return true;
}

// When both owner and mode are lost, mode_lost is the one reported.
enum class SETTLED { done, owner_lost, mode_lost };

// Gives the new file fd the owner and group of `keep` (when not null) and
// `mode`; says which could not be given, with errno.
SETTLED settle(const SAFESAVE_OPS& ops, int fd, const struct stat* keep, unsigned mode) {
    SETTLED settled = SETTLED::done;
    if (keep != nullptr) {
        struct stat made {};
        const bool differs =
            ::fstat(fd, &made) != 0 || made.st_uid != keep->st_uid || made.st_gid != keep->st_gid;
        // chown() is skipped when owner and group already match. If the state cannot be read, it
        // is tried anyway.
        if (differs && ops.chown(fd, keep->st_uid, keep->st_gid) != 0) {
            settled = SETTLED::owner_lost;
        }
    }
    const int error = errno;
    // Comes after chown(), which can clear the set-user-ID and set-group-ID bits. The errno of a
    // failed chown() is held over this call and put back for the caller.
    if (ops.chmod(fd, mode) != 0) {
        return SETTLED::mode_lost;
    }
    errno = error;
    return settled;
}

// Writes data to a new file beside target and renames it over target. With
// `keep` (the target's state) the new file gets its owner and group. When the
// folder takes no new file, or `owner_needed` and the owner or mode cannot be
// given, nothing is left behind and the outcome says why the target must be
// written in place.
OUTCOME replace(const SAFESAVE_OPS& ops, const std::string& target, const std::string& dir,
                const void* data, unsigned long size, unsigned mode, const struct stat* keep,
                bool owner_needed, bool flush_dir) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < max_temp_tries && fd < 0; ++attempt) {
        char name[24];
        std::snprintf(name, sizeof name, ".morvane-%06u.tmp",
                      static_cast<unsigned>(random() % 1000000));
        // The temporary file must share the target's folder, since rename() does not work across
        // file systems.
        temp = dir + "/" + name;
        // The file stays private to its owner until settle() gives it the final mode.
        fd = ops.create(temp.c_str(), 0600);
        // Only a name already taken is worth another try. After 100 such names errno is still
        // EEXIST and the save fails at "create".
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        // A folder that refuses new files does not rule out writing to a file already in it, so
        // the caller is told to try that. Other errors, such as a full disk, are plain failures.
        if (keep != nullptr && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            return {.in_place = "its folder takes no new file"};
        }
        return failure("create", target, errno, 1);
    }

    const SETTLED settled = settle(ops, fd, keep, mode);
    int error = errno;
    // save() insists on owner and mode; keep_backup() does not. Nothing has been written yet, so
    // dropping the temporary file here leaves the target as it was.
    if (settled != SETTLED::done && keep != nullptr && owner_needed) {
        ops.close(fd);
        ops.remove(temp.c_str());
        return {.in_place = settled == SETTLED::owner_lost ? "its owner cannot be kept"
                                                           : "its mode cannot be kept"};
    }
    // A lost owner is let through at this point, but a lost mode is a failure.
    const char* failed = settled == SETTLED::mode_lost ? "chmod" : nullptr;
    if (failed == nullptr && !write_all(ops, fd, data, size)) {
        failed = "write";
        error = errno;
    }
    // Flushed before the rename, so that after a crash the target's name cannot lead to data that
    // never reached the disk.
    if (failed == nullptr && ops.flush(fd) != 0) {
        failed = "flush";
        error = errno;
    }
    // Closed even after a failed step, to release the descriptor; the first failure is the one
    // kept.
    if (ops.close(fd) != 0 && failed == nullptr) {
        failed = "close";
        error = errno;
    }
    // The rename swaps the files in one step: until it succeeds, the target keeps its old contents
    // whole.
    if (failed == nullptr && ops.rename(temp.c_str(), target.c_str()) != 0) {
        failed = "rename";
        error = errno;
    }
    if (failed != nullptr) {
        ops.remove(temp.c_str());
        return failure(failed, target, error, 3);
    }
    if (flush_dir && ops.flush_dir(dir.c_str()) != 0) {
        // The new file is in place but may not survive a crash.
        return failure("directory flush", target, errno, 3);
    }
    return {};
}

// Puts data at the start of fd, cuts the file there and flushes it; the
// failed step, with errno, or null.
const char* put_bytes(const SAFESAVE_OPS& ops, int fd, const void* data, unsigned long size) {
    // The seek matters when old bytes are put back, as the failed write has left the position
    // somewhere in the file.
    if (ops.seek(fd, 0) != 0) {
        return "seek";
    }
    if (!write_all(ops, fd, data, size)) {
        return "write";
    }
    // Cuts off the tail of a longer old file: 500 bytes written over 900 leave 400 stale ones
    // after them.
    if (ops.truncate(fd, size) != 0) {
        return "truncate";
    }
    return ops.flush(fd) != 0 ? "flush" : nullptr;
}

// Writes data over the file at path through fd (owned, closed here). On
// failure the `old` bytes are put back; a file `made` by this save is
// emptied and removed instead.
OUTCOME write_in_place(const SAFESAVE_OPS& ops, const std::string& path, int fd, const void* data,
                       unsigned long size, const std::vector<unsigned char>& old, bool made) {
    const char* step = put_bytes(ops, fd, data, size);
    int error = errno;
    if (step == nullptr) {
        if (ops.close(fd) == 0) {
            return {};
        }
        step = "close";
        error = errno;
        // The failed close() has given up the descriptor, so the file is opened again to put the
        // old bytes back. fd may be -1 after this.
        fd = ops.open(path.c_str());
    }
    const OUTCOME failed = failure(step, path, error, 3);
    // For a file made by this save `old` is empty, so this cuts it to nothing; should the removal
    // below fail, just an empty file stays behind.
    const bool restored = fd >= 0 && put_bytes(ops, fd, old.data(), old.size()) == nullptr;
    const int restore_error = errno;
    if (fd >= 0) {
        ops.close(fd);
    }
    if (!restored) {
        write_log_entry("     Could not restore the old contents of %s (%s)", path.c_str(),
                        std::strerror(restore_error));
    } else if (!made) {
        write_log_entry("     Restored the old contents of %s", path.c_str());
    } else if (ops.remove(path.c_str()) != 0) {
        write_log_entry("     Could not remove the empty file %s (%s)", path.c_str(),
                        std::strerror(errno));
    }
    // The caller gets the step that broke the save, whether or not the old contents could be
    // restored.
    return failed;
}

// Fills the file just made at path (fd owned, closed here) with data, giving
// it the owner of `keep` where allowed and `mode`; on failure it is removed.
OUTCOME fill_made(const SAFESAVE_OPS& ops, const std::string& path, int fd, const void* data,
                  unsigned long size, const struct stat* keep, unsigned mode) {
    // A lost owner is accepted here; only a lost mode gives the file up, before data goes into it.
    if (settle(ops, fd, keep, mode) == SETTLED::mode_lost) {
        const int error = errno;
        ops.close(fd);
        ops.remove(path.c_str());
        return failure("chmod", path, error, 3);
    }
    return write_in_place(ops, path, fd, data, size, {}, true);
}

// Keeps `old`, the bytes of target (whose state is `info`), as target.bak.
// Where no .bak can be made the log says so and the outcome is done.
OUTCOME keep_backup(const SAFESAVE_OPS& ops, const std::string& target, const std::string& dir,
                    const std::vector<unsigned char>& old, const struct stat& info,
                    bool append_only) {
    const std::string bak = target + ".bak";
    // Keeps the permission, set-ID and sticky bits and drops the file type.
    const unsigned mode = info.st_mode & 07777;
    // Returns an empty OUTCOME, which counts as done: a copy that cannot be made is logged and
    // does not stop the save.
    const auto skip = [&](int error) {
        write_log_entry("     Could not keep a copy of %s as %s (%s)", target.c_str(), bak.c_str(),
                        std::strerror(error));
        return OUTCOME{};
    };
    const auto kept = [&](const OUTCOME& outcome) {
        if (outcome.failed == nullptr) {
            write_log_entry("Kept a copy of %s as %s", target.c_str(), bak.c_str());
        }
        return outcome;
    };
    if (!name_fits(dir, bak)) {
        return skip(ENAMETOOLONG);
    }
    // In an append-only folder replace() could create its temporary file but neither rename nor
    // remove it.
    if (!append_only) {
        // The copy may lose its owner, but its folder is flushed, so the .bak is on disk before
        // save() touches the target. A write that fails here is passed on and stops the save.
        const OUTCOME replaced =
            replace(ops, bak, dir, old.data(), old.size(), mode, &info, false, true);
        if (replaced.in_place == nullptr) {
            return kept(replaced);
        }
    }
    // No new file can be renamed into place: write the copy straight into the .bak.
    int fd = ops.open(bak.c_str());
    // Only a .bak that does not exist is created. Other errors, such as a .bak that is itself a
    // symbolic link, skip the copy.
    if (fd < 0 && errno == ENOENT) {
        fd = ops.create(bak.c_str(), 0600);
        if (fd < 0) {
            return skip(errno);
        }
        return kept(fill_made(ops, bak, fd, old.data(), old.size(), &info, mode));
    }
    if (fd < 0) {
        return skip(errno);
    }
    struct stat bak_info {};
    // The bytes now in the .bak, read before they are overwritten so that write_in_place() can put
    // them back if the new copy fails.
    std::vector<unsigned char> stale;
    int error = 0;
    if (::fstat(fd, &bak_info) != 0) {
        error = errno;
    } else if (bak_info.st_nlink > 1) {
        error = EMLINK; // writing it would change the other names too
    } else if (ops.read(bak.c_str(), stale) != 0) {
        error = errno;
    }
    if (error != 0) {
        ops.close(fd);
        return skip(error);
    }
    return kept(write_in_place(ops, bak, fd, old.data(), old.size(), stale, false));
}

} // namespace

const SAFESAVE_OPS system_safesave_ops = {.create = sys_create,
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
                                          .append_only = sys_append_only};

namespace {
constinit module_object<SAFESAVE_TYPE> safesave_object;
} // namespace
// Refers to storage that is empty until start_safesave() has run; using it earlier is an error.
constinit SAFESAVE_TYPE& safesave = safesave_object.object();

SAFESAVE_TYPE::SAFESAVE_TYPE() : ops(&system_safesave_ops) {}

// With the set empty, the next save of an existing file makes a fresh .bak, unless it is the
// program's own file.
void SAFESAVE_TYPE::new_run() {
    backed_up.clear();
}

// Returns 1 with err_code 0, or 0 with the reason in err_code and errno: 8 for null arguments, 1
// when a name, check, open or read fails, 3 when a step after that fails. The .bak is made before
// the target is changed.
boolean SAFESAVE_TYPE::save(const char* path, const void* data, unsigned long size,
                            boolean own_file) {
    // Logging may touch errno, so the reason is put back last.
    const auto refuse = [](const OUTCOME& outcome) -> boolean {
        err_code = outcome.code;
        errno = outcome.error;
        return 0;
    };
    if (path == nullptr || (data == nullptr && size > 0)) {
        return refuse({"null pointer", EINVAL, 8, nullptr});
    }
    std::string target = path;
    // A name ending in a slash cannot be a file. "saves/" gives EISDIR when that folder exists,
    // otherwise the errno of stat().
    if (target.empty() || target.back() == '/') {
        struct stat info {};
        const int error =
            target.empty() ? ENOENT : (::stat(target.c_str(), &info) == 0 ? EISDIR : errno);
        return refuse(failure("bad name", path, error, 1));
    }
    // Links are resolved first, because a rename over a link would replace the link and not the
    // file it leads to.
    if (!follow_links(target)) {
        return refuse(failure("bad name", path, errno, 1));
    }
    const std::string dir = dir_of(target);
    // Different spellings of one folder, such as "a/../b" and "b", must give the same key in
    // backed_up. Just the folder is resolved, as the file itself may not exist yet.
    char* real_dir = ::realpath(dir.c_str(), nullptr);
    if (real_dir == nullptr) {
        return refuse(failure("no directory", target, errno, 1));
    }
    const std::string key = std::string(real_dir) + "/" + base_of(target);
    std::free(real_dir);

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // ENOENT is no error here: the file is then created by this save.
    if (!exists && errno != ENOENT) {
        return refuse(failure("stat", target, errno, 1));
    }
    if (exists && !S_ISREG(info.st_mode)) {
        return refuse(
            failure("not a regular file", target, S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP, 1));
    }
    // A rename asks for write permission on the folder alone, so without this test a read-only
    // file would be replaced.
    if (exists && ops->writable(target.c_str()) != 0) {
        return refuse(failure("not writable", target, errno, 1));
    }
    const unsigned mode = exists ? static_cast<unsigned>(info.st_mode & 07777) : default_mode();
    const bool append_only = ops->append_only(dir.c_str()) == 1;

    std::vector<unsigned char> old;
    bool have_old = false;
    // Both the backup and the in-place write may need the old bytes; have_old keeps them from
    // being read twice.
    const auto read_old = [&] {
        have_old = have_old || ops->read(target.c_str(), old) == 0;
        return have_old;
    };
    // One copy per file and run: the .bak keeps the contents from before the first save, and later
    // saves do not overwrite it.
    if (own_file == 0 && exists && !backed_up.contains(key)) {
        if (!read_old()) {
            return refuse(failure("read", target, errno, 1));
        }
        const OUTCOME kept = keep_backup(*ops, target, dir, old, info, append_only);
        if (kept.failed != nullptr) {
            return refuse(kept);
        }
        // Also reached when the copy was skipped, so it is not tried again in this run.
        backed_up.insert(key);
    }

    OUTCOME written;
    std::string why;
    // A rename would give this name a new file and leave the other hard links with the old
    // contents.
    if (exists && info.st_nlink > 1) {
        why = "it has " + std::to_string(info.st_nlink) + " links";
    } else if (append_only) {
        why = "its folder is append-only";
    } else {
        // The folder is flushed only for files that are not the program's own.
        written = replace(*ops, target, dir, data, size, mode, exists ? &info : nullptr, true,
                          own_file == 0);
        why = written.in_place != nullptr ? written.in_place : "";
    }
    if (!why.empty()) {
        write_log_entry("Writing file %s in place (%s)", target.c_str(), why.c_str());
        // A new file gets here only in an append-only folder, since replace() asks for an in-place
        // write only when it was given an existing file's state.
        if (!exists) {
            const int fd = ops->create(target.c_str(), 0600);
            if (fd < 0) {
                return refuse(failure("create", target, errno, 1));
            }
            written = fill_made(*ops, target, fd, data, size, nullptr, mode);
        } else {
            // The old bytes must be in memory before the target is overwritten, or there would be
            // nothing to restore.
            if (!read_old()) {
                return refuse(failure("read", target, errno, 1));
            }
            const int fd = ops->open(target.c_str());
            if (fd < 0) {
                return refuse(failure("open", target, errno, 1));
            }
            written = write_in_place(*ops, target, fd, data, size, old, false);
        }
    }
    if (written.failed != nullptr) {
        return refuse(written);
    }
    // Covers new files and the program's own as well: a file this run created gets no .bak of its
    // own output at the next save.
    backed_up.insert(key);
    write_log_entry("Saved file %s (%lu bytes)", target.c_str(), size);
    err_code = 0;
    return 1;
}

void start_safesave() {
    safesave_object.construct();
}
