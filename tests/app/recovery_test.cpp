#include "app/recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "platform/ownfile.h"

namespace {

namespace fs = std::filesystem;

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_genutil();
        start_generr();
        start_fileutil();
        start_safesave();
        std::string pattern = (fs::temp_directory_path() / "morvane-recover-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::permissions(root, fs::perms(0755));
        games = root / "games";
        fs::create_directory(games);
        state = root / "state";
        ::setenv("XDG_STATE_HOME", state.string().c_str(), 1);
#if defined(_WIN32)
        ::setenv("LOCALAPPDATA", state.string().c_str(), 1);
#endif
        for (const char* name : {"Bolt", "Frost", "Venom"}) {
            SPELLS_STD_RECORD& record = table.records[table.num_spells++];
            std::strncpy(record.name, name, 24);
            record.cost = 7 * table.num_spells;
            record.extra_long[2] = 0xDEADBEEF;
        }
        table.tail_size = 3;
        std::memcpy(table.tail, "xyz", 3);
#if defined(_WIN32)
        info.spell_name = (games / "SPELLS.STD").string();
#else
        info.spell_name = "C:" + (games / "SPELLS.STD").string();
#endif
        info.host_path = (games / "SPELLS.STD").string();
        info.size = 267;
        info.mtime_ns = 1766412180123456789;
        info.current = 2;
        info.written = 1766412191;
    }
    void TearDown() override {
        ::unsetenv("XDG_STATE_HOME");
        std::error_code error;
        fs::remove_all(root, error);
    }

    fs::path root, games, state;
    std::unique_ptr<SPELLS_STD_TYPE> owned = std::make_unique<SPELLS_STD_TYPE>();
    SPELLS_STD_TYPE& table = *owned;
    RECOVERY_INFO info;
};

TEST_F(RecoveryTest, WhatIsWrittenComesBackWhole) {
    const std::string written = write_recovery(info, table);
    EXPECT_EQ(written, (games / ".SPELLS.STD.morvane-recover").string());
    auto back = std::make_unique<SPELLS_STD_TYPE>();
    RECOVERY_INFO read;
    std::string where;
    ASSERT_EQ(read_recovery(info.host_path, read, *back, where), RECOVERY_STATE::found);
    EXPECT_EQ(where, written);
    EXPECT_EQ(read.spell_name, info.spell_name);
    EXPECT_EQ(read.size, 267);
    EXPECT_EQ(read.mtime_ns, info.mtime_ns);
    EXPECT_EQ(read.current, 2);
    EXPECT_EQ(read.written, info.written);
    EXPECT_EQ(read.pid, platform::process_id());
    EXPECT_EQ(read.host, platform::host_name());
    EXPECT_TRUE(read.unsaved);
    info.pid = read.pid;
    info.host = read.host;
    EXPECT_EQ(recovery_bytes(read, *back), recovery_bytes(info, table));
    EXPECT_FALSE(fs::exists(written + ".bak"));

    retire_recovery(info.host_path);
    EXPECT_FALSE(fs::exists(written));
    EXPECT_TRUE(fs::exists(written + ".old"));
    EXPECT_EQ(read_recovery(info.host_path, read, *back, where), RECOVERY_STATE::none);
}

TEST_F(RecoveryTest, DamagedForeignAndNewerFilesAreNeverLoaded) {
    const std::string good = recovery_bytes(info, table);
    const std::size_t body = good.size() - (3 * spell_record_size + 3);
    std::string flipped = good;
    flipped[body + 50] ^= 1;
    std::string versioned = good;
    versioned.replace(versioned.find(" 2\n"), 3, " 3\n");
    RECOVERY_INFO other = info;
    other.host_path = (games / "OTHER.STD").string();
    struct CASE {
        const char* what;
        std::string bytes;
        RECOVERY_STATE state;
    };
    const CASE cases[] = {
        {"cut short", good.substr(0, good.size() - 1), RECOVERY_STATE::damaged},
        {"cut in the head", good.substr(0, 40), RECOVERY_STATE::damaged},
        {"one more byte", good + "!", RECOVERY_STATE::damaged},
        {"a flipped bit", flipped, RECOVERY_STATE::damaged},
        {"not ours", "GIF89a\n", RECOVERY_STATE::damaged},
        {"empty", "", RECOVERY_STATE::damaged},
        {"a newer format", versioned, RECOVERY_STATE::newer},
        {"of another file", recovery_bytes(other, table), RECOVERY_STATE::foreign},
    };
    for (const CASE& c : cases) {
        auto back = std::make_unique<SPELLS_STD_TYPE>();
        back->num_spells = 9;
        RECOVERY_INFO read;
        std::string why;
        EXPECT_EQ(recovery_from_bytes(c.bytes, info.host_path, read, *back, why), c.state)
            << c.what;
        EXPECT_EQ(back->num_spells, 9) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST_F(RecoveryTest, NamesWithLineBreaksAndPercentSignsSurvive) {
    info.host_path = (games / "odd%20\nname.std").string();
    info.spell_name = "C:\\odd%20\nname.std";
    auto back = std::make_unique<SPELLS_STD_TYPE>();
    RECOVERY_INFO read;
    std::string why;
    ASSERT_EQ(recovery_from_bytes(recovery_bytes(info, table), info.host_path, read, *back, why),
              RECOVERY_STATE::found)
        << why;
    EXPECT_EQ(read.host_path, info.host_path);
    EXPECT_EQ(read.spell_name, info.spell_name);
}

TEST_F(RecoveryTest, TheStateFolderIsNamedAfterTheWholePath) {
#if defined(_WIN32)
    GTEST_SKIP() << "the state folder of Windows is %LOCALAPPDATA%\\morvane "
                    "(TheWindowsStateFolderIsNamedAfterTheWholePath)";
#else
    EXPECT_EQ(recovery_in_state("/games/arena2/SPELLS.STD"),
              state.string() +
                  "/morvane/%2Fgames%2Farena2%2FSPELLS.STD/.SPELLS.STD.morvane-recover");
    const std::string deep = "/" + std::string(300, 'd') + "/SPELLS.STD";
    const std::string kept = recovery_in_state(deep);
    const std::string folder = fs::path(kept).parent_path().filename().string();
    EXPECT_LE(folder.size(), 200U);
    EXPECT_NE(recovery_in_state("/" + std::string(301, 'd') + "/SPELLS.STD"), kept);
    ::unsetenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::string old_home = home != nullptr ? home : "";
    ::setenv("HOME", "/home/modder", 1);
    EXPECT_EQ(recovery_in_state("/g/S.STD"),
              "/home/modder/.local/state/morvane/%2Fg%2FS.STD/.S.STD.morvane-recover");
    ::setenv("HOME", old_home.c_str(), 1);
#endif
}

// A folder the user may not write keeps the recovery in the state folder.
TEST_F(RecoveryTest, AFolderThatCannotBeWrittenSendsItToTheStateFolder) {
#if defined(_WIN32)
    GTEST_SKIP() << "acting as another user needs root and setuid, which Windows has not";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    fs::permissions(games, fs::perms(0555));
    fs::create_directory(state);
    ::chown(state.c_str(), 65534, 65534);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const std::string written = write_recovery(info, table);
        ::_exit(written == recovery_in_state(info.host_path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot act as uid 65534 here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(recovery_beside(info.host_path)));
    auto back = std::make_unique<SPELLS_STD_TYPE>();
    RECOVERY_INFO read;
    std::string where;
    EXPECT_EQ(read_recovery(info.host_path, read, *back, where), RECOVERY_STATE::found);
    EXPECT_EQ(where, recovery_in_state(info.host_path));
    EXPECT_EQ(fs::status(fs::path(where).parent_path()).permissions() & fs::perms::all,
              fs::perms(0700));
    remove_recovery_file(where);
    EXPECT_FALSE(fs::exists(where));
#endif
}

#if defined(_WIN32)
TEST_F(RecoveryTest, TheWindowsStateFolderIsNamedAfterTheWholePath) {
    EXPECT_EQ(recovery_in_state("C:\\games\\arena2\\SPELLS.STD"),
              state.string() +
                  "\\morvane/C%3A%5Cgames%5Carena2%5CSPELLS.STD/.SPELLS.STD.morvane-recover");
}
#endif

} // namespace
