/*
 * Reads, writes and stamps small files through open handles, and identifies processes, with one
 * Windows and one POSIX body for nearly every function. A read opens the path once and takes the
 * checks, the stamp and the bytes from that one handle, so they describe the same file even if the
 * name is reused meanwhile. Writing is layered: replacing a file creates a neighbour with the
 * suffix ".new" and moves it over the target. The file calls return an errno value, which on
 * Windows is converted from the system's last error.
 */
#include "platform/ownfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/hostfs.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

std::int64_t wall_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

#if defined(_WIN32)

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Call this straight after the failed call: a later system call, even a cleanup, may overwrite the
// last error.
int last_errno() {
    return errno_of(GetLastError());
}

// Reads the open file whole; 0 or the errno.
int read_handle(HANDLE handle, std::size_t limit, std::string& bytes) {
    bytes.clear();
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr))
            return last_errno();
        if (got == 0)
            return 0;
        // Checked before appending, so a file of exactly limit bytes passes and one byte more
        // gives EFBIG. On an error, bytes keeps what was read so far.
        if (bytes.size() + got > limit)
            return EFBIG;
        bytes.append(buffer, got);
    }
}

int write_handle(HANDLE handle, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        // Pieces of at most 1 MiB keep the narrowing to DWORD from cutting off a large size; 2.5
        // MiB goes out in three calls if each is written in full.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(handle, bytes.data() + done, chunk, &wrote, nullptr))
            return last_errno();
        done += wrote;
    }
    // The flush makes success mean that the data was handed to the disk, which the later rename
    // relies on.
    return FlushFileBuffers(handle) ? 0 : last_errno();
}

} // namespace

int stamp_file(const char* path, FILE_STAMP& stamp, std::string* bytes, std::size_t limit) {
    // Sharing everything lets other programs go on reading, writing, renaming or deleting the file
    // while it is open here.
    const HANDLE handle = CreateFileW(wide_name(path).c_str(), GENERIC_READ, share_all, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return last_errno();
    BY_HANDLE_FILE_INFORMATION info{};
    int error = GetFileInformationByHandle(handle, &info) ? 0 : last_errno();
    if (error == 0) {
        stamp.device = info.dwVolumeSerialNumber;
        stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.size = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        const std::uint64_t ticks =
            (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
            info.ftLastWriteTime.dwLowDateTime;
        constexpr std::uint64_t ticks_to_1970 = 116444736000000000ULL; // 100 ns ticks since 1601
        // Subtracting as signed numbers lets times before 1970 come out negative. One second after
        // 1970 is 10,000,000 ticks past the offset, giving 1,000,000,000 ns.
        stamp.mtime_ns =
            (static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(ticks_to_1970)) * 100;
        // The stamp is filled before the read, so it stays set even when the read fails, for
        // example with EFBIG.
        if (bytes != nullptr)
            error = read_handle(handle, limit, *bytes);
    }
    CloseHandle(handle);
    return error;
}

int read_own_file(const char* path, std::size_t limit, std::string& bytes) {
    // The reparse flag opens a link itself instead of its target, so the attributes below are the
    // link's own and it can be refused.
    const HANDLE handle =
        CreateFileW(wide_name(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return last_errno();
    BY_HANDLE_FILE_INFORMATION info{};
    int error = GetFileInformationByHandle(handle, &info) ? 0 : last_errno();
    if (error == 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        error = ELOOP;
    else if (error == 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        error = EINVAL;
    if (error == 0)
        error = read_handle(handle, limit, bytes);
    CloseHandle(handle);
    return error;
}

bool is_link(const char* path) {
    const DWORD attributes = GetFileAttributesW(wide_name(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

int create_own_file(const char* path, std::string_view bytes) {
    const HANDLE handle =
        CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return last_errno();
    const int error = write_handle(handle, bytes);
    // The file was opened with no sharing, so it must be closed before the deletion below can
    // succeed.
    CloseHandle(handle);
    if (error != 0)
        DeleteFileW(wide_name(path).c_str());
    return error;
}

int replace_own_file(const char* path, std::string_view bytes) {
    const std::string temp = std::string(path) + ".new";
    DeleteFileW(wide_name(temp).c_str()); // left by a run that was killed; this name is ours
    int error = create_own_file(temp.c_str(), bytes);
    if (error != 0)
        return error;
    if (MoveFileExW(wide_name(temp).c_str(), wide_name(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // Saved before the cleanup, whose own result would otherwise replace the reason the move
    // failed.
    error = last_errno();
    DeleteFileW(wide_name(temp).c_str());
    return error;
}

unsigned long process_id() {
    return GetCurrentProcessId();
}

std::string host_name() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // On entry size is the room in the buffer, on return the length without the terminator.
    if (!GetComputerNameW(name, &size))
        return {};
    return utf8_name(std::wstring_view(name, size));
}

std::string process_start(unsigned long pid) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return {};
    FILETIME created{}, ended{}, kernel{}, user{};
    const bool known = GetProcessTimes(process, &created, &ended, &kernel, &user);
    CloseHandle(process);
    if (!known)
        return {};
    // The creation time is an absolute 100 ns count, so it needs no boot id beside it.
    return std::to_string((static_cast<std::uint64_t>(created.dwHighDateTime) << 32) |
                          created.dwLowDateTime);
}

bool process_running(unsigned long pid) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) // no such process; else there, perhaps another user's
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so a successful
    // open alone does not prove that it runs.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

#else

namespace {

int read_fd(int fd, std::size_t limit, std::string& bytes) {
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return EFBIG;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

int write_fd(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        // A write may take only part: if 4 of 10 bytes go out, the next call starts at byte 4 with
        // 6 left.
        done += static_cast<std::size_t>(wrote);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

int stamp_file(const char* path, FILE_STAMP& stamp, std::string* bytes, std::size_t limit) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here. Such a file can still
    // be stamped, but asking for its bytes gives EINVAL.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat info {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0) {
        stamp.device = static_cast<std::uint64_t>(info.st_dev);
        stamp.inode = static_cast<std::uint64_t>(info.st_ino);
        stamp.size = info.st_size;
        stamp.mtime_ns =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        if (bytes != nullptr)
            error = S_ISREG(info.st_mode) ? read_fd(fd, limit, *bytes) : EINVAL;
    }
    ::close(fd);
    return error;
}

int read_own_file(const char* path, std::size_t limit, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat info {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0)
        error = S_ISREG(info.st_mode) ? read_fd(fd, limit, bytes) : EINVAL;
    ::close(fd);
    return error;
}

bool is_link(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

int create_own_file(const char* path, std::string_view bytes) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = write_fd(fd, bytes);
    // Closing can report a write error that came late; an earlier error is kept, as it is the
    // first cause. Either way the partial file is removed.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path);
    return error;
}

int replace_own_file(const char* path, std::string_view bytes) {
    const std::string temp = std::string(path) + ".new";
    ::unlink(temp.c_str()); // left by a run that was killed; this name is ours
    int error = create_own_file(temp.c_str(), bytes);
    if (error != 0)
        return error;
    // The rename swaps the name in one step, so a reader opening the path finds the old file or
    // the complete new one. Having the temporary file in the same directory normally keeps both on
    // one file system, which rename requires.
    if (::rename(temp.c_str(), path) == 0)
        return 0;
    error = errno;
    ::unlink(temp.c_str());
    return error;
}

unsigned long process_id() {
    return static_cast<unsigned long>(::getpid());
}

std::string host_name() {
    // Zero filling and holding back the last byte keep the name terminated even if it is cut
    // short.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

bool process_running(unsigned long pid) {
    // These values must not reach kill: 0 means the caller's own process group, and larger ones
    // can turn negative in the cast, as 0xFFFFFFFF becomes -1, which addresses every process it
    // may signal.
    if (pid == 0 || pid > 0x7FFFFFFFUL)
        return false;
    // Signal 0 sends nothing and only checks that the process exists; EPERM means it exists but
    // belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string process_start(unsigned long pid) {
    // The boot, then the start in clock ticks since it (the 22nd field, after
    // the name in brackets, which may hold any character).
    std::string boot;
    std::string stat;
    if (read_own_file("/proc/sys/kernel/random/boot_id", 256, boot) != 0 ||
        read_own_file(("/proc/" + std::to_string(pid) + "/stat").c_str(), 4096, stat) != 0)
        return {};
    while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' '))
        boot.pop_back();
    // The last bracket is searched because the name may contain brackets and spaces, as in "42 (a)
    // b) S 1". From there, field 2, each of the 20 steps moves to the space before the next field,
    // ending before field 22. Too few fields give npos and an empty result.
    std::size_t at = stat.rfind(')');
    for (int field = 2; at != std::string::npos && field < 22; ++field)
        at = stat.find(' ', at + 1);
    if (at == std::string::npos)
        return {};
    const std::size_t end = stat.find(' ', at + 1);
    // With boot id "abc" and start 5000 the result is "abc/5000". If nothing follows the field,
    // the rest of the text is taken.
    return boot + "/" + stat.substr(at + 1, end == std::string::npos ? end : end - at - 1);
}

#endif

} // namespace platform
