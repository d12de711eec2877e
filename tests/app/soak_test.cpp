// The soak test's own parts: its steps, its checks on the folder, its guard,
// and how it finds, shortens and writes down a failure.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "file_bytes.h"
#include "foundation/safesave.h"
#include "platform/conkbd.h"
#include "soak_folder.h"
#include "soak_steps.h"
#include "spells/spells.h"

namespace fs = std::filesystem;

namespace {

void write_text(const fs::path& file, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a check reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A scratch directory, removed afterwards.
class SoakDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvane-soak-test-XXXXXX").string();
        // mkdtemp writes the real name over the X's in the string's own buffer, so the next line
        // reads it from there.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The temporary directory may itself be reached through a link; resolving it here leaves
        // only the links a test makes.
        dir = fs::canonical(pattern);
    }
    void TearDown() override {
        // The overload with an error code does not throw on a failed removal.
        std::error_code error;
        fs::remove_all(dir, error);
    }
    fs::path dir;
};

// The wheel and code page flags stay false until a test sets them. "Save As" has a space, so a
// choose line must carry an item text of several words.
SOAK_WORLD sample_world() {
    SOAK_WORLD world;
    world.controls = {"next_button", "spell_name", "file_menu"};
    world.menus = {{"file_menu", {"Load", "Save As"}}, {"help_menu", {"About"}}};
    world.dialog_rows = {{200, 120}, {300, 130}};
    return world;
}

// Parses each line by itself, so a line that gives no step or two is caught and not hidden by its
// neighbours. On false, error holds the parser's message or the one made here.
bool one_step_each(const std::vector<std::string>& lines, std::string& error) {
    for (const std::string& line : lines) {
        std::vector<SCRIPT_STEP> steps;
        if (!parse_script(line, "", steps, error))
            return false;
        if (steps.size() != 1) {
            error = "'" + line + "' is not one step";
            return false;
        }
    }
    return true;
}

TEST(SoakSteps, EveryKindMakesLinesTheScriptTakes) {
    SOAK_WORLD world = sample_world();
    // The host is said to turn the wheel, so whether that kind is tried rests on the parser alone.
    soak_probe_commands(world, true);
    for (const SOAK_KIND& kind : soak_kinds()) {
        if (kind.offered != nullptr && !kind.offered(world))
            continue;
        for (std::uint64_t n = 0; n < 300; ++n) {
            // Calls the maker directly with 300 generators, so a kind of weight 1 is tried as
            // often as a common one.
            SOAK_RANDOM random(7, n);
            const std::vector<std::string> lines = kind.make(random, world);
            ASSERT_FALSE(lines.empty()) << kind.name;
            std::string error;
            if (lines[0].starts_with(soak_other_program) ||
                lines[0].starts_with(soak_second_editor)) {
                // A step the session makes itself: a comment for the script.
                std::vector<SCRIPT_STEP> steps;
                EXPECT_EQ(lines.size(), 1U) << kind.name;
                // The line must parse and yield no step, so a script that holds it can still run
                // in morvane-script.
                EXPECT_TRUE(parse_script(lines[0] + "\n", "", steps, error) && steps.empty())
                    << kind.name << ": " << lines[0];
                continue;
            }
            EXPECT_TRUE(one_step_each(lines, error)) << kind.name << ": " << error;
        }
    }
}

TEST(SoakSteps, KeyAndShortcutNamesAreKeys) {
    // Checks each name without a draw; a misspelt one would otherwise show only when a stream
    // happened to pick it.
    for (const auto* names : {&soak_key_names(), &soak_shortcut_names()})
        for (const std::string& name : *names) {
            platform::KeyStroke stroke;
            EXPECT_TRUE(platform::key_from_name(name, stroke)) << name;
        }
}

TEST(SoakSteps, AStepDependsOnlyOnSeedNumberAndWorld) {
    const SOAK_WORLD world = sample_world();
    for (std::uint64_t n = 0; n < 200; ++n) {
        const SOAK_STEP a = soak_step(11, n, world);
        const SOAK_STEP b = soak_step(11, n, world);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.lines, b.lines);
    }
    int differ = 0;
    for (std::uint64_t n = 0; n < 200; ++n)
        differ += soak_step(11, n, world).lines != soak_step(12, n, world).lines;
    // Not all 200 need differ, because short steps such as "close" or a single key can match by
    // chance.
    EXPECT_GT(differ, 150) << "seeds give streams of their own";
}

// Over a long stream every kind the world offers comes up, and no other.
TEST(SoakSteps, AStreamDrawsEveryOfferedKind) {
    // One round has dialog rows and no wheel, the other a wheel and no rows, so both kinds are
    // seen present and absent. The code page flag is false in both, so that kind must not appear.
    for (const bool wheel : {false, true}) {
        SOAK_WORLD world = sample_world();
        world.wheel = wheel;
        if (wheel)
            world.dialog_rows.clear(); // no dialog open
        std::set<std::string> seen;
        // The rarest kinds have weight 1 of 133 in the first round and of 106 in the second, so
        // about 38 and 47 are expected in 5000 draws. The seed is fixed, so the outcome does not
        // vary between runs.
        for (std::uint64_t n = 0; n < 5000; ++n)
            seen.insert(soak_step(3, n, world).kind);
        for (const SOAK_KIND& kind : soak_kinds()) {
            const bool offered = kind.offered == nullptr || kind.offered(world);
            EXPECT_EQ(seen.contains(kind.name), offered) << kind.name << ", wheel " << wheel;
        }
    }
}

// ---- The checks on the folder ----

class SoakFolderTest : public SoakDirTest {
protected:
    void SetUp() override {
        SoakDirTest::SetUp();
        start_spells();
        // Must come before the load, which reads the spells.std made here; the bytes kept from
        // that table are what the checks compare written files with.
        soak_make_fixtures(dir);
        ASSERT_TRUE(table.load((dir / "spells.std").c_str()));
        bytes = soak_table_bytes(table);
    }
    std::string table_text() const { return {bytes.begin(), bytes.end()}; }

    SPELLS_STD_TYPE table;
    std::vector<unsigned char> bytes;
};

TEST_F(SoakFolderTest, TheFixturesAreWhatTheyPromise) {
    // A record is 89 bytes, so spells.std has 1068. tail.std ends in 40 bytes of an unfinished
    // record, and toomany.std, with 201 records, is used below as a file that does not load.
    const struct {
        const char* name;
        std::uintmax_t size;
    } files[] = {
        {"spells.std", 12 * 89}, {"tail.std", 3 * 89 + 40}, {"empty.std", 0},
        {"many.std", 199 * 89},  {"toomany.std", 201 * 89}, {"sub/deep.std", 2 * 89},
    };
    for (const auto& f : files)
        EXPECT_EQ(fs::file_size(dir / f.name), f.size) << f.name;
    EXPECT_EQ(table.num_spells, 12);
    EXPECT_EQ(bytes.size(), 12u * 89);
}

TEST_F(SoakFolderTest, ChangesPassOrFailByWhatWasWritten) {
    const std::string old_bytes = test_support::file_bytes(dir / "spells.std");
    std::string edited = table_text();
    // Changes one byte and keeps the size at 1068, so only a comparison of contents can notice it.
    edited[47] = 'Q'; // the first name, as a bad save might write it
    const struct {
        const char* what;
        // Plain function pointers cannot capture, so each change gets the directory and the three
        // texts as arguments.
        void (*change)(const fs::path& dir, const std::string& table, const std::string& old,
                       const std::string& edited);
        const char* fails; // a part of the reason; null when the change passes
    } cases[] = {
        {"nothing",
         [](const fs::path&, const std::string&, const std::string&, const std::string&) {},
         nullptr},
        {"a save of the table",
         [](const fs::path& d, const std::string& t, const std::string&, const std::string&) {
             // Saving over another spell file passes: the contents count, not which file was
             // loaded.
             write_text(d / "tail.std", t);
         },
         nullptr},
        {"a new file of the table",
         [](const fs::path& d, const std::string& t, const std::string&, const std::string&) {
             write_text(d / "sub" / "new name", t);
         },
         nullptr},
        {"a backup of the old bytes",
         [](const fs::path& d, const std::string&, const std::string& o, const std::string&) {
             // A backup may differ from the table as long as it holds what its file held when the
             // snapshot was taken.
             write_text(d / "spells.std.bak", o);
         },
         nullptr},
        {"the same bytes again",
         [](const fs::path& d, const std::string&, const std::string& o, const std::string&) {
             write_text(d / "spells.std", o);
         },
         nullptr},
        {"the log",
         [](const fs::path& d, const std::string&, const std::string&, const std::string&) {
             write_text(d / "morvane.log", "anything");
         },
         nullptr},
        {"other bytes",
         [](const fs::path& d, const std::string&, const std::string&, const std::string& e) {
             write_text(d / "spells.std", e);
         },
         "'spells.std' was written with 1068 bytes that are not the table's 1068 (first "
         "difference at byte 47)"},
        {"a backup of bytes the file never held",
         [](const fs::path& d, const std::string& t, const std::string&, const std::string&) {
             // tail.std never held these bytes, and the extra one keeps them from being the
             // table's as well.
             write_text(d / "tail.std.bak", t + "x");
         },
         "'tail.std.bak' was written"},
        {"a temporary file left",
         [](const fs::path& d, const std::string& t, const std::string&, const std::string&) {
             // Holds exactly the table's bytes and fails all the same, because of its name.
             write_text(d / ".morvane-123456.tmp", t);
         },
         "left its temporary file '.morvane-123456.tmp'"},
        {"a file gone",
         [](const fs::path& d, const std::string&, const std::string&, const std::string&) {
             fs::remove(d / "sub" / "deep.std");
         },
         "'sub/deep.std' went away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a new directory with fresh fixtures, so no change leaks into the next.
        // dir gets a new value here, which is why SOAK_FOLDER is built afterwards; the snapshot
        // must be taken before the change.
        TearDown();
        SetUp();
        SOAK_FOLDER folder(dir);
        folder.take();
        c.change(dir, table_text(), old_bytes, edited);
        std::string why;
        if (c.fails == nullptr) {
            EXPECT_TRUE(folder.check(bytes, why)) << why;
        } else {
            EXPECT_FALSE(folder.check(bytes, why));
            // Looks for a part of the reason, so a case need not spell out the whole message.
            EXPECT_NE(why.find(c.fails), std::string::npos) << why;
        }
    }
}

TEST_F(SoakFolderTest, AWrittenFileMustLoadAndIsCountedOnce) {
    SOAK_FOLDER folder(dir);
    folder.take();
    std::string why;
    write_text(dir / "again.std", table_text());
    ASSERT_TRUE(folder.check(bytes, why)) << why;
    // Nothing changed since the last check, so the file must not be counted again.
    ASSERT_TRUE(folder.check(bytes, why)) << why;
    EXPECT_EQ(folder.written(), 1);
    // The table's bytes, but more records than a load takes.
    const std::string too_many = test_support::file_bytes(dir / "toomany.std");
    write_text(dir / "big.std", too_many);
    // The file's own bytes are passed as the table, so the comparison agrees and only the trial
    // load of 201 records can fail.
    const std::vector<unsigned char> big(too_many.begin(), too_many.end());
    EXPECT_FALSE(folder.check(big, why));
    EXPECT_NE(why.find("'big.std' was written but does not load: error code 112"),
              std::string::npos)
        << why;
}

// The editor's recovery file: its head, then the table; it and its .old go
// when the editor is done with them.
TEST_F(SoakFolderTest, RecoveryFilesHoldTheTableAndMayGo) {
    const fs::path recovery = dir / ".spells.std.morvane-recover";
    // The head ends with an empty line, and the table's bytes follow directly; its record count of
    // 12 matches the table.
    const std::string head = "MORVANE-RECOVER 1\nfile C:\\SPELLS.STD\nrecords 12\n\n";
    SOAK_FOLDER folder(dir);
    folder.take();
    std::string why;
    write_text(recovery, head + table_text());
    EXPECT_TRUE(folder.check(bytes, why)) << why;
    // Both the rename and the later removal make a file disappear, which fails for a spell file
    // but must pass here.
    fs::rename(recovery, dir / ".spells.std.morvane-recover.old");
    EXPECT_TRUE(folder.check(bytes, why)) << why;
    fs::remove(dir / ".spells.std.morvane-recover.old");
    EXPECT_TRUE(folder.check(bytes, why)) << why;
    // A second editor's copy, and a claim that holds no table.
    const fs::path second = dir / ".spells.std.morvane-recover.2";
    // With a count of 0 the head alone is a complete file. The same head followed by the table
    // must fail below, since the count and the contents disagree.
    const std::string claim = "MORVANE-RECOVER 2\nunsaved 0\nrecords 0\n\n";
    write_text(second, claim);
    EXPECT_TRUE(folder.check(bytes, why)) << why;
    write_text(second, head + table_text());
    EXPECT_TRUE(folder.check(bytes, why)) << why;
    write_text(second, claim + table_text());
    EXPECT_FALSE(folder.check(bytes, why));
    EXPECT_NE(why.find("'.spells.std.morvane-recover.2' does not hold"), std::string::npos) << why;
    fs::remove(second);
    // Takes a new snapshot without the file that failed, so the cases below start from a clean
    // state.
    folder.take();
    // One byte too many, a table without its head, and a head that announces 12 records with none
    // after it.
    for (const std::string& wrong : {head + table_text() + "x", table_text(), std::string(head)}) {
        write_text(recovery, wrong);
        EXPECT_FALSE(folder.check(bytes, why));
        EXPECT_NE(why.find("the recovery file '.spells.std.morvane-recover' does not hold"),
                  std::string::npos)
            << why;
        fs::remove(recovery);
        folder.take();
    }
}

// ---- The guard ----

TEST_F(SoakDirTest, InsideMeansAtOrBelowTheRootAfterLinks) {
    fs::create_directory(dir / "sub");
    // A link from inside the root to its parent: a path through it looks as if it were below the
    // root but leads out.
    fs::create_directory_symlink(dir.parent_path(), dir / "up");
    // Paths that do not exist yet count by where they would be. The root's name with an "x" added
    // is a sibling, which a plain comparison of text prefixes would take for inside.
    const struct {
        std::string path;
        bool inside;
    } cases[] = {
        {(dir / "x.std").string(), true},
        {dir.string(), true},
        {(dir / "sub" / ".." / "x").string(), true},
        {(dir / "new" / "deeper" / "x").string(), true},
        {(dir / ".." / "x").string(), false},
        {(dir / "up" / "x").string(), false},
        {dir.string() + "x/y", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soak_inside(dir, c.path), c.inside) << c.path;
}

TEST_F(SoakDirTest, GuardedSavesStayInsideTheRoot) {
    // The root is a directory within the scratch one, so the write meant to be refused would still
    // land in the scratch directory if it got through.
    fs::create_directory(dir / "root");
    start_spells();
    soak_guard_writes({dir / "root"});
    const char data[] = "spell bytes";
    const bool inside = safesave.save((dir / "root" / "a.std").c_str(), data, sizeof data) != 0;
    // Cleared so that the EACCES expected below can only come from the second save, and read right
    // after it, before another call can change it.
    errno = 0;
    const bool outside = safesave.save((dir / "b.std").c_str(), data, sizeof data) != 0;
    const int error = errno;
    const int refused = soak_writes_refused();
    // Puts the system's operations back before any expectation, so later tests in this process
    // save without the guard.
    safesave.ops = &system_safesave_ops;
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
    EXPECT_EQ(error, EACCES);
    EXPECT_GE(refused, 1);
    EXPECT_TRUE(fs::exists(dir / "root" / "a.std"));
    EXPECT_FALSE(fs::exists(dir / "b.std"));
    // A refused save must not leave a temporary file beside the root either.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "root") << entry.path();
}

// ---- The soak program ----

struct RUN_RESULT {
    // Stays -1 when the fork fails or the program is killed by a signal, so it matches no exit
    // status.
    int status = -1;
    std::string output;
};

// Runs a program in dir with its output (both streams) in a file beside dir.
RUN_RESULT run_in(const fs::path& dir, std::vector<std::string> all) {
    // Kept out of dir so that the program does not find its own output among the files it works
    // on.
    const fs::path output = dir.parent_path() / (dir.filename().string() + ".out");
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        // The pointers lead into the strings of all, which the child has as its own copy until
        // execv replaces it.
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Standard error is made a duplicate of standard output, so both share one file position
        // and neither overwrites the other. On failure the child leaves by _exit, which skips the
        // exit handlers and buffers copied from the test process.
        if (::chdir(dir.c_str()) != 0 || std::freopen(output.c_str(), "w", stdout) == nullptr ||
            ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    RUN_RESULT result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    // Read only after the wait, when the program has written everything.
    result.output = test_support::file_bytes(output);
    return result;
}

// The number just before the first `marker` in text; -1 without one.
int number_before(const std::string& text, const std::string& marker) {
    const std::size_t end = text.find(marker);
    std::size_t start = end;
    // Steps back over the digits that touch the marker: "12 sessions" with " sessions" gives 12.
    // Without the marker the loop is skipped, and without digits start stays at end; both give -1.
    while (start != std::string::npos && start > 0 &&
           std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    return end == std::string::npos || start == end ? -1
                                                    : std::stoi(text.substr(start, end - start));
}

RUN_RESULT run_soak(const std::vector<std::string>& args, const fs::path& out) {
    // out is the working directory as well as the --out folder. The caller's arguments come last,
    // so a broken one is met after a valid beginning.
    std::vector<std::string> all = {SOAK_EXE, "--out", out.string()};
    all.insert(all.end(), args.begin(), args.end());
    return run_in(out, all);
}

// The soak finds a fault planted at a step, shortens the stream to the
// prefix that ends with it, and writes that prefix's last session down.
TEST_F(SoakDirTest, APlantedFaultIsFoundWithItsShortestPrefix) {
    // Steps count from 0, so a fault at step 40 needs a prefix of 41 steps. The three faults show
    // in different ways: a failed check, a death by signal and a bad status after the last step.
    const struct {
        const char* plant;
        const char* reason;
    } cases[] = {
        {"corrupt:40", "'spells.std' was written with"},
        {"crash:40", "the session was killed by signal 6"},
        {"exit:40", "the session ended with status 3 after its last step"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plant);
        const RUN_RESULT run = run_soak({"--seed", "3", "--steps", "300", "--plant", c.plant}, dir);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("the shortest failing prefix of seed 3 is 41 steps: " +
                                  std::string(c.reason)),
                  std::string::npos)
            << run.output;
        const fs::path where = dir / "soak-seed-3";
        const std::string script = test_support::file_bytes(where / "steps.txt");
        EXPECT_NE(script.find("# Soak seed 3: steps "), std::string::npos) << script;
        std::vector<SCRIPT_STEP> steps;
        std::string error;
        EXPECT_TRUE(parse_script(script, "", steps, error)) << error;
        EXPECT_FALSE(steps.empty());
        // The script numbers its steps from 1, so the step with the fault is 41 and nothing may
        // follow it.
        EXPECT_NE(script.find("# step 41: "), std::string::npos) << script;
        EXPECT_EQ(script.find("# step 42: "), std::string::npos) << script;
        EXPECT_TRUE(fs::exists(where / "folder" / "spells.std"));
    }
    // The last one written runs in morvane-script to its end (where the
    // editor may be left asking whether to save), and again in the soak
    // (without the planted fault) with every check passing.
    for (const char* copy : {"for-script", "for-replay"})
        fs::copy(dir / "soak-seed-3" / "folder", dir / copy, fs::copy_options::recursive);
    const std::string script = (dir / "soak-seed-3" / "steps.txt").string();
    // Each program gets its own copy of the folder, since a run changes the files and the second
    // must start from the same state as the first.
    const RUN_RESULT replayed =
        run_in(dir / "for-script", {MORVANE_BINARY_DIR "/morvane-script", script});
    // Ending with the editor still asking is accepted, because the script stops at the prefix and
    // has no answer to give.
    EXPECT_TRUE(replayed.status == 0 || replayed.status == SCRIPT_STUCK_STATUS)
        << replayed.status << ": " << replayed.output;
    const RUN_RESULT checked = run_in(dir / "for-replay", {SOAK_EXE, "--replay", script});
    EXPECT_EQ(checked.status, 0) << checked.output;
    // The E line shows that the session reached its end and did not merely exit with 0.
    EXPECT_NE(checked.output.find("\nE "), std::string::npos) << checked.output;
}

TEST_F(SoakDirTest, AStepThatGetsNoAnswerIsAFailure) {
    // The hang at step 3, counted from 0, makes the prefix 4 steps long; the "4 s" in the message
    // comes from --step-timeout and matches only by chance.
    const RUN_RESULT run =
        run_soak({"--seed", "5", "--steps", "20", "--plant", "hang:3", "--step-timeout", "4"}, dir);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the shortest failing prefix of seed 5 is 4 steps: the editor gave "
                              "no answer for 4 s"),
              std::string::npos)
        << run.output;
}

// A clean run of a few sessions saves files and keeps every check passing.
TEST_F(SoakDirTest, ACleanRunSavesAndEndsSessions) {
    const RUN_RESULT run = run_soak({"--seed", "1", "--steps", "1500"}, dir);
    EXPECT_EQ(run.status, 0) << run.output;
    // Stops the test here if the summary is missing, since the counts below are read from the same
    // output.
    ASSERT_NE(run.output.find("soak: seed 1, 1500 steps in "), std::string::npos) << run.output;
    ASSERT_NE(run.output.find(": clean"), std::string::npos) << run.output;
    EXPECT_GE(number_before(run.output, " sessions"), 2)
        << "the editor ends now and then and starts again";
    EXPECT_GE(number_before(run.output, " files written"), 1) << "some steps save";
}

TEST_F(SoakDirTest, BadUsageIsRefused) {
    // A count of zero, an option without its value, an unknown fault, a negative time and a stray
    // word. Status 2 keeps bad usage apart from the 1 of a failure found.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--steps", "0"}, {"--seed"}, {"--plant", "melt:3"}, {"--minutes", "-1"}, {"extra"}}) {
        const RUN_RESULT run = run_soak(args, dir);
        EXPECT_EQ(run.status, 2) << args.front();
        EXPECT_NE(run.output.find("usage: app_soak"), std::string::npos) << run.output;
    }
}

} // namespace
