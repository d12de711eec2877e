// Choices in drop-down lists, the file dialog's keyboard and the clipboard of
// the form's fields, through morvane-script.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

using ScriptChoiceTest = EditorTest;

// A list closed without a choice stores nothing: the spell saved is the spell
// loaded, byte for byte. (Spell 1 has the element Fire and the target Caster;
// the open target list's rows start at y 347, ten pixels each.)
TEST_F(ScriptChoiceTest, AListClosedWithoutAChoiceStoresNothing) {
    struct Case {
        const char* name;
        const char* steps;
    };
    const Case cases[] = {
        {"target: Down, Esc", "click target_list\nkey Down\nkey Esc\n"},
        {"element: Down, Esc", "click element_list\nkey Down\nkey Esc\n"},
        {"target: Down, click outside", "click target_list\nkey Down\nclick 600 200\n"},
        {"target: Down, arrow button", "click target_list\nkey Down\nwait 40\nclick target_list\n"},
        {"target: press on a row, release below it",
         "click target_list\nmove 400 371\npress\nmove 400 430\nrelease\n"},
        {"effect: thumb dragged, released beside the list",
         "click spell_list1\nmove 202 252\npress\nmove 202 300\nmove 300 300\nrelease\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_spells(dir / "spells.std", {"Alpha", "Beta"});
        const std::string before = read_file(dir / "spells.std");
        const RunResult result = run(std::string(c.steps) + "snapshot closed.png\nkey Ctrl+S\n");
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(read_file(dir / "spells.std"), before);
        const Screen closed = shot("closed.png");
        // The field's cursor may stand on the first letter.
        EXPECT_TRUE(shows(closed, "aster"));
        EXPECT_TRUE(shows(closed, "Fire"));
        EXPECT_TRUE(shows(closed, "Damage Health"));
    }
}

// Reopened after a cancelled move, the effect list shows the spell's effect
// selected, not the row the thumb was dragged to.
TEST_F(ScriptChoiceTest, AReopenedListShowsTheSelectionItHad) {
    write_spells(dir / "spells.std", {"Alpha"});
    const RunResult result =
        run("click spell_list1\nmove 202 252\npress\nmove 202 300\nmove 300 300\nrelease\n"
            "wait 40\nclick spell_list1\nsnapshot reopened.png\nkey Esc\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("reopened.png"), "Damage Health", white));
}

// A click on a row chooses it: the box shows it and the file gets it.
TEST_F(ScriptChoiceTest, AClickOnARowChoosesIt) {
    write_spells(dir / "spells.std", {"Alpha", "Beta"});
    const RunResult result =
        run("click target_list\nclick 400 381\nsnapshot chosen.png\nkey Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    // The field's cursor stands on the first letter.
    EXPECT_TRUE(shows(shot("chosen.png"), "rea: Caster"));
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].target, 3);
    EXPECT_EQ(records[1].target, 1);
}

// The Load dialog opens with the name typed over; Esc in its open filter list
// closes only the list.
TEST_F(ScriptChoiceTest, TheLoadDialogTakesTheTypedName) {
    write_spells(dir / "spells.std", {"Alpha"});
    write_spells(dir / "other.std", {"Omega", "Psi"});
    const RunResult result = run("key Ctrl+O\n"
                                 "snapshot opened.png\n"
                                 "type oth\n"
                                 "click 306 245\n" // the filter list's arrow
                                 "key Esc\n"
                                 "snapshot esc.png\n"
                                 "click 240 79\n" // the name field, right of its text
                                 "type er.std\n"
                                 "key Enter\n"
                                 "snapshot loaded.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("opened.png"), "spells.std", white)) << "selected";
    EXPECT_TRUE(shows(shot("esc.png"), "Load Spells", white)) << "the dialog stays open";
    const Screen loaded = shot("loaded.png");
    EXPECT_TRUE(shows(loaded, "Omega"));
    EXPECT_TRUE(shows(loaded, "Spell   1 of   2"));
}

// Ctrl+A and Ctrl+C in one spell's Name, Ctrl+A and Ctrl+V in the next one's:
// the name is copied. Typing past the 24 characters of a Name is refused with a note.
TEST_F(ScriptChoiceTest, NamesAreCopiedAndPastedAndAFullNameSaysSo) {
    write_spells(dir / "spells.std", {"Fr\x94st Lance", "Beta"});
    const RunResult result = run("click spell_name\n"
                                 "key Ctrl+A\n"
                                 "key Ctrl+C\n"
                                 "click next_button\n"
                                 "click spell_name\n"
                                 "key Ctrl+A\n"
                                 "key Ctrl+V\n"
                                 "type  of the North Wind\n"
                                 "snapshot full.png\n"
                                 "key Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].name), "Fr\x94st Lance");
    EXPECT_EQ(std::string(records[1].name, 24), "Fr\x94st Lance of the North");
    EXPECT_TRUE(shows(shot("full.png"), "Name holds at most 24 characters"));
}

} // namespace
} // namespace editor_test
