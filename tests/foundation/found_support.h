// Scratch directories, child processes and file helpers of the foundation tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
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

} // namespace found_test
