// The recovery file end to end through morvane-script: a run that never ends
// leaves its stored edits beside the spell file, and the next start offers
// them back.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

const std::vector<std::string> three = {"Alpha", "Beta", "Gamma"};

// Stores a new name for the first spell and a cost for the second, appends a
// copy of the first, then leaves the editor asking about them: the run ends
// with status 3, as a killed editor would leave things.
const std::string crash_after_edits = "click spell_name\nkey End\ntype Z\nkey PgUp\n"
                                      "click cost\nkey End\ntype 7\nkey PgDn\nkey Ctrl+D\n"
                                      "click exit_button\n";

class RecoverTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        write_spells(dir / "spells.std", three);
        original = read_file(dir / "spells.std");
        recovery = dir / ".spells.std.morvane-recover";
    }
    // The spell file as the crashed run would have saved it.
    std::string edited() {
        const fs::path copy = dir / "copy";
        // The finished run works in a folder of its own, so it neither touches the main spell file
        // nor leaves or removes a recovery file beside it.
        fs::create_directory(copy);
        write_spells(copy / "spells.std", three);
        // The same edits plus Enter, which takes the default answer to the closing question and
        // saves, so this run ends with 0 instead of 3.
        const RunResult saved = run(crash_after_edits + "key Enter\n", default_editor(), copy);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(saved.status, 0) << saved.errors;
        return read_file(copy / "spells.std");
    }

    // Whether the recovery file holds unsaved changes (more than a run's
    // claim on the file, which a run left asking keeps too).
    bool holds_changes(const fs::path& file) {
        return fs::exists(file) && read_file(file).find("\nunsaved 1\n") != std::string::npos;
    }

    std::string original;
    fs::path recovery;
};

// The wanted bytes come from a run that was never cut off, so recovering and then saving must give
// exactly the file an undisturbed session would have written.
TEST_F(RecoverTest, YesBringsBackEveryStoredEditAndWritesNothingUntilSave) {
    const std::string wanted = edited();
    ASSERT_EQ(run(crash_after_edits).status, 3);
    ASSERT_TRUE(fs::exists(recovery));
    EXPECT_EQ(read_file(dir / "spells.std"), original);

    // The order matters: the question is captured before Enter accepts it. Exit then has to meet
    // unsaved changes, Esc turns that question down, and the editor stays open to take Ctrl+S.
    const RunResult result = run("snapshot asked.png\nkey Enter\nsnapshot recovered.png\n"
                                 "choose file_menu Exit\nkey Esc\nkey Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen asked = shot("asked.png");
    EXPECT_TRUE(shows(asked, "Unsaved changes to spells.std from"));
    EXPECT_TRUE(shows(asked, "were found. Recover them?"));
    EXPECT_FALSE(shows(asked, "The file has changed on disk since then."));
    const Screen recovered = shot("recovered.png");
    EXPECT_TRUE(shows(recovered, "Spell   4 of   4")); // where the last change was made
    EXPECT_TRUE(shows(recovered, dos_name(dir / "spells.std") + " *"));
    EXPECT_EQ(read_file(dir / "spells.std"), wanted);
    EXPECT_FALSE(fs::exists(recovery)); // removed by the save
}

TEST_F(RecoverTest, NoKeepsItOnceAsOldAndLeavesTheFile) {
    ASSERT_EQ(run(crash_after_edits).status, 3);
    // Read before the next start, because declining moves the file away; the bytes are compared
    // with the .old file afterwards.
    const std::string kept = read_file(recovery);
    // Tab moves from the default answer to the one that declines, and Enter presses it.
    const RunResult result = run("key Tab\nkey Enter\nsnapshot declined.png\n");
    ASSERT_EQ(result.status, 0) << result.errors; // nothing changed, the end closes
    EXPECT_FALSE(fs::exists(recovery));
    EXPECT_EQ(read_file(fs::path(recovery.string() + ".old")), kept);
    EXPECT_EQ(read_file(dir / "spells.std"), original);
    EXPECT_TRUE(shows(shot("declined.png"), "Alpha"));
    // Asked once: the next start is as any other.
    EXPECT_EQ(run("snapshot again.png\n").status, 0);
    EXPECT_FALSE(shows(shot("again.png"), "Recover them?"));
}

TEST_F(RecoverTest, NoNeverReplacesChangesKeptAsideBefore) {
    ASSERT_EQ(run(crash_after_edits).status, 3);
    const std::string first = read_file(recovery);
    ASSERT_EQ(run("key Tab\nkey Enter\n").status, 0);
    // Another crashed run, declined too: both sets of changes are kept.
    ASSERT_EQ(run(crash_after_edits).status, 3);
    const std::string second = read_file(recovery);
    const RunResult result = run("key Tab\nkey Enter\nsnapshot declined.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(read_file(fs::path(recovery.string() + ".old")), first);
    EXPECT_EQ(read_file(fs::path(recovery.string() + ".old.2")), second);
    EXPECT_TRUE(shows(shot("declined.png"), "recover.old.2"));
}

TEST_F(RecoverTest, AFileChangedSinceIsNamedInTheQuestion) {
    ASSERT_EQ(run(crash_after_edits).status, 3);
    // Rewritten after the crash, so the file on disk is no longer the one the stored edits were
    // made from. The question must then carry the extra warning.
    write_spells(dir / "spells.std", {"Alpha", "Beta", "Gamma", "Delta"});
    const RunResult result = run("snapshot asked.png\nkey Tab\nkey Enter\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("asked.png"), "The file has changed on disk since then."));
}

TEST_F(RecoverTest, ADamagedForeignOrNewerFileIsNeverLoaded) {
    ASSERT_EQ(run(crash_after_edits).status, 3);
    const std::string good = read_file(recovery);
    std::string foreign = good;
    const std::size_t path_at = foreign.find("\npath ") + 6;
    foreign.insert(path_at, "/elsewhere");
    std::string newer = good;
    newer.replace(newer.find(" 2\n"), 3, " 9\n");
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 40), "it is cut short or too long"},
        {"of another file", foreign, "it is of /elsewhere"},
        {"of a newer format", newer, "of a newer format (9)"},
    };
    for (const auto& c : cases) {
        {
            std::ofstream out(recovery, std::ios::binary);
            out << c.bytes;
        }
        fs::remove(dir / "morvane.log");
        const RunResult result = run("snapshot start.png\n");
        EXPECT_EQ(result.status, 0) << c.what << result.errors;
        EXPECT_FALSE(shows(shot("start.png"), "Recover them?")) << c.what;
        EXPECT_TRUE(shows(shot("start.png"), "Alpha")) << c.what;
        EXPECT_NE(read_file(dir / "morvane.log").find(c.logged), std::string::npos) << c.what;
        EXPECT_EQ(read_file(dir / "spells.std"), original) << c.what;
    }
}

TEST_F(RecoverTest, ItFollowsEachChangeAndGoesWhenNoneIsLeft) {
    struct CASE {
        const char* what;
        std::string script;
        bool kept;
    };
    const CASE cases[] = {
        {"an edit not yet stored", "click spell_name\ntype Z\nclick exit_button\n", false},
        {"an edit undone",
         "click spell_name\ntype Z\nkey PgUp\nkey Ctrl+Z\n"
         "click exit_button\n",
         false},
        {"Add", "click add_button\nclick exit_button\n", true},
        {"Delete", "click del_button\nclick exit_button\n", true},
        {"Duplicate", "key Ctrl+D\nclick exit_button\n", true},
        {"a saved change", "key Ctrl+D\nkey Ctrl+S\nkey Ctrl+D\nkey Ctrl+Z\nclick exit_button\n",
         false},
        {"Don't Save", "key Ctrl+D\nclick exit_button\nkey Tab\nkey Enter\n", false},
    };
    for (const CASE& c : cases) {
        write_spells(dir / "spells.std", three);
        fs::remove(recovery);
        run(c.script);
        EXPECT_EQ(holds_changes(recovery), c.kept) << c.what;
    }
}

} // namespace
} // namespace editor_test
