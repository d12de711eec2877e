// The file steps on Windows: descriptors of the C runtime over handles opened
// with every sharing allowed, so that a save never locks out a reader.
#include "platform/filesteps.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/hostfs.h"

namespace platform {
namespace {

// The handle still belongs to the descriptor: it is closed through sys_close, not CloseHandle.
HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Must directly follow the failed call, since another system call may replace the last error.
// Where a handle has to be closed first, the callers save the code themselves.
int fail_with_system_error() {
    errno = errno_of(GetLastError());
    return -1;
}

// Takes over the handle: afterwards it belongs to the descriptor, or is closed here when the
// runtime has none to give. An invalid handle is reported from the last error, so the result of
// CreateFileW must arrive with no other call between.
int descriptor_of(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE) {
        return fail_with_system_error();
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

// Sharing deletion is what lets a file be renamed, replaced or removed while one of these handles
// is open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The state of a file as the save needs it: kind, mode bits (read-only or
// not) and the number of its hard links; no owner.
void state_of(const BY_HANDLE_FILE_INFORMATION& file, struct stat& info) {
    // Cleared first, so the fields Windows has no value for, owner and group among them, read as
    // 0.
    info = {};
    const bool dir = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const unsigned bits = (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    info.st_mode = static_cast<decltype(info.st_mode)>((dir ? S_IFDIR : S_IFREG) | bits);
    info.st_nlink = static_cast<decltype(info.st_nlink)>(file.nNumberOfLinks);
    info.st_size = static_cast<decltype(info.st_size)>(
        (static_cast<unsigned long long>(file.nFileSizeHigh) << 32) | file.nFileSizeLow);
}

// The information of a file or folder by its name; -1 with errno. `device`
// when it is neither (its information is then not read).
int information_of(const std::string& path, BY_HANDLE_FILE_INFORMATION& file, bool& device) {
    // FILE_READ_ATTRIBUTES is enough for a file whose contents the user may not read, and
    // FILE_FLAG_BACKUP_SEMANTICS is required to open a folder. Links are followed, as stat does.
    const HANDLE handle = CreateFileW(wide_name(path).c_str(), FILE_READ_ATTRIBUTES, share_all,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return fail_with_system_error();
    }
    device = GetFileType(handle) != FILE_TYPE_DISK;
    // For a device the query is skipped and counts as read, so the caller's zeroed structure stays
    // as it was and device must be tested before it is used.
    const bool read = device || GetFileInformationByHandle(handle, &file);
    // Taken before CloseHandle, which may replace the last error.
    const int error = read ? 0 : errno_of(GetLastError());
    CloseHandle(handle);
    if (!read) {
        errno = error;
        return -1;
    }
    return 0;
}

} // namespace

// CREATE_NEW fails when the name exists, the counterpart of O_EXCL. The mode is ignored; the file
// starts with normal attributes and the ACL its folder hands down.
int sys_create(const char* path, unsigned) {
    return descriptor_of(CreateFileW(wide_name(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     share_all, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                     nullptr),
                         _O_RDWR);
}

int sys_open(const char* path) {
    // FILE_FLAG_OPEN_REPARSE_POINT keeps the open from passing through a link to its target. A
    // folder is refused, since opening one would need FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE handle =
        CreateFileW(wide_name(path).c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // The validity test comes first so that a failed open reaches descriptor_of with its last
    // error untouched.
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        errno = ENOTSUP;
        return -1;
    }
    return descriptor_of(handle, _O_RDWR);
}

long sys_write(int fd, const void* data, unsigned long size) {
    DWORD written = 0;
    // At most 1 GiB a call, because the count is returned in a long, which has 32 bits on Windows.
    // A request of 3 GiB comes back as 1 GiB written, and the caller goes on from there.
    const DWORD chunk = size > 0x40000000UL ? 0x40000000UL : static_cast<DWORD>(size);
    if (!WriteFile(handle_of(fd), data, chunk, &written, nullptr)) {
        return fail_with_system_error();
    }
    return static_cast<long>(written);
}

int sys_seek(int fd, unsigned long offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_of(fd), to, nullptr, FILE_BEGIN) ? 0 : fail_with_system_error();
}

int sys_truncate(int fd, unsigned long size) {
    // SetEndOfFile cuts or extends at the file position, so the seek has to come first. The
    // position is left at the new end, whereas ftruncate leaves it alone.
    if (sys_seek(fd, size) != 0) {
        return -1;
    }
    return SetEndOfFile(handle_of(fd)) ? 0 : fail_with_system_error();
}

int sys_chown(int, unsigned, unsigned) {
    // Owners live in the file's ACL, which the replace keeps.
    return 0;
}

int sys_chmod(int, unsigned) {
    // A file the save writes is writable; its other attributes are kept by the replace.
    return 0;
}

int sys_flush(int fd) {
    // FlushFileBuffers needs a handle with write access, which sys_create and sys_open both ask
    // for.
    return FlushFileBuffers(handle_of(fd)) ? 0 : fail_with_system_error();
}

int sys_close(int fd) {
    // Closes the handle under the descriptor too.
    return _close(fd);
}

// Two ways: a target that does not exist gets a plain move, an existing one is replaced so that it
// keeps its own metadata. On success the source name is gone in both.
int sys_rename(const char* from, const char* to) {
    const std::wstring source = wide_name(from);
    const std::wstring target = wide_name(to);
    // Read before the replace, as the state to compare with and restore afterwards.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // MOVEFILE_REPLACE_EXISTING is left out, so a file that takes the name in the meantime
        // makes the move fail instead of being overwritten.
        return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)
                   ? 0
                   : fail_with_system_error();
    }
    // A program that holds the target open without letting it be renamed
    // keeps it: nothing is replaced.
    const HANDLE probe = CreateFileW(target.c_str(), DELETE, share_all, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Opening for DELETE gives a sharing violation when another program holds the target without
    // FILE_SHARE_DELETE; both files are then still untouched.
    if (probe == INVALID_HANDLE_VALUE) {
        return fail_with_system_error();
    }
    CloseHandle(probe);
    // Replacing keeps the target's attributes, ACL, owner and creation time.
    if (!ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                      REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                      nullptr)) {
        return fail_with_system_error();
    }
    // Where the system's replace forgot them, the attributes are given back.
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD now = GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & kept) != (attributes & kept)) {
        // Bits outside kept stay as the replace left them. A target that was hidden (0x2) and now
        // has just the archive bit (0x20) gets (0x20 & ~kept) | 0x2, which is 0x2. The result is
        // not tested, since the contents are already in place.
        SetFileAttributesW(target.c_str(), (now & ~kept) | (attributes & kept));
    }
    return 0;
}

int sys_flush_dir(const char*) {
    // Windows keeps a folder's names by its own journal; there is no flush of a folder.
    return 0;
}

int sys_remove(const char* path) {
    // Fails for a folder and for a file with the read-only attribute.
    return DeleteFileW(wide_name(path).c_str()) ? 0 : fail_with_system_error();
}

int sys_read(const char* path, std::vector<unsigned char>& out) {
    const HANDLE handle = CreateFileW(wide_name(path).c_str(), GENERIC_READ, share_all, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return fail_with_system_error();
    }
    // Emptied after the open, so a missing file leaves out as it was; a read error further on
    // leaves the part already read.
    out.clear();
    unsigned char chunk[8192];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, chunk, sizeof chunk, &got, nullptr)) {
            const int error = errno_of(GetLastError());
            CloseHandle(handle);
            errno = error;
            return -1;
        }
        // A successful read of no bytes is the end of the file.
        if (got == 0) {
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    CloseHandle(handle);
    return 0;
}

int sys_writable(const char* path) {
    const DWORD attributes = GetFileAttributesW(wide_name(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return fail_with_system_error();
    }
    // The read-only attribute alone decides; the ACL is not consulted.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int sys_append_only(const char*) {
    return 0;
}

int sys_copy_attributes(const char*, int) {
    // The replace keeps the target's ACL and attributes.
    return 0;
}

bool name_taken(const std::string& path) {
    // Asks about the name itself without following a link, so a link whose target is gone still
    // counts as taken.
    return GetFileAttributesW(wide_name(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool plain_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide_name(path).c_str());
    // A missing name gives false. The reparse bit covers symbolic links and junctions, and other
    // kinds of reparse point as well.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

int stat_fd(int fd, struct stat& info) {
    BY_HANDLE_FILE_INFORMATION file{};
    if (!GetFileInformationByHandle(handle_of(fd), &file)) {
        return fail_with_system_error();
    }
    state_of(file, info);
    return 0;
}

int stat_path(const std::string& path, struct stat& info) {
    BY_HANDLE_FILE_INFORMATION file{};
    bool device = false;
    if (information_of(path, file, device) != 0) {
        return -1;
    }
    if (device) {
        // Only the kind is filled in; size and number of links stay 0.
        info = {};
        info.st_mode = S_IFCHR; // a device: neither file nor folder
        return 0;
    }
    state_of(file, info);
    return 0;
}

bool identity_of(const std::string& path, std::string& id, unsigned long& links) {
    BY_HANDLE_FILE_INFORMATION file{};
    bool device = false;
    if (information_of(path, file, device) != 0) {
        return false;
    }
    if (device) {
        // A device has no volume and file index to identify it by.
        errno = ENOTSUP;
        return false;
    }
    // The index comes in two 32-bit halves and must be widened before the shift: high 1 and low 5
    // give 4294967301.
    const unsigned long long index =
        (static_cast<unsigned long long>(file.nFileIndexHigh) << 32) | file.nFileIndexLow;
    id = std::to_string(file.dwVolumeSerialNumber) + ":" + std::to_string(index);
    links = file.nNumberOfLinks;
    return true;
}

std::size_t last_separator(const std::string& path) {
    // Both separators count and the last one wins: "C:\a/b" gives 4.
    return path.find_last_of("/\\");
}

bool follow_links(std::string& path) {
    const std::wstring name = wide_name(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A name that is missing or no reparse point is already the end, and path stays as given.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return true;
    }
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so the system walks the whole chain itself and
    // no count of hops is needed. Access 0 is enough to ask for the final name.
    const HANDLE handle = CreateFileW(name.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A link to nothing: the save makes the file it names, as a new one.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? true : fail_with_system_error() == 0;
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                             FILE_NAME_NORMALIZED);
    // On success the length leaves out the terminator; when the buffer is too small it is the size
    // needed, terminator included. So a length that reaches the buffer's size means a second call
    // with more room.
    if (length >= final.size()) {
        final.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED);
    }
    const int error = length == 0 ? errno_of(GetLastError()) : 0;
    CloseHandle(handle);
    if (length == 0) {
        errno = error;
        return false;
    }
    // Cuts the zero padding, which would otherwise become part of the name.
    final.resize(length);
    // The result carries the "\\?\" prefix. The UNC form is tested first because it begins with
    // the same four characters: "\\?\UNC\srv\share\f" becomes "\\srv\share\f", and "\\?\C:\d\f"
    // becomes "C:\d\f".
    if (final.starts_with(L"\\\\?\\UNC\\")) {
        final = L"\\\\" + final.substr(8);
    } else if (final.starts_with(L"\\\\?\\")) {
        final = final.substr(4);
    }
    path = utf8_name(final);
    return true;
}

// Whether `path`, a name in `dir`, is within the system's limits on a name
// (255 characters) and on a whole path.
bool name_fits(const std::string&, const std::string& path) {
    // Measured in UTF-16 units, not UTF-8 bytes: a name of 200 accented letters may take 400 bytes
    // and still fits. MAX_PATH is 260 with the terminator, so a path may have 259 units.
    return wide_name(base_of(path)).size() <= 255 && wide_name(path).size() < MAX_PATH;
}

std::string real_dir(const std::string& dir) {
    const std::wstring name = wide_name(dir);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        fail_with_system_error();
        return {};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        errno = ENOTDIR;
        return {};
    }
    std::wstring full(MAX_PATH, L'\0');
    // Works on the text and the current directory alone, so links in the path stay, unlike with
    // realpath.
    DWORD length =
        GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length =
            GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0) {
        fail_with_system_error();
        return {};
    }
    full.resize(length);
    // "C:\dir\" loses its last separator, but the three characters of "C:\" stay, since "C:" alone
    // would mean the current directory of that drive.
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) {
        full.pop_back();
    }
    return utf8_name(full);
}

unsigned default_mode() {
    // There is no umask to take off here; sys_create and sys_chmod ignore the mode in any case.
    return 0666;
}

} // namespace platform
