/*
 * Puts file names, per-user folders and a few file operations behind one set of functions, with
 * one set of bodies for Windows and one for other systems, chosen at compile time. On Windows a
 * UTF-8 name passes through wide_name before it reaches a wide-character call, and names from the
 * system come back through utf8_name. Where a Windows call fails and the function reports through
 * errno, errno_of translates the GetLastError code, so callers can test the same errno values on
 * both sides. The other bodies mostly hand on what the system call returned and leave errno as it
 * set it.
 */
#include "platform/hostfs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(_WIN32)

// Converts in two passes: the first call has no buffer and returns the length needed, the second
// fills the string. MB_ERR_INVALID_CHARS makes the first call return 0 for malformed UTF-8 instead
// of replacing characters, and that 0 selects the byte-by-byte conversion at the end.
std::wstring wide_name(std::string_view name) {
    if (name.empty())
        return {};
    const int size = static_cast<int>(name.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (length > 0) {
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), length);
        return wide;
    }
    // Not UTF-8: each byte as the character of the same number (Latin-1).
    std::wstring wide;
    // Without the step through unsigned char, a byte 0xE9 held in a signed char would widen to
    // 0xFFE9 instead of 0x00E9.
    for (const char c : name)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

// The size is passed explicitly, so the view needs no terminator and none is counted in the
// result. A conversion that fails gives an empty string.
std::string utf8_name(std::wstring_view name) {
    if (name.empty())
        return {};
    const int size = static_cast<int>(name.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, name.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// Several Windows codes share one errno, so the translation cannot be reversed. A bad drive, share
// or name syntax counts as a missing file, and a code not listed becomes EIO.
int errno_of(unsigned long windows_error) {
    switch (windows_error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_CANNOT_MAKE:
            return EACCES;
        // Kept apart from EACCES: the file is held by someone at the moment, which is not a matter
        // of permissions.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
            return E_IN_USE;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
            return ENODEV;
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        default:
            return EIO;
    }
}

// The text is built on the first request for E_IN_USE and kept in a static, so the returned
// pointer stays valid after the call and must not be freed.
const char* platform_error_text(int error) {
    if (error != E_IN_USE)
        return nullptr;
    // The system's own words, in the user's language.
    static const std::string text = [] {
        wchar_t* message = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text and stores its
        // address in message, hence the cast of a pointer to a pointer and the LocalFree below. No
        // arguments are passed, so inserts must be ignored.
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, ERROR_SHARING_VIOLATION, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
        std::string words = length > 0 ? utf8_name(std::wstring_view(message, length)) : "";
        if (message != nullptr)
            LocalFree(message);
        // System messages end in a full stop and a line break; "in use.\r\n" is cut to "in use".
        while (!words.empty() && (words.back() == '\n' || words.back() == '\r' ||
                                  words.back() == ' ' || words.back() == '.'))
            words.pop_back();
        return words.empty() ? std::string("The file is in use by another program") : words;
    }();
    return text.c_str();
}

std::filesystem::path fs_path(std::string_view name) {
    return std::filesystem::path(wide_name(name));
}

std::string path_name(const std::filesystem::path& path) {
    return utf8_name(path.native());
}

// The narrow argv cannot hold characters outside the active code page, so the wide command line is
// split again. If that split fails or gives another count than argc, the two do not correspond and
// argv is taken as it stands.
std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide != nullptr && count == argc) {
        for (int i = 0; i < count; ++i)
            arguments.push_back(utf8_name(wide[i]));
    } else {
        for (int i = 0; i < argc; ++i)
            arguments.emplace_back(argv[i]);
    }
    // The array and its strings are one allocation, so a single LocalFree releases both.
    if (wide != nullptr)
        LocalFree(wide);
    return arguments;
}

void start_console() {
    // Text mode would also take a Ctrl-Z byte on input as the end of the file.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    // No "insert a disk" box for a drive without its medium.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// Grows the buffer until the path fits: 260 characters, then 520, then 1040. A failure of the
// system call leaves the loop and falls back to argv0.
std::string executable_path(const char* argv0) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            break;
        // A truncated path returns the full buffer size, so only a smaller length proves that the
        // whole path was stored.
        if (length < buffer.size())
            return utf8_name(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
    std::error_code error;
    return path_name(std::filesystem::absolute(fs_path(argv0 != nullptr ? argv0 : ""), error));
}

std::string state_home() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    // Stopping here keeps an unset variable from giving "\morvane", a folder at the root of the
    // current drive.
    if (local == nullptr || *local == L'\0')
        return {};
    return utf8_name(local) + "\\morvane";
}

std::string documents_folder() {
    wchar_t folder[MAX_PATH] = {};
    // Only S_OK counts, since S_FALSE answers for a known folder that does not exist.
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return {};
    return utf8_name(folder);
}

const char* const layout_places_text = "else from beside the program";
const char* const state_home_text = "%LOCALAPPDATA%\\morvane\\";

// SetFileAttributesW replaces the whole set, so the present attributes are read first and the
// hidden bit is added to them.
int hide_file(const char* path) {
    const std::wstring name = wide_name(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN)) {
        errno = errno_of(GetLastError());
        return -1;
    }
    return 0;
}

int remove_file(const char* path) {
    if (DeleteFileW(wide_name(path).c_str()))
        return 0;
    errno = errno_of(GetLastError());
    return -1;
}

// MOVEFILE_REPLACE_EXISTING lets the new name take the place of an existing file, as POSIX rename
// does. MOVEFILE_WRITE_THROUGH holds the return until the move has reached the disk. Copying is
// not allowed by the flags, so a file cannot be moved to another volume.
int rename_file(const char* from, const char* to) {
    if (MoveFileExW(wide_name(from).c_str(), wide_name(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    errno = errno_of(GetLastError());
    return -1;
}

int folder_writable(const char* dir) {
    const DWORD attributes = GetFileAttributesW(wide_name(dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = errno_of(GetLastError());
        return -1;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // Set directly because the attribute call succeeded and left no error code to translate.
        errno = ENOTDIR;
        return -1;
    }
    // The read-only bit of a folder means nothing to Windows; whether a file
    // can be made is told by the save itself.
    return 0;
}

int make_private_folder(const char*) {
    // A folder below %LOCALAPPDATA% is the user's own already.
    return 0;
}

bool file_times(const char* path, std::int64_t& size, std::int64_t& mtime_ns) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide_name(path).c_str(), GetFileExInfoStandard, &data)) {
        errno = errno_of(GetLastError());
        return false;
    }
    // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
    size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    // 100 ns ticks since 1601.
    constexpr std::uint64_t ticks_to_1970 = 116444736000000000ULL;
    // Both sides are made signed before the subtraction, so a time before 1970 comes out negative.
    // One second after the start of 1970 is 10000000 ticks past the offset, and times 100 that
    // gives 1000000000 ns.
    mtime_ns = (static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(ticks_to_1970)) * 100;
    return true;
}

// Ownership moves from the handle to the descriptor to the stream, and each failure closes only
// the outermost owner, which closes those inside it. Closing the stream therefore also deletes the
// file.
std::FILE* memory_stream(std::string& bytes) {
    // A temporary file that the system removes when it is closed.
    wchar_t dir[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    // With a unique number of 0 GetTempFileNameW creates the file itself, so CREATE_ALWAYS below
    // reopens an existing name.
    if (GetTempPathW(MAX_PATH + 1, dir) == 0 || GetTempFileNameW(dir, L"mvn", 0, name) == 0) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    const HANDLE handle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        // Comes after errno is set, because this call can change the last error.
        DeleteFileW(name);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "w+b");
    if (file == nullptr) {
        _close(fd);
        return nullptr;
    }
    // The seek puts the caller at the first byte, and the C library requires such a call between
    // writing and reading on an update stream.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        errno = EIO;
        return nullptr;
    }
    return file;
}

#else

const char* platform_error_text(int) {
    return nullptr;
}

std::filesystem::path fs_path(std::string_view name) {
    return std::filesystem::path(name);
}

std::string path_name(const std::filesystem::path& path) {
    return path.string();
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void start_console() {
#ifdef __EMSCRIPTEN__
    // Emscripten's C library starts with every permission masked, so that new
    // files could not be read back: the usual mask instead.
    ::umask(022);
#endif
}

// The link names the running binary even when it was found through PATH. Where it cannot be read,
// argv0 is resolved against the current folder.
std::string executable_path(const char* argv0) {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        exe = std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error);
    return exe.string();
}

std::string state_home() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over, so the folder does not depend on where the program was
    // started.
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/morvane";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/state/morvane";
}

std::string documents_folder() {
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    if (documents != nullptr && documents[0] == '/')
        return documents;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    const std::string folder = std::string(home) + "/Documents";
    struct stat info {};
    // Only this guessed folder is checked; a path from XDG_DOCUMENTS_DIR is returned without
    // asking whether it exists.
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : std::string();
}

const char* const layout_places_text =
    "else from beside the program, else from ../share/morvane/ beside it";
const char* const state_home_text = "$XDG_STATE_HOME/morvane/ (~/.local/state/morvane/)";

int hide_file(const char*) {
    return 0;
}

int remove_file(const char* path) {
    return ::unlink(path);
}

int rename_file(const char* from, const char* to) {
    return ::rename(from, to);
}

int folder_writable(const char* dir) {
    return ::access(dir, W_OK);
}

int make_private_folder(const char* dir) {
    return ::chmod(dir, 0700);
}

// On failure size and mtime_ns keep their former values, so they may be read only after true.
bool file_times(const char* path, std::int64_t& size, std::int64_t& mtime_ns) {
    struct stat info {};
    if (::stat(path, &info) != 0)
        return false;
    size = info.st_size;
    // Seconds are widened before the multiplication; 2 s and 5 ns give 2000000005.
    mtime_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

// The stream reads the string's own storage, so bytes must also not be resized or reassigned while
// the stream is open.
std::FILE* memory_stream(std::string& bytes) {
    return ::fmemopen(bytes.data(), bytes.size(), "r");
}

#endif

// Where the C library can tell which codes it knows, others give null instead of an "unknown
// error" text. The result belongs to the C library, and a later strerror call may overwrite it.
const char* system_error_text(int error) {
#if defined(__GLIBC__)
    if (!strerrorname_np(error))
        return nullptr;
#elif defined(_WIN32)
    if (error <= 0 || error >= _sys_nerr)
        return nullptr;
#endif
    return std::strerror(error);
}

} // namespace platform
