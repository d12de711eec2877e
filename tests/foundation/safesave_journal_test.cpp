// The journal of a write in place: a save killed at any of its steps leaves
// the old bytes or the new ones once the file is opened again, and a journal
// that is not whole, not a file, or of another state of the file is never
// applied.
#include "foundation/safesave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "found_support.h"
#include "foundation/generr.h"
#include "safesave_support.h"

namespace fs = std::filesystem;

namespace {

using found_test::read_text;
using found_test::write_bytes;
using safesave_test::names_in;

// A step that never returns: the process ends there.
struct Killed {};

int steps = 0;              // steps taken since the count began
int kill_at = 0;            // the step that is killed (0: none)
bool half_write = false;    // a killed write puts half of its bytes first
std::string journal_denied; // a folder where no journal may be made ("" none)
std::string create_denied;  // a folder where no file may be made ("" none)
std::set<int> open_fds;     // what the steps opened and did not close, closed by the kill

void step() {
    if (++steps == kill_at) {
        throw Killed{};
    }
}

int k_create(const char* path, unsigned mode) {
    step();
    const std::string name = path;
    const bool denied = !create_denied.empty() && name.starts_with(create_denied);
    if (denied || (!journal_denied.empty() && name.starts_with(journal_denied) &&
                   name.ends_with(".morvane-journal"))) {
        errno = EACCES;
        return -1;
    }
    const int fd = system_safesave_ops.create(path, mode);
    if (fd >= 0)
        open_fds.insert(fd);
    return fd;
}
int k_open(const char* path) {
    step();
    const int fd = system_safesave_ops.open(path);
    if (fd >= 0)
        open_fds.insert(fd);
    return fd;
}
long k_write(int fd, const void* data, unsigned long size) {
    if (steps + 1 == kill_at && half_write && size > 1) {
        system_safesave_ops.write(fd, data, size / 2);
    }
    step();
    return system_safesave_ops.write(fd, data, size);
}
int k_seek(int fd, unsigned long offset) {
    step();
    return system_safesave_ops.seek(fd, offset);
}
int k_truncate(int fd, unsigned long size) {
    step();
    return system_safesave_ops.truncate(fd, size);
}
int k_chown(int fd, unsigned uid, unsigned gid) {
    step();
    return system_safesave_ops.chown(fd, uid, gid);
}
int k_chmod(int fd, unsigned mode) {
    step();
    return system_safesave_ops.chmod(fd, mode);
}
int k_flush(int fd) {
    step();
    return system_safesave_ops.flush(fd);
}
int k_close(int fd) {
    step();
    open_fds.erase(fd);
    return system_safesave_ops.close(fd);
}
int k_rename(const char* from, const char* to) {
    step();
    return system_safesave_ops.rename(from, to);
}
int k_flush_dir(const char* dir) {
    step();
    return system_safesave_ops.flush_dir(dir);
}
int k_remove(const char* path) {
    step();
    return system_safesave_ops.remove(path);
}
int k_read(const char* path, std::vector<unsigned char>& out) {
    step();
    return system_safesave_ops.read(path, out);
}
int k_writable(const char* path) {
    return system_safesave_ops.writable(path);
}
int k_append_only(const char* dir) {
    return system_safesave_ops.append_only(dir);
}
int k_copy_attributes(const char* from, int to) {
    step();
    return system_safesave_ops.copy_attributes(from, to);
}

const SAFESAVE_OPS killing_ops = {.create = k_create,
                                  .open = k_open,
                                  .write = k_write,
                                  .seek = k_seek,
                                  .truncate = k_truncate,
                                  .chown = k_chown,
                                  .chmod = k_chmod,
                                  .flush = k_flush,
                                  .close = k_close,
                                  .rename = k_rename,
                                  .flush_dir = k_flush_dir,
                                  .remove = k_remove,
                                  .read = k_read,
                                  .writable = k_writable,
                                  .append_only = k_append_only,
                                  .copy_attributes = k_copy_attributes};

std::vector<std::string> notices;
void keep_notice(const char* text) {
    notices.emplace_back(text);
}

const std::string old_bytes = std::string("old record bytes \0\xff ", 20) + std::string(300, 'o');
const std::string new_bytes = "new, and shorter";

class JournalTest : public safesave_test::SafesaveFixture {
protected:
    void SetUp() override {
        SafesaveFixture::SetUp();
        target = dir / "spells.std";
        link = dir / "link.std";
        notices.clear();
        safesave.notice = keep_notice;
        journal_denied.clear();
        create_denied.clear();
        kill_at = 0;
    }
    void TearDown() override {
        safesave.notice = SAFESAVE_TYPE().notice;
        journal_denied.clear();
        create_denied.clear();
        kill_at = 0;
        SafesaveFixture::TearDown();
    }

    // A file of old_bytes with a second name beside it (unless not `linked`),
    // its .bak already kept.
    void make_linked_file(bool linked = true) {
        fs::remove_all(dir);
        fs::remove_all(state_home);
        fs::create_directory(dir);
        write_bytes(target, old_bytes);
        if (linked)
            fs::create_hard_link(target, link);
        safesave.new_run();
        safesave.ops = &system_safesave_ops;
        ASSERT_EQ(save(target, old_bytes), 1);
    }
    // Saves new_bytes over the file, killed at step `at` (0: never).
    void killed_save(int at, bool half = false) {
        safesave.ops = &killing_ops;
        steps = 0;
        kill_at = at;
        half_write = half;
        open_fds.clear();
        try {
            save(target, new_bytes);
        } catch (const Killed&) {
            for (const int fd : open_fds)
                system_safesave_ops.close(fd);
        }
        kill_at = 0;
        safesave.ops = &system_safesave_ops;
    }
    // The journals and their put-aside copies beside the file and in the state folder.
    std::set<std::string> journals() const {
        std::set<std::string> found;
        for (const fs::path& folder : {dir, state_home / "morvane"}) {
            if (!fs::exists(folder))
                continue;
            for (const std::string& name : names_in(folder))
                if (name.find(".morvane-journal") != std::string::npos)
                    found.insert(name);
        }
        return found;
    }
    bool noticed(const std::string& start) const {
        for (const std::string& text : notices)
            if (text.starts_with(start))
                return true;
        return false;
    }

    fs::path target; // the file saved, with a second name `link`
    fs::path link;
};

// Every step of the save is killed in turn (a write also halfway); then the
// file is opened again, by its other name where it has one.
TEST_F(JournalTest, AKillAtAnyStepLeavesTheOldBytesOrTheNew) {
    struct Variant {
        const char* label;
        bool linked;       // a hard link makes it a write in place ...
        bool no_journal;   // ... with no journal beside it
        bool no_new_files; // the folder takes no new file: in place, journal in the state folder
    };
    const Variant variants[] = {{"the folder takes no new file", false, false, true},
                                {"hard link, journal beside the file", true, false, false},
                                {"hard link, journal in the state folder", true, true, false}};
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.label);
        const fs::path opened = variant.linked ? link : target;
        const auto setup = [&] {
            journal_denied.clear();
            create_denied.clear();
            make_linked_file(variant.linked);
            journal_denied = variant.no_journal ? dir.string() : "";
            create_denied = variant.no_new_files ? dir.string() : "";
        };
        setup();
        killed_save(0);
        ASSERT_EQ(read_text(target), new_bytes);
        ASSERT_TRUE(logged("Writing file " + target.string() + " in place (" +
                           (variant.linked ? "it has 2 links" : "its folder takes no new file") +
                           ")"));
        const int total = steps;
        ASSERT_GT(total, 8);
        std::set<std::string> outcomes;
        bool mixed_before = false;
        for (int at = 1; at <= total; ++at) {
            for (const bool half : {false, true}) {
                SCOPED_TRACE("killed at step " + std::to_string(at) + (half ? ", halfway" : ""));
                setup();
                killed_save(at, half);
                const std::string left = read_text(target);
                mixed_before = mixed_before || (left != old_bytes && left != new_bytes);
                notices.clear();
                ASSERT_EQ(safesave.finish_journal(opened.string().c_str()), 1);
                const std::string now = read_text(opened);
                EXPECT_TRUE(now == old_bytes || now == new_bytes) << now.size();
                outcomes.insert(now == new_bytes ? "new" : "old");
                if (left != now) {
                    EXPECT_TRUE(noticed("Finished an interrupted save of " + opened.string()));
                }
                // A broken journal is left to the name it was written for, which puts it aside.
                ASSERT_EQ(safesave.finish_journal(target.string().c_str()), 1);
                EXPECT_EQ(read_text(target), now);
                for (const std::string& name : journals())
                    EXPECT_TRUE(name.ends_with(".old")) << name;
            }
        }
        EXPECT_TRUE(mixed_before); // some kills left neither version until the next open
        EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));
    }
}

// The journal a save killed before its cut leaves, for the cases below.
class JournalLeftTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        make_linked_file();
        // Steps of the save: finish (none), the old bytes read, open, the journal's create,
        // write, flush, close and folder flush, then seek, write: killed at the cut.
        for (int at = 1;; ++at) {
            make_linked_file();
            killed_save(at);
            if (read_text(target).starts_with(new_bytes) && read_text(target) != new_bytes)
                break;
            ASSERT_LT(at, 40) << "no kill left the new bytes before the old tail";
        }
        journal = dir / ".spells.std.morvane-journal";
        ASSERT_TRUE(fs::exists(journal));
        mixed = read_text(target);
        notices.clear();
    }

    fs::path journal;
    std::string mixed; // what the killed save left
};

TEST_F(JournalLeftTest, AWholeJournalIsFinishedByTheNextSave) {
    ASSERT_EQ(save(link, "third"), 1);
    EXPECT_TRUE(noticed("Finished an interrupted save of " + link.string()));
    EXPECT_TRUE(logged("Finished an interrupted save of " + link.string() + " from its journal " +
                       journal.string()));
    EXPECT_EQ(read_text(target), "third");
    EXPECT_TRUE(journals().empty());
}

TEST_F(JournalLeftTest, AJournalThatIsNotWholeIsRefused) {
    struct Case {
        const char* label;
        std::size_t cut;  // bytes kept of the journal (0: all)
        std::size_t flip; // a byte changed, counted from the end (0: none)
    };
    const std::string whole = read_text(journal);
    for (const Case& c : {Case{"cut in its head", 20, 0}, Case{"cut in its bytes", 0, 0},
                          Case{"a byte changed", 0, 5}}) {
        SCOPED_TRACE(c.label);
        std::string bytes = c.cut != 0 ? whole.substr(0, c.cut) : whole;
        if (c.cut == 0 && c.flip == 0)
            bytes.pop_back();
        if (c.flip != 0)
            bytes[bytes.size() - c.flip] ^= 0x20;
        write_bytes(journal, bytes);
        write_bytes(target, mixed);
        notices.clear();
        EXPECT_EQ(safesave.finish_journal(target.string().c_str()), 1);
        EXPECT_EQ(read_text(target), mixed); // never written from a broken journal
        EXPECT_TRUE(noticed("Journal " + journal.string() + " of " + target.string() +
                            " fails its checksum; not applied, kept as " + journal.string() +
                            ".old"));
        EXPECT_EQ(read_text(journal.string() + ".old"), bytes);
        EXPECT_FALSE(fs::exists(journal));
        fs::rename(journal.string() + ".old", journal);
    }
}

TEST_F(JournalLeftTest, AJournalOfAnotherStateOfTheFileIsNotApplied) {
    const std::string whole = read_text(journal);
    // Another program wrote the file since, in place.
    write_bytes(target, "written by another program");
    EXPECT_EQ(safesave.finish_journal(target.string().c_str()), 1);
    EXPECT_EQ(read_text(target), "written by another program");
    EXPECT_TRUE(noticed("Journal " + journal.string() + " of " + target.string() +
                        " is of a file changed since; not applied"));
    EXPECT_EQ(read_text(journal.string() + ".old"), whole);

    // Another program replaced the file by a new one of the same name.
    write_bytes(journal, whole);
    fs::remove(target);
    write_bytes(target, mixed);
    notices.clear();
    EXPECT_EQ(safesave.finish_journal(target.string().c_str()), 1);
    EXPECT_EQ(read_text(target), mixed);
    EXPECT_TRUE(noticed("Journal " + journal.string() + " of " + target.string() +
                        " is of an earlier file of that name; not applied"));
}

TEST_F(JournalLeftTest, AJournalIsNeverReadOrWrittenThroughALink) {
#if defined(_WIN32)
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    const std::string whole = read_text(journal);
    const fs::path victim = root / "victim.txt";
    write_bytes(victim, whole); // a whole journal, but not in the journal's own place
    fs::remove(journal);
    fs::create_symlink(victim, journal);
    EXPECT_EQ(safesave.finish_journal(target.string().c_str()), 1);
    EXPECT_EQ(read_text(target), mixed);
    EXPECT_EQ(read_text(victim), whole);
    EXPECT_TRUE(fs::is_symlink(journal.string() + ".old")); // moved aside, never followed
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));

    // A dangling link in its place at a save is moved aside too; the save makes its own.
    fs::create_symlink(root / "made-by-nobody", journal);
    write_bytes(target, old_bytes);
    EXPECT_EQ(save(target, "linked save"), 1);
    EXPECT_EQ(read_text(link), "linked save");
    EXPECT_FALSE(fs::exists(root / "made-by-nobody"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
#endif
}

TEST_F(JournalLeftTest, AJournalThatCannotBeFinishedFailsTheOpen) {
    // The file cannot be opened for writing: its journal stays, and neither an
    // open nor a save goes on with the file as the kill left it.
    struct Deny {
        static int open(const char*) {
            errno = EACCES;
            return -1;
        }
    };
    SAFESAVE_OPS denying = system_safesave_ops;
    denying.open = Deny::open;
    safesave.ops = &denying;
    err_code = 0;
    EXPECT_EQ(safesave.finish_journal(target.string().c_str()), 0);
    EXPECT_EQ(err_code, 1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ(safesave.save(target.string().c_str(), "x", 1), 0);
    EXPECT_EQ(read_text(target), mixed);
    safesave.ops = &system_safesave_ops;
    EXPECT_EQ(safesave.finish_journal(target.string().c_str()), 1);
    EXPECT_EQ(read_text(target), new_bytes);
}

} // namespace
