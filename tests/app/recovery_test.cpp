/*
 * Checks in one process how a recovery copy of the spell table is encoded, read back, placed,
 * claimed and removed. A fixture builds a small table and its head data in a temporary folder;
 * tests write copies through the recovery calls or put raw bytes in a slot, then look at the
 * returned state and at what is on disk. A copy goes beside the spell file, or into the state
 * folder where that cannot be written. The process id, host and start time in the head decide
 * whether another editor still owns a copy, so tests imitate other editors by changing those
 * fields.
 */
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
#include <vector>

#include "file_bytes.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "platform/ownfile.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own root with a games folder and a state path. The spell file itself is not
// created: size, time and path in info are values to carry through the head, and no test here
// needs the file to exist.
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
        // mkdtemp makes the folder with mode 0700. It is opened up so that the child that acts as
        // uid 65534 can still pass through root to games and state.
        fs::permissions(root, fs::perms(0755));
        games = root / "games";
        fs::create_directory(games);
        // Only the name is set here. The folder is left for the recovery code to make when it
        // falls back to it, and XDG_STATE_HOME keeps that fallback out of the user's real state
        // folder.
        state = root / "state";
        ::setenv("XDG_STATE_HOME", state.string().c_str(), 1);
#if defined(_WIN32)
        ::setenv("LOCALAPPDATA", state.string().c_str(), 1);
#endif
        for (const char* name : {"Bolt", "Frost", "Venom"}) {
            SPELLS_STD_RECORD& record = table.records[table.num_spells++];
            std::strncpy(record.name, name, 24);
            // num_spells has already been raised on the line that picked the record, so the costs
            // are 7, 14 and 21.
            record.cost = 7 * table.num_spells;
            record.extra_long[2] = 0xDEADBEEF;
        }
        // Three bytes after the records, so that a copy has to carry the tail as well: its body is
        // 3 * spell_record_size + 3 bytes long.
        table.tail_size = 3;
        std::memcpy(table.tail, "xyz", 3);
#if defined(_WIN32)
        info.spell_name = (games / "SPELLS.STD").string();
#else
        // The spell name has a drive in front and host_path has none, so a test can tell if the
        // two were mixed up.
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
        // With the error code, a failed clean-up does not throw out of TearDown.
        std::error_code error;
        fs::remove_all(root, error);
    }

    fs::path root, games, state;
    std::unique_ptr<SPELLS_STD_TYPE> owned = std::make_unique<SPELLS_STD_TYPE>();
    // Refers to what owned points to, so it must stay declared after owned: members are
    // initialised in the order they are declared.
    SPELLS_STD_TYPE& table = *owned;
    RECOVERY_INFO info;
};

// Takes one copy through its whole life: written beside the spell file, found and loaded, then
// retired.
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
    // The fixture sets no process id, host or start time; write_recovery puts in those of the
    // running process.
    EXPECT_EQ(read.pid, platform::process_id());
    EXPECT_EQ(read.host, platform::host_name());
    EXPECT_TRUE(read.unsaved);
    EXPECT_EQ(read.started, platform::process_start(platform::process_id()));
    // The stamped values are copied into info because the byte strings below include them. With
    // them equal, one comparison covers the rest of the head, the records and the tail.
    info.pid = read.pid;
    info.host = read.host;
    info.started = read.started;
    EXPECT_EQ(recovery_bytes(read, *back), recovery_bytes(info, table));
    EXPECT_FALSE(fs::exists(written + ".bak"));

    retire_recovery(info.host_path);
    EXPECT_FALSE(fs::exists(written));
    EXPECT_TRUE(fs::exists(written + ".old"));
    // Retiring renames the copy, and a name ending in ".old" is not looked for, so changes once
    // declined are not offered again.
    EXPECT_EQ(read_recovery(info.host_path, read, *back, where), RECOVERY_STATE::none);
}

TEST_F(RecoveryTest, DamagedForeignAndNewerFilesAreNeverLoaded) {
    const std::string good = recovery_bytes(info, table);
    // The head varies in length, so the start of the body is counted back from the end: three
    // records and the three tail bytes.
    const std::size_t body = good.size() - (3 * spell_record_size + 3);
    std::string flipped = good;
    // One bit changes and the length stays the same, so the size check passes and the checksum has
    // to find it.
    flipped[body + 50] ^= 1;
    std::string versioned = good;
    // The first " 2\n" is the format number that ends the first line. The head's "current 2" would
    // match too, but it comes later.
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
        // A marker value: the fixture's table has 3 spells, so a 9 that is still there afterwards
        // shows that a refused copy did not touch the caller's table.
        back->num_spells = 9;
        RECOVERY_INFO read;
        std::string why;
        EXPECT_EQ(recovery_from_bytes(c.bytes, info.host_path, read, *back, why), c.state)
            << c.what;
        EXPECT_EQ(back->num_spells, 9) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// The head holds one field to a line, so a raw line break in a name would cut it short. The
// literal "%20" must also come back as those three characters and not as a space.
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
    // Escaped, this path has 316 characters: 3 for the first slash, 300 for the d's and 13 for
    // "%2FSPELLS.STD". That is too long for one folder name, so it has to be shortened.
    const std::string deep = "/" + std::string(300, 'd') + "/SPELLS.STD";
    const std::string kept = recovery_in_state(deep);
    const std::string folder = fs::path(kept).parent_path().filename().string();
    EXPECT_LE(folder.size(), 200U);
    // One more d must still give another folder, although the shortened part of the name can be
    // the same.
    EXPECT_NE(recovery_in_state("/" + std::string(301, 'd') + "/SPELLS.STD"), kept);
    ::unsetenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string old_home = home != nullptr ? home : "";
    ::setenv("HOME", "/home/modder", 1);
    // Without XDG_STATE_HOME the path is built from HOME and .local/state.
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
    // Permission bits do not stop root, so the refused write needs a process that can start as
    // root and then give it up.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    fs::permissions(games, fs::perms(0555));
    fs::create_directory(state);
    ::chown(state.c_str(), 65534, 65534);
    // The switch of user cannot be undone, so it is made in a child. The child reports by exit
    // status, as a failed EXPECT there would not reach the parent: 0 for the expected path, 1 for
    // another, 3 if the switch failed. _exit also keeps it from running TearDown on the shared
    // folder.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user id is no longer root's, setgid would be refused.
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
    // The folder made for the copy is open to its owner alone.
    EXPECT_EQ(fs::status(fs::path(where).parent_path()).permissions() & fs::perms::all,
              fs::perms(0700));
    remove_recovery_file(where);
    EXPECT_FALSE(fs::exists(where));
#endif
}

// Puts raw bytes in place without the recovery code, replacing what was there. The stream is a
// temporary, so the file is closed and complete when this returns.
void write_text(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

#if !defined(_WIN32)
// A link in the copy's place is moved aside as ".old" and never followed,
// whether it names a user's file, nothing at all, or another copy.
TEST_F(RecoveryTest, ALinkInTheCopysPlaceIsMovedAsideNeverFollowed) {
    const fs::path important = games / "important.txt";
    write_text(important, "keep me");
    const std::string copy = write_recovery(info, table);
    ASSERT_EQ(copy, recovery_beside(info.host_path));
    fs::remove(copy);
    fs::create_symlink(important, copy);
    EXPECT_TRUE(rewrite_recovery(copy, info, table));
    EXPECT_EQ(test_support::file_bytes(important), "keep me");
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_TRUE(fs::is_symlink(copy + ".old"));
    auto back = std::make_unique<SPELLS_STD_TYPE>();
    RECOVERY_INFO read;
    std::string why;
    EXPECT_EQ(read_recovery_file(copy, info.host_path, read, *back, why), RECOVERY_STATE::found)
        << why;

    // A dangling link present at start: the file it names is never made.
    fs::remove(copy);
    // Cleared so that the next link can take the plain ".old" name; names already in use are not
    // replaced.
    fs::remove(copy + ".old");
    const fs::path named = games / "made-through-the-link";
    fs::create_symlink(named, copy);
    const std::string claimed = claim_recovery(info, table);
    EXPECT_FALSE(claimed.empty());
    // symlink_status looks at the name itself, so this holds only if nothing at all was made
    // there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(named)));
    EXPECT_TRUE(fs::is_symlink(copy + ".old"));

    // A link to a good copy is not read through.
    fs::remove(claimed);
    fs::remove(copy + ".old");
    // The bytes are a valid copy for this very path, so being a link is the one reason left to
    // refuse it.
    write_text(root / "elsewhere", recovery_bytes(info, table));
    fs::create_symlink(root / "elsewhere", copy);
    EXPECT_EQ(read_recovery_file(copy, info.host_path, read, *back, why), RECOVERY_STATE::damaged);
    EXPECT_EQ(why, "it is a link");
}
#endif

// Each editor owns its copy: a second one on the file claims the next slot,
// and removing its copies leaves the other's.
TEST_F(RecoveryTest, ASecondEditorClaimsTheNextSlotAndRemovesOnlyItsOwn) {
#if defined(_WIN32)
    GTEST_SKIP() << "needs the id of another process that runs: the parent's, which Windows "
                    "does not give";
#else
    RECOVERY_INFO other = info;
    other.pid = static_cast<unsigned long>(::getppid()); // a process that runs
    other.host = platform::host_name();
    // A minute older than the claim below, which fixes the order in which find_recoveries returns
    // the two.
    other.written = info.written - 60;
    const std::string first = recovery_beside(info.host_path);
    write_text(first, recovery_bytes(other, table));
    const std::string mine = claim_recovery(info, table);
    EXPECT_EQ(mine, recovery_beside(info.host_path, 2));
    EXPECT_EQ(fs::path(mine).filename().string(), ".SPELLS.STD.morvane-recover.2");
    const std::vector<RECOVERY_COPY> copies = find_recoveries(info.host_path);
    ASSERT_EQ(copies.size(), 2U);
    EXPECT_EQ(copies[0].file, mine); // newest first
    // This process is running too, but its own copy does not count as in use by another editor.
    EXPECT_FALSE(recovery_in_use(copies[0].info));
    EXPECT_TRUE(recovery_in_use(copies[1].info));
    // The same id in a process started later (after a restart) is another editor's.
    RECOVERY_INFO later = other;
    // Process ids are reused, so a matching id and host are not enough when a start time is
    // recorded: it must match as well.
    later.started = "an-earlier-boot/12345";
    EXPECT_FALSE(recovery_in_use(later));
    later.started = platform::process_start(other.pid);
    EXPECT_FALSE(later.started.empty());
    EXPECT_TRUE(recovery_in_use(later));
    // Another editor's copy is not written over.
    EXPECT_FALSE(rewrite_recovery(first, info, table));
    EXPECT_EQ(test_support::file_bytes(first), recovery_bytes(other, table));
    remove_recovery(info.host_path);
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(first));
    // Gone, its copy may be taken over.
    other.pid = 0x7FFFFFF0UL;
    write_text(first, recovery_bytes(other, table));
    EXPECT_FALSE(recovery_in_use(find_recoveries(info.host_path)[0].info));
    // The last argument asks to take over another editor's copy.
    EXPECT_TRUE(rewrite_recovery(first, info, table, true));
#endif
}

// A bare claim left by an editor of this machine that is gone gives its slot
// back; one of another machine (a shared folder) is left alone.
TEST_F(RecoveryTest, AGoneEditorsClaimGivesItsSlotBackButNotAnotherMachines) {
    RECOVERY_INFO claim = info;
    // A claim holds a slot without unsaved changes, so nothing is lost when it is replaced.
    claim.unsaved = false;
    claim.pid = 0x7FFFFFF0UL;
    claim.host = platform::host_name();
    const std::string first = recovery_beside(info.host_path);
    write_text(first, recovery_bytes(claim, table));
    EXPECT_EQ(claim_recovery(info, table), first);
    EXPECT_NE(test_support::file_bytes(first).find("\npid " +
                                                   std::to_string(platform::process_id()) + "\n"),
              std::string::npos);
    // Whether a process runs on another machine cannot be told from its id here, so the slot
    // counts as taken and the claim moves on to slot 2.
    claim.host = "another-machine";
    write_text(first, recovery_bytes(claim, table));
    EXPECT_EQ(claim_recovery(info, table), recovery_beside(info.host_path, 2));
    EXPECT_EQ(test_support::file_bytes(first), recovery_bytes(claim, table));
}

// A copy of another spell file, or of a newer format, in a slot is never
// replaced: the claim takes the next slot. The same holds in the state folder.
TEST_F(RecoveryTest, ACopyOfAnotherFileOrANewerFormatIsNeverReplaced) {
    RECOVERY_INFO foreign = info;
    foreign.host_path = (games / "OTHER" / "SPELLS.STD").string();
    const std::string theirs = recovery_bytes(foreign, table);
    std::string newer = recovery_bytes(info, table);
    newer.replace(newer.find(" 2\n"), 3, " 7\n");
    for (const bool in_state : {false, true}) {
        SCOPED_TRACE(in_state ? "in the state folder" : "beside the file");
        const auto place = [&](int slot) {
            return in_state ? recovery_in_state(info.host_path, slot)
                            : recovery_beside(info.host_path, slot);
        };
        // The state folder for this path may not exist yet, and write_text does not make folders.
        fs::create_directories(fs::path(place(1)).parent_path());
        write_text(place(1), theirs);
        write_text(place(2), newer);
        EXPECT_FALSE(rewrite_recovery(place(1), info, table));
        // Even a request to take the copy over is refused, since the file belongs to another spell
        // file.
        EXPECT_FALSE(rewrite_recovery(place(1), info, table, true));
        EXPECT_EQ(test_support::file_bytes(place(1)), theirs);
        // Tried only beside the spell file: games can be written, so in the second round a claim
        // would go there and never reach the state folder's slots.
        if (!in_state) {
            EXPECT_EQ(claim_recovery(info, table), place(3));
            EXPECT_EQ(test_support::file_bytes(place(2)), newer);
            fs::remove(place(3));
        }
        // Copies that cannot be loaded are listed too, with a state that says so.
        const std::vector<RECOVERY_COPY> copies = find_recoveries(info.host_path);
        ASSERT_EQ(copies.size(), 2U);
        for (const RECOVERY_COPY& copy : copies)
            EXPECT_NE(copy.state, RECOVERY_STATE::found) << copy.file;
        // Both slots are emptied, or the second round would find these copies as well as its own.
        fs::remove(place(1));
        fs::remove(place(2));
    }
}

// Long paths share a folder name's end; the 64-bit hash of the whole path
// tells them apart.
TEST_F(RecoveryTest, ALongPathsFolderEndsInAHashOfTheWholePath) {
    const std::string a = "/a" + std::string(300, 'x') + "/SPELLS.STD";
    const std::string b = "/b" + std::string(300, 'x') + "/SPELLS.STD";
    const std::string folder_a = fs::path(recovery_in_state(a)).parent_path().filename().string();
    const std::string folder_b = fs::path(recovery_in_state(b)).parent_path().filename().string();
    // 180 characters from the end of the escaped path, a dash, and 16 hex digits for the 64 bits.
    // The kept part is "%2FSPELLS.STD" after 167 x's, so the differing a and b are cut off and
    // only the hash separates the two.
    ASSERT_EQ(folder_a.size(), 180U + 17U);
    EXPECT_EQ(folder_a.substr(0, 180), folder_b.substr(0, 180));
    EXPECT_NE(folder_a, folder_b);
    EXPECT_EQ(folder_a[180], '-');
    EXPECT_EQ(folder_a.find_first_not_of("0123456789ABCDEF", 181), std::string::npos);
}

// Copies written by the first format (no editor named) still load.
TEST_F(RecoveryTest, ACopyOfTheFirstFormatStillLoads) {
    // The body and its checksum are as this format writes them.
    auto single = std::make_unique<SPELLS_STD_TYPE>();
    single->records[0] = table.records[1];
    single->num_spells = 1;
    const std::string now = recovery_bytes(info, *single);
    // The checksum is reused under a different head and still has to match, which works because it
    // covers the body alone.
    const std::string sum = now.substr(now.find("crc32 ") + 6, 8);
    const std::string body = now.substr(now.find("\n\n") + 2);
    // This head has no pid, host, start or unsaved line. The path is the one asked for, or the
    // copy would be refused as foreign.
    const std::string old = "MORVANE-RECOVER 1\nfile C:\\GAMES\\SPELLS.STD\npath " +
                            info.host_path +
                            "\nsize 89\nmtime 5\ncurrent 0\nwritten 77\nrecords 1\ntail 0\ncrc32 " +
                            sum + "\n\n" + body;
    auto back = std::make_unique<SPELLS_STD_TYPE>();
    RECOVERY_INFO read;
    std::string why;
    ASSERT_EQ(recovery_from_bytes(old, info.host_path, read, *back, why), RECOVERY_STATE::found)
        << why;
    // Missing fields get defaults: process id 0 for no known editor, so the copy is not in use,
    // and unsaved true, so its changes are still offered.
    EXPECT_EQ(read.pid, 0UL);
    EXPECT_TRUE(read.unsaved);
    EXPECT_FALSE(recovery_in_use(read));
    EXPECT_EQ(back->num_spells, 1);
    EXPECT_STREQ(back->records[0].name, "Frost");
}

#if defined(_WIN32)
// The colon and backslashes of a Windows path are escaped as %3A and %5C, which leaves a single
// valid folder name.
TEST_F(RecoveryTest, TheWindowsStateFolderIsNamedAfterTheWholePath) {
    EXPECT_EQ(recovery_in_state("C:\\games\\arena2\\SPELLS.STD"),
              state.string() +
                  "\\morvane/C%3A%5Cgames%5Carena2%5CSPELLS.STD/.SPELLS.STD.morvane-recover");
}
#endif

} // namespace
