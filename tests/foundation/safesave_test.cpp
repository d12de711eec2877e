/*
 * Runs saves through the global safesave object on real files in a scratch folder, with file
 * operations that can be made to fail. A test points safesave.ops at faulty_ops and fills in the
 * global fault. Each wrapper that can fail asks hit() whether this call is due to, then either
 * reports the failure or passes the call on to system_safesave_ops. What counts afterwards is the
 * return value, err_code and errno, and also the bytes, mode and names left on disk. The call
 * counter lives in fault, so a test assigns a new Fault just before the save whose calls it
 * counts.
 */
#include "foundation/safesave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "found_support.h"
#include "foundation/generr.h"
#include "safesave_support.h"

namespace fs = std::filesystem;

namespace {

using found_test::read_text;
using found_test::write_bytes;
using safesave_test::names_in;

// Which file step fails: calls nth to last of that step (counted from 1).
struct Fault {
    // Must equal the text a wrapper passes to hit(), or "short", which f_write compares itself. A
    // default Fault matches no wrapper, so every call goes through.
    std::string step;
    int nth = 0;
    int last = 0; // 0: only the nth call
    // Counts calls of the named step alone. Assigning a new Fault sets it back to 0.
    int calls = 0;
};
Fault fault;
// Kept apart from fault because it changes an answer, not a failure, and so can be combined with a
// failing step.
bool fake_append_only = false;

// Counts the call and tells whether it falls in the failing range. Calls of other steps return
// early and leave the counter as it is.
bool hit(const char* step) {
    if (fault.step != step) {
        return false;
    }
    ++fault.calls;
    // The max turns a last of 0 into nth: with nth 2 and last 0 just call 2 fails, with nth 2 and
    // last 3 calls 2 and 3 do.
    return fault.calls >= fault.nth && fault.calls <= std::max(fault.nth, fault.last);
}

// On a fault the real create is not reached, so no file appears that would have to be removed.
int f_create(const char* path, unsigned mode) {
    if (hit("create")) {
        errno = ENOSPC;
        return -1;
    }
    return system_safesave_ops.create(path, mode);
}

int f_open(const char* path) {
    if (hit("open")) {
        errno = EMFILE;
        return -1;
    }
    return system_safesave_ops.open(path);
}

// Serves three kinds of fault: "short" takes part of the data and then fails, "write" fails
// outright, and "write0" claims success with no byte taken.
long f_write(int fd, const void* data, unsigned long size) {
    if (fault.step == "short") {
        // The nth call writes half, then the disk is full for one call.
        ++fault.calls;
        // A size of 1 is passed whole, since half of it would be 0 and turn this into the "write0"
        // case. A write of 300 bytes puts 150 on disk.
        if (fault.calls == fault.nth) {
            return system_safesave_ops.write(fd, data, size > 1 ? size / 2 : size);
        }
        // The bytes of the short call are already in the file, so the save has a part-written file
        // to deal with. Later calls work again, which lets old contents be put back.
        if (fault.calls == fault.nth + 1) {
            errno = ENOSPC;
            return -1;
        }
        return system_safesave_ops.write(fd, data, size);
    }
    if (hit("write")) {
        errno = EIO;
        return -1;
    }
    // errno is left alone here. The tables still expect ENOSPC for this step, so that code has to
    // be set by the save itself.
    if (hit("write0")) {
        return 0;
    }
    return system_safesave_ops.write(fd, data, size);
}

int f_seek(int fd, unsigned long offset) {
    if (hit("seek")) {
        errno = ESPIPE;
        return -1;
    }
    return system_safesave_ops.seek(fd, offset);
}

int f_truncate(int fd, unsigned long size) {
    if (hit("truncate")) {
        errno = EFBIG;
        return -1;
    }
    return system_safesave_ops.truncate(fd, size);
}

int f_chown(int fd, unsigned uid, unsigned gid) {
    if (hit("chown")) {
        errno = EPERM;
        return -1;
    }
    return system_safesave_ops.chown(fd, uid, gid);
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

// The real close comes first, so a reported failure leaves no descriptor open, and errno is set
// last so that the real call cannot change it.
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

// Has no fault of its own. A temporary file found after a failed save therefore means that its
// removal was not asked for, or that the system refused it.
int f_remove(const char* path) {
    return system_safesave_ops.remove(path);
}

// Answers 1 for every folder while the flag is set. The folder itself stays ordinary, so files can
// still be removed from it.
int f_append_only(const char* dir) {
    return fake_append_only ? 1 : system_safesave_ops.append_only(dir);
}

int f_copy_attributes(const char* from, int to) {
    if (hit("attributes")) {
        errno = ENOTSUP;
        return -1;
    }
    return system_safesave_ops.copy_attributes(from, to);
}

// Step names do not always match the members: "attributes" belongs to copy_attributes, and "short"
// and "write0" are handled by write. The table stays constant; tests change fault or switch the
// pointer in safesave.ops.
const SAFESAVE_OPS faulty_ops = {.create = f_create,
                                 .open = f_open,
                                 .write = f_write,
                                 .seek = f_seek,
                                 .truncate = f_truncate,
                                 .chown = f_chown,
                                 .chmod = f_chmod,
                                 .flush = f_flush,
                                 .close = f_close,
                                 .rename = f_rename,
                                 .flush_dir = f_flush_dir,
                                 .remove = f_remove,
                                 .read = f_read,
                                 .writable = f_writable,
                                 .append_only = f_append_only,
                                 .copy_attributes = f_copy_attributes};

// The mask keeps the permission, set-id and sticky bits and drops the file type. stat follows
// links. If it fails, the failure is recorded and the zeroed struct gives mode 0.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.string().c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Adds a reset of the two globals to the scratch folder fixture. They outlive a test, so a fault
// left by one would otherwise reach the next.
class SafesaveTest : public safesave_test::SafesaveFixture {
protected:
    void SetUp() override {
        SafesaveFixture::SetUp();
        fault = Fault{};
        fake_append_only = false;
    }
    void TearDown() override {
        fake_append_only = false;
        SafesaveFixture::TearDown();
    }
};

TEST_F(SafesaveTest, CreatesNewFileWithoutBackup) {
    const fs::path target = dir / "spells.std";
    // The literal has 7 characters, and the count of 8 takes in its closing zero too. The data
    // thus has zero bytes inside and at the end, and a save that treated it as a C string would
    // stop after one byte.
    const std::string bytes("\x01\x00\xff new", 8);
    // A value no save here reports, so the 0 expected below shows that a successful save clears
    // err_code.
    err_code = 99;
    EXPECT_EQ(save(target, bytes), 1);
    EXPECT_EQ(err_code, 0);
    EXPECT_EQ(read_text(target), bytes);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"spells.std"});
    // The mask can be read only by setting it, hence the second call to put it back. With a mask
    // of 022 the new file should have mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(target), 0666u & ~mask);
}

TEST_F(SafesaveTest, EmptyContentsGiveEmptyFile) {
    const fs::path target = dir / "empty.std";
    write_bytes(target, "old");
    // A null pointer is accepted together with size 0. The old file is emptied, not left alone or
    // refused.
    EXPECT_EQ(safesave.save(target.string().c_str(), nullptr, 0), 1);
    EXPECT_EQ(read_text(target), "");
}

TEST_F(SafesaveTest, FirstSaveOfRunKeepsBackupWithPermissions) {
    const fs::path target = dir / "spells.std";
    write_bytes(target, "original");
    // A new file under the common mask 022 would get 0644, so finding 0640 on both files below
    // shows that the mode was carried over.
    fs::permissions(target, fs::perms(0640));

    EXPECT_EQ(save(target, "first"), 1);
    EXPECT_EQ(read_text(target), "first");
    EXPECT_EQ(read_text(dir / "spells.std.bak"), "original");
#if !defined(_WIN32) // Windows files have no mode bits
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(mode_of(dir / "spells.std.bak"), 0640u);
#endif

    EXPECT_EQ(save(target, "second"), 1); // same run: the backup stays
    EXPECT_EQ(read_text(target), "second");
    EXPECT_EQ(read_text(dir / "spells.std.bak"), "original");

    // After this the next save counts as the first of a run again. It replaces the .bak with what
    // the target holds now, "second", and "original" is gone.
    safesave.new_run();
    EXPECT_EQ(save(target, "third"), 1);
    EXPECT_EQ(read_text(dir / "spells.std.bak"), "second");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"spells.std", "spells.std.bak"}));
}

// The second save finds an existing file, but one that this run made, so there is nothing from
// before the run to keep.
TEST_F(SafesaveTest, FileMadeInThisRunIsNotBackedUp) {
    const fs::path target = dir / "new.std";
    EXPECT_EQ(save(target, "one"), 1);
    EXPECT_EQ(save(target, "two"), 1);
    EXPECT_EQ(read_text(target), "two");
    EXPECT_FALSE(fs::exists(dir / "new.std.bak"));
}

TEST_F(SafesaveTest, SavesThroughSymbolicLink) {
#if defined(_WIN32)
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "spells.std";
    write_bytes(real, "old");
    // The link text is relative and has to be resolved from the folder of the link, not from the
    // current directory of the process.
    fs::create_symlink("real/spells.std", dir / "link.std");

    // Renaming a new file onto link.std would replace the link itself. The checks below want the
    // link kept, the real file changed and the .bak beside the real file.
    EXPECT_EQ(save(dir / "link.std", "new"), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "link.std"));
    EXPECT_EQ(read_text(real), "new");
    EXPECT_EQ(read_text(dir / "real" / "spells.std.bak"), "old");
    EXPECT_FALSE(fs::exists(dir / "link.std.bak"));
#endif
}

TEST_F(SafesaveTest, DanglingLinkCreatesItsTarget) {
#if defined(_WIN32)
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    fs::create_symlink("made.std", dir / "link.std");
    // The link exists but its target does not. The save has to create made.std and leave the link
    // a link.
    EXPECT_EQ(save(dir / "link.std", "data"), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "link.std"));
    EXPECT_EQ(read_text(dir / "made.std"), "data");
#endif
}

// These saves fail because of the shape of the path, not because of permissions, so root, who
// passes permission checks, meets the same failures.
TEST_F(SafesaveTest, FailuresThatHoldForRoot) {
    write_bytes(dir / "plain", "plain file");
    fs::create_directory(dir / "folder");
    // Windows lets only the privileged make links: there the loop is left out.
    std::error_code unlinked;
    // The overload with an error code does not throw, so a refused link just drops the loop case
    // and the others still run.
    fs::create_symlink("loop2", dir / "loop1", unlinked);
    if (!unlinked)
        fs::create_symlink("loop1", dir / "loop2", unlinked);
    struct Case {
        const char* name;
        fs::path target;
    };
    std::vector<Case> cases = {
        {"missing directory", dir / "missing" / "spells.std"},
        {"through a regular file", dir / "plain" / "spells.std"},
        {"target is a directory", dir / "folder"},
        {"trailing slash", fs::path(dir.string() + "/")},
    };
    std::set<std::string> names{"plain", "folder"};
    if (!unlinked) {
        cases.push_back({"link loop", dir / "loop1"});
        names.insert({"loop1", "loop2"});
    }
    for (const Case& c : cases) {
        err_code = 0;
        EXPECT_EQ(save(c.target, "data"), 0) << c.name;
        // Code 1 is expected for all of these: the save is refused before any contents are
        // written.
        EXPECT_EQ(err_code, 1) << c.name;
    }
    EXPECT_EQ(read_text(dir / "plain"), "plain file");
    // The folder must hold just what was set up, so a refused save leaves neither a temporary file
    // nor a .bak.
    EXPECT_EQ(names_in(dir), names);
    EXPECT_TRUE(fs::is_empty(dir / "folder"));

    err_code = 0;
    EXPECT_EQ(safesave.save(nullptr, "x", 1), 0);
    // A null path has a code of its own, 8, and is turned down before the data is of any concern.
    EXPECT_EQ(err_code, 8);
}

// One failing call and what the save should report. {"create", 2, 1, ENOSPC, true} lets the
// backup's create pass, fails the one for the save itself, and expects err_code 1 with a whole
// .bak.
struct StepCase {
    const char* step;
    int nth;             // which call of the step fails
    unsigned short code; // err_code reported
    int error;           // errno when save returns
    bool backup_made;    // the .bak was complete before the failure
};

// Found by GoogleTest through the parameter's namespace. Without it a failing case would be shown
// as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.step << " call " << c.nth;
}

class SafesaveStepTest : public SafesaveTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SafesaveStepTest, FailedStepLeavesTargetAsItWas) {
    const StepCase& c = GetParam();
    const fs::path target = dir / "spells.std";
    // 9 letters and a space make way for three odd bytes: 12 in all, given as a count because a
    // plain C string would end at the zero byte.
    const std::string original("old bytes\0\x01\x02", 12);
    write_bytes(target, original);
    // An unusual mode that the process mask would hardly give, so a replaced file with default
    // permissions would be noticed.
    fs::permissions(target, fs::perms(0604));

    safesave.ops = &faulty_ops;
    // last stays 0, so one call fails and whatever cleaning up follows can use the same step.
    fault = Fault{c.step, c.nth};
    err_code = 0;
    EXPECT_EQ(save(target, std::string(300, 'N')), 0);
    EXPECT_EQ(err_code, c.code);
    // errno has to outlast the cleanup inside save. If closing or removing the temporary file
    // changed it, the caller would see the wrong cause.
    EXPECT_EQ(errno, c.error) << std::strerror(errno);
    EXPECT_EQ(read_text(target), original);
#if !defined(_WIN32) // Windows files have no mode bits
    EXPECT_EQ(mode_of(target), 0604u);
#endif
    std::set<std::string> expected{"spells.std"};
    // The .bak is complete once it has been renamed into place. A failure of the directory flush
    // right after that stops the save but leaves the backup.
    if (c.backup_made) {
        expected.insert("spells.std.bak");
        EXPECT_EQ(read_text(dir / "spells.std.bak"), original);
    }
    EXPECT_EQ(names_in(dir), expected); // no temporary file is left

    // Once the fault is gone the same save succeeds.
    fault = Fault{};
    // Still the same run. A failed save must not count as having made the backup, or the old bytes
    // would be overwritten here with no .bak to show for them.
    EXPECT_EQ(save(target, "fixed"), 1);
    EXPECT_EQ(read_text(target), "fixed");
    EXPECT_EQ(read_text(dir / "spells.std.bak"), original);
}

// Calls are counted over the backup copy (first) and the save itself.
INSTANTIATE_TEST_SUITE_P(
    Steps, SafesaveStepTest,
    ::testing::Values(StepCase{"writable", 1, 1, EACCES, false}, StepCase{"read", 1, 1, EIO, false},
                      StepCase{"create", 1, 1, ENOSPC, false}, StepCase{"write", 1, 3, EIO, false},
                      StepCase{"short", 1, 3, ENOSPC, false},
                      StepCase{"write0", 1, 3, ENOSPC, false},
                      StepCase{"chmod", 1, 3, EPERM, false}, StepCase{"flush", 1, 3, EIO, false},
                      StepCase{"close", 1, 3, EIO, false}, StepCase{"rename", 1, 3, EXDEV, false},
                      StepCase{"flush_dir", 1, 3, EIO, true},
                      StepCase{"create", 2, 1, ENOSPC, true}, StepCase{"write", 2, 3, EIO, true},
                      StepCase{"flush", 2, 3, EIO, true}, StepCase{"rename", 2, 3, EXDEV, true}),
    [](const auto& param_info) {
        // Test names must be unique and use letters, digits and underscores. The call number keeps
        // create_1 and create_2 apart.
        return std::string(param_info.param.step) + "_" + std::to_string(param_info.param.nth);
    });

// A fault while the target itself is being rewritten. Call 1 of write, flush or close belongs to
// the journal, call 2 to the new contents, and a third write to putting the old bytes back.
struct InPlaceCase {
    const char* step;
    int nth;  // first call of the step that fails
    int last; // last one (0: only the nth)
    // 1 in the rows that stop before the target is touched, 3 in those where writing it had begun.
    unsigned short code;
    int error;
    bool written; // the write began, so the old bytes had to be put back
    // False when putting back fails too, as with write calls 2 to 3. The target's bytes are then
    // not checked until the journal has been finished.
    bool restored;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.step << " calls " << c.nth << "-" << c.last;
}

class SafesaveInPlaceTest : public SafesaveTest,
                            public ::testing::WithParamInterface<InPlaceCase> {};

// A file with a second hard link is written in place; whatever step fails,
// longer or shorter contents never leave it shorter or mixed. The journal's
// write, flush and close come first (call 1).
TEST_P(SafesaveInPlaceTest, FailedStepPutsOldBytesBack) {
    const InPlaceCase& c = GetParam();
    const fs::path target = dir / "spells.std";
    const fs::path link = dir / "link.std";
    // An array, so that sizeof sees past the zero byte inside. It counts the closing zero as well,
    // and taking 1 off leaves 32 bytes.
    const char old_text[] = "old bytes, \0 and \xff, of the file.";
    const std::string original(old_text, sizeof old_text - 1);
    // The old file has 32 bytes. 3000 make it grow, so putting back must also cut it; 5 bytes
    // leave an old tail that has to be truncated.
    for (const std::string& contents : {std::string(3000, 'L'), std::string("short")}) {
        // The second round starts from an empty folder, so no link, .bak or journal of the first
        // can satisfy its checks.
        fs::remove_all(dir);
        fs::create_directory(dir);
        write_bytes(target, original);
        fs::permissions(target, fs::perms(0604));
        // The second name is what forces writing in place: renaming a new file over one name would
        // leave the other with the old bytes.
        fs::create_hard_link(target, link);
        // Both rounds use the same path. Without a new run the second would count as already
        // backed up and make no .bak.
        safesave.new_run();
        safesave.ops = &faulty_ops;
        ASSERT_EQ(save(target, original), 1); // keeps the .bak; the next save counts alone

        fault = Fault{c.step, c.nth, c.last};
        err_code = 0;
        EXPECT_EQ(save(target, contents), 0);
        EXPECT_EQ(err_code, c.code);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        if (c.restored) {
            EXPECT_EQ(read_text(target), original) << contents.size();
        }
#if !defined(_WIN32) // the C++ library of Windows counts no links, and there are no modes
        // Still two links means that the file was rewritten and not replaced.
        EXPECT_EQ(fs::hard_link_count(target), 2u);
        EXPECT_EQ(mode_of(target), 0604u);
#endif
        EXPECT_EQ(read_text(dir / "spells.std.bak"), original);
        std::set<std::string> names{"spells.std", "link.std", "spells.std.bak"};
        if (!c.restored) {
            names.insert(".spells.std.morvane-journal"); // it finishes the save at the next open
        }
        EXPECT_EQ(names_in(dir), names);
        const std::string restored = "     Restored the old contents of " + target.string();
        // The message is wanted only where writing had begun. In the "open" and "read" rows the
        // target was never changed, so there is nothing to report as restored.
        EXPECT_EQ(logged(restored), c.written && c.restored);
        if (!c.restored) {
            EXPECT_TRUE(logged("     Could not restore the old contents of " + target.string() +
                               " (" + std::strerror(c.error) + ")"));
        }

        fault = Fault{};
        if (!c.restored) {
            // The journal carries the name spells.std, yet it must be found through link.std.
            // Finishing it completes the new contents; it does not go back to the old ones.
            EXPECT_EQ(safesave.finish_journal(link.string().c_str()), 1); // by the other name
            EXPECT_EQ(read_text(target), contents);
            EXPECT_EQ(names_in(dir).count(".spells.std.morvane-journal"), 0u);
        }
        EXPECT_EQ(save(target, contents), 1);
        // Read through the second name, to show that both names still lead to one file after the
        // later save.
        EXPECT_EQ(read_text(link), contents);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, SafesaveInPlaceTest,
                         ::testing::Values(InPlaceCase{"open", 1, 0, 1, EMFILE, false, true},
                                           InPlaceCase{"read", 1, 0, 1, EIO, false, true},
                                           InPlaceCase{"seek", 1, 0, 3, ESPIPE, true, true},
                                           InPlaceCase{"write", 2, 0, 3, EIO, true, true},
                                           InPlaceCase{"short", 2, 0, 3, ENOSPC, true, true},
                                           InPlaceCase{"write0", 2, 0, 3, ENOSPC, true, true},
                                           InPlaceCase{"truncate", 1, 0, 3, EFBIG, true, true},
                                           InPlaceCase{"flush", 2, 0, 3, EIO, true, true},
                                           InPlaceCase{"close", 2, 0, 3, EIO, true, true},
                                           InPlaceCase{"write", 2, 3, 3, EIO, true, false}),
                         [](const auto& param_info) {
                             const InPlaceCase& c = param_info.param;
                             // The range is added when there is one, so write_2 and write_2_to_3
                             // are different test names.
                             return std::string(c.step) + "_" + std::to_string(c.nth) +
                                    (c.last != 0 ? "_to_" + std::to_string(c.last) : "");
                         });

// Where the new file cannot be given the target's owner, mode, ACL or
// attributes, the target is written in place and keeps them.
TEST_F(SafesaveTest, OwnerOrModeThatCannotBeGivenWritesInPlace) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows files have no POSIX owner or mode to give (SafesaveWindowsTest)";
#else
    struct Case {
        const char* step;
        const char* why;
    };
    for (const Case& c :
         {Case{"chmod", "its mode cannot be kept"}, Case{"chown", "its owner cannot be kept"},
          Case{"attributes", "its ACL or attributes cannot be kept"}}) {
        // A file for each step, so each save is the first of its target and makes its own .bak,
        // the call counted as 1.
        const fs::path target = dir / (std::string(c.step) + ".std");
        write_bytes(target, "old");
        fs::permissions(target, fs::perms(0604));
        // The chown case needs a target that belongs to someone else. The user id is tested first,
        // so a process without root does not try the change.
        if (std::string(c.step) == "chown") {
            if (::geteuid() != 0 || ::chown(target.c_str(), 65534, 65534) != 0) {
                continue; // another owner needs root; the spare-user tests cover the rest
            }
        }
        struct stat before {};
        ASSERT_EQ(::stat(target.string().c_str(), &before), 0);
        safesave.ops = &faulty_ops;
        fault = Fault{c.step, 2}; // call 1 is the .bak's
        EXPECT_EQ(save(target, "new contents"), 1) << c.step;
        struct stat after {};
        ASSERT_EQ(::stat(target.string().c_str(), &after), 0);
        // An unchanged inode number shows writing in place; a rename would have brought in a new
        // file with another number.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.step;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.step;
        EXPECT_EQ(after.st_mode & 07777, 0604u) << c.step;
        EXPECT_EQ(read_text(target), "new contents") << c.step;
        EXPECT_EQ(read_text(target.string() + ".bak"), "old") << c.step;
        EXPECT_TRUE(logged("Writing file " + target.string() + " in place (" + c.why + ")"));
    }
    // Temporary files and journals both have names starting with a dot, so one count rules out
    // both.
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir), fs::directory_iterator(),
                            [](const auto& entry) {
                                return entry.path().filename().string().front() == '.';
                            }),
              0); // no temporary file
#endif
}

// In a folder whose names cannot be removed no temporary file is made: a new
// file or a missing .bak is made straight away, and emptied and removed again
// when its write fails.
TEST_F(SafesaveTest, FolderWithoutRenamesMakesFilesDirectly) {
    safesave.ops = &faulty_ops;
    fake_append_only = true;
    const fs::path target = dir / "spells.std";

    // No file exists yet, so no backup is made and the first write is that of the new file.
    fault = Fault{"write", 1};
    EXPECT_EQ(save(target, "new file"), 0);
    EXPECT_EQ(err_code, 3);
    EXPECT_EQ(errno, EIO);
    // Writing directly means that the failed file already stands under its real name. It has to be
    // removed, or an empty or partial spells.std would remain.
    EXPECT_TRUE(fs::is_empty(dir));

    write_bytes(target, "old");
    fault = Fault{"write", 1}; // the .bak's write
    EXPECT_EQ(save(target, "new"), 0);
    EXPECT_EQ(err_code, 3);
    EXPECT_EQ(read_text(target), "old");
    // The half-made .bak is gone too. Left behind, it could pass for a good backup.
    EXPECT_EQ(names_in(dir), std::set<std::string>{"spells.std"});

    fault = Fault{};
    // The missing .bak is made directly under its own name, then the existing target is rewritten
    // in place, which is what the log line confirms.
    EXPECT_EQ(save(target, "new"), 1);
    EXPECT_EQ(read_text(target), "new");
    EXPECT_EQ(read_text(dir / "spells.std.bak"), "old");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"spells.std", "spells.std.bak"}));
    EXPECT_TRUE(
        logged("Writing file " + target.string() + " in place (its folder is append-only)"));
}

TEST_F(SafesaveTest, DirectoryFlushFailureAfterRenameIsReported) {
    const fs::path target = dir / "new.std";
    safesave.ops = &faulty_ops;
    // The target is new, so there is no backup and the first directory flush is the save's own.
    // With an existing file, call 1 would be the .bak's.
    fault = Fault{"flush_dir", 1};
    err_code = 0;
    EXPECT_EQ(save(target, "complete"), 0);
    EXPECT_EQ(err_code, 3);
    // The file is whole, never partial; only its durability is in doubt.
    EXPECT_EQ(read_text(target), "complete");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"new.std"});
}

} // namespace

namespace {

// A file of the program's own keeps no backup and needs no directory flush.
TEST_F(SafesaveTest, AProgramsOwnFileKeepsNoBackupAndSkipsTheDirectoryFlush) {
    const fs::path target = dir / ".spells.std.morvane-recover";
    write_bytes(target, "old");
    safesave.ops = &faulty_ops;
    // The range up to 99 would fail any directory flush made by either save, and the counter would
    // show even one that was ignored.
    fault = Fault{"flush_dir", 1, 99};
    for (const char* bytes : {"first", "second"}) {
        err_code = 99;
        // The last argument, 1, marks the file as the program's own. The existing "old" is then
        // replaced without a .bak.
        EXPECT_EQ(safesave.save(target.string().c_str(), bytes, std::strlen(bytes), 1), 1);
        EXPECT_EQ(err_code, 0);
        EXPECT_EQ(read_text(target), bytes);
    }
    EXPECT_EQ(fault.calls, 0); // never asked
    EXPECT_EQ(names_in(dir), std::set<std::string>{".spells.std.morvane-recover"});
}

// Global because keep_notice receives nothing but the text. The test clears it before use.
std::vector<std::string> notices;
void keep_notice(const char* text) {
    notices.emplace_back(text);
}

TEST_F(SafesaveTest, ABackupNameTakenByAFolderIsPassedOverWithAWord) {
    const fs::path target = dir / "spells.std";
    const fs::path bak = dir / "spells.std.bak";
    write_bytes(target, "old");
    fs::create_directory(bak);
    notices.clear();
    safesave.notice = keep_notice;
    err_code = 99;
    EXPECT_EQ(save(target, "new"), 1);
    EXPECT_EQ(save(target, "newer"), 1);
    // Takes the default handler from a fresh object. The fixture resets ops but not notice, so
    // later tests would otherwise keep adding to this list.
    safesave.notice = SAFESAVE_TYPE().notice;
    // A backup that cannot be made because of the folder does not fail the save, and leaves no
    // error code.
    EXPECT_EQ(err_code, 0);
    EXPECT_EQ(read_text(target), "newer");
    EXPECT_TRUE(fs::is_empty(bak));
    const std::string said = "No backup made: " + bak.string() + " is a directory";
    EXPECT_EQ(notices, std::vector<std::string>{said}); // once in a run
    EXPECT_TRUE(logged(said));
}

// A leftover goes only if its name fits exactly, it is old enough and the process named in it is
// not running. Each kept case breaks one of these.
TEST_F(SafesaveTest, TemporaryFilesOfKilledSavesAreRemoved) {
    // This process is alive, so an old file carrying its number has to stay: it could belong to a
    // save still under way.
    const std::string own = std::to_string(static_cast<unsigned long>(::getpid()));
    const std::string gone = "999999999"; // no such process
    struct Case {
        std::string name;
        bool old; // written two minutes ago
        bool removed;
    };
    std::vector<Case> cases = {
        {".morvane-" + gone + "-123456.tmp", true, true},
        {".morvane-123456.tmp", true, true}, // of an earlier version, which named no process
        {".morvane-" + gone + "-654321.tmp", false, false},
        {".morvane-" + own + "-222222.tmp", true, false},
        {".morvane-" + gone + "-44444.tmp", true, false},
        {".morvane-" + gone + "-444444.tmp.bak", true, false},
        {"morvane-" + gone + "-555555.tmp", true, false},
    };
#if !defined(_WIN32)
    cases.push_back({".morvane-1-333333.tmp", true, false}); // init runs
#endif
    // Taken from the clock of file times, which need not share its starting point with the system
    // clock.
    const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const Case& c : cases) {
        // Written before the time is set back, since writing would make the file new again.
        write_bytes(dir / c.name, std::string(100, 'T'));
        if (c.old) {
            fs::last_write_time(dir / c.name, two_minutes_ago);
        }
    }
    const fs::path target = dir / "spells.std";
    // The removal is part of an ordinary save into the same folder; nothing else has to be called.
    EXPECT_EQ(save(target, "saved"), 1);
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
        // The log line must appear for removed files and for no others, so a removal cannot pass
        // silently.
        EXPECT_EQ(logged("Removed the temporary file " + (dir / c.name).string() +
                         " of a save that was cut short"),
                  c.removed)
            << c.name;
    }
    EXPECT_EQ(read_text(target), "saved");
}

} // namespace
