/*
 * Gives DOS-style file, directory and drive calls on top of the host system. A DOS path goes
 * through host_path, which yields a host path with existing names spelled as on disk; dos_path
 * makes the way back for the working directory. Both systems supply the same set of helpers, and
 * the code after the last conditional block is shared. A search lists and filters a whole
 * directory in findfirst, and the results wait in the caller's ffblk for findnext. Failures are
 * mostly reported through errno.
 */
#include "platform/dosdir.h"

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/hostfs.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace platform {

namespace {

bool is_separator(char ch) {
    return ch == '\\' || ch == '/';
}

bool too_long(std::size_t length) {
    // The one extra byte is the terminating null, so the longest path accepted has PATH_CAPACITY -
    // 1 bytes.
    return length + 1 > PATH_CAPACITY;
}

// Gives out the path when it fits a path buffer; false with ENAMETOOLONG.
bool give_path(std::string&& path, std::string& out) {
    if (too_long(path.size())) {
        errno = ENAMETOOLONG;
        return false;
    }
    out = std::move(path);
    return true;
}

// Matches the whole name, without regard to case and byte by byte, so a '?' stands for one byte
// and not for a multi-byte UTF-8 character.
bool match_from(const char* name, const char* pattern) {
    // Iterative glob with one backtrack point per star.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            // The star first stands for nothing; resume remembers where the text after it was last
            // tried.
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   (*pattern && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                    std::tolower(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Lets the last star swallow one byte more and tries again. For "abcbd" and "a*bd" the
            // first 'b' fails at 'c', the star grows to "bc", and the rest matches "bd".
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left over can stand for nothing.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// True for "r" and "rt"; "rb", "r+" and the write modes get their bytes unfiltered.
bool is_text_read(const char* mode) {
    return mode[0] == 'r' && !std::strchr(mode, 'b') && !std::strchr(mode, '+');
}

// Moves the last pending entry into the block's public fields. The caller must make sure that
// pending is not empty.
void take_next(ffblk* block) {
    const ffblk::found entry = std::move(block->pending.back());
    block->pending.pop_back();
    block->ff_attrib = static_cast<char>(entry.attrib);
    block->ff_fsize = entry.size;
    block->ff_link = entry.link;
    // A longer name is cut so that the terminating null still fits in ff_name.
    const std::size_t length = std::min(entry.name.size(), NAME_CAPACITY - 1);
    std::memcpy(block->ff_name, entry.name.data(), length);
    block->ff_name[length] = '\0';
}

#if !defined(_WIN32)

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool exists(const std::string& path) {
    struct stat info {};
    // Does not follow links, so a link whose target is gone still counts as a name that exists.
    return ::lstat(path.c_str(), &info) == 0;
}

// The directory to list for a path being built ("" is the working directory).
std::string listing_dir(const std::string& built) {
    return built.empty() ? "." : built;
}

std::string join(const std::string& dir, std::string_view name) {
    // An empty dir adds no separator, which keeps a relative path relative.
    if (dir.empty())
        return std::string(name);
    if (dir.back() == '/')
        return dir + std::string(name);
    return dir + "/" + std::string(name);
}

// The name on disk in dir that equals name without regard to case; the
// exact name when it exists, the first in byte order otherwise, or "".
std::string find_component(const std::string& dir, std::string_view name) {
    // Trying the exact spelling first settles the choice between names that differ only in case,
    // and spares listing the directory.
    const std::string exact = join(dir, name);
    if (exists(exact))
        return std::string(name);
    DIR* listing = ::opendir(listing_dir(dir).c_str());
    if (!listing)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view found = entry->d_name;
        // The order of readdir is not defined, so the smallest match is kept to make the result
        // repeatable. It is copied into best because entry's storage may be reused by the next
        // call.
        if (same_name(found, name) && (best.empty() || found < best))
            best = found;
    }
    ::closedir(listing);
    return best;
}

// Asks twice: lstat tells whether the name is itself a link, and stat describes what it leads to.
// So a link to a directory has FA_DIREC and link set together.
int attributes_of(const std::string& path, std::string_view name, bool& link, unsigned long& size) {
    struct stat own {};
    link = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    size = 0;
    struct stat info {};
    if (name == "." || name == "..")
        return FA_DIREC;
    int attrib = 0;
    if (::stat(path.c_str(), &info) != 0)
        attrib = FA_SYSTEM; // a link to nothing
    else if (S_ISDIR(info.st_mode))
        attrib = FA_DIREC;
    else if (S_ISREG(info.st_mode)) {
        // Only regular files report a size; directories and the rest keep 0.
        size = static_cast<unsigned long>(info.st_size);
        // Read-only means that this process may not write the file, not that a given mode bit is
        // missing.
        if (::access(path.c_str(), W_OK) != 0)
            attrib |= FA_RDONLY;
    } else
        attrib = FA_SYSTEM;
    // Names starting with a dot count as hidden. The entries "." and ".." have returned by now and
    // stay plain directories.
    if (!name.empty() && name.front() == '.')
        attrib |= FA_HIDDEN;
    return attrib;
}

// Text-mode reads, as on DOS: a carriage return before a line break is dropped.
// Positions stay those of the file's bytes.
ssize_t text_read(void* cookie, char* buffer, std::size_t size) {
    // The cookie is the raw stream that fopen wrapped. Line breaks are filtered on the way into
    // the buffer, so fewer bytes may be delivered than are taken from the file.
    auto* raw = static_cast<std::FILE*>(cookie);
    std::size_t count = 0;
    while (count < size) {
        int ch = std::getc(raw);
        if (ch == EOF)
            break;
        if (ch == '\r') {
            // A carriage return needs a look at the byte after it. Anything but a line feed is
            // pushed back, one byte at most, which is what ungetc guarantees: CR CR LF comes out
            // as CR LF.
            const int next = std::getc(raw);
            if (next == '\n')
                ch = '\n';
            else if (next != EOF)
                std::ungetc(next, raw);
        }
        buffer[count++] = static_cast<char>(ch);
    }
    // Bytes already gathered are delivered first; -1 is given only when an error left nothing to
    // return.
    if (count == 0 && std::ferror(raw))
        return -1;
    return static_cast<ssize_t>(count);
}

int text_seek(void* cookie, off64_t* offset, int whence) {
    // Seeks in the raw stream and writes the new position back through offset, as fopencookie
    // expects of a seek function.
    auto* raw = static_cast<std::FILE*>(cookie);
    if (::fseeko(raw, *offset, whence) != 0)
        return -1;
    *offset = ::ftello(raw);
    return *offset < 0 ? -1 : 0;
}

int text_close(void* cookie) {
    // Closing the wrapper closes the raw stream too, so the caller has only one stream to close.
    return std::fclose(static_cast<std::FILE*>(cookie));
}

// The entries of dir whose names match name_part and whose hidden, system
// and directory bits attrib allows; false with errno when dir cannot be read.
bool list_matching(const std::string& dir, const std::string& name_part, int attrib,
                   std::vector<ffblk::found>& found) {
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return false;
    // A DOS root directory has no "." and ".." entries, so they are left out there.
    const bool root = dir == "/";
    const int hidden_bits = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (root && (name == "." || name == ".."))
            continue;
        // Tested before the attributes, which cost several system calls for each name.
        if (!wildcard_match(entry->d_name, name_part.c_str()))
            continue;
        bool link = false;
        unsigned long size = 0;
        const int entry_attrib = attributes_of(join(dir, name), name, link, size);
        // Drops an entry with any hidden, system or directory bit that the caller did not ask for.
        // With attrib FA_DIREC a hidden directory still has FA_HIDDEN left over and is skipped;
        // FA_RDONLY never excludes a file.
        if ((entry_attrib & hidden_bits & ~attrib) != 0)
            continue;
        found.push_back({std::string(name), entry_attrib, size, link});
    }
    ::closedir(listing);
    return true;
}

#else

bool list_matching(const std::string& dir, const std::string& name_part, int attrib,
                   std::vector<ffblk::found>& found) {
    std::wstring spec = wide_name(dir);
    // No separator goes after a colon: "C:" must become "C:*", the drive's current directory, and
    // not "C:\*", its root.
    if (!spec.empty() && spec.back() != L'\\' && spec.back() != L'/' && spec.back() != L':')
        spec += L'\\';
    // Asks the system for everything and filters with wildcard_match, so that patterns mean the
    // same as on the other systems.
    spec += L'*';
    WIN32_FIND_DATAW data{};
    const HANDLE search =
        FindFirstFileExW(spec.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    // Finding nothing is a success with an empty list here; findfirst turns it into ENOENT.
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
            return true; // an empty root
        errno = errno_of(error);
        return false;
    }
    const int hidden_bits = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    do {
        const std::string name = utf8_name(data.cFileName);
        if (!wildcard_match(name.c_str(), name_part.c_str()))
            continue;
        const DWORD bits = data.dwFileAttributes;
        int entry_attrib = 0;
        unsigned long size = 0;
        if (name == "." || name == "..") {
            entry_attrib = FA_DIREC;
        } else {
            if (bits & FILE_ATTRIBUTE_DIRECTORY) {
                entry_attrib = FA_DIREC;
            } else {
                const unsigned long long bytes =
                    (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
                // An unsigned long has 32 bits on Windows, so a file of 4 GB or more reports
                // 0xFFFFFFFF instead of a wrapped size.
                size = bytes > 0xFFFFFFFFULL ? 0xFFFFFFFFUL : static_cast<unsigned long>(bytes);
                if (bits & FILE_ATTRIBUTE_READONLY)
                    entry_attrib |= FA_RDONLY;
            }
            // The dot rule of the other systems applies here as well, on top of the attribute bit.
            if ((bits & FILE_ATTRIBUTE_HIDDEN) || name.front() == '.')
                entry_attrib |= FA_HIDDEN;
            if (bits & FILE_ATTRIBUTE_SYSTEM)
                entry_attrib |= FA_SYSTEM;
        }
        if ((entry_attrib & hidden_bits & ~attrib) != 0)
            continue;
        // Links and junctions are reparse points, though other kinds of reparse point set this bit
        // too.
        const bool link = (bits & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        found.push_back({name, entry_attrib, size, link});
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return true;
}

// Opens a host file the way std::fopen would, with every sharing allowed (as
// on other systems) and UTF-8 names; text reads drop the CR of each CR LF,
// everything else passes bytes unchanged. Null with errno.
std::FILE* open_host(const char* path, const char* mode, bool text) {
    // Checked before anything is opened, as the code below tells the modes apart by this first
    // letter alone.
    if (!path || !mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    const std::wstring name = wide_name(path);
    const char kind = mode[0];
    const bool update = std::strchr(mode, '+') != nullptr;
    // A directory is looked at, never opened, as on DOS.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return nullptr;
    }
    DWORD access = kind == 'r' ? GENERIC_READ : GENERIC_WRITE;
    if (update)
        access |= GENERIC_READ | GENERIC_WRITE;
    // "w" empties the file once it is open, which keeps its attributes.
    const DWORD disposition = kind == 'r' ? OPEN_EXISTING : OPEN_ALWAYS;
    const HANDLE handle =
        CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    // Closes the handle before setting errno. It serves only until _open_osfhandle succeeds,
    // because from then on the descriptor owns the handle.
    const auto refuse = [&](int error) -> std::FILE* {
        CloseHandle(handle);
        errno = error;
        return nullptr;
    };
    // A read of a device or pipe could wait for ever: only disk files are read.
    if (kind == 'r' && GetFileType(handle) != FILE_TYPE_DISK)
        return refuse(E_NOT_REGULAR);
    // The file position is 0 right after opening, so setting the end there empties the file.
    // Devices have no length to cut.
    if (kind == 'w' && GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle))
        return refuse(errno_of(GetLastError()));
    // The descriptor's access must agree with the handle's access and with the mode string given
    // to _fdopen below.
    int flags = update ? _O_RDWR : (kind == 'r' ? _O_RDONLY : _O_WRONLY);
    flags |= text ? _O_TEXT : _O_BINARY;
    if (kind == 'a')
        flags |= _O_APPEND;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0)
        return refuse(EMFILE);
    // Room for the longest form, such as "r+b", and its terminating null.
    char crt_mode[4] = {kind, 0, 0, 0};
    std::size_t at = 1;
    if (update)
        crt_mode[at++] = '+';
    crt_mode[at] = text ? 't' : 'b';
    std::FILE* file = _fdopen(fd, crt_mode);
    if (!file) {
        // Saved because _close may change errno; closing the descriptor closes the handle with it.
        const int error = errno;
        _close(fd);
        errno = error;
    }
    return file;
}

// The path with the names that exist spelled as they are on disk, as the
// other systems' view finds them; the names after them stay as given.
std::string on_disk_case(const std::string& path) {
    const std::wstring wide = wide_name(path);
    if (wide.size() >= MAX_PATH)
        return path; // past what the system opens: nothing there to find
    std::size_t end = wide.size();
    // Tries the whole path, then ever shorter heads, until one exists. If only "C:\Docs" is there,
    // "c:\docs\new\x.txt" takes three tries and becomes "C:\Docs\new\x.txt".
    while (end > 0) {
        const std::wstring head = wide.substr(0, end);
        // With no buffer the call returns the size needed, null included. The second call returns
        // the length without it, so a good result is smaller than size.
        const DWORD size = GetLongPathNameW(head.c_str(), nullptr, 0);
        if (size > 0) {
            std::wstring found(size, L'\0');
            const DWORD length = GetLongPathNameW(head.c_str(), found.data(), size);
            if (length > 0 && length < size) {
                found.resize(length);
                return utf8_name(found + wide.substr(end));
            }
        }
        const std::size_t cut = head.find_last_of(L"\\/");
        // No separator left, or only a leading one, means that no head was found and the path
        // stays as given.
        if (cut == std::wstring::npos || cut == 0)
            break;
        end = cut;
    }
    return path;
}

bool drive_exists(int drive) {
    // Bit 0 is A:, bit 1 is B: and so on. The range is tested first so that the shift stays valid.
    return drive >= 0 && drive < NUM_DRIVES && (GetLogicalDrives() & (1UL << drive)) != 0;
}

#endif

} // namespace

#if !defined(_WIN32)

// Rebuilds the path one component at a time, looking each name up on disk without regard to case.
// With a directory "docs" and no such file in it, "C:\DOCS\NEW.TXT" becomes "/docs/NEW.TXT". The
// result is stored only on success.
bool host_path(const char* dos, std::string& host) {
    if (!dos) {
        errno = EINVAL;
        return false;
    }
    std::string_view rest = dos;
    if (too_long(rest.size())) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        if (std::toupper(static_cast<unsigned char>(rest[0])) != 'A' + DRIVE_C) {
            errno = ENOENT;
            return false;
        }
        rest.remove_prefix(2); // "C:NAME" is relative to C:'s current directory
    }
    // Both ends are noted now, because the loop below consumes the separators.
    const bool absolute = !rest.empty() && is_separator(rest.front());
    const bool trailing = !rest.empty() && is_separator(rest.back());

    std::string built = absolute ? "/" : "";
    bool searching = true; // stops at the first component that does not exist
    while (!rest.empty()) {
        while (!rest.empty() && is_separator(rest.front()))
            rest.remove_prefix(1);
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end]))
            ++end;
        const std::string_view name = rest.substr(0, end);
        rest.remove_prefix(end);
        if (name.empty())
            continue;
        std::string on_disk(name);
        // "." and ".." go through as they are. Once one name is missing nothing below it can be
        // found, so the rest is copied without a search and may name something to be created.
        if (searching && name != "." && name != "..") {
            on_disk = find_component(built, name);
            if (on_disk.empty()) {
                on_disk = name;
                searching = false;
            }
        }
        built = join(built, on_disk);
        if (too_long(built.size())) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    // An empty path or a bare "C:" stands for the current directory.
    if (built.empty())
        built = ".";
    // A trailing separator is kept, so that the system still demands a directory there. The root
    // already ends in one.
    if (trailing && built.back() != '/')
        built += '/';
    if (too_long(built.size())) {
        errno = ENAMETOOLONG;
        return false;
    }
    host = std::move(built);
    return true;
}

bool dos_path(const std::string& host_absolute, std::string& dos) {
    if (host_absolute.empty() || host_absolute.front() != '/') {
        errno = EINVAL;
        return false;
    }
    // The whole host tree appears as drive C:, so "/home/x" becomes "C:\home\x".
    std::string result = "C:";
    for (const char ch : host_absolute)
        result += ch == '/' ? '\\' : ch;
    return give_path(std::move(result), dos);
}

std::FILE* fopen_host(const char* path, const char* mode) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    // Write and append modes go straight to std::fopen; the checks on the kind of file below are
    // for reading.
    if (mode[0] != 'r') {
        std::FILE* file = std::fopen(path, mode);
        struct stat info {};
        if (file && ::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
            std::fclose(file); // a directory is not a file, as on DOS
            errno = EISDIR;
            return nullptr;
        }
        return file;
    }
    // Without O_NONBLOCK the open of a FIFO waits for a writer; the descriptor is
    // looked at before anything is read from it.
    const bool update = std::strchr(mode, '+') != nullptr;
    const int fd = ::open(path, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (fd < 0) {
        // A socket cannot be opened at all: say why.
        if (errno == ENXIO && ::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
            errno = E_NOT_REGULAR;
        return nullptr;
    }
    // Holds the reason for turning the file down, 0 for none. A regular file passes once
    // O_NONBLOCK, needed only for the open, is off again.
    int refusal = 0;
    if (::fstat(fd, &info) != 0)
        refusal = errno;
    else if (S_ISDIR(info.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(info.st_mode))
        refusal = E_NOT_REGULAR;
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        refusal = errno;
    // On success the stream owns the descriptor. In every other case it is still ours and is
    // closed below.
    std::FILE* file = refusal == 0 ? ::fdopen(fd, update ? "r+" : "r") : nullptr;
    if (!file) {
        // The error of fdopen is saved before close can overwrite errno.
        if (refusal == 0)
            refusal = errno;
        ::close(fd);
        errno = refusal;
    }
    return file;
}

std::FILE* fopen(const char* dos, const char* mode) {
    std::string host;
    if (!mode || !host_path(dos, host))
        return nullptr;
    std::FILE* file = fopen_host(host.c_str(), mode);
    if (file && is_text_read(mode)) {
        // The wrapper takes over file and closes it through text_close. The empty second slot is
        // the write function, as this stream is only read. If the wrapper cannot be made, file is
        // still ours to close.
        std::FILE* text = ::fopencookie(file, "r", {text_read, nullptr, text_seek, text_close});
        if (!text) {
            std::fclose(file);
            return nullptr;
        }
        // Unbuffered, so that seeks never land in a buffer of filtered bytes.
        std::setvbuf(text, nullptr, _IONBF, 0);
        return text;
    }
    return file;
}

int getdisk() {
    return DRIVE_C;
}

int setdisk(int /*drive*/) {
    // C: is the only drive, so it stays current.
    return NUM_DRIVES;
}

int getcurdir(int drive, char* directory) {
    if (!directory) {
        errno = EINVAL;
        return -1;
    }
    // Drives count from 1 here, with 0 for the current one, while getdisk counts from 0.
    if (drive != 0 && drive != DRIVE_C + 1) {
        errno = ENODEV;
        return -1;
    }
    char cwd[PATH_CAPACITY];
    if (!platform::getcwd(cwd, sizeof cwd))
        return -1;
    // The path starts with "C:\" at least, so the skip stays inside it: "C:\GAMES" gives "GAMES"
    // and the root gives an empty string.
    std::strcpy(directory, cwd + 3); // after "C:\"
    return 0;
}

// The working directory in DOS form; false with errno.
static bool host_cwd(std::string& dos) {
    char host[PATH_CAPACITY];
    if (!::getcwd(host, sizeof host) || !dos_path(host, dos))
        return false;
    if (dos.size() == 2)
        dos += '\\';
    return true;
}

static int host_chdir(const std::string& host) {
    return ::chdir(host.c_str());
}

#else

bool host_path(const char* dos, std::string& host) {
    if (!dos) {
        errno = EINVAL;
        return false;
    }
    const std::string_view rest = dos;
    if (too_long(rest.size())) {
        errno = ENAMETOOLONG;
        return false;
    }
    // Only a drive letter that does not exist is refused; a path without one goes on unchecked.
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0])) &&
        !drive_exists(std::toupper(static_cast<unsigned char>(rest[0])) - 'A')) {
        errno = ENOENT;
        return false;
    }
    // Windows finds names whatever their case; runs of separators become one.
    std::string built;
    // A second separator at index 1 is kept, because a network path starts with two. Later runs
    // shrink to one, and '/' becomes '\'.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!is_separator(rest[i])) {
            built += rest[i];
        } else if (built.empty() || built.back() != '\\' || i == 1) {
            built += '\\';
        }
    }
    if (built.empty())
        return give_path(".", host);
    return give_path(on_disk_case(built), host);
}

bool dos_path(const std::string& host_absolute, std::string& dos) {
    std::string_view path = host_absolute;
    // Strips the long-path prefix only when a drive letter and colon follow it.
    if (path.starts_with("\\\\?\\") && path.size() >= 6 && path[5] == ':')
        path.remove_prefix(4);
    // Demands a full path on a drive, so a network folder ends here with EINVAL.
    if (path.size() < 3 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])) ||
        !is_separator(path[2])) {
        errno = EINVAL;
        return false;
    }
    std::string result(path);
    result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    std::replace(result.begin(), result.end(), '/', '\\');
    return give_path(std::move(result), dos);
}

std::FILE* fopen_host(const char* path, const char* mode) {
    return open_host(path, mode, false);
}

std::FILE* fopen(const char* dos, const char* mode) {
    std::string host;
    if (!mode || !host_path(dos, host))
        return nullptr;
    return open_host(host.c_str(), mode, is_text_read(mode));
}

int getdisk() {
    const int drive = _getdrive();
    // _getdrive counts from 1 and gives 0 when there is no current drive.
    return drive > 0 ? drive - 1 : DRIVE_C; // a network folder has no drive
}

int setdisk(int drive) {
    const int current = getdisk();
    if (drive != current && drive_exists(drive)) {
        // Each drive keeps its current directory, as on DOS: Windows finds it
        // under "=X:" in the environment when the drive is made current again.
        if (wchar_t* cwd = _wgetcwd(nullptr, 0)) {
            // Spells the variable's name: with drive 2 current it is "=C:".
            const wchar_t name[] = {L'=', static_cast<wchar_t>(L'A' + current), L':', L'\0'};
            SetEnvironmentVariableW(name, cwd);
            std::free(cwd);
        }
        _chdrive(drive + 1);
    }
    // The drive count is returned whether or not the drive changed; getdisk tells which one is
    // current.
    return NUM_DRIVES;
}

int getcurdir(int drive, char* directory) {
    if (!directory) {
        errno = EINVAL;
        return -1;
    }
    if (drive != 0 && !drive_exists(drive - 1)) {
        errno = ENODEV;
        return -1;
    }
    // Takes 0 for the current drive, as this function does. The system allocates the buffer, which
    // is freed once the path is converted.
    wchar_t* wide = _wgetdcwd(drive, nullptr, 0);
    if (!wide)
        return -1;
    std::string dos;
    const bool fits = dos_path(utf8_name(wide), dos);
    std::free(wide);
    if (!fits)
        return -1;
    // Copies size - 2 bytes to include the terminating null: "C:\GAMES" has 8 characters, and 6
    // bytes carry "GAMES" and its null.
    std::memcpy(directory, dos.c_str() + 3, dos.size() - 2); // after "C:\"
    return 0;
}

static bool host_cwd(std::string& dos) {
    wchar_t* wide = _wgetcwd(nullptr, 0);
    if (!wide)
        return false;
    const bool fits = dos_path(utf8_name(wide), dos);
    std::free(wide);
    return fits;
}

static int host_chdir(const std::string& host) {
    if (!SetCurrentDirectoryW(wide_name(host).c_str())) {
        errno = errno_of(GetLastError());
        return -1;
    }
    // The working directory keeps the case of its names on disk, as elsewhere.
    if (wchar_t* cwd = _wgetcwd(nullptr, 0)) {
        wchar_t on_disk[MAX_PATH];
        const DWORD length = GetLongPathNameW(cwd, on_disk, MAX_PATH);
        // Moves again only when the spelling differs. A failure here is ignored, since the change
        // of directory has already succeeded; a path too long for the buffer keeps the spelling it
        // has.
        if (length > 0 && length < MAX_PATH && std::wcscmp(on_disk, cwd) != 0)
            SetCurrentDirectoryW(on_disk);
        std::free(cwd);
    }
    return 0;
}

#endif

char* getcwd(char* buffer, std::size_t size) {
    if (!buffer || size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::string dos;
    if (!host_cwd(dos))
        return nullptr;
    // The terminating null must fit too: "C:\" needs a size of 4.
    if (dos.size() + 1 > size) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, dos.c_str(), dos.size() + 1);
    return buffer;
}

int chdir(const char* path) {
    // host_path would turn an empty path into "." and the call would succeed, so it is refused
    // first. A null path goes on and gets EINVAL there.
    if (path && *path == '\0') {
        errno = ENOENT;
        return -1;
    }
    std::string host;
    if (!host_path(path, host))
        return -1;
    return host_chdir(host);
}

// Tries the pattern as written, then once more without a final ".*" when the name has no dot. So
// "*.*" finds "README", as on DOS, and "FOO.*" finds "foo".
bool wildcard_match(const char* name, const char* pattern) {
    if (!name || !pattern)
        return false;
    if (match_from(name, pattern))
        return true;
    const std::size_t length = std::strlen(pattern);
    if (length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' &&
        !std::strchr(name, '.')) {
        const std::string stem(pattern, length - 2);
        return match_from(name, stem.c_str());
    }
    return false;
}

int findfirst(const char* pattern, ffblk* block, int attrib) {
    if (!pattern || !block) {
        errno = EINVAL;
        return -1;
    }
    // Drops what an earlier search left over, so that after a failure findnext has nothing stale
    // to return.
    block->pending.clear();
    if (too_long(std::strlen(pattern))) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // No volume labels are kept, so a search that asks for one finds nothing, whatever other bits
    // are set.
    if (attrib & FA_LABEL) {
        errno = ENOENT;
        return -1;
    }
    const std::string_view whole = pattern;
    // Splits after the last separator, or after the colon when there is none: "C:*.TXT" gives "C:"
    // and "*.TXT".
    std::size_t cut = whole.find_last_of("\\/");
    if (cut == std::string_view::npos && whole.size() >= 2 && whole[1] == ':')
        cut = 1;
    // The separator stays with the directory part, so that "\*.*" lists the root and not the
    // current directory.
    const std::string dir_part(cut == std::string_view::npos ? "" : whole.substr(0, cut + 1));
    const std::string name_part(cut == std::string_view::npos ? whole : whole.substr(cut + 1));
    if (name_part.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::string dir = ".";
    if (!dir_part.empty() && !host_path(dir_part.c_str(), dir))
        return -1;
    std::vector<ffblk::found> found;
    if (!list_matching(dir, name_part, attrib, found))
        return -1;
    if (found.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Byte order ("." and ".." first); pending is taken from the back.
    std::sort(found.begin(), found.end(),
              [](const ffblk::found& a, const ffblk::found& b) { return a.name > b.name; });
    // The block keeps this list for the whole search, so files created or deleted before the next
    // findnext do not change it.
    block->pending = std::move(found);
    take_next(block);
    return 0;
}

int findnext(ffblk* block) {
    if (!block) {
        errno = EINVAL;
        return -1;
    }
    // ENOENT marks the normal end of the search, and the block's fields still hold the last entry.
    if (block->pending.empty()) {
        errno = ENOENT;
        return -1;
    }
    take_next(block);
    return 0;
}

} // namespace platform
