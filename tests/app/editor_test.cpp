// The editor end to end: morvane-script drives it on files made here.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

const std::vector<std::string> three = {"Alpha", "Beta", "Gamma"};

// Opens the load dialog (at 100, 50) and types name into its file-name
// field (at 24, 24 in it) in place of the name proposed there.
std::string load_typed(const std::string& name) {
    std::string script = "click load_button\nclick 196 80\nkey End\n";
    for (int i = 0; i < 16; ++i)
        script += "key Backspace\n";
    return script + "type " + name + "\nkey Enter\n";
}

TEST_F(EditorTest, StepsThroughRecordsWithButtonsAndPageKeysWrappingAround) {
    write_spells(dir / "spells.std", three);
    const RunResult result = run("snapshot 1.png\n"
                                 "click next_button\n"
                                 "snapshot 2.png\n"
                                 "click next_button\n"
                                 "click next_button\n"
                                 "snapshot 3.png\n" // wrapped from the last to the first
                                 "key PgDn\n"
                                 "snapshot 4.png\n" // previous of the first is the last
                                 "key PgUp\n"
                                 "snapshot 5.png\n"
                                 "click prev_button\n"
                                 "snapshot 6.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const struct {
        const char* file;
        const char* count;
        const char* name;
    } expected[] = {
        {"1.png", "Spell   1 of   3", "Alpha"}, {"2.png", "Spell   2 of   3", "Beta"},
        {"3.png", "Spell   1 of   3", "Alpha"}, {"4.png", "Spell   3 of   3", "Gamma"},
        {"5.png", "Spell   1 of   3", "Alpha"}, {"6.png", "Spell   3 of   3", "Gamma"},
    };
    for (const auto& step : expected) {
        const Screen screen = shot(step.file);
        EXPECT_TRUE(shows(screen, step.count)) << step.file;
        EXPECT_TRUE(shows(screen, step.name)) << step.file;
    }
}

TEST_F(EditorTest, EditsReachTheRecordAndSaveKeepsTheOldFileAsBackup) {
    write_spells(dir / "spells.std", three);
    const std::string before = read_file(dir / "spells.std");
    const RunResult result = run("click spell_name\n"
                                 "key End\n"
                                 "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                                 "key Backspace\n"
                                 "type Abcdefghijklmnopqrstuvwxyz1234\n" // 30 characters
                                 "click spell_dur11\n"
                                 "key End\nkey Backspace\nkey Backspace\nkey Backspace\n"
                                 "type 300\n"
                                 "click next_button\n"
                                 "click prev_button\n"
                                 "snapshot shown.png\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen shown = shot("shown.png");
    EXPECT_TRUE(shows(shown, "Abcdefghijklmnopqrstuvwx"));
    EXPECT_FALSE(shows(shown, "Abcdefghijklmnopqrstuvwxy"));

    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::string(records[0].name, 24), "Abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(records[0].effects[0].duration[0], 44); // 300 keeps its low byte
    EXPECT_EQ(records[0].extra_long[1], 0xA5A5A5A5u);
    EXPECT_EQ(std::string(records[1].name), "Beta");
    EXPECT_EQ(read_file(dir / "spells.std.bak"), before);
}

TEST_F(EditorTest, ChoosingAnEffectByNameSetsTypeAndSubtype) {
    write_spells(dir / "spells.std", three);
    // "Drain Agility" is row 17 of the effect list.
    std::string script = "click spell_list1\nkey Home\n";
    for (int i = 0; i < 17; ++i)
        script += "key Down\n";
    script += "key Enter\nsnapshot chosen.png\nclick next_button\nchoose file_menu Save\n";
    const RunResult result = run(script);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("chosen.png"), "Drain Agility"));
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].effects[0].type, 7);
    EXPECT_EQ(records[0].effects[0].subtype, 3);
}

TEST_F(EditorTest, ChoosingAnEffectWithTheMouseSetsTypeAndSubtype) {
    write_spells(dir / "spells.std", three);
    // The open list shows "Damage Health" first; "Drain Strength" is its
    // eighth row, at y 307.
    const RunResult result = run("click spell_list1\n"
                                 "dblclick 100 307\n"
                                 "snapshot chosen.png\n"
                                 "click next_button\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("chosen.png"), "rain Strength")); // the text cursor is on the first
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].effects[0].type, 7);
    EXPECT_EQ(records[0].effects[0].subtype, 0);
}

TEST_F(EditorTest, AddingAtTheLimitWarnsAndKeepsTheCount) {
    write_spells(dir / "spells.std", std::vector<std::string>(199, "Filler"));
    const RunResult result = run("click add_button\n"
                                 "snapshot added.png\n"
                                 "click add_button\n"
                                 "snapshot refused.png\n"
                                 "key Enter\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("added.png"), "Spell 200 of 200"));
    const Screen refused = shot("refused.png");
    EXPECT_TRUE(shows(refused, "The limit of 200 spells has been reached!"));
    EXPECT_TRUE(shows(refused, "Spell 200 of 200"));
    EXPECT_EQ(read_spells(dir / "spells.std").size(), 200u);
}

TEST_F(EditorTest, DeletingTheMiddleRecordShowsTheFormerLast) {
    write_spells(dir / "spells.std", three);
    const RunResult result = run("click next_button\n"
                                 "click del_button\n"
                                 "snapshot deleted.png\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen deleted = shot("deleted.png");
    EXPECT_TRUE(shows(deleted, "Spell   2 of   2"));
    EXPECT_TRUE(shows(deleted, "Gamma"));
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].name), "Alpha");
    EXPECT_EQ(std::string(records[1].name), "Gamma");
}

TEST_F(EditorTest, DeleteRefusesARecordPastTheEnd) {
    write_spells(dir / "spells.std", three);
    write_spells(dir / "short.std", {"Only"});
    const RunResult result =
        run("click next_button\nclick next_button\n" + load_typed("short.std") +
            "snapshot past.png\n"
            "click del_button\n"
            "snapshot refused.png\n"
            "key Enter\n"
            "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("past.png"), "Spell   3 of   1"));
    EXPECT_TRUE(shows(shot("refused.png"), "Nothing to delete!"));
    const auto records = read_spells(dir / "short.std");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::string(records[0].name), "Only");
}

TEST_F(EditorTest, ExitStatusesOfTheEditorAndTheRunner) {
    write_spells(dir / "spells.std", three);
    const std::string before = read_file(dir / "spells.std");
    const struct {
        const char* script;
        int status;
        const char* error;
    } cases[] = {
        {"click exit_button\n", 0, ""},
        {"choose file_menu Exit\n", 0, ""},
        {"# nothing but a comment\n", 0, ""}, // the end of the script closes the window
        {"click spell_name\ntype Changed\nclose\n", 0, ""},
        {"click next_button\nfrobnicate\n", 2, "line 2: unknown command 'frobnicate'"},
        {"click no_such_control\n", 2, "line 1: unknown control 'no_such_control'"},
        {"key Hyper+Q\n", 2, "line 1: unknown key 'Hyper+Q'"},
        {"choose help_menu Nonsense\n", 2, "line 1: menu 'help_menu' has no item 'Nonsense'"},
    };
    for (const auto& c : cases) {
        const RunResult result = run(c.script);
        EXPECT_EQ(result.status, c.status) << c.script << result.errors;
        EXPECT_NE(result.errors.find(c.error), std::string::npos) << result.errors;
    }
    EXPECT_EQ(read_file(dir / "spells.std"), before); // nothing saved on its own
    EXPECT_FALSE(fs::exists(dir / "spells.std.bak"));
}

TEST_F(EditorTest, ClosingTheWindowEndsAnOpenBoxOrDialogFirstAndSavesNothing) {
    write_spells(dir / "spells.std", three);
    const std::string before = read_file(dir / "spells.std");
    for (const char* script : {
             "choose help_menu Debug\nclose\n",
             "choose help_menu About\nclose\n",
             "click load_button\nclose\n",
             "choose file_menu Save As\nclose\n",
             "click spell_list1\nclose\n",
             "choose help_menu Debug\nmove 300 130\npress\nmove 320 140\nclose\n", // a drag
             "choose edit_menu Delete\nclick del_button\nclose\n",
             "click spell_name\ntype X\nclick add_button\nclick add_button\nclose\n",
         }) {
        const RunResult result = run(script);
        EXPECT_EQ(result.status, 0) << script << result.errors;
    }
    EXPECT_EQ(read_file(dir / "spells.std"), before);
    EXPECT_FALSE(fs::exists(dir / "spells.std.bak"));
}

TEST_F(EditorTest, ShowsOddValuesAsTheyAreAndKeepsCodesOutsideTheLists) {
    SPELLS_STD_RECORD record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.effects[0].type = 2; // no entry in the effect table
    record.effects[0].subtype = 0;
    record.effects[1].type = 0; // "Paralysis" has no subtype
    record.effects[1].subtype = -1;
    record.effects[2].type = -1;
    record.effects[2].subtype = -1;
    record.element = 7; // outside the element and target lists
    record.target = 9;
    record.cost = -5;
    record.icon = static_cast<signed char>(200);
    std::memcpy(record.name, "50%d off", 9);
    write_records(dir / "spells.std", {record, record});
    const RunResult result = run("snapshot odd.png\n"
                                 "click next_button\n"
                                 "click prev_button\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen odd = shot("odd.png");
    for (const char* text : {"50%d off", "Unknown", "Paralysis", "<nothing>", "-5", "-56"})
        EXPECT_TRUE(shows(odd, text)) << text;
    const auto saved = read_spells(dir / "spells.std");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].element, 7);
    EXPECT_EQ(saved[0].target, 9);
    EXPECT_EQ(saved[0].cost, -5);
    EXPECT_EQ(saved[0].icon, static_cast<signed char>(200));
    EXPECT_EQ(saved[0].effects[0].type, 2);
    EXPECT_EQ(saved[0].effects[1].subtype, -1);
    EXPECT_STREQ(saved[0].name, "50%d off");
}

TEST_F(EditorTest, SavingUnderTheCurrentNameWithoutAFileAsksForOne) {
    const RunResult result = run("choose file_menu Save\n"
                                 "snapshot ask.png\n"
                                 "key Esc\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("ask.png"), "Save Spells", white));
}

TEST_F(EditorTest, AnEmptyDirectoryShowsNoRecords) {
    const RunResult result = run("snapshot empty.png\nclick next_button\nsnapshot still.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("empty.png"), "Spell   1 of   0"));
    EXPECT_TRUE(shows(shot("still.png"), "Spell   1 of   0"));
}

TEST_F(EditorTest, FindsTheGameDirectorysFile) {
    fs::create_directory(dir / "ARENA2");
    write_spells(dir / "ARENA2" / "SPELLS.STD", {"Deep"});
    const RunResult result = run("snapshot game.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen game = shot("game.png");
    EXPECT_TRUE(shows(game, "Spell   1 of   1"));
    EXPECT_TRUE(shows(game, "Deep"));
    EXPECT_TRUE(shows(game, "\\arena2\\spells.std"));
}

TEST_F(EditorTest, LoadsThroughTheDialogByTypedNameAndByDoubleClick) {
    write_spells(dir / "spells.std", three);
    write_spells(dir / "apples.std", {"Apple one", "Apple two"});
    // The dialog opens at (100, 50); its file list at (160, 58) in it lists
    // apples.std first.
    const RunResult result = run(load_typed("apples.std") + "snapshot typed.png\n"
                                                            "click load_button\n"
                                                            "dblclick 300 114\n"
                                                            "snapshot clicked.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen typed = shot("typed.png");
    EXPECT_TRUE(shows(typed, "Spell   1 of   2"));
    EXPECT_TRUE(shows(typed, "Apple one"));
    EXPECT_TRUE(shows(typed, "apples.std"));
    const Screen clicked = shot("clicked.png");
    EXPECT_TRUE(shows(clicked, "Spell   1 of   2"));
    EXPECT_TRUE(shows(clicked, "Apple one"));
}

TEST_F(EditorTest, AFailedLoadShowsTheErrorAndNone) {
    write_spells(dir / "spells.std", three);
    const RunResult result = run(load_typed("missing.std") + "snapshot error.png\n"
                                                             "key Enter\n"
                                                             "snapshot after.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen error = shot("error.png");
    EXPECT_TRUE(shows(error, "Load Error", white));
    EXPECT_TRUE(shows(error, "missing.std'!"));
    const Screen after = shot("after.png");
    EXPECT_TRUE(shows(after, "<none>"));
    EXPECT_TRUE(shows(after, "Spell   1 of   3")); // the table is kept
    EXPECT_TRUE(shows(after, "Alpha"));
}

TEST_F(EditorTest, AfterAFailedLoadSaveWritesToTheNameThatFailed) {
    write_spells(dir / "spells.std", three);
    const RunResult result = run(load_typed("missing.std") + "key Enter\nchoose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const auto records = read_spells(dir / "missing.std");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::string(records[2].name), "Gamma");
}

TEST_F(EditorTest, TheDebugWindowClosesOnOkEnterAndEscLeavingTheFormIntact) {
    write_spells(dir / "spells.std", three);
    // The Debug window is at (150, 120); its Ok button at (180, 270) in it.
    const RunResult result = run("choose help_menu About\n"
                                 "key Enter\n"
                                 "snapshot form.png\n"
                                 "choose help_menu Debug\n"
                                 "snapshot debug.png\n"
                                 "key Enter\n"
                                 "snapshot enter.png\n"
                                 "choose help_menu Debug\n"
                                 "key Esc\n"
                                 "snapshot esc.png\n"
                                 "choose help_menu Debug\n"
                                 "click 350 398\n"
                                 "snapshot ok.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen debug = shot("debug.png");
    EXPECT_TRUE(shows(debug, "Morvane Debug", white));
    EXPECT_TRUE(shows(debug, " 0) GENUTIL       v1.0    (19 May 1998"));
    EXPECT_TRUE(shows(debug, "13) DBLLIST       v1.0    (20 May 1998"));
    const Screen form = shot("form.png");
    ASSERT_FALSE(form.rgb.empty());
    EXPECT_NE(debug, form);
    EXPECT_EQ(shot("enter.png"), form);
    EXPECT_EQ(shot("esc.png"), form);
    EXPECT_EQ(shot("ok.png"), form);
}

} // namespace
} // namespace editor_test
