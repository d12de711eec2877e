// A scratch folder, a log and helpers shared by the safe save tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

#include "found_support.h"
#include "foundation/fileutil.h"
#include "foundation/safesave.h"

namespace safesave_test {

namespace fs = std::filesystem;

inline std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Saves go into `dir`, which holds nothing else; the log lies beside it. The
// scratch root can be entered by every user.
class SafesaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        found_test::start_foundation();
        start_safesave();
        safesave.new_run();
        safesave.ops = &system_safesave_ops;
        std::string pattern = (fs::temp_directory_path() / "safesave-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::permissions(root, fs::perms(0755));
        dir = root / "files";
        fs::create_directory(dir);
        // Journals that go to the state folder stay in the scratch folder.
        state_home = root / "state";
#if defined(_WIN32)
        _wputenv_s(L"LOCALAPPDATA", state_home.wstring().c_str());
#else
        ::setenv("XDG_STATE_HOME", state_home.c_str(), 1);
#endif
        log_path = root / "morvane.log";
        open_log_file(log_path.string().c_str());
        ASSERT_EQ(log_file_open, 1);
    }
    void TearDown() override {
        close_log_file();
        safesave.ops = &system_safesave_ops;
        fs::remove_all(root);
    }

    boolean save(const fs::path& path, const std::string& bytes) {
        return safesave.save(path.string().c_str(), bytes.data(), bytes.size());
    }
    bool logged(const std::string& message) const {
        const auto lines = found_test::log_messages(log_path);
        return std::find(lines.begin(), lines.end(), message) != lines.end();
    }

    fs::path root;
    fs::path dir;
    fs::path state_home; // holds the state folder, "morvane"
    fs::path log_path;
};

} // namespace safesave_test
