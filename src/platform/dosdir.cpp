#include "platform/dosdir.h"

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/hostfs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string_view>

#include "platform/cp437.h"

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

bool same_letter(char a, char b) {
    return cp437_lower(static_cast<unsigned char>(a)) == cp437_lower(static_cast<unsigned char>(b));
}

// Two DOS names alike without regard to case.
bool same_dos_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_letter);
}

std::string lower_dos_name(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(cp437_lower(static_cast<unsigned char>(c)));
    return lower;
}

#if defined(_WIN32)
bool is_host_separator(char ch) {
    return is_separator(ch);
}
#else
bool is_host_separator(char ch) {
    return ch == '/';
}
#endif

// The absolute, normal form of a host folder, without a separator at its end.
std::string folder_key(const std::string& host_dir) {
    std::error_code error;
    const std::filesystem::path given = fs_path(host_dir.empty() ? "." : host_dir);
    std::filesystem::path whole = std::filesystem::absolute(given, error);
    if (error)
        whole = given;
    std::string key = path_name(whole.lexically_normal());
    while (key.size() > 1 && is_host_separator(key.back()) && !(key.size() == 3 && key[1] == ':'))
        key.pop_back();
    return key;
}

// The names chosen among those of one folder that share a DOS form.
struct PREFERRED_NAME {
    std::string dir;  // folder_key of the folder
    std::string form; // lower_dos_name of the DOS form
    std::string host; // the host name the form stands for
};
// Kept for the run, the oldest dropped beyond this many.
constexpr std::size_t preferred_limit = 256;

std::vector<PREFERRED_NAME>& preferred_names() {
    static std::vector<PREFERRED_NAME> table;
    return table;
}

// The one of several host names of host_dir, all of the DOS form dos_name,
// that the form stands for: the preferred one, else the first in byte order.
std::string pick_name(const std::string& host_dir, std::string_view dos_name,
                      std::vector<std::string>& matches) {
    if (matches.empty())
        return {};
    if (matches.size() > 1) {
        const std::string dir = folder_key(host_dir);
        const std::string form = lower_dos_name(dos_name);
        for (const PREFERRED_NAME& kept : preferred_names())
            if (kept.dir == dir && kept.form == form &&
                std::find(matches.begin(), matches.end(), kept.host) != matches.end())
                return kept.host;
    }
    return *std::min_element(matches.begin(), matches.end());
}

// Appends the DOS form of the host path whole, from `from` on, to out: each
// separator as a backslash, each name through dos_name_of; a name whose form
// is not exact becomes the one the form stands for in its folder.
void append_dos_form(std::string_view whole, std::size_t from, std::string& out) {
    std::size_t at = from;
    while (at < whole.size()) {
        if (is_host_separator(whole[at])) {
            out += '\\';
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < whole.size() && !is_host_separator(whole[end]))
            ++end;
        const std::string_view name = whole.substr(at, end - at);
        bool exact = true;
        out += dos_name_of(name, &exact);
        if (!exact)
            prefer_host_name(std::string(whole.substr(0, at)), std::string(name));
        at = end;
    }
}

// errno ENAMETOOLONG for a host name longer than the system takes.
bool name_fits(const std::string& host_name) {
#if defined(_WIN32)
    const std::size_t units = wide_name(host_name).size();
#else
    const std::size_t units = host_name.size();
#endif
    if (units <= NAME_LIMIT)
        return true;
    errno = ENAMETOOLONG;
    return false;
}

bool match_from(const char* name, const char* pattern) {
    // Iterative glob with one backtrack point per star.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && same_letter(*pattern, *name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// True for "r" and "rt"; "rb", "r+" and the write modes get their bytes unfiltered.
bool is_text_read(const char* mode) {
    return mode[0] == 'r' && !std::strchr(mode, 'b') && !std::strchr(mode, '+');
}

void take_next(ffblk* block) {
    const ffblk::found entry = std::move(block->pending.back());
    block->pending.pop_back();
    block->ff_attrib = static_cast<char>(entry.attrib);
    block->ff_fsize = entry.size;
    block->ff_link = entry.link;
    const std::string dos = dos_name_of(entry.name);
    const std::size_t length = std::min(dos.size(), NAME_CAPACITY - 1);
    std::memcpy(block->ff_name, dos.data(), length);
    block->ff_name[length] = '\0';
    block->ff_host = entry.name;
}

#if !defined(_WIN32)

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

// The name on disk in dir of the DOS name dos_name: its host name when that
// exists, else one whose DOS form equals dos_name without regard to case
// (pick_name), or "".
std::string find_component(const std::string& dir, std::string_view dos_name) {
    std::string given = host_name_of(dos_name);
    if (exists(join(dir, given)))
        return given;
    DIR* listing = ::opendir(listing_dir(dir).c_str());
    if (!listing)
        return {};
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view found = entry->d_name;
        if (found != "." && found != ".." && same_dos_name(dos_name_of(found), dos_name))
            matches.emplace_back(found);
    }
    ::closedir(listing);
    return pick_name(dir, dos_name, matches);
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
    const bool root = dir == "/";
    const int hidden_bits = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (root && (name == "." || name == ".."))
            continue;
        if (!wildcard_match(dos_name_of(name).c_str(), name_part.c_str()))
            continue;
        bool link = false;
        unsigned long size = 0;
        const int entry_attrib = attributes_of(join(dir, name), name, link, size);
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
    if (!spec.empty() && spec.back() != L'\\' && spec.back() != L'/' && spec.back() != L':')
        spec += L'\\';
    spec += L'*';
    WIN32_FIND_DATAW data{};
    const HANDLE search =
        FindFirstFileExW(spec.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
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
        if (!wildcard_match(dos_name_of(name).c_str(), name_part.c_str()))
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
                size = bytes > 0xFFFFFFFFULL ? 0xFFFFFFFFUL : static_cast<unsigned long>(bytes);
                if (bits & FILE_ATTRIBUTE_READONLY)
                    entry_attrib |= FA_RDONLY;
            }
            if ((bits & FILE_ATTRIBUTE_HIDDEN) || name.front() == '.')
                entry_attrib |= FA_HIDDEN;
            if (bits & FILE_ATTRIBUTE_SYSTEM)
                entry_attrib |= FA_SYSTEM;
        }
        if ((entry_attrib & hidden_bits & ~attrib) != 0)
            continue;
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
// other systems' view finds them (a short name becomes the long one); the
// names after them stay as given.
std::string on_disk_case(const std::string& path) {
    std::wstring wide = wide_name(path);
    if (wide.starts_with(L"\\\\"))
        return path; // a network or device path: as given
    std::size_t at = wide.size() >= 2 && wide[1] == L':' ? 2 : 0;
    while (at < wide.size()) {
        std::size_t end = std::min(wide.find_first_of(L"\\/", at), wide.size());
        const std::wstring name = wide.substr(at, end - at);
        if (!name.empty() && name != L"." && name != L".." &&
            name.find_first_of(L"*?") == std::wstring::npos) {
            WIN32_FIND_DATAW data{};
            const HANDLE found = FindFirstFileW(wide.substr(0, end).c_str(), &data);
            if (found == INVALID_HANDLE_VALUE)
                break;
            FindClose(found);
            const std::wstring real = data.cFileName;
            wide.replace(at, name.size(), real);
            end = at + real.size();
        }
        at = end + 1;
    }
    return utf8_name(wide);
}

bool drive_exists(int drive) {
    // Bit 0 is A:, bit 1 is B: and so on. The range is tested first so that the shift stays valid.
    return drive >= 0 && drive < NUM_DRIVES && (GetLogicalDrives() & (1UL << drive)) != 0;
}

#endif

} // namespace

#if !defined(_WIN32)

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
        std::string on_disk;
        if (searching && name != "." && name != "..")
            on_disk = find_component(built, name);
        if (on_disk.empty()) {
            on_disk = host_name_of(name);
            searching = searching && (name == "." || name == "..");
        }
        if (!name_fits(on_disk))
            return false;
        built = join(built, on_disk);
        if (too_long(built.size())) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    if (built.empty())
        built = ".";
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
    std::string result = "C:";
    append_dos_form(host_absolute, 0, result);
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
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0])) &&
        !drive_exists(std::toupper(static_cast<unsigned char>(rest[0])) - 'A')) {
        errno = ENOENT;
        return false;
    }
    // Windows finds names whatever their case; runs of separators become one.
    std::string built;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!is_separator(rest[i])) {
            built += rest[i];
        } else if (built.empty() || built.back() != '\\' || i == 1) {
            built += '\\';
        }
    }
    if (built.empty())
        return give_path(".", host);
    // Each name in UTF-8; one with a '?', which no Windows name holds, is a
    // DOS form and names the entry of its folder that has that form.
    std::string utf8;
    for (std::size_t at = 0; at < built.size();) {
        if (built[at] == '\\') {
            utf8 += '\\';
            ++at;
            continue;
        }
        const std::size_t end = std::min(built.find('\\', at), built.size());
        const std::string_view name = std::string_view(built).substr(at, end - at);
        std::string on_disk = host_name_of(name);
        if (name.find('?') != std::string_view::npos) {
            std::vector<ffblk::found> found;
            std::vector<std::string> matches;
            const std::string dir = utf8.empty() ? "." : utf8;
            if (list_matching(dir, "*", FA_DIREC | FA_HIDDEN | FA_SYSTEM, found))
                for (const ffblk::found& entry : found)
                    if (same_dos_name(dos_name_of(entry.name), name))
                        matches.push_back(entry.name);
            if (!matches.empty())
                on_disk = pick_name(dir, name, matches);
        }
        if (!name_fits(on_disk))
            return false;
        utf8 += on_disk;
        at = end;
    }
    return give_path(on_disk_case(utf8), host);
}

bool dos_path(const std::string& host_absolute, std::string& dos) {
    std::string_view path = host_absolute;
    if (path.starts_with("\\\\?\\") && path.size() >= 6 && path[5] == ':')
        path.remove_prefix(4);
    if (path.size() < 3 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])) ||
        !is_separator(path[2])) {
        errno = EINVAL;
        return false;
    }
    std::string result{static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))), ':'};
    append_dos_form(path, 2, result);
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
    // Asked with a buffer: without one, a drive that is not current answers
    // nothing under Wine. A drive without a folder of its own yet is at its root.
    std::vector<wchar_t> wide(32768);
    if (!_wgetdcwd(drive, wide.data(), static_cast<int>(wide.size()))) {
        directory[0] = '\0';
        return 0;
    }
    std::string dos;
    if (!dos_path(utf8_name(wide.data()), dos))
        return -1;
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
        const std::wstring given = cwd;
        std::free(cwd);
        const std::wstring on_disk = wide_name(on_disk_case(utf8_name(given)));
        if (on_disk != given)
            SetCurrentDirectoryW(on_disk.c_str());
    }
    return 0;
}

#endif

std::string host_name_of(std::string_view dos_name) {
    return cp437_to_utf8(dos_name);
}

std::string dos_name_of(std::string_view host_name, bool* exact) {
    std::string dos;
    dos.reserve(host_name.size());
    bool all = true;
    while (!host_name.empty()) {
        char32_t character = 0;
        int byte = -1;
        if (utf8_take(host_name, character))
            byte = unicode_to_cp437(character);
        else
            host_name.remove_prefix(1);
        if (byte < 0 || byte == '\\') {
            dos += '?';
            all = false;
        } else {
            dos += static_cast<char>(byte);
        }
    }
    if (exact != nullptr)
        *exact = all;
    return dos;
}

std::string host_base_name(const char* dos) {
    std::string host;
    if (dos == nullptr)
        return {};
    if (!host_path(dos, host)) {
        const char* cut = std::strrchr(dos, '\\');
        return host_name_of(cut != nullptr ? cut + 1 : dos);
    }
    while (!host.empty() && is_host_separator(host.back()))
        host.pop_back();
    const auto cut = std::find_if(host.rbegin(), host.rend(), is_host_separator);
    return std::string(cut.base(), host.end());
}

void prefer_host_name(const std::string& host_dir, const std::string& host_name) {
    bool exact = true;
    const std::string form = lower_dos_name(dos_name_of(host_name, &exact));
    if (exact)
        return;
    const std::string dir = folder_key(host_dir);
    std::vector<PREFERRED_NAME>& table = preferred_names();
    std::erase_if(table,
                  [&](const PREFERRED_NAME& kept) { return kept.dir == dir && kept.form == form; });
    if (table.size() >= preferred_limit)
        table.erase(table.begin());
    table.push_back({dir, form, host_name});
}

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
