#include "foundation/safesave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/fileutil.h"
#include "foundation/genutil.h"

namespace {

constexpr int max_link_hops = 40;
constexpr int max_temp_tries = 100;

int sys_create(const char* path, unsigned mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  static_cast<mode_t>(mode));
}

long sys_write(int fd, const void* data, unsigned long size) {
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return static_cast<long>(written);
}

int sys_chmod(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode));
}

int sys_flush(int fd) {
    return ::fsync(fd);
}

int sys_close(int fd) {
    return ::close(fd);
}

int sys_rename(const char* from, const char* to) {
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
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

int sys_remove(const char* path) {
    return ::unlink(path);
}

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
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::vector<char> link(static_cast<size_t>(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
        if (length < 0) {
            return false;
        }
        const std::string to(link.data(), static_cast<size_t>(length));
        path = (to.front() == '/' || path.find('/') == std::string::npos) ? to
                                                                          : dir_of(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

unsigned default_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(0666 & ~mask);
}

void log_failure(const char* step, const std::string& path, int error) {
    write_log_entry("     Save of file %s failed: %s (%s)", path.c_str(), step,
                    std::strerror(error));
}

} // namespace

const SAFESAVE_OPS system_safesave_ops = {.create = sys_create,
                                          .write = sys_write,
                                          .chmod = sys_chmod,
                                          .flush = sys_flush,
                                          .close = sys_close,
                                          .rename = sys_rename,
                                          .flush_dir = sys_flush_dir,
                                          .remove = sys_remove,
                                          .read = sys_read,
                                          .writable = sys_writable};

namespace {
constinit module_object<SAFESAVE_TYPE> safesave_object;
} // namespace
constinit SAFESAVE_TYPE& safesave = safesave_object.object();

SAFESAVE_TYPE::SAFESAVE_TYPE() : ops(&system_safesave_ops) {}

void SAFESAVE_TYPE::new_run() {
    backed_up.clear();
}

boolean SAFESAVE_TYPE::save(const char* path, const void* data, unsigned long size) {
    if (path == nullptr || (data == nullptr && size > 0)) {
        err_code = 8;
        return 0;
    }
    std::string target = path;
    if (target.empty() || target.back() == '/' || !follow_links(target)) {
        log_failure("bad name", path, target.empty() || target.back() == '/' ? ENOENT : errno);
        err_code = 1;
        return 0;
    }
    const std::string dir = dir_of(target);
    char* real_dir = ::realpath(dir.c_str(), nullptr);
    if (real_dir == nullptr) {
        log_failure("no directory", target, errno);
        err_code = 1;
        return 0;
    }
    const std::string key = std::string(real_dir) + "/" + base_of(target);
    std::free(real_dir);

    struct stat info {};
    bool exists = false;
    unsigned mode = 0;
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            log_failure("not a regular file", target, EISDIR);
            err_code = 1;
            return 0;
        }
        if (ops->writable(target.c_str()) != 0) {
            log_failure("not writable", target, errno);
            err_code = 1;
            return 0;
        }
        exists = true;
        mode = static_cast<unsigned>(info.st_mode & 07777);
    } else if (errno == ENOENT) {
        mode = default_mode();
    } else {
        log_failure("stat", target, errno);
        err_code = 1;
        return 0;
    }

    if (exists && !backed_up.contains(key)) {
        std::vector<unsigned char> old;
        if (ops->read(target.c_str(), old) != 0) {
            log_failure("read", target, errno);
            err_code = 1;
            return 0;
        }
        if (!replace(target + ".bak", dir, old.data(), old.size(), mode)) {
            return 0;
        }
        backed_up.insert(key);
        write_log_entry("Kept a copy of %s as %s.bak", target.c_str(), target.c_str());
    }
    if (!replace(target, dir, data, size, mode)) {
        return 0;
    }
    backed_up.insert(key);
    write_log_entry("Saved file %s (%lu bytes)", target.c_str(), size);
    err_code = 0;
    return 1;
}

boolean SAFESAVE_TYPE::replace(const std::string& target, const std::string& dir, const void* data,
                               unsigned long size, unsigned mode) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < max_temp_tries && fd < 0; ++attempt) {
        temp = dir + "/." + base_of(target) + "." + std::to_string(random() % 1000000) + ".tmp";
        fd = ops->create(temp.c_str(), 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        log_failure("create", temp, errno);
        err_code = 1;
        return 0;
    }

    const char* failed = nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned long done = 0;
    while (failed == nullptr && done < size) {
        const long written = ops->write(fd, bytes + done, size - done);
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            failed = "write";
        } else {
            done += static_cast<unsigned long>(written);
        }
    }
    if (failed == nullptr && ops->chmod(fd, mode) != 0) {
        failed = "chmod";
    }
    if (failed == nullptr && ops->flush(fd) != 0) {
        failed = "flush";
    }
    int error = errno;
    if (ops->close(fd) != 0 && failed == nullptr) {
        failed = "close";
        error = errno;
    }
    if (failed == nullptr && ops->rename(temp.c_str(), target.c_str()) != 0) {
        failed = "rename";
        error = errno;
    }
    if (failed != nullptr) {
        ops->remove(temp.c_str());
        log_failure(failed, target, error);
        err_code = 3;
        return 0;
    }
    if (ops->flush_dir(dir.c_str()) != 0) {
        // The new file is in place but may not survive a crash.
        log_failure("directory flush", target, errno);
        err_code = 3;
        return 0;
    }
    return 1;
}

void start_safesave() {
    safesave_object.construct();
}
