// The safe save on real folders: owners, links, folders that take no new file,
// long names and the reasons given for a failure. The owner cases need root,
// which makes the fixtures and then drops to a spare user in a child process.
#include "foundation/safesave.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "safesave_windows_test.h"
#else

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "found_support.h"
#include "foundation/generr.h"
#include "safesave_support.h"

namespace fs = std::filesystem;

namespace {

using found_test::read_text;
using found_test::write_bytes;
using safesave_test::names_in;

// Each test builds real files under `dir`, runs the save, then checks what is left on disk: bytes,
// inode, owner, mode, link count and the exact set of names. The table-driven owner test prepares
// its fixture as root and hands the save to a forked child, which reports three numbers as text
// for the parent to parse. The other tests save in the test process itself, so they can also read
// `err_code` and `errno` directly. A condition the machine cannot provide, such as root or ACL
// support, ends in a skip and not a failure.
constexpr uid_t spare_uid = 65534; // the user the child saves as
constexpr gid_t spare_gid = 65534;
constexpr uid_t other_uid = 65533; // an owner the spare user is not
constexpr gid_t other_gid = 65533;

// The zero byte sits after 12 characters, so `sizeof` less the terminator is needed to keep all 27
// bytes; code that treated the contents as a C string would keep only "old contents" and fail the
// comparisons.
const char old_text[] = "old contents\0\x01\xff of the file";
const std::string old_bytes(old_text, sizeof old_text - 1);
const std::string new_bytes("new");

// Uses `lstat`, so a symbolic link is described itself and not its target. On failure the test is
// marked failed but goes on with a zeroed struct.
struct stat stat_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// What a save in a child process gave back.
struct ChildSave {
    // -1 means nothing was parsed. `save_as_spare` sets -2 when the child broke down, which the
    // owner test turns into a failure, while `skip` with any other result is a plain skip.
    int result = -1;
    int code = -1;
    int error = -1;
    std::string skip; // why the child could not run the save
};

// Saves `bytes` over `path` as the spare user, in a child process.
ChildSave save_as_spare(const fs::path& path, const std::string& bytes) {
    const found_test::ChildResult child = found_test::run_child([&] {
        // The order matters: once `setuid` has given up root, the process may no longer change its
        // groups. Clearing the supplementary groups keeps root's group rights from leaking into
        // the result.
        if (::setgroups(0, nullptr) != 0 || ::setgid(spare_gid) != 0 || ::setuid(spare_uid) != 0) {
            std::printf("cannot become uid %u: %s", static_cast<unsigned>(spare_uid),
                        std::strerror(errno));
            // `_Exit` does not flush stdio, so without this the message would be lost. Exit code
            // 77 tells the parent to skip.
            std::fflush(stdout);
            std::_Exit(77);
        }
        // Only search permission on the folder is tested here. A folder that is reachable but not
        // writable must pass, because several cases are about exactly that.
        if (::access(path.parent_path().c_str(), X_OK) != 0) {
            std::printf("uid %u cannot reach %s", static_cast<unsigned>(spare_uid),
                        path.parent_path().c_str());
            std::fflush(stdout);
            std::_Exit(77);
        }
        // Cleared first so that a value printed below comes from the save, and copied straight
        // after it because `printf` may change `errno`.
        errno = 0;
        const boolean result = safesave.save(path.c_str(), bytes.data(), bytes.size());
        const int error = errno;
        // The parent reads this back with `sscanf`: a plain success gives "1 0 0", a refusal with
        // EACCES gives "0 1 13" on Linux.
        std::printf("%d %u %d", result, static_cast<unsigned>(err_code), error);
        std::fflush(stdout);
        std::_Exit(0);
    });
    ChildSave save;
    if (child.exit_code == 77) {
        save.skip = child.out;
    } else if (child.exit_code != 0 || std::sscanf(child.out.c_str(), "%d %d %d", &save.result,
                                                   &save.code, &save.error) != 3) {
        save.skip = "the child ended without a result: " + child.out;
        save.result = -2;
    }
    return save;
}

class SafesaveFilesTest : public safesave_test::SafesaveFixture {
protected:
    // Entries of an append-only folder cannot be removed or renamed, so the flag has to come off
    // before the base class's `TearDown` runs.
    void TearDown() override {
        if (append_only_dir) {
            set_append_only(*append_only_dir, false);
        }
        SafesaveFixture::TearDown();
    }

    // Reads the inode flags, changes the one bit and writes them back, so other flags survive.
    // Returns false when any step fails, as it does for a user without the privilege to set this
    // flag or on a file system without such flags.
    static bool set_append_only(const fs::path& path, bool on) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    // Set only after the flag is really on; empty means `TearDown` has nothing to undo.
    std::optional<fs::path> append_only_dir;
};

// One folder and file set up as root, then saved over by the spare user.
struct OwnerCase {
    // Becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    unsigned dir_mode; // the folder is root's
    bool make_file;
    uid_t file_uid;
    gid_t file_gid;
    unsigned file_mode;
    bool second_link; // a hard link "other.std" beside it
    bool stale_bak;   // "t.std.bak" exists, the spare user's, mode 0644
    // Expected:
    int result;
    int code;
    // Compared only when `result` is 0, since a successful save may leave any `errno` behind.
    int error;
    bool in_place; // the same file, written through its descriptor
    bool bak_kept; // t.std.bak holds the old bytes
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the struct
// as raw bytes.
void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

class SafesaveOwnerTest : public SafesaveFilesTest,
                          public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(SafesaveOwnerTest, SpareUserKeepsOwnerModeAndLinks) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make files of other owners and to become uid 65534";
    }
    const OwnerCase& c = GetParam();
    const fs::path target = dir / "t.std";
    const fs::path bak = dir / "t.std.bak";
    std::set<std::string> names;
    if (c.make_file) {
        write_bytes(target, old_bytes);
        ASSERT_EQ(::chown(target.c_str(), c.file_uid, c.file_gid), 0);
        // An explicit `chmod` gives the exact mode whatever the umask is, which the comparison
        // after the save relies on.
        ASSERT_EQ(::chmod(target.c_str(), c.file_mode), 0);
        names.insert("t.std");
    }
    if (c.second_link) {
        fs::create_hard_link(target, dir / "other.std");
        names.insert("other.std");
    }
    if (c.stale_bak) {
        write_bytes(bak, "stale backup of another day");
        ASSERT_EQ(::chown(bak.c_str(), spare_uid, spare_gid), 0);
        ASSERT_EQ(::chmod(bak.c_str(), 0644), 0);
    }
    ASSERT_EQ(::chmod(dir.c_str(), c.dir_mode), 0);
    struct stat before {};
    if (c.make_file) {
        before = stat_of(target);
    }

    const ChildSave saved = save_as_spare(target, new_bytes);
    // A result of -2 falls through to the assertion below, so a crashed child is a failure and
    // does not hide as a skip.
    if (!saved.skip.empty() && saved.result != -2) {
        GTEST_SKIP() << saved.skip;
    }
    ASSERT_TRUE(saved.skip.empty()) << saved.skip;
    EXPECT_EQ(saved.result, c.result);
    EXPECT_EQ(saved.code, c.code);
    if (c.result == 0) {
        EXPECT_EQ(saved.error, c.error) << std::strerror(saved.error);
    }

    if (c.bak_kept || c.stale_bak) {
        names.insert("t.std.bak");
    }
    // A refused new file adds no name, so the comparison below also proves that the failed save
    // left no empty file behind.
    if (c.result == 1 && !c.make_file) {
        names.insert("t.std");
    }
    EXPECT_EQ(names_in(dir), names); // nothing else, no temporary file
    if (!c.make_file) {
        return;
    }
    const struct stat after = stat_of(target);
    EXPECT_EQ(read_text(target), c.result == 1 ? new_bytes : old_bytes);
    EXPECT_EQ(after.st_uid, c.file_uid);
    EXPECT_EQ(after.st_gid, c.file_gid);
    EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    EXPECT_EQ(after.st_nlink, c.second_link ? 2u : 1u);
    // Checks both directions: a replaced file must have a new inode, and one written in place must
    // keep its own. A refused save also expects `in_place` true, because the file was never
    // touched.
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
    if (c.second_link) {
        EXPECT_EQ(read_text(dir / "other.std"), new_bytes);
    }
    if (c.bak_kept) {
        EXPECT_EQ(read_text(bak), old_bytes);
    } else if (c.stale_bak) {
        EXPECT_EQ(read_text(bak), "stale backup of another day");
    }
    // A backup written over a stale one is left out: in that row it starts as 0644 while the file
    // is 0600.
    if (c.bak_kept && !c.stale_bak) {
        EXPECT_EQ(stat_of(bak).st_mode & 07777, c.file_mode);
    }
    // A save may succeed without a backup, but then the log has to say so. The row with a 0755
    // folder and no stale .bak gets here.
    if (c.result == 1 && !c.bak_kept) {
        EXPECT_TRUE(logged("     Could not keep a copy of " + target.string() + " as " +
                           bak.string() + " (Permission denied)"));
    }
}

// The rows turn on what the spare user may do. Replacing a file needs a new name in the folder and
// the same owner and group on the new file, so a foreign uid, a foreign gid, a second link or a
// 0755 folder each lead to a write in place. A stale .bak can still be overwritten in a 0755
// folder, because the spare user owns it and no new name is needed. Root's 0644 file is refused
// even in a 0777 folder, where a rename would have been possible.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafesaveOwnerTest,
    ::testing::Values(
        // name, dir, file?, uid, gid, mode, link, stale .bak, result, code, errno, in place, .bak
        OwnerCase{"OwnFileReplaced", 0777, true, spare_uid, spare_gid, 0640, false, false, 1, 0, 0,
                  false, true},
        OwnerCase{"OtherOwnersFileWrittenInPlace", 0777, true, other_uid, other_gid, 0666, false,
                  false, 1, 0, 0, true, true},
        OwnerCase{"GroupNotTheUsersWrittenInPlace", 0777, true, spare_uid, other_gid, 0664, false,
                  false, 1, 0, 0, true, true},
        OwnerCase{"SecondHardLinkWrittenInPlace", 0777, true, spare_uid, spare_gid, 0644, true,
                  false, 1, 0, 0, true, true},
        OwnerCase{"FolderNotWritableNoBackup", 0755, true, spare_uid, spare_gid, 0644, false, false,
                  1, 0, 0, true, false},
        OwnerCase{"FolderNotWritableBackupOverwritten", 0755, true, spare_uid, spare_gid, 0600,
                  false, true, 1, 0, 0, true, true},
        OwnerCase{"ReadOnlyFileRefused", 0777, true, 0, 0, 0644, false, false, 0, 1, EACCES, true,
                  false},
        OwnerCase{"NewFileInFolderNotWritable", 0755, false, 0, 0, 0, false, false, 0, 1, EACCES,
                  false, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SafesaveFilesTest, RootKeepsTheOwnersFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another owner";
    }
    const fs::path target = dir / "t.std";
    write_bytes(target, old_bytes);
    ASSERT_EQ(::chown(target.c_str(), other_uid, other_gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    EXPECT_EQ(save(target, new_bytes), 1);
    EXPECT_EQ(read_text(target), new_bytes);
    // The backup must carry the same owner, group and mode as the file, not root's, although root
    // did the saving.
    for (const fs::path& file : {target, dir / "t.std.bak"}) {
        const struct stat info = stat_of(file);
        EXPECT_EQ(info.st_uid, other_uid) << file;
        EXPECT_EQ(info.st_gid, other_gid) << file;
        EXPECT_EQ(info.st_mode & 07777, 0640u) << file;
    }
    EXPECT_EQ(read_text(dir / "t.std.bak"), old_bytes);
}

TEST_F(SafesaveFilesTest, HardLinkedFileKeepsItsLinks) {
    const fs::path target = dir / "t.std";
    write_bytes(target, old_bytes);
    fs::create_directory(dir / "elsewhere");
    fs::create_hard_link(target, dir / "elsewhere" / "same.std");
    const ino_t inode = stat_of(target).st_ino;

    // The file goes from 27 bytes to 3 and then to 14, so a write in place that failed to cut the
    // old tail would show in the bytes read back.
    EXPECT_EQ(save(target, new_bytes), 1);
    EXPECT_EQ(save(target, "again, shorter"), 1); // same run: the backup stays
    EXPECT_EQ(stat_of(target).st_ino, inode);
    EXPECT_EQ(stat_of(target).st_nlink, 2u);
    EXPECT_EQ(read_text(dir / "elsewhere" / "same.std"), "again, shorter");
    EXPECT_EQ(read_text(dir / "t.std.bak"), old_bytes);
    // The backup has to be a separate copy. Another link to the same inode would take on the new
    // bytes and raise the count above to 3.
    EXPECT_EQ(stat_of(dir / "t.std.bak").st_nlink, 1u);
    EXPECT_TRUE(logged("Writing file " + target.string() + " in place (it has 2 links)"));
}

// An access ACL (u::rw-, u:65534:rw-, g::r--, m::rw-, o::r--) as the system stores it.
std::string access_acl() {
    // The length is given because the header contains zero bytes. Each entry then adds 8 bytes,
    // low byte first: two of tag, two of permissions, four of id, making 4 + 5 * 8 = 44 in all.
    // The spare uid 65534 is stored as FE FF 00 00, and entries that name no user carry
    // 0xFFFFFFFF.
    std::string acl("\x02\x00\x00\x00", 4);
    const auto entry = [&](unsigned tag, unsigned perm, std::uint32_t id) {
        const unsigned char bytes[8] = {
            static_cast<unsigned char>(tag),      static_cast<unsigned char>(tag >> 8),
            static_cast<unsigned char>(perm),     static_cast<unsigned char>(perm >> 8),
            static_cast<unsigned char>(id),       static_cast<unsigned char>(id >> 8),
            static_cast<unsigned char>(id >> 16), static_cast<unsigned char>(id >> 24)};
        acl.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    };
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 6, spare_uid);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 6, 0xFFFFFFFF);
    entry(0x20, 4, 0xFFFFFFFF);
    return acl;
}

// An error comes back as its text in brackets, so a failed comparison shows the reason. The value
// keeps its zero bytes, and one longer than 256 bytes is reported as an error.
std::string attribute(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? std::string("(") + std::strerror(errno) + ")"
                   : std::string(value, static_cast<std::size_t>(got));
}

TEST_F(SafesaveFilesTest, AclAndUserAttributesGoWithTheNewFile) {
    const fs::path target = dir / "x.std";
    write_bytes(target, old_bytes);
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const std::string acl = access_acl();
    if (::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(target.c_str(), "user.note", "keep", 4, 0) != 0) {
        GTEST_SKIP() << "this file system takes no ACL or user attribute: " << std::strerror(errno);
    }
    const struct stat before = stat_of(target);
    // The file was made 0644, but the mask rw- now stands in the group bits, giving 0664, while
    // the owning group's own entry is still r--.
    ASSERT_EQ(before.st_mode & 07777, 0664u); // the group bits show the ACL's mask

    EXPECT_EQ(save(target, new_bytes), 1);
    const struct stat after = stat_of(target);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file, renamed into place
    EXPECT_EQ(read_text(target), new_bytes);
    // The mode alone would not prove this: a plain `chmod` to 0664 gives the same bits without the
    // named user's entry.
    EXPECT_EQ(attribute(target, "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(target, "user.note"), "keep");
    EXPECT_EQ(after.st_mode & 07777, 0664u);
}

// An append-only folder accepts new names but refuses to rename or remove them. A temporary file
// made there could be neither moved into place nor cleaned up, so existing and new files alike
// must be written directly.
TEST_F(SafesaveFilesTest, AppendOnlyFolderLeavesNoTemporaryFile) {
    const fs::path target = dir / "t.std";
    write_bytes(target, old_bytes);
    if (!set_append_only(dir, true)) {
        GTEST_SKIP() << "cannot make " << dir << " append-only: " << std::strerror(errno);
    }
    append_only_dir = dir;

    EXPECT_EQ(save(target, new_bytes), 1);
    EXPECT_EQ(save(target, "second"), 1);
    EXPECT_EQ(save(dir / "new.std", "made here"), 1);
    EXPECT_EQ(read_text(target), "second");
    EXPECT_EQ(read_text(dir / "t.std.bak"), old_bytes);
    EXPECT_EQ(read_text(dir / "new.std"), "made here");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"t.std", "t.std.bak", "new.std"}));
    // The journals of the writes in place went to the state folder, and are gone.
    EXPECT_TRUE(names_in(state_home / "morvane").empty());
}

TEST_F(SafesaveFilesTest, LongNamesSaveAgainAndAgain) {
    // A name may have 255 bytes. With ".bak" added, 251 just fits at 255 and 252 does not at 256;
    // at 255 there is no room to lengthen the name for a temporary file either.
    for (const size_t length : {240u, 251u, 252u, 255u}) {
        fs::create_directory(dir / std::to_string(length));
        const fs::path target = dir / std::to_string(length) / std::string(length, 'n');
        const fs::path bak = target.string() + ".bak";
        const bool bak_fits = length + 4 <= 255;
        for (const char* bytes : {"first", "second", "third"}) {
            // Every save starts a new run here, so each one renews the backup: after "third" it
            // holds "second". Within one run the first backup would have stayed.
            safesave.new_run();
            EXPECT_EQ(save(target, bytes), 1) << length << " " << bytes;
            EXPECT_EQ(read_text(target), bytes) << length;
        }
        std::set<std::string> names{target.filename().string()};
        if (bak_fits) {
            names.insert(bak.filename().string());
            EXPECT_EQ(read_text(bak), "second") << length;
        } else {
            EXPECT_TRUE(logged("     Could not keep a copy of " + target.string() + " as " +
                               bak.string() + " (File name too long)"))
                << length;
        }
        EXPECT_EQ(names_in(target.parent_path()), names) << length;
    }
}

TEST_F(SafesaveFilesTest, FailureGivesTheRealReason) {
    fs::create_directory(dir / "sub");
    write_bytes(dir / "plain", "plain file");
    // The two links point at each other, so resolving either one never ends and the system answers
    // ELOOP.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    // Opening a pipe for writing can block until a reader comes, so the save has to turn it down
    // instead of hanging.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    struct Case {
        const char* name;
        fs::path target;
        int error;
    };
    const Case cases[] = {
        {"directory", dir / "sub", EISDIR},
        {"directory with a slash", fs::path(dir.string() + "/sub/"), EISDIR},
        {"missing folder", dir / "missing" / "t.std", ENOENT},
        {"through a file", dir / "plain" / "t.std", ENOTDIR},
        {"link loop", dir / "loop1", ELOOP},
        {"pipe", dir / "pipe", ENOTSUP},
    };
    for (const Case& c : cases) {
        err_code = 0;
        // No row expects EINVAL, so a save that fails without setting `errno` is caught.
        errno = EINVAL; // left over from elsewhere
        EXPECT_EQ(save(c.target, "data"), 0) << c.name;
        EXPECT_EQ(err_code, 1) << c.name;
        EXPECT_EQ(errno, c.error) << c.name << ": " << std::strerror(errno);
    }
    EXPECT_TRUE(logged("     Save of file " + (dir / "sub").string() +
                       " failed: not a regular file (Is a directory)"));
    // The refused targets are all still there under their names, neither replaced nor joined by a
    // temporary file, and the missing folder was not created.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"sub", "plain", "loop1", "loop2", "pipe"}));
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

} // namespace

#endif
