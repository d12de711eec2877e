// The modder's commands end to end through morvane-script: the question
// before changes are dropped, undo and redo, Find, the shortcuts, the wheel
// and the status line.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

// The tests count on there being three spells: an added or copied one becomes spell 4, and
// stepping on from spell 3 wraps to spell 1.
const std::vector<std::string> three = {"Alpha", "Beta", "Gamma"};

// A change to the first spell's name, not yet stored.
const std::string edit_name = "click spell_name\nkey End\ntype Z\n";

// The question box's buttons: Save, Don't Save, Cancel.
const std::string click_save = "click 207 264\n";
const std::string click_dont_save = "click 319 264\n";
const std::string click_cancel = "click 431 264\n";

class CommandsTest : public EditorTest {
protected:
    // The base SetUp comes first because the files go into its dir. The bytes are read back after
    // writing, so later comparisons are with the file exactly as the editor loads it.
    void SetUp() override {
        EditorTest::SetUp();
        write_spells(dir / "spells.std", three);
        original = read_file(dir / "spells.std");
    }
    // Reads the file again on each call, so it tells what was saved and not what the form shows.
    // at() throws on a file without spells, where [] would read past the end.
    std::string first_name() { return read_spells(dir / "spells.std").at(0).name; }

    std::string original;
};

TEST_F(CommandsTest, TheQuestionBeforeChangesAreDroppedAsksOnlyWhenThereAreSome) {
    struct CASE {
        const char* what;
        std::string script;
        // 0 when the run ends well, 3 when the script runs out with the question still open.
        int status;
        const char* first_name; // in the file afterwards
    };
    // The Cancel and Esc rows save afterwards: AlphaZ can reach the file only if the edit outlived
    // the cancelled question. In the row with two closes the second one answers the first one's
    // question, then Ctrl+S stores the edit and the exit button leaves.
    const CASE cases[] = {
        {"exit, Save", edit_name + "click exit_button\n" + click_save, 0, "AlphaZ"},
        {"exit, Enter is Save", edit_name + "click exit_button\nkey Enter\n", 0, "AlphaZ"},
        {"exit, Don't Save", edit_name + "click exit_button\n" + click_dont_save, 0, "Alpha"},
        {"exit, Cancel keeps the edit",
         edit_name + "click exit_button\n" + click_cancel + "choose file_menu Exit\nkey Enter\n", 0,
         "AlphaZ"},
        {"exit, Esc is Cancel", edit_name + "choose file_menu Exit\nkey Esc\nkey Ctrl+S\n", 0,
         "AlphaZ"},
        {"close, Save", edit_name + "close\nkey Enter\n", 0, "AlphaZ"},
        {"close, Don't Save", edit_name + "close\n" + click_dont_save, 0, "Alpha"},
        {"a close over the question is Cancel",
         edit_name + "close\nclose\nkey Ctrl+S\nclick exit_button\n", 0, "AlphaZ"},
        {"left unanswered", edit_name + "click exit_button\n", 3, "Alpha"},
        {"no changes: exit at once", "click next_button\nclick exit_button\n", 0, "Alpha"},
        {"no changes: close at once", "close\n", 0, "Alpha"},
    };
    for (const CASE& c : cases) {
        // A row that saved leaves AlphaZ in the file; without a fresh table the next edit would
        // make it AlphaZZ.
        write_spells(dir / "spells.std", three);
        const RunResult result = run(c.script);
        EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.errors;
        EXPECT_EQ(first_name(), c.first_name) << c.what;
    }
}

TEST_F(CommandsTest, LoadAsksFirstAndCancelKeepsTheTable) {
    write_spells(dir / "other.std", {"Other"});
    // Cancel returns to the form, while Don't Save goes on to the file dialog, which Esc then
    // closes. The last Exit is answered with Tab and Enter, moving from Save to Don't Save, so the
    // edit never reaches the file.
    const RunResult result =
        run(edit_name + "click load_button\nsnapshot asked.png\n" + click_cancel +
            "snapshot kept.png\n" + "click load_button\n" + click_dont_save +
            "snapshot dialog.png\nkey Esc\nchoose file_menu Exit\n"
            "key Tab\nkey Enter\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("asked.png"), "Save changes to spells.std?"));
    EXPECT_TRUE(shows(shot("kept.png"), "AlphaZ"));
    EXPECT_TRUE(shows(shot("dialog.png"), "Load Spells", white));
    EXPECT_EQ(read_file(dir / "spells.std"), original);
}

TEST_F(CommandsTest, TheFileLabelMarksUnsavedChangesUntilSaved) {
    // The save falls between the two changes, so the single Ctrl+Z takes back only the copy made
    // by Ctrl+D and the table equals the saved one again, AlphaZ included.
    const RunResult result = run("snapshot clean.png\n" + edit_name + "snapshot edited.png\n" +
                                 "key Ctrl+S\nsnapshot saved.png\nkey Ctrl+D\n"
                                 "snapshot added.png\nkey Ctrl+Z\nsnapshot undone.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::string name = dos_name(dir / "spells.std");
    EXPECT_TRUE(shows(shot("clean.png"), name));
    // The bare name is also the start of the marked one, so finding it proves nothing about the
    // mark; this check does.
    EXPECT_FALSE(shows(shot("clean.png"), name + " *"));
    EXPECT_TRUE(shows(shot("edited.png"), name + " *"));
    EXPECT_FALSE(shows(shot("saved.png"), name + " *"));
    EXPECT_TRUE(shows(shot("added.png"), name + " *"));
    EXPECT_FALSE(shows(shot("undone.png"), name + " *")); // back to what was saved
}

// Every kind of step undone down to the loaded bytes, then redone back.
TEST_F(CommandsTest, UndoAndRedoEveryKindOfStep) {
    // PgUp goes to the next spell and PgDn to the one before. From spell 1 PgUp stores AlphaZ and
    // shows 2, Add shows the blank 4, PgDn shows Gamma at 3, Ctrl+D adds its copy as 5, and PgUp
    // wraps to 1, so that Del removes AlphaZ.
    const std::string edits = edit_name +
                              "key PgUp\n"                   // a record's edits, stored
                              "click add_button\n"           // a blank spell 4
                              "key PgDn\nkey Ctrl+D\n"       // a copy of Gamma
                              "key PgUp\nclick del_button\n" // AlphaZ deleted
                              "click spell_list1\ntype drain a\nkey Enter\n" // an effect
                              "click element_list\nkey Down\nkey Enter\n";   // an element
    // Must match the number of undo steps in edits: the name, the added spell, the copy, the
    // deletion, the effect and the element. With too few, the extra Ctrl+Z below would still find
    // a step to undo.
    const int steps = 6;
    ASSERT_EQ(run(edits + "choose file_menu Save\n").status, 0);
    const std::string changed = read_file(dir / "spells.std");
    // If the edits changed nothing, the comparison after the redo would pass without proving
    // anything.
    ASSERT_NE(changed, original);
    write_spells(dir / "spells.std", three);
    // A backup from the first run would hold the original bytes too, and the check on it below
    // must see one made by the second run.
    fs::remove(dir / "spells.std.bak");

    std::string script = edits;
    for (int i = 0; i < steps; ++i)
        script += "key Ctrl+Z\n";
    // The save and the seventh Ctrl+Z, which finds nothing, come between the undos and the redos,
    // so this also shows that neither of them discards the steps to be redone.
    script += "key Ctrl+S\nkey Ctrl+Z\nsnapshot nothing.png\n";
    for (int i = 0; i < steps; ++i)
        script += "key Ctrl+Y\n";
    script += "snapshot redone.png\nkey Ctrl+Y\nsnapshot no_more.png\nchoose file_menu Save\n";
    const RunResult result = run(script);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("nothing.png"), "Nothing to undo"));
    EXPECT_TRUE(shows(shot("no_more.png"), "Nothing to redo"));
    EXPECT_EQ(read_file(dir / "spells.std.bak"), original); // the undone table was saved
    EXPECT_EQ(read_file(dir / "spells.std"), changed);
}

TEST_F(CommandsTest, AThousandStepsUndoToTheLoadedFile) {
    std::string script;
    // Each pair adds a blank spell 4 and deletes it again, which is two steps: 500 pairs make the
    // 1000 undone below. The table never grows past four spells.
    for (int i = 0; i < 500; ++i)
        script += "click add_button\nclick del_button\n";
    for (int i = 0; i < 1000; ++i)
        script += "key Ctrl+Z\n";
    // The first picture follows the 1000th undo, the second the 1001st, which must find nothing
    // left.
    const RunResult result =
        run(script + "snapshot back.png\nkey Ctrl+Z\nsnapshot end.png\nkey Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("back.png"), "Spell   1 of   3"));
    EXPECT_TRUE(shows(shot("end.png"), "Nothing to undo"));
    EXPECT_EQ(read_file(dir / "spells.std"), original);
}

TEST_F(CommandsTest, FindByNameOrNumberAndF3ForTheNext) {
    write_spells(dir / "spells.std", {"Ember Dart", "Frost Veil", "Dart of Embers", "Venom"});
    // DART matches spells 1 and 3 whatever the case. Down picks 3, F3 wraps to 1 and then returns
    // to 3. The four Backspaces clear DART before 4 is typed, which is taken as a spell number.
    // Enter on zzz finds nothing, so Esc is needed to close the box and spell 4 stays shown.
    const RunResult result = run("key Ctrl+F\ntype DART\nsnapshot listed.png\nkey Down\n"
                                 "key Enter\nsnapshot found.png\n"
                                 "key F3\nsnapshot next.png\n"
                                 "key F3\nsnapshot wrapped.png\n"
                                 "choose edit_menu Find\nkey End\nkey Backspace\n"
                                 "key Backspace\nkey Backspace\nkey Backspace\ntype 4\n"
                                 "key Enter\nsnapshot number.png\n"
                                 "key Ctrl+F\ntype zzz\nkey Enter\nkey Esc\n"
                                 "snapshot none.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen listed = shot("listed.png");
    EXPECT_TRUE(shows(listed, "Find Spell", white));
    EXPECT_TRUE(shows(listed, "1 Ember Dart", white)); // selected
    EXPECT_TRUE(shows(listed, "3 Dart of Embers"));
    EXPECT_FALSE(shows(listed, "2 Frost Veil"));
    EXPECT_TRUE(shows(shot("found.png"), "Spell   3 of   4"));
    EXPECT_TRUE(shows(shot("next.png"), "Spell   1 of   4"));
    EXPECT_TRUE(shows(shot("wrapped.png"), "Spell   3 of   4"));
    EXPECT_TRUE(shows(shot("number.png"), "Spell   4 of   4"));
    EXPECT_TRUE(shows(shot("none.png"), "Spell   4 of   4"));
}

TEST_F(CommandsTest, EachShortcutRunsItsCommand) {
    struct CASE {
        std::string keys;
        const char* shown;
        // The text's colour: dialog titles are drawn white, menu items and the status text black.
        unsigned colour;
    };
    // A menu is recognised by one of its items. The row with Ctrl+S has to stay last, because the
    // name checked after the loop is the one its run saved.
    const CASE cases[] = {
        {"key Ctrl+O\n", "Load Spells", white},
        {"key Ctrl+D\n", "Spell   4 of   4", black},
        {"key Ctrl+D\nkey Ctrl+Z\n", "Spell   1 of   3", black},
        {"key Ctrl+D\nkey Ctrl+Z\nkey Ctrl+Y\n", "Spell   4 of   4", black},
        {"key Ctrl+F\n", "Find Spell", white},
        {"key Alt+F\n", "Save As", black},
        {"key Alt+E\n", "Duplicate", black},
        {"key Alt+H\n", "Debug", black},
        {"key Alt+E\nkey Right\n", "Debug", black}, // across to Help
        {edit_name + "key Ctrl+S\n", "Saved 3 spells to", black},
    };
    for (const CASE& c : cases) {
        write_spells(dir / "spells.std", three);
        // Left in place, it could bring up the recovery question at the next start, which would
        // take the keys meant for this row.
        fs::remove(dir / ".spells.std.morvane-recover"); // a run left asking keeps one
        const RunResult result = run(c.keys + "snapshot s.png\n");
        // Some rows end with a dialog or menu open or with changes unsaved, so status 0 is not
        // asked of them.
        EXPECT_NE(result.status, 2) << c.keys << result.errors;
        EXPECT_TRUE(shows(shot("s.png"), c.shown, c.colour)) << c.keys;
    }
    EXPECT_EQ(first_name(), "AlphaZ"); // Ctrl+S saved
}

TEST_F(CommandsTest, TheWheelStepsThroughTheSpellsOverTheForm) {
    // The pointer is put over the form first, since that is where the wheel steps through spells.
    // From 1, one notch shows 2, two more pass 3 and wrap to 1, and one back wraps to 3. The
    // pictures are named after the spell expected.
    const RunResult result = run("move 320 380\nwheel 1\nsnapshot 2.png\nwheel 2\n"
                                 "snapshot 1.png\nwheel -1\nsnapshot 3.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("2.png"), "Spell   2 of   3"));
    EXPECT_TRUE(shows(shot("1.png"), "Spell   1 of   3")); // wrapped round
    EXPECT_TRUE(shows(shot("3.png"), "Spell   3 of   3"));
}

TEST_F(CommandsTest, TheStatusLineTellsWhatHappened) {
    write_spells(dir / "other.std", {"Other", "Another"});
    std::string backspaces;
    // More than the ten characters of spells.std, the name proposed in the dialog; the rest find
    // an empty field.
    for (int i = 0; i < 16; ++i)
        backspaces += "key Backspace\n";
    struct CASE {
        std::string script;
        std::string shown;
    };
    // A number out of range keeps its low bits: 300 - 256 = 44 in a byte, 70000 - 65536 = 4464 in
    // 16 bits, -129 + 256 = 127 in a signed byte. The warning comes when the field is stored, by
    // PgUp or Ctrl+S, and after Ctrl+S it is shown in place of the message about the save.
    const CASE cases[] = {
        {"click spell_dur11\nkey End\nkey Backspace\ntype 300\nkey PgUp\n",
         "Duration 1 of Effect 1: 300 does not fit 0..255; stored 44"},
        {"click cost\nkey End\nkey Backspace\nkey Backspace\ntype abc\nkey PgUp\n",
         "Cost: abc is not a number; stored 0"},
        {"click cost\nkey End\nkey Backspace\nkey Backspace\ntype 70000\nkey Ctrl+S\n",
         "Cost: 70000 does not fit -32768..32767; stored 4464"},
        {"click icon\nkey End\nkey Backspace\ntype -129\nkey PgUp\n",
         "Icon: -129 does not fit -128..127; stored 127"},
        {"click del_button\n", "Deleted Alpha - Ctrl+Z undoes it"},
        {"click add_button\n", "Spell 4 added - Ctrl+Z undoes it"},
        {"key Ctrl+D\n", "Spell 4 is a copy of Alpha"},
        {"key Ctrl+S\n", "Saved 3 spells to " + dos_name(dir / "spells.std")},
        {"click load_button\nclick 196 80\nkey End\n" + backspaces + "type other.std\nkey Enter\n",
         "Loaded 2 spells from " + dos_name(dir / "other.std")},
        {"click spell_name\ntype \xE2\x82\xAC\n",
         "U+20AC cannot be typed: the game's code page 437 has no such character"},
        {"key Ctrl+Z\n", "Nothing to undo"},
    };
    for (const CASE& c : cases) {
        write_spells(dir / "spells.std", three);
        // The picture is taken before Exit can change the status line. Tab and Enter choose Don't
        // Save where a row left changes; where it left none, Exit ends the run at once.
        const RunResult result = run(c.script + "snapshot s.png\nchoose file_menu Exit\n"
                                                "key Tab\nkey Enter\n");
        EXPECT_EQ(result.status, 0) << c.script << result.errors;
        EXPECT_TRUE(shows(shot("s.png"), c.shown)) << c.shown;
    }
}

} // namespace
} // namespace editor_test
