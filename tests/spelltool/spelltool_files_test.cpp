// spelltool's file handling: an output that is its input, its own texts given
// as spell files, a .bak that is a folder, and a save killed halfway that the
// next command finishes.
#include "spelltool/spelltool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "spelltool/spelltext.h"
#include "spelltool_fixture.h"

namespace {

using namespace tool_test;

// Every test starts from a fresh spells.std of three valid records; records keeps the same data in
// memory, so a test can encode it again or export it without reading the file back.
class SpelltoolFiles : public ToolTest {
protected:
    // The base SetUp has to come first: it makes the scratch directory that path() builds on. With
    // dir still empty, path("spells.std") would be a relative name in the working directory.
    void SetUp() override {
        ToolTest::SetUp();
        records = {spell("Ember Dart", 0, 2, 9, effect(4, 0)), spell("Frost Veil", 1, 0, 14),
                   spell("Fire Dart", 0, 2, 12)};
        write_all(path("spells.std"), encode(records));
    }

    std::string at(const std::string& name) const { return path(name).string(); }

    std::vector<SPELLS_STD_RECORD> records;
};

// The same file has to be recognised under another name too, so beside the plain case an output is
// reached through a symbolic link and through a hard link.
TEST_F(SpelltoolFiles, AnOutputThatIsTheInputIsRefused) {
    const Bytes spells = read_all(path("spells.std"));
    write_all(path("mod.json"), spelltool::export_json(records.data(), 3));
    const Bytes json = read_all(path("mod.json"));
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    std::vector<Case> cases = {
        {{"export", at("spells.std"), "-o", at("spells.std")}, at("spells.std")},
        {{"import", at("mod.json"), "-o", at("mod.json")}, at("mod.json")},
    };
    // Windows lets only the privileged make links, and Wine makes none.
    std::error_code unlinked;
    // The error_code form reports a failure instead of throwing, so a system without links just
    // runs fewer cases. A successful call clears the code, which lets the hard link below reuse
    // it.
    fs::create_symlink(path("spells.std"), path("spells-link.std"), unlinked);
    if (!unlinked) {
        cases.push_back(
            {{"export", at("spells.std"), "--format", "csv", "-o", at("spells-link.std")},
             at("spells-link.std")});
    }
    fs::create_hard_link(path("mod.json"), path("mod-hard.json"), unlinked);
    if (!unlinked) {
        cases.push_back(
            {{"import", at("mod.json"), "-o", at("mod-hard.json")}, at("mod-hard.json")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " -o " + c.output);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, spelltool::EXIT_BAD);
        const std::string input = c.args[1];
        // When the two names differ, the message gives both: "spells-link.std: the output is the
        // input spells.std; nothing written". When they are equal the input is not repeated.
        EXPECT_EQ(result.err, "spelltool " + c.args[0] + ": " + c.output +
                                  ": the output is the input" +
                                  (c.output != input ? " " + input : "") + "; nothing written\n");
        EXPECT_EQ(read_all(path("spells.std")), spells);
        EXPECT_EQ(read_all(path("mod.json")), json);
        EXPECT_FALSE(fs::exists(path("spells.std.bak")));
        EXPECT_FALSE(fs::exists(path("mod.json.bak")));
    }
    // Another file is written as before.
    EXPECT_EQ(run({"export", at("spells.std"), "-o", at("other.json")}).status,
              spelltool::EXIT_SAME);
    EXPECT_EQ(read_all(path("other.json")), json);
}

// The text is recognised by its content, not by its name: list.txt counts as JSON, leading white
// space is skipped, and a CSV header may have a byte order mark, quotes and semicolons.
TEST_F(SpelltoolFiles, ItsOwnTextsAreNotReadAsSpellFiles) {
    write_all(path("mod.csv"), spelltool::export_csv(records.data(), 3));
    write_all(path("mod.json"), " \r\n\t" + spelltool::export_json(records.data(), 3));
    write_all(path("list.txt"), "[1, 2]");
    write_all(path("semi.csv"), "\xEF\xBB\xBF\"name\";cost\nEmber;9\n");
    struct Form {
        std::string file;
        const char* form;
        std::string suggested;
    };
    const std::vector<Form> forms = {{"mod.csv", "CSV", "mod.std"},
                                     {"mod.json", "JSON", "mod.std"},
                                     {"list.txt", "JSON", "list.std"},
                                     {"semi.csv", "CSV", "semi.std"}};
    for (const Form& form : forms) {
        const std::string file = at(form.file);
        const Bytes before = read_all(file);
        // Each command that reads spell files gets the text, also as the second file after a good
        // one in diff and merge; the message must name the text and not spells.std.
        const std::vector<std::vector<std::string>> commands = {
            {"list", file},
            {"show", file, "1"},
            {"export", file},
            {"diff", at("spells.std"), file},
            {"merge", at("spells.std"), file, at("spells.std"), "-o", at("merged.std")},
            {"set", file, "cost+=1"},
            {"check", file},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(form.file + ": " + args[0]);
            const Result result = run(args);
            EXPECT_EQ(result.status, spelltool::EXIT_BAD);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "spelltool " + args[0] + ": " + file + " is spelltool's " +
                                      form.form + " export; import it first: spelltool import " +
                                      file + " -o " + at(form.suggested) + "\n");
            // Compared after each command because set without -o would write this very file.
            EXPECT_EQ(read_all(file), before);
        }
        EXPECT_FALSE(fs::exists(path("merged.std")));
    }
    // The name to import to is never the text itself, and is quoted for the system's shell.
    write_all(path("it's.std"), spelltool::export_csv(records.data(), 1));
#if defined(_WIN32)
    const std::string quoted = "\"" + at("it's.std") + "\" -o \"" + at("it's.imported.std") + "\"";
#else
    // A POSIX shell has no escape inside single quotes, so the quote is closed, a \' added and the
    // quote opened again: it's becomes 'it'\''s'. The name already ends in .std, so the suggestion
    // takes .imported.std instead of naming the text itself.
    const std::string quoted =
        "'" + dir.string() + "/it'\\''s.std' -o '" + dir.string() + "/it'\\''s.imported.std'";
#endif
    EXPECT_EQ(run({"list", at("it's.std")}).err,
              "spelltool list: " + at("it's.std") +
                  " is spelltool's CSV export; import it first: spelltool import " + quoted + "\n");

    // Spell files whose first bytes merely look like text are read: an effect type of 91 or
    // 123 is the byte '[' or '{'.
    for (const std::string start : {"  name", "name;x", "[", "{", " {", "\n[", "name,cost,"}) {
        Bytes bytes = encode(records);
        // Overwrites as many bytes as start has, so the file stays three whole records long. "["
        // changes just the first byte, the first record's effect type, to 91.
        bytes.replace(0, start.size(), start);
        write_all(path("odd.std"), bytes);
        const Result listed = run({"list", at("odd.std")});
        EXPECT_EQ(listed.status, spelltool::EXIT_SAME) << start << ": " << listed.err;
    }
}

// The missing backup is a warning, not an error: the save goes through, the status stays
// EXIT_SAME, and the folder is neither replaced nor filled.
TEST_F(SpelltoolFiles, ABackupThatIsAFolderIsSkippedWithAWord) {
    fs::create_directory(path("spells.std.bak"));
    const Result result = run({"set", at("spells.std"), "cost=5"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    EXPECT_EQ(result.err,
              "spelltool set: No backup made: " + at("spells.std.bak") + " is a directory\n");
    // Without --where the assignment reaches all records; the second one cost 14 before.
    EXPECT_EQ(decode(read_all(path("spells.std")))[1].cost, 5);
    EXPECT_TRUE(fs::is_empty(path("spells.std.bak")));
}

#if !defined(_WIN32)
// Gives the command's exit status, or -1 if it ended some other way, such as by a signal.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// A real kill, at the cut of a write in place (strace stops the process at that call), then
// the next command finishes the save.
TEST_F(SpelltoolFiles, ASaveKilledAtItsCutIsFinishedByTheNextCommand) {
#if defined(_WIN32)
    GTEST_SKIP() << "strace is a Linux tool";
#else
    // A trial run on true finds out both whether strace is there and whether tracing is permitted.
    if (shell("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace is missing or may not trace here";
    }
    const std::string target = at("spells.std");
    fs::create_hard_link(target, path("other-name.std")); // written in place
    const Bytes old = read_all(target);
    // One record replaces three, so the file has to shrink from 267 to 89 bytes, and the save
    // reaches the ftruncate at which it is killed.
    const std::vector<SPELLS_STD_RECORD> fresh = {spell("Lantern Mote", 4, 0, 4)};
    write_all(path("one.json"), spelltool::export_json(fresh.data(), 1));
    const std::string command = "XDG_STATE_HOME='" + at("state") +
                                "' strace -f -o /dev/null -e trace=ftruncate "
                                "-e inject=ftruncate:signal=KILL " +
                                std::string(SPELLTOOL_EXE) + " import '" + at("one.json") +
                                "' -o '" + target + "' >/dev/null 2>&1";
    EXPECT_NE(shell(command), 0); // killed
    const Bytes left = read_all(target);
    // Still 267 bytes, so the cut did not happen: the first 89 are the new record and the other
    // 178 are old records 2 and 3.
    ASSERT_EQ(left.size(), old.size()) << "the kill came before the new bytes";
    EXPECT_EQ(left.substr(0, spell_record_size), encode(fresh));
    EXPECT_EQ(left.substr(spell_record_size), old.substr(spell_record_size)); // mixed
    ASSERT_TRUE(fs::exists(path(".spells.std.morvane-journal")));

    // The next command comes in by the other hard link, yet must find the journal named after
    // spells.std.
    const Result listed = run({"list", at("other-name.std")});
    EXPECT_EQ(listed.status, spelltool::EXIT_SAME) << listed.err;
    EXPECT_EQ(listed.err, "spelltool list: Finished an interrupted save of " +
                              at("other-name.std") + " from its journal " +
                              at(".spells.std.morvane-journal") + "\n");
    EXPECT_EQ(read_all(target), encode(fresh));
    // Frost Veil was in the old tail; seeing it would mean the list was read before the save was
    // finished.
    EXPECT_EQ(listed.out.find("Frost Veil"), std::string::npos);
    EXPECT_FALSE(fs::exists(path(".spells.std.morvane-journal")));
#endif
}

} // namespace
