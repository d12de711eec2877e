// Support of the file dialog tests: a directory tree in a temporary folder
// with its DOS names (drive C: is the host root), and steps that drive the
// dialog's own loop.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/gen_gui_filediag.h"
#include "gui/gen_gui_filelist.h"
#include "platform/dosdir.h"
#include "platform/headless/headless.h"

class FileTree {
public:
    FileTree() {
#if defined(_WIN32)
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvane-fd-XXXXXX").string();
        std::replace(pattern.begin(), pattern.end(), '\\', '/');
        const char* made = ::mkdtemp(pattern.data());
#else
        char pattern[] = "/tmp/morvane-fd-XXXXXX";
        const char* made = ::mkdtemp(pattern);
#endif
        host = made != nullptr ? made : "";
        for (const char* dir : {"Alpha", "beta", "Zeta", "Zeta/inner", ".hidden_dir", "locked"}) {
            std::filesystem::create_directory(host + "/" + dir);
        }
        for (const char* file :
             {"Spells.STD", "other.std", "readme.TXT", "ro.std", ".hidden.std", "Zeta/zeta.std"}) {
            std::ofstream(host + "/" + file) << "x";
        }
#if !defined(_WIN32)
        // A backslash inside a name, which DOS paths cannot tell from a
        // separator: the lists leave it out (Windows names cannot hold one).
        std::ofstream(host + "/odd\\name.std") << "x";
#endif
        ::chmod((host + "/ro.std").c_str(), 0444);
        deep_host = host + "/deep";
        for (int i = 0; i < 8; ++i) {
            deep_host += "/level_" + std::to_string(i) + "_abcdefghij";
        }
        std::filesystem::create_directories(deep_host);
        std::ofstream(deep_host + "/deepfile.std") << "x";
        ::chmod((host + "/locked").c_str(), 0);
    }
    ~FileTree() {
        ::chmod((host + "/locked").c_str(), 0755);
        std::error_code ignored;
        std::filesystem::remove_all(host, ignored);
    }
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    // "C:\TMP\...\" for a host path, with a trailing backslash (on Windows the
    // host path's own drive).
    static std::string dos(const std::string& host_path) {
#if defined(_WIN32)
        std::string out;
#else
        std::string out = "C:";
#endif
        for (const char c : host_path) {
            out += c == '/' ? '\\' : c;
        }
        return out + "\\";
    }
    std::string root() const {
        return dos(host);
    }
    std::string deep() const {
        return dos(deep_host);
    }
    // The current directory of a drive (0 for A:), as a list shows it (on
    // Windows the drive's own, which need not be the working directory).
    static std::string drive_folder(int drive) {
        char dir[platform::PATH_CAPACITY] = "";
        platform::getcurdir(drive + 1, dir);
        std::string folder = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
        if (folder.back() != '\\') {
            folder += '\\';
        }
        return folder;
    }
    // A path as the host writes it (backslashes on Windows).
    static std::string host_form(std::string path) {
#if defined(_WIN32)
        std::replace(path.begin(), path.end(), '/', '\\');
#endif
        return path;
    }

    // Root ignores permission bits: the lists then meet the locked directory
    // through a search that is refused, as it is for everyone else.
    static int refuse_locked(const char* pattern, platform::ffblk* block, int attrib) {
        if (std::strstr(pattern, "\\locked\\") != nullptr) {
            errno = EACCES;
            return -1;
        }
        return platform::findfirst(pattern, block, attrib);
    }
    // Windows has no mode bits that keep a folder from being listed either.
    static void lock_for_root() {
#if defined(_WIN32)
        const bool ignores_modes = true;
#else
        const bool ignores_modes = ::geteuid() == 0;
#endif
        if (ignores_modes) {
            dir_findfirst = refuse_locked;
        }
    }
    static void unlock() {
        dir_findfirst = platform::findfirst;
    }

    std::string host;
    std::string deep_host;
};

// Runs each step inside dialog's loop once the input posted before is used
// up and the pass that read it has ended: before the next step the dialog
// must start a pass anew, which the redraw of its directory shows.
inline void dialog_steps(platform::HeadlessBackend& machine, FILEDIAG_TYPE& dialog,
                         std::vector<std::function<void()>> steps) {
    auto queue = std::make_shared<std::deque<std::function<bool()>>>();
    for (auto& step : steps) {
        if (!queue->empty()) {
            auto armed = std::make_shared<bool>(false);
            queue->push_back([&dialog, armed] {
                if (!*armed) {
                    *armed = true;
                    dialog.refresh = 1;
                    return false;
                }
                return dialog.refresh == 0;
            });
        }
        queue->push_back([step = std::move(step)] {
            step();
            return true;
        });
    }
    machine.set_idle_hook([queue] {
        if (!queue->empty() && queue->front()()) {
            queue->pop_front();
        }
    });
}
