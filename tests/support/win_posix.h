// The few POSIX calls the tests make that MinGW lacks, for the Windows build
// of the tests only (tests/CMakeLists.txt includes it in every test there).
#pragma once

#if defined(_WIN32)

#include <direct.h>
#include <process.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

// Replaces the trailing XXXXXX of pattern and makes that folder; null with errno.
inline char* mkdtemp(char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static std::mt19937 random{std::random_device{}() ^ static_cast<unsigned>(_getpid())};
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i)
            pattern[i] = letters[random() % (sizeof letters - 1)];
        if (_mkdir(pattern) == 0)
            return pattern;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// Nobody is root on Windows: the read-only attribute holds for every user.
inline unsigned geteuid() {
    return 1000;
}

inline int setenv(const char* name, const char* value, int) {
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

// Windows has no FIFOs.
inline int mkfifo(const char*, int) {
    errno = ENOSYS;
    return -1;
}

#endif
