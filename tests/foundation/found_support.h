// Scratch directories, child processes and file helpers of the foundation tests.
#pragma once

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"

namespace found_test {

namespace fs = std::filesystem;

inline void start_foundation() {
    start_genutil();
    start_genmem();
    start_generr();
    start_fileutil();
}

inline std::string read_text(const fs::path& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.string().c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each log line without its time stamp (lines without one are kept whole).
inline std::vector<std::string> log_messages(const fs::path& path) {
    std::vector<std::string> messages;
    for (const std::string& line : lines_of(read_text(path)))
        messages.push_back(line.size() > 14 && line.compare(11, 3, " - ") == 0 ? line.substr(14)
                                                                               : line);
    return messages;
}

// A fresh working directory for one test, with the foundation started and no log open.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_foundation();
        close_log_file();
        err_code = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(MORVANE_BINARY_DIR) / "test-scratch" /
                (std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        saved_ = fs::current_path();
        fs::current_path(root_);
    }
    void TearDown() override {
        close_log_file();
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    // Opens morvane.log in the scratch directory.
    void open_log() {
        open_log_file("morvane.log");
        ASSERT_EQ(log_file_open, 1);
    }
    // The log's messages so far.
    std::vector<std::string> logged() const { return log_messages(root_ / "morvane.log"); }
    bool logged_line(const std::string& message) const {
        const auto all = logged();
        return std::find(all.begin(), all.end(), message) != all.end();
    }

    fs::path root_;
    fs::path saved_;
};

struct ChildResult {
    int exit_code = -1; // -1 when the child did not exit normally
    std::string out;    // what it wrote to standard output
};

#if defined(_WIN32)
// Windows has no fork: the test program runs again with only the current test,
// told by the environment which call of run_child is the one to run; that call
// runs body with standard output in a file, and ends the process.
inline ChildResult run_child(const std::function<void()>& body) {
    static int calls = 0;
    static std::string test_seen;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    if (test != test_seen) {
        test_seen = test;
        calls = 0;
    }
    const int call = ++calls;
    const char* wanted = std::getenv("MORVANE_CHILD_CALL");
    const char* out_file = std::getenv("MORVANE_CHILD_OUT");
    if (wanted != nullptr && out_file != nullptr) {
        if (std::atoi(wanted) != call)
            return {};
        std::fflush(nullptr);
        const int fd = _open(out_file, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
        _dup2(fd, 1);
        _close(fd);
        // The body works in the parent's folder, as a forked child would, and
        // leaves it at its exit, however it ends, so the parent can remove it.
        if (const char* cwd = std::getenv("MORVANE_CHILD_CWD"))
            SetCurrentDirectoryA(cwd);
        std::atexit([] { SetCurrentDirectoryW(fs::temp_directory_path().c_str()); });
        body();
        std::fflush(nullptr);
        std::_Exit(99);
    }
    std::fflush(nullptr);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path out = fs::temp_directory_path() / ("morvane-child-" + std::to_string(_getpid()) +
                                                      "-" + std::to_string(call) + ".txt");
    SetEnvironmentVariableA("MORVANE_CHILD_CALL", std::to_string(call).c_str());
    SetEnvironmentVariableA("MORVANE_CHILD_OUT", out.string().c_str());
    SetEnvironmentVariableA("MORVANE_CHILD_CWD", fs::current_path().string().c_str());
    std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=" +
                        fs::path(test).wstring() + L" --gtest_also_run_disabled_tests";
    // The child's own test output goes nowhere.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       fs::temp_directory_path().c_str(), &startup, &process);
    CloseHandle(nul);
    SetEnvironmentVariableA("MORVANE_CHILD_CALL", nullptr);
    SetEnvironmentVariableA("MORVANE_CHILD_OUT", nullptr);
    SetEnvironmentVariableA("MORVANE_CHILD_CWD", nullptr);
    ChildResult result;
    if (!started)
        return result;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code))
        result.exit_code = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    result.out = read_text(out);
    std::error_code error;
    fs::remove(out, error);
    return result;
}
#else
// Runs body in a child process and collects its standard output and exit code.
inline ChildResult run_child(const std::function<void()>& body) {
    std::fflush(nullptr);
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[1]);
        body();
        std::fflush(nullptr);
        std::_Exit(99);
    }
    ::close(pipe_ends[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    return result;
}

#endif

} // namespace found_test
