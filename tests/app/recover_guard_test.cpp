// The spell file shared with other programs and other editors, end to end
// through morvane-script: a change another program made since the load is
// never written over unasked, is told on the status line, and two editors on
// one file keep their own recovery copies. The script stops at
// "snapshot NAME.fifo" (a named pipe) until the test reads it, so the test
// changes the file while the editor waits between two steps.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "editor_fixture.h"
#include "platform/ownfile.h"

namespace editor_test {
namespace {

const std::vector<std::string> three = {"Alpha", "Beta", "Gamma"};

// Stores cost 105 (was 10) for the first spell: the table holds an unsaved change.
const std::string edit_first = "click cost\nkey End\ntype 5\nkey PgUp\n";

class GuardTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        write_spells(dir / "spells.std", three);
        original = read_file(dir / "spells.std");
    }
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        EditorTest::TearDown();
    }

    // Starts morvane-script on the script in dir; each "NAME.fifo" it names
    // is made a named pipe first.
    void start(const std::string& script, const std::vector<std::string>& pauses) {
        std::ofstream(dir / "script.txt") << script;
        for (const std::string& pause : pauses)
            ASSERT_EQ(::mkfifo((dir / (pause + ".fifo")).c_str(), 0600), 0);
        const fs::path exe = default_editor();
        child = ::fork();
        if (child == 0) {
            if (::chdir(dir.c_str()) != 0 ||
                std::freopen((dir / "stderr.txt").c_str(), "w", stderr) == nullptr ||
                std::freopen((dir / "stdout.txt").c_str(), "w", stdout) == nullptr)
                ::_exit(127);
            ::execl(exe.c_str(), exe.c_str(), "script.txt", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
    }

    // Waits until the editor has written the snapshot of the pause and read it
    // whole: the editor is past that step and at the next one.
    bool reach(const std::string& pause) {
        const int fd = ::open((dir / (pause + ".fifo")).c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            ended = got == 0 && (p.revents & POLLHUP) != 0;
        }
        ::close(fd);
        return ended;
    }

    // Waits for the editor's end; its exit status.
    int finish() {
        int status = 0;
        if (::waitpid(child, &status, 0) != child)
            return -1;
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the script, making the change at the pause "p1" (the editor waits at "p2").
    int run_with_change(const std::string& before, const std::function<void()>& change,
                        const std::string& after) {
        start(before + "snapshot p1.fifo\nsnapshot p2.fifo\n" + after, {"p1", "p2"});
        if (child <= 0 || !reach("p1"))
            return -1;
        change();
        if (!reach("p2"))
            return -1;
        return finish();
    }

    // The first spell's cost and the second's as the file holds them.
    std::pair<int, int> costs(const fs::path& file) {
        const std::vector<SPELLS_STD_RECORD> records = read_spells(file);
        if (records.size() < 2)
            return {-1, -1};
        return {records[0].cost, records[1].cost};
    }

    // The same two costs of the table a recovery copy holds after its head.
    std::pair<int, int> copy_costs(const fs::path& copy) {
        const std::string bytes = read_file(copy);
        const std::size_t body = bytes.find("\n\n");
        if (body == std::string::npos) {
            ADD_FAILURE() << copy << " holds no head";
            return {-1, -1};
        }
        std::ofstream(dir / "copy.std", std::ios::binary) << bytes.substr(body + 2);
        return costs(dir / "copy.std");
    }

    // Another program sets the second spell's cost to 999.
    void spelltool_sets_cost() {
        const int status =
            host_test::run_process(host_test::program(MORVANE_BINARY_DIR, "spelltool"),
                                   {"set", "spells.std", "--where", "record=2", "cost=999"}, dir,
                                   dir / "tool-out.txt", dir / "tool-err.txt");
        EXPECT_EQ(status, 0) << read_file(dir / "tool-err.txt");
    }

    std::string original;
    pid_t child = -1;
};

const char* const question = "spells.std was changed by another program since it was loaded.";

// Two Reloads in one run: the changes the first kept aside are not replaced by
// the second's.
TEST_F(GuardTest, ASecondReloadKeepsTheChangesTheFirstKeptAside) {
    start(edit_first + "snapshot p1.fifo\nsnapshot p2.fifo\nkey Ctrl+S\nkey Tab\nkey Enter\n" +
              edit_first +
              "snapshot p3.fifo\nsnapshot p4.fifo\nkey Ctrl+S\nkey Tab\nkey Enter\n"
              "click exit_button\n",
          {"p1", "p2", "p3", "p4"});
    ASSERT_TRUE(child > 0 && reach("p1"));
    spelltool_sets_cost();
    ASSERT_TRUE(reach("p2") && reach("p3"));
    const int status =
        host_test::run_process(host_test::program(MORVANE_BINARY_DIR, "spelltool"),
                               {"set", "spells.std", "--where", "record=2", "cost=500"}, dir,
                               dir / "tool-out.txt", dir / "tool-err.txt");
    ASSERT_EQ(status, 0) << read_file(dir / "tool-err.txt");
    ASSERT_TRUE(reach("p4"));
    EXPECT_EQ(finish(), 0) << read_file(dir / "stderr.txt");
    EXPECT_EQ(costs(dir / "spells.std"), std::make_pair(10, 500));
    EXPECT_EQ(copy_costs(dir / ".spells.std.morvane-recover.old"), std::make_pair(105, 11));
    // The second edit is to the spell shown after the first Reload, the second.
    EXPECT_EQ(copy_costs(dir / ".spells.std.morvane-recover.old.2"), std::make_pair(10, 9995));
}

TEST_F(GuardTest, ASaveOverAFileChangedSinceAsksAndEachAnswerKeepsEveryByte) {
    struct CASE {
        const char* what;
        std::string answer;
        std::pair<int, int> file;       // the costs the file holds after
        std::pair<int, int> kept_aside; // in the recovery copy's .old; -1 none
        bool bak_is_theirs;             // spells.std.bak holds the other program's file
    };
    const CASE cases[] = {
        {"Save", "key Enter\n", {105, 11}, {-1, -1}, true},
        {"Reload", "key Tab\nkey Enter\n", {10, 999}, {105, 11}, false},
        {"Cancel", "key Esc\n", {10, 999}, {-1, -1}, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int status = run_with_change(
            edit_first, [&] { spelltool_sets_cost(); },
            "key Ctrl+S\nsnapshot asked.png\n" + c.answer +
                "snapshot after.png\nclick exit_button\nkey Tab\nkey Enter\n");
        EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
        const Screen asked = shot("asked.png");
        EXPECT_TRUE(shows(asked, question));
        EXPECT_TRUE(shows(asked, "Save over it?"));
        EXPECT_TRUE(shows(asked, "Reload"));
        EXPECT_EQ(costs(dir / "spells.std"), c.file);
        const fs::path old = dir / ".spells.std.morvane-recover.old";
        if (c.kept_aside.first >= 0) {
            ASSERT_TRUE(fs::exists(old));
            EXPECT_EQ(copy_costs(old), c.kept_aside);
            EXPECT_TRUE(shows(shot("after.png"), "Loaded spells.std again"));
            EXPECT_TRUE(shows(shot("after.png"), "999"));
        } else {
            EXPECT_FALSE(fs::exists(old));
        }
        if (c.bak_is_theirs) {
            EXPECT_EQ(costs(dir / "spells.std.bak"), std::make_pair(10, 999));
        }
    }
}

// Saved once before the other program's change: the second save's Save
// keeps the other program's file as the .bak, so it is not lost either.
TEST_F(GuardTest, SavingOverAChangeAfterAnEarlierSaveKeepsTheChangeAsTheBackup) {
    const int status = run_with_change(
        edit_first + "key Ctrl+S\n", [&] { spelltool_sets_cost(); },
        "click icon\nkey End\ntype 4\nkey PgDn\nkey Ctrl+S\n"
        "snapshot asked.png\nkey Enter\n");
    EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
    EXPECT_TRUE(shows(shot("asked.png"), question));
    EXPECT_EQ(costs(dir / "spells.std"), std::make_pair(105, 11));
    EXPECT_EQ(costs(dir / "spells.std.bak"), std::make_pair(105, 999));
}

// The same size, the same time and the same file: only the bytes tell.
TEST_F(GuardTest, AChangeInPlaceThatKeepsSizeAndTimeIsFoundByItsBytes) {
    const auto in_place = [&] {
        struct stat before {};
        ASSERT_EQ(::stat((dir / "spells.std").c_str(), &before), 0);
        std::string bytes = original;
        bytes[spell_record_size + 30] ^= 0x40;
        {
            std::fstream out(dir / "spells.std", std::ios::in | std::ios::out | std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "spells.std").c_str(), times, 0), 0);
    };
    const int status = run_with_change(edit_first, in_place,
                                       "key Ctrl+S\nsnapshot asked.png\nkey Esc\n"
                                       "click exit_button\nkey Tab\nkey Enter\n");
    EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
    EXPECT_TRUE(shows(shot("asked.png"), question));
    EXPECT_NE(read_file(dir / "spells.std"), original);
    EXPECT_EQ(read_file(dir / "spells.std").size(), original.size());
}

TEST_F(GuardTest, AFileDeletedSinceIsWrittenAnewWithoutAsking) {
    const int status = run_with_change(
        edit_first, [&] { fs::remove(dir / "spells.std"); }, "key Ctrl+S\nsnapshot saved.png\n");
    EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
    EXPECT_FALSE(shows(shot("saved.png"), "Save over it?"));
    EXPECT_EQ(costs(dir / "spells.std"), std::make_pair(105, 11));
}

// Exit's Save asks too; Reload there leaves the editor running on the file as it is.
TEST_F(GuardTest, ReloadAtExitKeepsTheEditorOpenOnTheFileAsItIs) {
    const int status = run_with_change(
        edit_first, [&] { spelltool_sets_cost(); },
        "click exit_button\nkey Enter\nsnapshot asked.png\nkey Tab\nkey Enter\n"
        "snapshot after.png\n");
    EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
    EXPECT_TRUE(shows(shot("asked.png"), question));
    ASSERT_TRUE(fs::exists(dir / "after.png")) << "the editor ended at the Reload";
    EXPECT_TRUE(shows(shot("after.png"), "Loaded spells.std again"));
    EXPECT_EQ(costs(dir / "spells.std"), std::make_pair(10, 999));
    EXPECT_TRUE(fs::exists(dir / ".spells.std.morvane-recover.old"));
}

// A file another program left unloadable (201 spells): Reload says so and
// the table stays, edit and all, for a Save to write.
TEST_F(GuardTest, AReloadOfAFileThatDoesNotLoadKeepsTheTable) {
    const std::vector<std::string> too_many(max_spells + 1, "Many");
    const int status = run_with_change(
        edit_first, [&] { write_spells(dir / "spells.std", too_many); },
        "key Ctrl+S\nkey Tab\nkey Enter\nsnapshot refused.png\nkey Enter\n"
        "key Ctrl+S\nsnapshot again.png\nkey Enter\n");
    EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
    EXPECT_TRUE(shows(shot("refused.png"), "Load Error", white));
    EXPECT_TRUE(shows(shot("again.png"), question));
    EXPECT_EQ(costs(dir / "spells.std"), std::make_pair(105, 11));
    EXPECT_EQ(read_spells(dir / "spells.std").size(), 3U);
}

// Save As onto the file as loaded asks as Save does.
TEST_F(GuardTest, SaveAsOntoTheLoadedFileAsksToo) {
    const int status = run_with_change(
        edit_first, [&] { spelltool_sets_cost(); },
        "choose file_menu Save As\nsnapshot dialog.png\nkey Enter\n"
        "snapshot asked.png\nkey Enter\n");
    EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
    EXPECT_TRUE(shows(shot("dialog.png"), "Save Spells", white));
    EXPECT_TRUE(shows(shot("asked.png"), question));
    EXPECT_EQ(costs(dir / "spells.std"), std::make_pair(105, 11)); // Save: written over
}

// No box while typing: the status line tells at the next change.
TEST_F(GuardTest, TheNextChangeTellsOfTheFileChangedOnDiskOnTheStatusLine) {
    const int status = run_with_change(
        "", [&] { spelltool_sets_cost(); },
        "click spell_name\nkey End\ntype Z\nsnapshot told.png\nkey Backspace\n");
    EXPECT_EQ(status, 0) << read_file(dir / "stderr.txt");
    const Screen told = shot("told.png");
    EXPECT_TRUE(shows(told, question));
    EXPECT_TRUE(shows(told, "AlphaZ"));
    EXPECT_FALSE(shows(told, "Save over it?"));
}

// A link put in the copy's place while the editor runs, and a dangling one
// there at start: neither is followed.
TEST_F(GuardTest, TheRecoveryCopyIsNeverWrittenThroughALink) {
    const fs::path copy = dir / ".spells.std.morvane-recover";
    const fs::path important = dir / "important.txt";
    std::ofstream(important) << "a user's notes\n";
    const int status = run_with_change(
        "",
        [&] {
            fs::remove(copy);
            fs::create_symlink(important, copy);
        },
        edit_first + "click exit_button\n");
    EXPECT_EQ(status, 3) << read_file(dir / "stderr.txt"); // left asking, as a killed editor
    EXPECT_EQ(read_file(important), "a user's notes\n");
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_NE(read_file(copy).find("\nunsaved 1\n"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(dir / ".spells.std.morvane-recover.old"));

    fs::remove(copy);
    fs::remove(dir / ".spells.std.morvane-recover.old");
    const fs::path named = dir / "made-through-the-link";
    fs::create_symlink(named, copy);
    EXPECT_EQ(run(edit_first + "click exit_button\n").status, 3);
    EXPECT_FALSE(fs::exists(fs::symlink_status(named)));
    EXPECT_NE(read_file(copy).find("\nunsaved 1\n"), std::string::npos);
}

// Edits A1, B1, A2 in two editors on one file: the second is told of the
// first and keeps its own copy, and the first's save removes only its own.
TEST_F(GuardTest, TwoEditorsOnOneFileKeepTheirOwnCopies) {
    const fs::path a_copy = dir / ".spells.std.morvane-recover";
    const fs::path b_copy = dir / ".spells.std.morvane-recover.2";
    start(edit_first + "snapshot p1.fifo\nsnapshot p2.fifo\nclick icon\nkey End\ntype 3\n"
                       "key PgDn\nkey Ctrl+S\n",
          {"p1", "p2"});
    ASSERT_TRUE(reach("p1"));
    const pid_t a = child;
    // B stores a cost of 117 (was 11) for the second spell and is killed.
    const RunResult b = run("snapshot b-start.png\nkey Enter\nkey PgUp\nclick cost\nkey End\n"
                            "type 7\nkey PgDn\nclick exit_button\n");
    EXPECT_EQ(b.status, 3) << b.errors;
    const Screen told = shot("b-start.png");
    EXPECT_TRUE(
        shows(told, "spells.std is open in another Morvane (process " + std::to_string(a) + ")."));
    EXPECT_TRUE(shows(told, "Changes made here are kept apart from it."));
    EXPECT_FALSE(shows(told, "Recover them?"));
    ASSERT_TRUE(fs::exists(b_copy));
    EXPECT_NE(read_file(a_copy).find("\npid " + std::to_string(a) + "\n"), std::string::npos);
    EXPECT_NE(read_file(b_copy).find("\nunsaved 1\n"), std::string::npos);

    ASSERT_TRUE(reach("p2"));
    EXPECT_EQ(finish(), 0) << read_file(dir / "stderr.txt");
    EXPECT_FALSE(fs::exists(a_copy));
    ASSERT_TRUE(fs::exists(b_copy)) << "the first editor's save removed the second's copy";
    EXPECT_EQ(costs(dir / "spells.std"), std::make_pair(105, 11));
    EXPECT_EQ(copy_costs(b_copy), std::make_pair(10, 117));

    // Both gone: the next start offers B's copy.
    const RunResult c = run("snapshot c-asked.png\nkey Tab\nkey Enter\n");
    EXPECT_EQ(c.status, 0) << c.errors;
    EXPECT_TRUE(shows(shot("c-asked.png"), "were found. Recover them?"));
}

// Every copy of an editor that is gone is offered, newest first; the copy
// of one that runs is not.
TEST_F(GuardTest, EveryCopyOfAGoneEditorIsOfferedNewestFirst) {
    const auto copy_of = [&](unsigned long pid, std::int64_t written, int cost) {
        auto table = std::make_unique<SPELLS_STD_TYPE>();
        EXPECT_TRUE(table->load((dir / "spells.std").c_str()));
        table->records[0].cost = cost;
        RECOVERY_INFO info;
        info.host_path = fs::canonical(dir / "spells.std").string();
        info.spell_name = dos_name(info.host_path);
        info.written = written;
        info.pid = pid;
        info.host = platform::host_name();
        return recovery_bytes(info, *table);
    };
    const std::int64_t day = 86400;
    const std::int64_t older = 1766412191;
    const unsigned long gone = 0x7FFFFFF0UL;
    std::ofstream(dir / ".spells.std.morvane-recover", std::ios::binary)
        << copy_of(gone, older, 201);
    std::ofstream(dir / ".spells.std.morvane-recover.2", std::ios::binary)
        << copy_of(gone, older + 3 * day, 202);
    std::ofstream(dir / ".spells.std.morvane-recover.3", std::ios::binary)
        << copy_of(static_cast<unsigned long>(::getpid()), older + 9 * day, 203);
    const auto date = [](std::int64_t seconds) {
        const auto t = static_cast<std::time_t>(seconds);
        std::tm local{};
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        return std::string(text);
    };
    // Yes to the second; then the box that tells of the editor that runs.
    const RunResult result = run("snapshot first.png\nkey Tab\nkey Enter\nsnapshot second.png\n"
                                 "key Enter\nsnapshot told.png\nkey Enter\nsnapshot taken.png\n"
                                 "key Ctrl+S\n");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("first.png"), "from " + date(older + 3 * day)));
    EXPECT_TRUE(shows(shot("second.png"), "from " + date(older)));
    EXPECT_TRUE(shows(shot("told.png"), "(process " + std::to_string(::getpid()) + ")."));
    EXPECT_TRUE(shows(shot("taken.png"), "201"));
    EXPECT_EQ(costs(dir / "spells.std").first, 201);
    EXPECT_TRUE(fs::exists(dir / ".spells.std.morvane-recover.2.old")); // No keeps it
    EXPECT_TRUE(fs::exists(dir / ".spells.std.morvane-recover.3"));     // its editor runs
}

} // namespace
} // namespace editor_test
