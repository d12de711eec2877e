// The safe save on Windows, where its promises take Windows' own forms: a file
// that another program holds open is not written and the reason is the
// system's; a read-only file is refused; the target's attributes survive the
// replace; a file with hard links is written in place; names beyond ASCII.
// The POSIX cases (owners, groups, modes, append-only folders, FIFOs) have no
// Windows form.
#pragma once

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "found_support.h"
#include "foundation/generr.h"
#include "platform/hostfs.h"
#include "safesave_support.h"

namespace {

namespace fs = std::filesystem;
using found_test::read_text;
using found_test::write_bytes;
using safesave_test::names_in;

// Uses the system's operations that the fixture installs, with no faulty table: the failures come
// from real handles and attributes.
class SafesaveWindowsTest : public safesave_test::SafesaveFixture {};

// Shows up in the results as skipped, so that the missing POSIX cases are visible there. It needs
// no scratch folder and so no fixture.
TEST(SafesaveFilesTest, PosixOwnersGroupsModesAndAppendOnlyFolders) {
    GTEST_SKIP() << "Windows files have no POSIX owner, group or mode bits and folders are "
                    "never append-only: the ACL and attributes are kept by ReplaceFileW "
                    "(SafesaveWindowsTest)";
}

// Two kinds of open handle stop the save at different points. With nothing shared even reading the
// old bytes fails, so there is no .bak; with reading and writing shared the backup succeeds and
// only the replace is refused.
TEST_F(SafesaveWindowsTest, AFileHeldByAnotherProgramIsNeverWritten) {
    const fs::path target = dir / "t.std";
    write_bytes(target, "old");
    // Another program holds it open and shares nothing.
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    err_code = 0;
    EXPECT_EQ(save(target, "new contents"), 0);
    // Copied at once because the checks and CloseHandle below may change errno.
    const int error = errno;
    EXPECT_NE(err_code, 0);
    EXPECT_EQ(error, platform::E_IN_USE) << std::strerror(error);
    // Must come before the contents are read: the handle shares nothing, so the test itself could
    // not open the file either.
    CloseHandle(held);
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"t.std"}) << "no temporary file is left";
    const std::string reason = platform::platform_error_text(platform::E_IN_USE);
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(logged("     Save of file " + target.string() + " failed: read (" + reason + ")"));

    // Held by a reader that lets others read and write but not rename: the
    // copy is kept, the replace is refused and the file stays whole.
    safesave.new_run();
    // FILE_SHARE_DELETE is left out on purpose. Windows wants that sharing for renaming or
    // replacing an open file, while plain reads and writes are still let through.
    const HANDLE reader =
        CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(save(target, "new contents"), 0);
    EXPECT_EQ(errno, platform::E_IN_USE);
    CloseHandle(reader);
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"t.std", "t.std.bak"}));
    // Nothing of the failed attempt stands in the way: the same call works as soon as the handle
    // is closed, with the .bak already there.
    EXPECT_EQ(save(target, "new contents"), 1) << "once it is let go";
    EXPECT_EQ(read_text(target), "new contents");
}

TEST_F(SafesaveWindowsTest, AReadOnlyFileIsRefused) {
    const fs::path target = dir / "t.std";
    write_bytes(target, "old");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(save(target, "new"), 0);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(err_code, 1);
    // DeleteFileW refuses read-only files, so the attribute is taken off before the fixture
    // removes the folder.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"t.std"});
}

TEST_F(SafesaveWindowsTest, TheReplaceKeepsTheTargetsAttributes) {
    const fs::path target = dir / "t.std";
    write_bytes(target, "old");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(save(target, "new contents"), 1);
    EXPECT_EQ(read_text(target), "new contents");
    EXPECT_EQ(read_text(dir / "t.std.bak"), "old");
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // Only the hidden attribute proves anything, since Windows normally gives a newly written file
    // the archive attribute by itself.
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0U);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"t.std", "t.std.bak"}));
}

TEST_F(SafesaveWindowsTest, AHardLinkedFileIsWrittenInPlace) {
    const fs::path target = dir / "t.std";
    write_bytes(target, "old bytes");
    fs::create_directory(dir / "elsewhere");
    std::error_code linked;
    // The error_code form does not throw, so a file system without hard links leads to a skip and
    // not to a failure.
    fs::create_hard_link(target, dir / "elsewhere" / "same.std", linked);
    if (linked)
        GTEST_SKIP() << "this file system has no hard links: " << linked.message();
    EXPECT_EQ(save(target, "new"), 1);
    // The other name shows the new bytes only if the shared file was written. After a replace it
    // would still read "old bytes".
    EXPECT_EQ(read_text(dir / "elsewhere" / "same.std"), "new");
    EXPECT_EQ(read_text(target), "new");
    EXPECT_EQ(read_text(dir / "t.std.bak"), "old bytes");
    EXPECT_TRUE(logged("Writing file " + target.string() + " in place (it has 2 links)"));
}

TEST_F(SafesaveWindowsTest, NamesBeyondAsciiSave) {
    const fs::path folder = dir / platform::fs_path("Mods Fr\xC3\xB6st\xC3\xA9");
    fs::create_directory(folder);
    // Turns the path into the form the save takes. The fixture's save() uses path.string(), which
    // on Windows goes through the active code page and may not be able to hold these letters.
    const std::string target = platform::path_name(folder / "spells.std");
    write_bytes(folder / "spells.std", "abc");
    EXPECT_EQ(safesave.save(target.c_str(), "abcd", 4), 1);
    // The sizes tell the two files apart: 4 bytes are the new contents and 3 the backup.
    EXPECT_EQ(fs::file_size(folder / "spells.std"), 4U);
    EXPECT_EQ(fs::file_size(folder / "spells.std.bak"), 3U);
}

TEST_F(SafesaveWindowsTest, FailureGivesTheRealReason) {
    fs::create_directory(dir / "sub");
    write_bytes(dir / "plain", "plain file");
    struct Case {
        const char* name;
        fs::path target;
        int error;
    };
    const Case cases[] = {
        {"directory", dir / "sub", EISDIR},
        {"directory with a backslash", fs::path(dir.string() + "\\sub\\"), EISDIR},
        {"missing folder", dir / "missing" / "t.std", ENOENT},
        {"device", fs::path("NUL"), ENOTSUP},
    };
    for (const Case& c : cases) {
        err_code = 0;
        // A stale errno must be replaced by the actual reason; a save that failed without setting
        // it would report EINVAL here.
        errno = EINVAL; // left over from elsewhere
        EXPECT_EQ(save(c.target, "data"), 0) << c.name;
        EXPECT_EQ(err_code, 1) << c.name;
        EXPECT_EQ(errno, c.error) << c.name << ": " << std::strerror(errno);
    }
}

} // namespace
