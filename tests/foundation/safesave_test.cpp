#include "foundation/safesave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "found_support.h"
#include "foundation/generr.h"

namespace fs = std::filesystem;

namespace {

using found_test::read_text;
using found_test::write_bytes;

// Which file step fails, and on which call of that step.
struct Fault {
    std::string step;
    int nth = 0;
    int calls = 0;
};
Fault fault;

bool hit(const char* step) {
    return fault.step == step && ++fault.calls == fault.nth;
}

int f_create(const char* path, unsigned mode) {
    if (hit("create")) {
        errno = EACCES;
        return -1;
    }
    return system_safesave_ops.create(path, mode);
}

long f_write(int fd, const void* data, unsigned long size) {
    if (fault.step == "short") {
        // Writes a few bytes, then the disk is full.
        if (++fault.calls > 1) {
            errno = ENOSPC;
            return -1;
        }
        return system_safesave_ops.write(fd, data, size < 10 ? size : 10);
    }
    if (hit("write")) {
        errno = EIO;
        return -1;
    }
    if (hit("write0")) {
        return 0;
    }
    return system_safesave_ops.write(fd, data, size);
}

int f_chmod(int fd, unsigned mode) {
    if (hit("chmod")) {
        errno = EPERM;
        return -1;
    }
    return system_safesave_ops.chmod(fd, mode);
}

int f_flush(int fd) {
    if (hit("flush")) {
        errno = EIO;
        return -1;
    }
    return system_safesave_ops.flush(fd);
}

int f_close(int fd) {
    const int result = system_safesave_ops.close(fd);
    if (hit("close")) {
        errno = EIO;
        return -1;
    }
    return result;
}

int f_rename(const char* from, const char* to) {
    if (hit("rename")) {
        errno = EXDEV;
        return -1;
    }
    return system_safesave_ops.rename(from, to);
}

int f_flush_dir(const char* dir) {
    if (hit("flush_dir")) {
        errno = EIO;
        return -1;
    }
    return system_safesave_ops.flush_dir(dir);
}

int f_read(const char* path, std::vector<unsigned char>& out) {
    if (hit("read")) {
        errno = EIO;
        return -1;
    }
    return system_safesave_ops.read(path, out);
}

int f_writable(const char* path) {
    if (hit("writable")) {
        errno = EACCES;
        return -1;
    }
    return system_safesave_ops.writable(path);
}

int f_remove(const char* path) {
    return system_safesave_ops.remove(path);
}

const SAFESAVE_OPS faulty_ops = {.create = f_create,
                                 .write = f_write,
                                 .chmod = f_chmod,
                                 .flush = f_flush,
                                 .close = f_close,
                                 .rename = f_rename,
                                 .flush_dir = f_flush_dir,
                                 .remove = f_remove,
                                 .read = f_read,
                                 .writable = f_writable};

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

class SafesaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_generr();
        start_safesave();
        safesave.new_run();
        safesave.ops = &system_safesave_ops;
        fault = Fault{};
        std::string pattern = (fs::temp_directory_path() / "safesave-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        safesave.ops = &system_safesave_ops;
        fs::remove_all(dir);
    }

    boolean save(const fs::path& path, const std::string& bytes) {
        return safesave.save(path.c_str(), bytes.data(), bytes.size());
    }

    fs::path dir;
};

TEST_F(SafesaveTest, CreatesNewFileWithoutBackup) {
    const fs::path target = dir / "spells.std";
    const std::string bytes("\x01\x00\xff new", 8);
    err_code = 99;
    EXPECT_EQ(save(target, bytes), 1);
    EXPECT_EQ(err_code, 0);
    EXPECT_EQ(read_text(target), bytes);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"spells.std"});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(target), 0666u & ~mask);
}

TEST_F(SafesaveTest, EmptyContentsGiveEmptyFile) {
    const fs::path target = dir / "empty.std";
    write_bytes(target, "old");
    EXPECT_EQ(safesave.save(target.c_str(), nullptr, 0), 1);
    EXPECT_EQ(read_text(target), "");
}

TEST_F(SafesaveTest, FirstSaveOfRunKeepsBackupWithPermissions) {
    const fs::path target = dir / "spells.std";
    write_bytes(target, "original");
    fs::permissions(target, fs::perms(0640));

    EXPECT_EQ(save(target, "first"), 1);
    EXPECT_EQ(read_text(target), "first");
    EXPECT_EQ(read_text(dir / "spells.std.bak"), "original");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(mode_of(dir / "spells.std.bak"), 0640u);

    EXPECT_EQ(save(target, "second"), 1); // same run: the backup stays
    EXPECT_EQ(read_text(target), "second");
    EXPECT_EQ(read_text(dir / "spells.std.bak"), "original");

    safesave.new_run();
    EXPECT_EQ(save(target, "third"), 1);
    EXPECT_EQ(read_text(dir / "spells.std.bak"), "second");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"spells.std", "spells.std.bak"}));
}

TEST_F(SafesaveTest, FileMadeInThisRunIsNotBackedUp) {
    const fs::path target = dir / "new.std";
    EXPECT_EQ(save(target, "one"), 1);
    EXPECT_EQ(save(target, "two"), 1);
    EXPECT_EQ(read_text(target), "two");
    EXPECT_FALSE(fs::exists(dir / "new.std.bak"));
}

TEST_F(SafesaveTest, SavesThroughSymbolicLink) {
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "spells.std";
    write_bytes(real, "old");
    fs::create_symlink("real/spells.std", dir / "link.std");

    EXPECT_EQ(save(dir / "link.std", "new"), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "link.std"));
    EXPECT_EQ(read_text(real), "new");
    EXPECT_EQ(read_text(dir / "real" / "spells.std.bak"), "old");
    EXPECT_FALSE(fs::exists(dir / "link.std.bak"));
}

TEST_F(SafesaveTest, DanglingLinkCreatesItsTarget) {
    fs::create_symlink("made.std", dir / "link.std");
    EXPECT_EQ(save(dir / "link.std", "data"), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "link.std"));
    EXPECT_EQ(read_text(dir / "made.std"), "data");
}

TEST_F(SafesaveTest, FailuresThatHoldForRoot) {
    write_bytes(dir / "plain", "plain file");
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    struct Case {
        const char* name;
        fs::path target;
    };
    const Case cases[] = {
        {"missing directory", dir / "missing" / "spells.std"},
        {"through a regular file", dir / "plain" / "spells.std"},
        {"target is a directory", dir / "folder"},
        {"link loop", dir / "loop1"},
        {"trailing slash", fs::path(dir.string() + "/")},
    };
    for (const Case& c : cases) {
        err_code = 0;
        EXPECT_EQ(save(c.target, "data"), 0) << c.name;
        EXPECT_EQ(err_code, 1) << c.name;
    }
    EXPECT_EQ(read_text(dir / "plain"), "plain file");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"plain", "folder", "loop1", "loop2"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));

    err_code = 0;
    EXPECT_EQ(safesave.save(nullptr, "x", 1), 0);
    EXPECT_EQ(err_code, 8);
}

struct StepCase {
    const char* step;
    int nth;             // which call of the step fails
    unsigned short code; // err_code reported
    bool backup_made;    // the .bak was complete before the failure
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.step << " call " << c.nth;
}

class SafesaveStepTest : public SafesaveTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SafesaveStepTest, FailedStepLeavesTargetAsItWas) {
    const StepCase& c = GetParam();
    const fs::path target = dir / "spells.std";
    const std::string original("old bytes\0\x01\x02", 12);
    write_bytes(target, original);
    fs::permissions(target, fs::perms(0604));

    safesave.ops = &faulty_ops;
    fault = Fault{c.step, c.nth, 0};
    err_code = 0;
    EXPECT_EQ(save(target, std::string(300, 'N')), 0);
    EXPECT_EQ(err_code, c.code);
    EXPECT_EQ(read_text(target), original);
    EXPECT_EQ(mode_of(target), 0604u);
    std::set<std::string> expected{"spells.std"};
    if (c.backup_made) {
        expected.insert("spells.std.bak");
        EXPECT_EQ(read_text(dir / "spells.std.bak"), original);
    }
    EXPECT_EQ(names_in(dir), expected); // no temporary file is left

    // Once the fault is gone the same save succeeds.
    fault = Fault{};
    EXPECT_EQ(save(target, "fixed"), 1);
    EXPECT_EQ(read_text(target), "fixed");
    EXPECT_EQ(read_text(dir / "spells.std.bak"), original);
}

// Calls are counted over the backup copy (first) and the save itself.
INSTANTIATE_TEST_SUITE_P(
    Steps, SafesaveStepTest,
    ::testing::Values(StepCase{"writable", 1, 1, false}, StepCase{"read", 1, 1, false},
                      StepCase{"create", 1, 1, false}, StepCase{"write", 1, 3, false},
                      StepCase{"short", 1, 3, false}, StepCase{"write0", 1, 3, false},
                      StepCase{"chmod", 1, 3, false}, StepCase{"flush", 1, 3, false},
                      StepCase{"close", 1, 3, false}, StepCase{"rename", 1, 3, false},
                      StepCase{"flush_dir", 1, 3, true}, StepCase{"create", 2, 1, true},
                      StepCase{"write", 2, 3, true}, StepCase{"flush", 2, 3, true},
                      StepCase{"rename", 2, 3, true}),
    [](const auto& param_info) {
        return std::string(param_info.param.step) + "_" + std::to_string(param_info.param.nth);
    });

TEST_F(SafesaveTest, DirectoryFlushFailureAfterRenameIsReported) {
    const fs::path target = dir / "new.std";
    safesave.ops = &faulty_ops;
    fault = Fault{"flush_dir", 1, 0};
    err_code = 0;
    EXPECT_EQ(save(target, "complete"), 0);
    EXPECT_EQ(err_code, 3);
    // The file is whole, never partial; only its durability is in doubt.
    EXPECT_EQ(read_text(target), "complete");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"new.std"});
}

} // namespace
