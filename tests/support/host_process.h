// Runs a program of the build as the tests need it: in a folder, with standard
// output and error in files, waiting for its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace host_test {

namespace fs = std::filesystem;

// A program of the build by its name: "morvane-script" is morvane-script.exe on Windows.
inline fs::path program(const fs::path& dir, const std::string& name) {
#if defined(_WIN32)
    return dir / (name + ".exe");
#else
    return dir / name;
#endif
}

#if defined(_WIN32)

// One argument of a Windows command line, quoted as CommandLineToArgvW reads it.
inline std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

inline HANDLE inheritable_file(const fs::path& file, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(file.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

#endif

// Runs exe with args in cwd, its output in out and err (and its input from
// `in` when given). The exit status, or -1 when it could not run or did not exit.
inline int run_process(const fs::path& exe, const std::vector<std::string>& args,
                       const fs::path& cwd, const fs::path& out, const fs::path& err,
                       const fs::path& in = {}) {
#if defined(_WIN32)
    std::wstring line = quoted(exe.wstring());
    for (const std::string& arg : args)
        line += L" " + quoted(fs::path(std::u8string(arg.begin(), arg.end())).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = inheritable_file(out, true);
    startup.hStdError = inheritable_file(err, true);
    startup.hStdInput = in.empty() ? GetStdHandle(STD_INPUT_HANDLE) : inheritable_file(in, false);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, cwd.c_str(), &startup, &process);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!in.empty())
        CloseHandle(startup.hStdInput);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const bool exited = GetExitCodeProcess(process.hProcess, &code) != 0;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return exited ? static_cast<int>(code) : -1;
#else
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0 || std::freopen(err.c_str(), "w", stderr) == nullptr ||
            std::freopen(out.c_str(), "w", stdout) == nullptr ||
            (!in.empty() && std::freopen(in.c_str(), "r", stdin) == nullptr))
            ::_exit(127);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        return WEXITSTATUS(status);
    return -1;
#endif
}

} // namespace host_test
