#include "platform/dosdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

bool is_separator(char ch) {
    return ch == '\\' || ch == '/';
}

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
    return ::lstat(path.c_str(), &info) == 0;
}

// The directory to list for a path being built ("" is the working directory).
std::string listing_dir(const std::string& built) {
    return built.empty() ? "." : built;
}

std::string join(const std::string& dir, std::string_view name) {
    if (dir.empty())
        return std::string(name);
    if (dir.back() == '/')
        return dir + std::string(name);
    return dir + "/" + std::string(name);
}

// The name on disk in dir that equals name without regard to case; the
// exact name when it exists, the first in byte order otherwise, or "".
std::string find_component(const std::string& dir, std::string_view name) {
    const std::string exact = join(dir, name);
    if (exists(exact))
        return std::string(name);
    DIR* listing = ::opendir(listing_dir(dir).c_str());
    if (!listing)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view found = entry->d_name;
        if (same_name(found, name) && (best.empty() || found < best))
            best = found;
    }
    ::closedir(listing);
    return best;
}

bool too_long(std::size_t length) {
    return length + 1 > PATH_CAPACITY;
}

bool match_from(const char* name, const char* pattern) {
    // Iterative glob with one backtrack point per star.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   (*pattern && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                    std::tolower(static_cast<unsigned char>(*name)))) {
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
        size = static_cast<unsigned long>(info.st_size);
        if (::access(path.c_str(), W_OK) != 0)
            attrib |= FA_RDONLY;
    } else
        attrib = FA_SYSTEM;
    if (!name.empty() && name.front() == '.')
        attrib |= FA_HIDDEN;
    return attrib;
}

// Text-mode reads, as on DOS: a carriage return before a line break is dropped.
// Positions stay those of the file's bytes.
ssize_t text_read(void* cookie, char* buffer, std::size_t size) {
    auto* raw = static_cast<std::FILE*>(cookie);
    std::size_t count = 0;
    while (count < size) {
        int ch = std::getc(raw);
        if (ch == EOF)
            break;
        if (ch == '\r') {
            const int next = std::getc(raw);
            if (next == '\n')
                ch = '\n';
            else if (next != EOF)
                std::ungetc(next, raw);
        }
        buffer[count++] = static_cast<char>(ch);
    }
    if (count == 0 && std::ferror(raw))
        return -1;
    return static_cast<ssize_t>(count);
}

int text_seek(void* cookie, off64_t* offset, int whence) {
    auto* raw = static_cast<std::FILE*>(cookie);
    if (::fseeko(raw, *offset, whence) != 0)
        return -1;
    *offset = ::ftello(raw);
    return *offset < 0 ? -1 : 0;
}

int text_close(void* cookie) {
    return std::fclose(static_cast<std::FILE*>(cookie));
}

bool is_text_read(const char* mode) {
    return mode[0] == 'r' && !std::strchr(mode, 'b') && !std::strchr(mode, '+');
}

void take_next(ffblk* block) {
    const ffblk::found entry = std::move(block->pending.back());
    block->pending.pop_back();
    block->ff_attrib = static_cast<char>(entry.attrib);
    block->ff_fsize = entry.size;
    block->ff_link = entry.link;
    const std::size_t length = std::min(entry.name.size(), NAME_CAPACITY - 1);
    std::memcpy(block->ff_name, entry.name.data(), length);
    block->ff_name[length] = '\0';
}

} // namespace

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
        std::string on_disk(name);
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
    for (const char ch : host_absolute)
        result += ch == '/' ? '\\' : ch;
    if (too_long(result.size())) {
        errno = ENAMETOOLONG;
        return false;
    }
    dos = std::move(result);
    return true;
}

std::FILE* fopen_host(const char* path, const char* mode) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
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
    std::FILE* file = refusal == 0 ? ::fdopen(fd, update ? "r+" : "r") : nullptr;
    if (!file) {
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
    if (drive != 0 && drive != DRIVE_C + 1) {
        errno = ENODEV;
        return -1;
    }
    char cwd[PATH_CAPACITY];
    if (!platform::getcwd(cwd, sizeof cwd))
        return -1;
    std::strcpy(directory, cwd + 3); // after "C:\"
    return 0;
}

char* getcwd(char* buffer, std::size_t size) {
    if (!buffer || size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    char host[PATH_CAPACITY];
    if (!::getcwd(host, sizeof host))
        return nullptr;
    std::string dos;
    if (!dos_path(host, dos))
        return nullptr;
    if (dos.size() == 2)
        dos += '\\';
    if (dos.size() + 1 > size) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, dos.c_str(), dos.size() + 1);
    return buffer;
}

int chdir(const char* path) {
    if (path && *path == '\0') {
        errno = ENOENT;
        return -1;
    }
    std::string host;
    if (!host_path(path, host))
        return -1;
    return ::chdir(host.c_str());
}

int findfirst(const char* pattern, ffblk* block, int attrib) {
    if (!pattern || !block) {
        errno = EINVAL;
        return -1;
    }
    block->pending.clear();
    if (too_long(std::strlen(pattern))) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (attrib & FA_LABEL) {
        errno = ENOENT;
        return -1;
    }
    const std::string_view whole = pattern;
    std::size_t cut = whole.find_last_of("\\/");
    if (cut == std::string_view::npos && whole.size() >= 2 && whole[1] == ':')
        cut = 1;
    const std::string dir_part(cut == std::string_view::npos ? "" : whole.substr(0, cut + 1));
    const std::string name_part(cut == std::string_view::npos ? whole : whole.substr(cut + 1));
    if (name_part.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::string dir = ".";
    if (!dir_part.empty() && !host_path(dir_part.c_str(), dir))
        return -1;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return -1;
    const bool root = dir == "/";
    const int hidden_bits = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    std::vector<ffblk::found> found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (root && (name == "." || name == ".."))
            continue;
        if (!wildcard_match(entry->d_name, name_part.c_str()))
            continue;
        bool link = false;
        unsigned long size = 0;
        const int entry_attrib = attributes_of(join(dir, name), name, link, size);
        if ((entry_attrib & hidden_bits & ~attrib) != 0)
            continue;
        found.push_back({std::string(name), entry_attrib, size, link});
    }
    ::closedir(listing);
    if (found.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Byte order ("." and ".." first); pending is taken from the back.
    std::sort(found.begin(), found.end(),
              [](const ffblk::found& a, const ffblk::found& b) { return a.name > b.name; });
    block->pending = std::move(found);
    take_next(block);
    return 0;
}

int findnext(ffblk* block) {
    if (!block) {
        errno = EINVAL;
        return -1;
    }
    if (block->pending.empty()) {
        errno = ENOENT;
        return -1;
    }
    take_next(block);
    return 0;
}

} // namespace platform
